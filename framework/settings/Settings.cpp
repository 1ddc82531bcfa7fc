/*
 * Offers small helpers for date periods, ini values, system names, open windows and text checks.
 * The date functions shift by n periods, where 0 is the period of d and negative numbers go back,
 * and then move to its first or last day. The Reg functions work on an ini file, with the key path
 * as the section. Only EditionName keeps something between calls, its list of names.
 */
#include "framework/settings/Settings.h"

#include <QApplication>
#include <QFile>
#include <QMdiSubWindow>
#include <QSysInfo>
#include <QWidget>

#include "framework/translation/Translate.h"
#include "platform/ini/IniFile.h"

namespace lumora {

namespace {

QDateTime midnight(const QDate& date)
{
    return QDateTime(date, QTime(0, 0));
}

// Day of the week counted from Sunday = 0.
int daysSinceSunday(const QDate& date)
{
    // Qt numbers Monday 1 to Sunday 7, so the remainder changes only Sunday, to 0.
    return date.dayOfWeek() % 7;
}

bool wholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value > -99999999;
}

QStringList loadEditions()
{
    // The position among the names kept here is the edition code, so inserting a name shifts the
    // codes after it; blank lines and # lines do not count.
    QFile file(QStringLiteral(":/settings/editions.txt"));
    QStringList names;
    if (!file.open(QIODevice::ReadOnly))
        return names;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString name = line.trimmed();
        if (!name.isEmpty() && !name.startsWith(QLatin1Char('#')))
            names << name;
    }
    return names;
}

} // namespace

QDateTime MonthStart(int n, const QDateTime& d)
{
    const QDate first = QDate(d.date().year(), d.date().month(), 1).addMonths(n);
    return midnight(first);
}

QDateTime MonthEnd(int n, const QDateTime& d)
{
    // For 31 January 2024 and n = 1, first is 1 February, and 28 more days give 29 February. The
    // result is the midnight that begins the last day.
    const QDate first = MonthStart(n, d).date();
    return midnight(first.addDays(first.daysInMonth() - 1));
}

QDateTime WeekStart(int n, const QDateTime& d)
{
    // The time of day of d is kept, unlike in the month and year functions. Wednesday 15 May 2024
    // goes back 3 days to Sunday 12 May; WeekEnd adds 6 - 3 and reaches Saturday 18 May.
    const QDateTime moved = d.addDays(7LL * n);
    return moved.addDays(-daysSinceSunday(moved.date()));
}

QDateTime WeekEnd(int n, const QDateTime& d)
{
    const QDateTime moved = d.addDays(7LL * n);
    return moved.addDays(6 - daysSinceSunday(moved.date()));
}

QDateTime YearStart(int n, const QDateTime& d)
{
    return midnight(QDate(d.date().year() + n, 1, 1));
}

QDateTime YearEnd(int n, const QDateTime& d)
{
    return midnight(QDate(d.date().year() + n, 12, 31));
}

QString IniReadString(const QString& iniPath, const QString& section, const QString& key)
{
    return IniFile(iniPath).readString(section, key);
}

void IniWriteString(const QString& iniPath, const QString& section, const QString& key, const QString& value)
{
    IniFile ini(iniPath);
    // An equal value is not written again. The existence test still lets an empty value create a
    // key that is not there yet.
    if (ini.valueExists(section, key) && ini.readString(section, key) == value)
        return;
    ini.writeString(section, key, value);
}

QString RegReadString(const QString& iniPath, const QString& keyPath, const QString& valueName)
{
    return IniReadString(iniPath, keyPath, valueName);
}

bool RegWriteString(const QString& iniPath, const QString& keyPath, const QString& valueName, const QString& value)
{
    IniFile ini(iniPath);
    return ini.writeString(keyPath, valueName, value);
}

QString GetLocalComputerName()
{
    const QString name = QSysInfo::machineHostName();
    if (name.isEmpty())
        return Translate(QStringLiteral("未知计算机"));
    return name;
}

QString GetWindowsVersionName()
{
    return QSysInfo::prettyProductName();
}

bool FormExists(const QString& name)
{
    if (name.isEmpty())
        return false;
    const auto widgets = QApplication::allWidgets();
    for (QWidget* w : widgets) {
        if (w->objectName() != name)
            continue;
        // Inner widgets may bear the same object name, so only a top-level window or the content
        // of an MDI subwindow counts. Hidden windows count too.
        if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            return true;
    }
    return false;
}

int SplitToList(const QString& text, QChar delimiter, QStringList& list)
{
    // Appends to what the list already holds, and the returned size includes it: two old entries
    // and "a;;b" split at ";" give 5.
    list << text.split(delimiter, Qt::KeepEmptyParts);
    return static_cast<int>(list.size());
}

bool IsNumberText(const QString& text)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return wholeNumber(text);
    // Both sides of the first dot must be whole numbers, so "-1.5" passes, while ".5", "5." and
    // "1.2.3" do not.
    return wholeNumber(text.left(dot).trimmed()) && wholeNumber(text.mid(dot + 1).trimmed());
}

bool IsDateText(const QString& text)
{
    const QString t = text.trimmed();
    return QDate::fromString(t, QStringLiteral("yyyy-MM-dd")).isValid() || QDate::fromString(t, QStringLiteral("yyyy-M-d")).isValid();
}

int TextWidthEstimate(const QString& text)
{
    return static_cast<int>(text.size()) * 6;
}

QString EditionName(int code)
{
    // Loaded at the first call and kept for the run. If the resource cannot be opened the list is
    // empty, and each code gives an empty text.
    static const QStringList editions = loadEditions();
    if (code < 1 || code > editions.size())
        return {};
    return Translate(editions.at(code - 1));
}

} // namespace lumora
