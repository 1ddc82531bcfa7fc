/*
 * Writes dates and times as fixed-width text straight into a string's buffer. Both public
 * functions return an empty text for an invalid value, leave unusual years to Qt, and otherwise
 * share the same digit helpers, each of which returns the position after what it wrote.
 */
#include "platform/core/StoredDates.h"

namespace lumora {

namespace {

QChar* putDigits(QChar* out, int value, int width)
{
    // Fills from the right, padding with zeros: 7 in width 2 writes '7', then '0', giving "07".
    for (int i = width - 1; i >= 0; --i) {
        out[i] = QChar(u'0' + value % 10);
        value /= 10;
    }
    return out + width;
}

bool fourDigitYear(const QDate& date)
{
    // putDigits has no room for a fifth digit or a sign.
    return date.year() >= 0 && date.year() <= 9999;
}

QChar* putDate(QChar* out, const QDate& date)
{
    out = putDigits(out, date.year(), 4);
    *out++ = u'-';
    out = putDigits(out, date.month(), 2);
    *out++ = u'-';
    return putDigits(out, date.day(), 2);
}

} // namespace

QString StoredDateTimeText(const QDateTime& value)
{
    if (!value.isValid())
        return {};
    const QDate date = value.date();
    if (!fourDigitYear(date))
        return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QTime time = value.time();
    // The buffer starts uninitialized, so all 19 characters must be written: 10 for the date, a
    // space and 8 for the time.
    QString text(19, Qt::Uninitialized);
    QChar* out = putDate(text.data(), date);
    *out++ = u' ';
    out = putDigits(out, time.hour(), 2);
    *out++ = u':';
    out = putDigits(out, time.minute(), 2);
    *out++ = u':';
    putDigits(out, time.second(), 2);
    return text;
}

QString StoredDateText(const QDate& value)
{
    if (!value.isValid())
        return {};
    if (!fourDigitYear(value))
        return value.toString(QStringLiteral("yyyy-MM-dd"));
    QString text(10, Qt::Uninitialized);
    putDate(text.data(), value);
    return text;
}

} // namespace lumora
