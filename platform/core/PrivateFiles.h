#pragma once

#include <QFileDevice>
#include <QString>

namespace lumora {

// The files that hold the operators' data and logins (account sets, their backups, the settings
// file) are readable by their owner only, and so are the folders the program makes for them.
inline constexpr QFileDevice::Permissions kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Makes a folder and its missing parents readable by the owner only (0700); folders that exist
// keep their rights. False when one cannot be made.
bool MakePrivateFolder(const QString& folder);
// Creates an empty file readable by its owner only (0600) from the start; false with the reason
// when it exists already or cannot be made.
bool CreatePrivateFile(const QString& path, QString* errorText = nullptr);
// Copies a file into a new file readable by its owner only; false with the reason when the target
// exists already or the copy fails (a partial target is removed).
bool CopyToPrivateFile(const QString& source, const QString& target, QString* errorText = nullptr);

} // namespace lumora
