#pragma once

#include <QString>
#include <QStringList>

#include "framework/session/LoginContext.h"
#include "platform/db/Connection.h"

// New record keys, user codes and document numbers of the account set. Table and field names
// must be plain identifiers (DbException otherwise); database errors propagate to the caller.
namespace lumora {

// The next internal key of a table: the organisation code followed by a serial of `width` digits
// (at most 6): one above the largest key of the table that begins with the current code and has
// that length (keys of another organisation code do not count). The key is taken at once through
// the key counter XTKeySerial in one atomic statement, so two workstations never receive the same
// key. A width of 7 or more shows an error and yields an empty text. With a count above 1 the same
// statement takes that many keys in a row and the first is returned: the keys, and the counter after
// them, are those that as many calls one after the other would give while each key taken is stored,
// as long as the last of them stays within the width (the caller checks it).
QString NextTableSerial(db::Connection& connection, const TAccountOptions& options, const QString& table,
                        const QString& field, int width, int count = 1);

// The next value of a plain integer column (a change counter, a key numbered 1, 2, 3, ...): one
// above the table's highest, taken through the counter of XTKeySerial in one atomic statement, so
// two workstations saving into the same table never receive the same value. With a count above 1
// the same statement takes that many values in a row and the first is returned, as that many calls
// would give them while each value taken is stored.
qint64 NextCounterValue(db::Connection& connection, const QString& table, const QString& field, int count = 1);

// The next user code of exactly `width` digits: the largest all-digit code of that length plus
// one ("0…01" when there is none); a value grown past the width is returned unpadded.
QString NextNumericCode(db::Connection& connection, const QString& table, const QString& field, int width);

// What the numbering does with a kind that has no counter: tell the operator, or (inside a step,
// whose transaction no message may interrupt) only yield the empty text for the caller to refuse.
enum class UnknownCounter { Shown, Silent };

// The document number of a kind (its JBBill.BillName). take 0 previews without changing the
// counter; take 1 advances the counter and returns the number in one atomic statement. An unknown
// kind yields an empty text, with an error shown unless asked otherwise. Numbering mode 0 gives
// dated numbers, every other mode sequential ones.
// A take given the header tables the kind's documents are stored in (`storedIn`, their key
// OrderNo) passes over the numbers already stored there: the same statement moves the counter on
// to the first number none of them holds (a number typed by the operator, or a counter set back,
// leaves a gap instead of a duplicate). A preview passes over nothing.
QString NewOrderNo(db::Connection& connection, const TAccountOptions& options, const QString& kind, int take,
                   UnknownCounter unknown = UnknownCounter::Shown, const QStringList& storedIn = {});
// OrgDptNo + PreNo + counter padded to OrderNoLength digits.
QString NewOrderNoSequential(db::Connection& connection, const TAccountOptions& options, const QString& kind, int take,
                             UnknownCounter unknown = UnknownCounter::Shown, const QStringList& storedIn = {});
// PreNo + "YYYYMMDD" + "-" + the day's line of 4 digits; the number stays within 17 characters.
QString NewOrderNoDated(db::Connection& connection, const QString& kind, int take, UnknownCounter unknown = UnknownCounter::Shown,
                        const QStringList& storedIn = {});

} // namespace lumora
