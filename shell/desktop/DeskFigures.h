#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

#include "platform/core/Currency.h"
#include "platform/db/Connection.h"

// What the desktop shows, read without windows. Each function reads one list for a range of days
// (both days included); every value is bound and database errors propagate.
namespace lumora::shell {

// The business summary of a range. The retail figures come from the tickets of the range and are
// read only where the ticket tables exist; the wholesale figures from the approved sales deliveries
// and customer receipts of the range, except those of the retail client "0" (the day-end's
// documents, whose money the retail figures already hold).
struct OperationsFigures {
    bool retail = false; // the ticket tables exist and the retail figures were read
    int ShopQty = 0;     // shops with tickets in the range
    double QSaleQty = 0;    // quantity of the ticket lines sold
    Currency QSaleAmount;   // the tickets' Amount
    double QSaleOutQty = 0; // quantity of the ticket lines taken back (positive)
    Currency QCashAmount;
    Currency QCardAmount;
    Currency QBankCardAmount;
    Currency QOrtherAmount;
    double HSaleQty = 0;    // quantity of the delivery lines
    double HSaleOutQty = 0; // quantity of the sales-return lines
    Currency HSaleAmount;   // amount of the deliveries
    Currency HCashAmount;   // receipts into cash accounts
    Currency HBankCardAmount; // receipts into bank accounts
};

// The account types whose accounts (and those of their sub-types) count as cash and as bank.
inline constexpr const char* kCashAccountType = "00000004";
inline constexpr const char* kBankAccountType = "00000005";

OperationsFigures Operations(db::Connection& connection, const QDate& start, const QDate& end);

// One line of the summary list: its caption (untranslated, without the colon) and its value.
struct SummaryLine {
    QString caption;
    QString value;
};
// The summary's lines in their order: the eight retail lines while the retail menu is shown and
// the figures hold them, then always the five wholesale lines.
QList<SummaryLine> OperationsLines(const OperationsFigures& figures, bool retailMenuVisible);

// Documents not approved yet, counted by kind (OrderType as stored), largest count first.
struct PendingCount {
    QString OrderType;
    int OrderCount = 0;
};
QList<PendingCount> PendingDocuments(db::Connection& connection, const QDate& start, const QDate& end);

// The operator's memos not marked done, written in the range.
struct MemoLine {
    QString ExcutDate; // the day to carry it out, "yyyy-MM-dd"
    QString MemoryContent;
    QString FZMemoryNo;
};
QList<MemoLine> OpenMemos(db::Connection& connection, const QString& userNo, const QDate& start, const QDate& end);

// The notices posted in the range, newest first.
struct NoticeLine {
    QString AfficheNo;
    QString AfficheMan;
    QString AfficheSubject;
};
QList<NoticeLine> Notices(db::Connection& connection, const QDate& start, const QDate& end);

// The delivery headers' amount per day of the range, whatever their state, a return's taken off,
// days ascending.
struct DailySale {
    QString OrderDate; // "yyyy-MM-dd"
    Currency Amount;
};
QList<DailySale> DailySales(db::Connection& connection, const QDate& start, const QDate& end);

// The value axis of the daily chart: whole, distinct ticks (a step of 1, 2 or 5 times a power of
// ten, at least 1) over a range that holds 0 and leaves room above the highest point for its label.
struct ChartAxis {
    double min = 0;
    double max = 5;
    int tickCount = 6;
};
ChartAxis TurnoverAxis(double lowest, double highest);

// The rows of a stock alarm's module statement over every goods item; none when the data number has
// no statement (OpenModuleSql has said so).
std::optional<int> CountStockAlarm(db::Connection& connection, const QString& dataNo);

// A member card with a birthday.
struct BirthdayCard {
    QString CardsCode;
    QString HolderNAme;
    QDate BirhtDate;
};
// The day, from today on, on which the birthday next falls; 29 February falls on 28 February in
// common years.
QDate NextBirthday(const QDate& birthDate, const QDate& today);
// The cards whose next birthday lies from today up to daysAhead days ahead, nearest first.
QList<BirthdayCard> BirthdaysAhead(const QList<BirthdayCard>& cards, const QDate& today, int daysAhead);
// The cards with a readable birthday; none when the card table does not exist.
QList<BirthdayCard> ReadBirthdayCards(db::Connection& connection);

} // namespace lumora::shell
