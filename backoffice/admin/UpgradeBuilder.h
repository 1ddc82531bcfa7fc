#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The version rules of the upgrade-pack builder and the files it writes.
namespace lumora::admin {

// A version as XTUpgrade.CurrVersion holds it: the number with one or two decimals ("1.1",
// "2.0", "3.25"), written with "." whatever the workstation's locale.
QString VersionText(double version);
// The highest of the version texts that are numbers; none when no text is one.
std::optional<double> HighestVersion(const QStringList& versions);
// The version proposed after the last one: one hundredth more (none without a last version).
std::optional<double> ProposedVersion(const std::optional<double>& lastVersion);

// What the version input says of a typed version.
enum class VersionCheck {
    Ok,
    Empty,
    NotANumber,
    TooManyDecimals, // versions have at most two decimals
    NotGreater,      // not above the last version (above 0 when there is none)
};
// Checks a typed version against the last one; on Ok, *version holds the number.
VersionCheck CheckNewVersion(const QString& typed, const std::optional<double>& lastVersion, double* version);

// The files a build writes into the folder the operator chose: the upgrade pack and the template
// set of new account sets, side by side as the installed data folder holds them.
QString UpgradePackFile(const QString& folder);
QString TemplateSetFile(const QString& folder);

} // namespace lumora::admin
