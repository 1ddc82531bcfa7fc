#pragma once

#include <QString>
#include <QStringList>

#include "accountdb/AccountSource.h"

namespace lumora::accountdb {

// The tables of the upgrade pack (Upgrade.dat): the version rows of XTUpgrade with their scripts
// and the release's rows of the system tables that an upgraded account set receives.
const QStringList& UpgradePackTables();

// Writes the upgrade pack of a source as a SQLite file, replacing the file: the pack tables as the
// source's schema declares them, holding the source's seed rows (XTUpgrade with the scripts of
// each version).
bool BuildUpgradePack(const QString& filePath, const AccountSource& source = AccountSource::builtIn(),
                      QString* errorText = nullptr);

} // namespace lumora::accountdb
