#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace lumora::workbook {

// A formula that the file holds without its result, as some programs write workbooks: the cell's
// value is unknown until a spreadsheet calculates it. Carried in a QVariant by toVariant().
struct UncalculatedFormula {
    QString formula; // as written, without "="; empty for a cell sharing another cell's formula

    friend bool operator==(const UncalculatedFormula&, const UncalculatedFormula&) = default;
};

// The typed value of one worksheet cell. Dates carry wall-clock time only (a workbook knows no
// time zones), so they are kept as UTC date-times whose date and time are the shown ones.
class CellValue {
public:
    enum class Type { Empty, Text, Number, Boolean, DateTime, UncalculatedFormula };

    CellValue() = default;
    static CellValue text(const QString& value);
    static CellValue number(double value);
    static CellValue boolean(bool value);
    // A date, a date with a time of day, or a time of day alone (kept on the zero day 1899-12-30).
    static CellValue dateTime(const QDate& date, const QTime& time = QTime(0, 0));
    static CellValue dateTime(const QDateTime& value);
    static CellValue timeOfDay(const QTime& time);
    static CellValue uncalculatedFormula(const QString& formula);
    // Null and invalid values become Empty; numbers of every width become Number.
    static CellValue fromVariant(const QVariant& value);

    Type type() const { return m_type; }
    bool isEmpty() const { return m_type == Type::Empty; }
    QString asText() const { return m_type == Type::Text ? m_text : QString(); }
    double asNumber() const { return m_type == Type::Number ? m_number : 0.0; }
    bool asBoolean() const { return m_type == Type::Boolean && m_number != 0.0; }
    QDateTime asDateTime() const { return m_type == Type::DateTime ? m_dateTime : QDateTime(); }
    QString asFormula() const { return m_type == Type::UncalculatedFormula ? m_text : QString(); }
    // Null for Empty; QString, double, bool, QDateTime or UncalculatedFormula otherwise.
    QVariant toVariant() const;
    // The value as a plain text (numbers in their shortest form, dates as yyyy-MM-dd[ HH:mm:ss]);
    // empty for an uncalculated formula, which has no value yet.
    QString toString() const;

    // Day number of the spreadsheet calendar (1900 system, with its fictitious 1900-02-29).
    static double toSerial(const QDateTime& value);
    static QDateTime fromSerial(double serial);

    friend bool operator==(const CellValue& a, const CellValue& b);
    friend bool operator!=(const CellValue& a, const CellValue& b) { return !(a == b); }

private:
    Type m_type = Type::Empty;
    QString m_text;
    double m_number = 0.0;
    QDateTime m_dateTime;
};

const char* typeName(CellValue::Type type);

} // namespace lumora::workbook
