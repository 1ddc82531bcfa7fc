/*
 * Checks small helpers that need no database: date bounds, text tests and splitting, edition
 * names, the settings file and password scrambling. The helpers are called directly with tables of
 * inputs and expected results. Where files are involved, a temporary directory holds them and is
 * removed when the test ends. The edition check also depends on the session language, which a
 * scoped object switches for the rest of that test.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include "framework/session/Scramble.h"
#include "framework/settings/Settings.h"
#include "framework/translation/SessionLanguage.h"

using namespace lumora;

namespace {

// The text must match the pattern exactly, down to two-digit months and hours; otherwise the
// result is an invalid date and time.
QDateTime at(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm"));
}

TEST(DateRanges, MonthWeekAndYearBounds)
{
    using Fn = QDateTime (*)(int, const QDateTime&);
    struct Case {
        const char* name;
        Fn fn;
        // How many periods to move from the given date before the bound is taken; 0 is the current
        // one, negative values go back.
        int n;
        const char* from;
        const char* expected;
    };
    // Month and year bounds drop the time to midnight, week bounds keep it. January 31 plus one
    // month lands in February and gives the 29th in a leap year. Weeks run from Sunday to
    // Saturday: Wednesday March 6 belongs to the week from March 3, and one week earlier is
    // February 25, still at 18:00.
    const Case cases[] = {
        {"MonthEnd leap", MonthEnd, 1, "2024-01-31 10:30", "2024-02-29 00:00"},
        {"MonthStart back", MonthStart, -1, "2024-03-15 10:30", "2024-02-01 00:00"},
        {"MonthStart over year", MonthStart, -3, "2024-02-10 08:00", "2023-11-01 00:00"},
        {"MonthEnd thirty", MonthEnd, 0, "2024-04-03 08:00", "2024-04-30 00:00"},
        {"YearEnd February", YearEnd, 0, "2023-02-28 09:00", "2023-12-31 00:00"},
        {"YearEnd thirty days", YearEnd, 0, "2023-11-30 09:00", "2023-12-31 00:00"},
        {"YearStart next", YearStart, 1, "2023-06-15 09:00", "2024-01-01 00:00"},
        {"WeekStart Sunday", WeekStart, 0, "2024-03-03 09:15", "2024-03-03 09:15"},
        {"WeekEnd Sunday", WeekEnd, 0, "2024-03-03 09:15", "2024-03-09 09:15"},
        {"WeekStart Wednesday last week", WeekStart, -1, "2024-03-06 18:00", "2024-02-25 18:00"},
        {"WeekEnd Saturday", WeekEnd, 0, "2024-03-09 07:00", "2024-03-09 07:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.fn(c.n, at(c.from)), at(c.expected));
    }
}

TEST(TextTests, NumbersDatesAndSplitting)
{
    // Spaces are ignored even inside the number, but a decimal point needs digits on both sides.
    // The lower limit is exclusive: -99999999 fails and -99999998 passes.
    const struct {
        const char* text;
        bool number;
    } numbers[] = {
        {"12", true}, {"12.5", true}, {" 12 . 5 ", true}, {"1.", false}, {".5", false}, {"abc", false},
        {"-99999999", false}, {"-99999998", true}, {"99999999999", false}, {"", false},
    };
    for (const auto& c : numbers) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsNumberText(QString::fromLatin1(c.text)), c.number);
    }
    EXPECT_TRUE(IsDateText(QStringLiteral("2024-02-29")));
    // The format alone is not enough: 2023 has no February 29, so the calendar is checked too.
    EXPECT_FALSE(IsDateText(QStringLiteral("2023-02-29")));
    EXPECT_FALSE(IsDateText(QStringLiteral("29.02.2024")));

    QStringList list{QStringLiteral("kept")};
    // The parts are appended to what the list already holds, and the result is the new total: one
    // kept entry plus five parts. The space before b stays, and both the double comma and the
    // trailing one yield an empty part.
    EXPECT_EQ(SplitToList(QStringLiteral("a, b,,c,"), QLatin1Char(','), list), 6);
    EXPECT_EQ(list, (QStringList{QStringLiteral("kept"), QStringLiteral("a"), QStringLiteral(" b"), QString(), QStringLiteral("c"), QString()}));
    EXPECT_EQ(TextWidthEstimate(QStringLiteral("abcd")), 24);

    EXPECT_EQ(EditionName(3), QStringLiteral("骁渡仓库管理版"));
    EXPECT_EQ(EditionName(0), QString());
    EXPECT_EQ(EditionName(9), QString());
    // Declared after the Chinese checks on purpose, because it takes effect from here to the end
    // of the test.
    ScopedSessionLanguage english(LanguageEnglish);
    EXPECT_EQ(EditionName(3), QStringLiteral("Lumora Warehouse Management Edition"));
    EXPECT_FALSE(GetLocalComputerName().isEmpty());
}

TEST(SettingsFile, WritesOnlyChangedValuesAndKeepsRegistryValuesInIt)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("ConfigServer.ini"));
    // The file does not exist yet; reading then gives an empty text and no error.
    EXPECT_EQ(IniReadString(ini, QStringLiteral("SysSet"), QStringLiteral("servername")), QString());
    IniWriteString(ini, QStringLiteral("SysSet"), QStringLiteral("servername"), QStringLiteral("db1:6543"));
    // Section and key are found whatever their case.
    EXPECT_EQ(IniReadString(ini, QStringLiteral("sysset"), QStringLiteral("SERVERNAME")), QStringLiteral("db1:6543"));

    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // ReadWrite does not truncate the file, so seeking to the end appends the note after the
    // existing entry.
    file.seek(file.size());
    file.write("; a hand-written note\n");
    file.close();
    // The bytes are compared because a writer that rebuilds the file from its values could drop
    // the note while every value still reads back correctly.
    const QByteArray before = [&] { QFile f(ini); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    IniWriteString(ini, QStringLiteral("SysSet"), QStringLiteral("servername"), QStringLiteral("db1:6543"));
    const QByteArray after = [&] { QFile f(ini); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    EXPECT_EQ(after, before) << "an unchanged value leaves the file untouched";

    // The registry path with its backslash must work as a section name and be found again
    // unchanged.
    EXPECT_TRUE(RegWriteString(ini, QStringLiteral("Software\\Lumora"), QStringLiteral("Path"), QStringLiteral("/opt")));
    EXPECT_EQ(RegReadString(ini, QStringLiteral("Software\\Lumora"), QStringLiteral("Path")), QStringLiteral("/opt"));
    EXPECT_EQ(RegReadString(dir.filePath(QStringLiteral("missing.ini")), QStringLiteral("x"), QStringLiteral("y")), QString());
}

TEST(Scramble, StoredPasswordsRoundTripAndDoNotShowThemselves)
{
    // The samples mix characters that are replaced with others that pass through, such as the
    // space, and include the empty text.
    const QString texts[] = {QStringLiteral("admpsw"), QStringLiteral("P@ss w0rd!#$%"), QStringLiteral("密码123"), QString(),
                             QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$%")};
    for (const QString& t : texts) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(UnscrambleText(ScrambleText(t)), t);
        // The reverse order must hold as well, so each function undoes the other for any of these
        // texts, not just for text that was scrambled before.
        EXPECT_EQ(ScrambleText(UnscrambleText(t)), t);
    }
    // The round trips above would also succeed if both functions returned their input, so a
    // visible change is checked separately.
    EXPECT_NE(ScrambleText(QStringLiteral("admpsw")), QStringLiteral("admpsw"));
    EXPECT_EQ(ScrambleText(QStringLiteral("密 @")), QStringLiteral("密 @")) << "characters outside the alphabet are kept";
}

} // namespace
