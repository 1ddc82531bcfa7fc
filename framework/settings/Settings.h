#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Dates for the period menus, settings files, the computer and system names, text tests and
// edition names.
namespace lumora {

// Each takes a count n (may be negative) and a date-time d.
QDateTime MonthStart(int n, const QDateTime& d); // the 1st of the month n months from d, midnight
QDateTime MonthEnd(int n, const QDateTime& d);   // the last day of that month, midnight
QDateTime WeekStart(int n, const QDateTime& d);  // the Sunday on or before d + 7n days, time kept
QDateTime WeekEnd(int n, const QDateTime& d);    // the Saturday on or after d + 7n days, time kept
QDateTime YearStart(int n, const QDateTime& d);  // 1 January of d's year + n, midnight
QDateTime YearEnd(int n, const QDateTime& d);    // 31 December of d's year + n, midnight

// The value of an INI key, empty when the file, section or key is missing.
QString IniReadString(const QString& iniPath, const QString& section, const QString& key);
// Writes the value only when it differs from the stored one (the file is left untouched otherwise).
void IniWriteString(const QString& iniPath, const QString& section, const QString& key, const QString& value);
// Machine-wide values of the desktop registry live in ConfigServer.ini, in a section named by the
// key path. Reading never fails (empty text); writing returns false when the file cannot be saved.
QString RegReadString(const QString& iniPath, const QString& keyPath, const QString& valueName);
bool RegWriteString(const QString& iniPath, const QString& keyPath, const QString& valueName, const QString& value);

// The computer's name; the translated "未知计算机" when the system gives none.
QString GetLocalComputerName();
// The operating system's name and version.
QString GetWindowsVersionName();
// Whether an open window (a top-level window or a window inside the main window's work area)
// has exactly that object name.
bool FormExists(const QString& name);

// Appends the pieces between delimiters (untrimmed, empty ones too) and returns the list's count.
int SplitToList(const QString& text, QChar delimiter, QStringList& list);
// A whole number above -99999999, or two such numbers (trimmed) around the first ".".
bool IsNumberText(const QString& text);
// A date written "YYYY-MM-DD".
bool IsDateText(const QString& text);
// 6 pixels per character.
int TextWidthEstimate(const QString& text);
// The translated name of product edition 1-8; empty for other codes.
QString EditionName(int code);

} // namespace lumora
