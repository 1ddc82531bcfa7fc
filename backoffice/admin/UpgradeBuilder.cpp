/*
 * Parses, formats and compares the version numbers of upgrade packs, and names the two files of a
 * build. Versions are decimal numbers handled in whole hundredths, so 1.9 ranks above 1.10.
 */
#include "backoffice/admin/UpgradeBuilder.h"

#include <QDir>
#include <QLocale>

#include <cmath>

namespace lumora::admin {

namespace {

// The finite check is needed because QLocale also reads "inf" and "nan" as numbers.
std::optional<double> numberOf(const QString& text)
{
    bool ok = false;
    const double number = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

} // namespace

QString VersionText(double version)
{
    // Whole hundredths decide the second decimal: 1.1 gives 110, "1.10" and then "1.1"; 2 gives
    // "2.0"; 3.25 gives 325 and stays "3.25".
    const qint64 hundredths = std::llround(version * 100);
    QString text = QLocale::c().toString(double(hundredths) / 100, 'f', 2);
    if (hundredths % 10 == 0)
        text.chop(1);
    return text;
}

std::optional<double> HighestVersion(const QStringList& versions)
{
    std::optional<double> highest;
    for (const QString& text : versions) {
        const std::optional<double> number = numberOf(text);
        if (number && (!highest || *number > *highest))
            highest = number;
    }
    return highest;
}

std::optional<double> ProposedVersion(const std::optional<double>& lastVersion)
{
    if (!lastVersion)
        return std::nullopt;
    // Counting in hundredths avoids binary drift: 1.1 gives 110 + 1 = 111, so 1.11, and 1.99
    // carries over to 2.0.
    return double(std::llround(*lastVersion * 100) + 1) / 100;
}

VersionCheck CheckNewVersion(const QString& typed, const std::optional<double>& lastVersion, double* version)
{
    if (typed.trimmed().isEmpty())
        return VersionCheck::Empty;
    const std::optional<double> number = numberOf(typed);
    if (!number)
        return VersionCheck::NotANumber;
    // The tolerance absorbs floating-point noise, as 1.1 * 100 is not exactly 110; 1.255 gives
    // 125.5, is off by 0.5 and is refused.
    if (std::abs(*number * 100 - std::round(*number * 100)) > 1e-6)
        return VersionCheck::TooManyDecimals;
    if (!(*number > lastVersion.value_or(0)))
        return VersionCheck::NotGreater;
    // Written on success only; callers that need just the verdict may pass null.
    if (version)
        *version = *number;
    return VersionCheck::Ok;
}

QString UpgradePackFile(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("Upgrade.dat"));
}

QString TemplateSetFile(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("Vesk.dat"));
}

} // namespace lumora::admin
