#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Dates as the account sets store and bind them: "yyyy-MM-dd HH:mm:ss" and "yyyy-MM-dd". Written
// digit by digit: saving a dataset or posting a document writes one or more for every row, and Qt's
// formatter parses its pattern and asks the locale each time (most of the cost of a row's binding).
namespace lumora {

// The text of the date and time (seconds, no fraction); empty for an invalid value. Years outside
// 0..9999 are written as Qt writes them.
QString StoredDateTimeText(const QDateTime& value);
// The text of the date; empty for an invalid one.
QString StoredDateText(const QDate& value);

} // namespace lumora
