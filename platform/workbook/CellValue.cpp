/*
 * Builds typed cell values, converts them to and from QVariant, turns them into text, and maps
 * date-times to spreadsheet day numbers and back. Each factory sets the type tag together with the
 * one member that holds the value, and the conversions and the comparison choose their member by
 * that tag. Booleans share the number member as 1 or 0, and formulas share the text member. Dates
 * and times all pass through dateTime(QDate, QTime), which keeps the UTC form uniform.
 */
#include "platform/workbook/CellValue.h"

#include <cmath>

namespace lumora::workbook {

namespace {

// Day 0 of the serial count. From 1900-03-01, which is serial 61, a serial is simply the number of
// days since this date.
const QDate kSerialZero(1899, 12, 30);
const QDate kFirstOfMarch1900(1900, 3, 1);
constexpr double kMsPerDay = 86400000.0;

} // namespace

CellValue CellValue::text(const QString& value)
{
    CellValue v;
    v.m_type = Type::Text;
    v.m_text = value;
    return v;
}

CellValue CellValue::number(double value)
{
    CellValue v;
    v.m_type = Type::Number;
    v.m_number = value;
    return v;
}

CellValue CellValue::boolean(bool value)
{
    CellValue v;
    v.m_type = Type::Boolean;
    v.m_number = value ? 1.0 : 0.0;
    return v;
}

CellValue CellValue::dateTime(const QDate& date, const QTime& time)
{
    // An invalid date gives an Empty value, but an invalid time only falls back to midnight.
    if (!date.isValid())
        return {};
    CellValue v;
    v.m_type = Type::DateTime;
    v.m_dateTime = QDateTime(date, time.isValid() ? time : QTime(0, 0), Qt::UTC);
    return v;
}

CellValue CellValue::dateTime(const QDateTime& value)
{
    if (!value.isValid())
        return {};
    // Takes the date and time as shown and relabels them as UTC; no time zone conversion happens.
    return dateTime(value.date(), value.time());
}

CellValue CellValue::timeOfDay(const QTime& time)
{
    return time.isValid() ? dateTime(kSerialZero, time) : CellValue();
}

CellValue CellValue::uncalculatedFormula(const QString& formula)
{
    CellValue v;
    v.m_type = Type::UncalculatedFormula;
    v.m_text = formula;
    return v;
}

CellValue CellValue::fromVariant(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    // A custom type has no fixed id to list in the switch below, so it is compared by its meta
    // type first.
    if (value.metaType() == QMetaType::fromType<UncalculatedFormula>())
        return uncalculatedFormula(value.value<UncalculatedFormula>().formula);
    switch (value.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::QChar:
    case QMetaType::QByteArray:
        return text(value.toString());
    case QMetaType::Bool:
        return boolean(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        // A double holds integers exactly up to 2^53; larger 64-bit values are rounded.
        return number(value.toDouble());
    case QMetaType::QDate:
        return dateTime(value.toDate());
    case QMetaType::QDateTime:
        return dateTime(value.toDateTime());
    case QMetaType::QTime:
        return timeOfDay(value.toTime());
    default:
        break;
    }
    // Types not listed become a number if they convert to one, otherwise text.
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? number(d) : text(value.toString());
}

QVariant CellValue::toVariant() const
{
    switch (m_type) {
    case Type::Empty:
        return {};
    case Type::Text:
        return m_text;
    case Type::Number:
        return m_number;
    case Type::Boolean:
        return m_number != 0.0;
    case Type::DateTime:
        return m_dateTime;
    case Type::UncalculatedFormula:
        return QVariant::fromValue(UncalculatedFormula{m_text});
    }
    return {};
}

QString CellValue::toString() const
{
    switch (m_type) {
    case Type::Empty:
        return {};
    case Type::Text:
        return m_text;
    case Type::Number:
        // Fifteen significant digits hide binary noise: 0.1 + 0.2 gives 0.3.
        return QString::number(m_number, 'g', 15);
    case Type::Boolean:
        return m_number != 0.0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Type::DateTime:
        // The zero day marks a time of day alone, so its date is not written.
        if (m_dateTime.date() == kSerialZero)
            return m_dateTime.time().toString(QStringLiteral("HH:mm:ss"));
        if (m_dateTime.time() == QTime(0, 0))
            return m_dateTime.date().toString(QStringLiteral("yyyy-MM-dd"));
        return m_dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case Type::UncalculatedFormula:
        return {};
    }
    return {};
}

// 1900-01-01 lies 2 days after the zero day and becomes 1; 1900-03-01 lies 61 days after it and
// stays 61. Noon adds 0.5.
double CellValue::toSerial(const QDateTime& value)
{
    const QDate date = value.date();
    qint64 days = kSerialZero.daysTo(date);
    // Serials 1 to 59 count from 1899-12-31 because the calendar holds a 1900-02-29.
    if (date < kFirstOfMarch1900 && date > kSerialZero)
        days -= 1;
    return double(days) + value.time().msecsSinceStartOfDay() / kMsPerDay;
}

QDateTime CellValue::fromSerial(double serial)
{
    // Rounding down keeps the day fraction positive for negative serials: -0.25 is day -1 at
    // 18:00.
    double whole = std::floor(serial);
    qint64 ms = std::llround((serial - whole) * kMsPerDay);
    // Rounding can reach a full day, which QTime cannot hold, so it is carried into the next day.
    if (ms >= qint64(kMsPerDay)) {
        whole += 1;
        ms = 0;
    }
    qint64 days = qint64(whole);
    // Reverses the shift in toSerial. Serial 60, the fictitious leap day, becomes 1900-03-01, as
    // 61 does.
    if (days >= 1 && days < 61)
        days += 1;
    return QDateTime(kSerialZero.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::UTC);
}

bool operator==(const CellValue& a, const CellValue& b)
{
    // Number 1 and TRUE both store 1.0, but differ here by type.
    if (a.m_type != b.m_type)
        return false;
    switch (a.m_type) {
    case CellValue::Type::Empty:
        return true;
    case CellValue::Type::Text:
    case CellValue::Type::UncalculatedFormula:
        return a.m_text == b.m_text;
    case CellValue::Type::Number:
    case CellValue::Type::Boolean:
        return a.m_number == b.m_number;
    case CellValue::Type::DateTime:
        return a.m_dateTime == b.m_dateTime;
    }
    return false;
}

const char* typeName(CellValue::Type type)
{
    switch (type) {
    case CellValue::Type::Empty:
        return "empty";
    case CellValue::Type::Text:
        return "text";
    case CellValue::Type::Number:
        return "number";
    case CellValue::Type::Boolean:
        return "boolean";
    case CellValue::Type::DateTime:
        return "date";
    case CellValue::Type::UncalculatedFormula:
        return "uncalculated formula";
    }
    return "?";
}

} // namespace lumora::workbook
