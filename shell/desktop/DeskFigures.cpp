/*
 * Runs the desktop's queries and turns their rows into figures, summary lines, lists and a chart
 * axis, keeping nothing between calls. The queries over a range of days bind the two texts from
 * dayRange, in the order of their placeholders. Operations fills one struct, the retail part only
 * where its tables exist, and OperationsLines formats that struct without the database.
 * ReadBirthdayCards reads cards in the form that BirthdaysAhead filters with NextBirthday, and
 * TurnoverAxis works on plain numbers.
 */
#include "shell/desktop/DeskFigures.h"

#include <cmath>

#include <QSqlQuery>

#include <algorithm>

#include "framework/dbhelpers/DbHelpers.h"
#include "framework/metadata/ModuleMetadata.h"

namespace lumora::shell {

namespace {

// The stored date texts of the range's days: "yyyy-MM-dd 00:00:00" to "yyyy-MM-dd 23:59:59".
QVariantList dayRange(const QDate& start, const QDate& end)
{
    // Year, month and day have fixed widths, so comparing the texts orders them as dates. A range
    // of the single day 2024-03-01 runs from "2024-03-01 00:00:00" to "2024-03-01 23:59:59" and
    // holds that whole day.
    return {start.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"),
            end.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59")};
}

// SUM over no rows gives NULL, which counts as a quantity of 0.
double quantity(const QVariant& value)
{
    return value.isNull() ? 0.0 : value.toDouble();
}

// A quantity as text: up to six decimals, without trailing zeros.
QString quantityText(double value)
{
    // The fixed six decimals guarantee a decimal point, so the loop cannot eat zeros of the whole
    // part: 100 becomes "100.000000", then "100.", then "100", and 2.5 ends as "2.5".
    QString text = QString::number(value, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative value such as -0.0000001 rounds to "-0.000000" and would be left as "-0".
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

void readRetail(db::Connection& connection, const QVariantList& range, OperationsFigures& figures)
{
    // Lets OperationsLines tell retail figures that are zero from figures that were not read.
    figures.retail = true;
    figures.ShopQty = connection
                          .scalar(QStringLiteral("SELECT COUNT(DISTINCT ShopNo) FROM QTSaleORder WHERE OrderDate>=? AND OrderDate<=?"),
                                  range)
                          .toInt();
    // The sign of the line's quantity separates sales from returns: lines of 5, -2 and 3 give 8
    // sold and 2 taken back.
    QSqlQuery lines = connection.exec(QStringLiteral("SELECT SUM(CASE WHEN d.Quantity>0 THEN d.Quantity ELSE 0 END), "
                                                     "SUM(CASE WHEN d.Quantity<0 THEN -d.Quantity ELSE 0 END) "
                                                     "FROM QTSaleORderDetail d JOIN QTSaleORder h ON h.OrderNo=d.OrderNo "
                                                     "WHERE h.OrderDate>=? AND h.OrderDate<=?"),
                                      range);
    if (lines.next()) {
        figures.QSaleQty = quantity(lines.value(0));
        figures.QSaleOutQty = quantity(lines.value(1));
    }
    // The amounts belong to the ticket, so they are summed without the detail lines; in a join, a
    // ticket with three lines would count three times.
    QSqlQuery tickets = connection.exec(QStringLiteral("SELECT SUM(Amount), SUM(CashAmount), SUM(CardAmount), SUM(BankCardAmount), "
                                                       "SUM(Card1Amount) FROM QTSaleORder WHERE OrderDate>=? AND OrderDate<=?"),
                                        range);
    if (tickets.next()) {
        figures.QSaleAmount = Currency::fromVariant(tickets.value(0));
        figures.QCashAmount = Currency::fromVariant(tickets.value(1));
        figures.QCardAmount = Currency::fromVariant(tickets.value(2));
        figures.QBankCardAmount = Currency::fromVariant(tickets.value(3));
        figures.QOrtherAmount = Currency::fromVariant(tickets.value(4));
    }
}

// Approved documents of the range, not of the retail client.
const QString wholesaleCondition = QStringLiteral("h.CheckFlag=1 AND COALESCE(h.ClientNo,'')<>'0' AND h.OrderDate>=? AND h.OrderDate<=?");

// The account type's placeholder stands before those of wholesaleCondition, so its value goes in
// front of the range. If the type's AutoCode is 01, the pattern 01% takes 0103 and also 01 itself,
// as % matches an empty rest. A receipt whose RePayType has no account row drops out in the joins.
Currency receiptsInto(db::Connection& connection, const QVariantList& range, const char* accountType)
{
    // The accounts of the type and of its sub-types (their AutoCode continues the type's).
    return Currency::fromVariant(connection.scalar(
        QStringLiteral("SELECT SUM(h.Amount) FROM XSReceive h JOIN JBAccountDetail a ON a.AccSubjectNo=h.RePayType "
                       "JOIN JBAccountObj t ON t.TypeNo=a.TypeNo JOIN JBAccountObj root ON root.TypeNo=? "
                       "WHERE t.AutoCode LIKE root.AutoCode || '%' AND ") +
            wholesaleCondition,
        QVariantList{QString::fromLatin1(accountType)} + range));
}

void readWholesale(db::Connection& connection, const QVariantList& range, OperationsFigures& figures)
{
    // A missing InOutTypeNo counts as a delivery: COALESCE makes it 1 in the first sum, and in the
    // second the comparison with NULL falls to ELSE 0. So each line adds to just one of the two
    // sums.
    QSqlQuery lines = connection.exec(QStringLiteral("SELECT SUM(CASE WHEN COALESCE(h.InOutTypeNo,1)<>2 THEN d.Quantity ELSE 0 END), "
                                                     "SUM(CASE WHEN h.InOutTypeNo=2 THEN d.Quantity ELSE 0 END) "
                                                     "FROM CKXSCheckDetail d JOIN CKXSCheck h ON h.OrderNo=d.OrderNo WHERE ") +
                                          wholesaleCondition,
                                      range);
    if (lines.next()) {
        figures.HSaleQty = quantity(lines.value(0));
        figures.HSaleOutQty = quantity(lines.value(1));
    }
    // Return documents are left out here, not subtracted. wholesaleCondition names its columns
    // through the alias h, so a statement that appends it must give its header table that alias.
    figures.HSaleAmount = Currency::fromVariant(connection.scalar(
        QStringLiteral("SELECT SUM(h.Amount) FROM CKXSCheck h WHERE COALESCE(h.InOutTypeNo,1)<>2 AND ") + wholesaleCondition, range));
    figures.HCashAmount = receiptsInto(connection, range, kCashAccountType);
    figures.HBankCardAmount = receiptsInto(connection, range, kBankAccountType);
}

} // namespace

// Both ticket tables are required because readRetail joins them; if either is missing, the retail
// fields keep their defaults. The wholesale figures are read in both cases.
OperationsFigures Operations(db::Connection& connection, const QDate& start, const QDate& end)
{
    const QVariantList range = dayRange(start, end);
    OperationsFigures figures;
    // The front end's tables come with the retail back office; an account set without them has no
    // retail figures to show.
    if (TableExists(connection, QStringLiteral("QTSaleORder")) && TableExists(connection, QStringLiteral("QTSaleORderDetail")))
        readRetail(connection, range, figures);
    readWholesale(connection, range, figures);
    return figures;
}

QList<SummaryLine> OperationsLines(const OperationsFigures& f, bool retailMenuVisible)
{
    QList<SummaryLine> lines;
    // The menu flag is the caller's choice, while f.retail says whether the figures were read;
    // without the second test, unread zeros would look like real sales figures.
    if (retailMenuVisible && f.retail) {
        lines << SummaryLine{QStringLiteral("一共有零售店"), QString::number(f.ShopQty)}
              << SummaryLine{QStringLiteral("零售总件数"), quantityText(f.QSaleQty)}
              << SummaryLine{QStringLiteral("零售总金额"), f.QSaleAmount.toString()}
              << SummaryLine{QStringLiteral("零售退货件数"), quantityText(f.QSaleOutQty)}
              << SummaryLine{QStringLiteral("零售现金收款金额"), f.QCashAmount.toString()}
              << SummaryLine{QStringLiteral("零售储值卡收款金额"), f.QCardAmount.toString()}
              << SummaryLine{QStringLiteral("零售银行卡收款金额"), f.QBankCardAmount.toString()}
              << SummaryLine{QStringLiteral("零售其他收款金额"), f.QOrtherAmount.toString()};
    }
    lines << SummaryLine{QStringLiteral("销售总件数"), quantityText(f.HSaleQty)}
          << SummaryLine{QStringLiteral("销售退货件数"), quantityText(f.HSaleOutQty)}
          << SummaryLine{QStringLiteral("销售总金额"), f.HSaleAmount.toString()}
          << SummaryLine{QStringLiteral("销售现金收款金额"), f.HCashAmount.toString()}
          << SummaryLine{QStringLiteral("销售银行卡收款金额"), f.HBankCardAmount.toString()};
    return lines;
}

QList<PendingCount> PendingDocuments(db::Connection& connection, const QDate& start, const QDate& end)
{
    // A missing CheckFlag counts as not approved. Kinds with equal counts are ordered by OrderType
    // through the dialect's expression, which keeps their order the same from call to call.
    QSqlQuery query = connection.exec(QStringLiteral("SELECT OrderType, COUNT(*) FROM V_JXCAllOrder "
                                                     "WHERE COALESCE(CheckFlag,0)=0 AND OrderDate>=? AND OrderDate<=? "
                                                     "GROUP BY OrderType ORDER BY COUNT(*) DESC, %1")
                                          .arg(connection.dialect().codePointOrder(QStringLiteral("OrderType"))),
                                      dayRange(start, end));
    QList<PendingCount> counts;
    while (query.next())
        counts << PendingCount{query.value(0).toString().trimmed(), query.value(1).toInt()};
    return counts;
}

QList<MemoLine> OpenMemos(db::Connection& connection, const QString& userNo, const QDate& start, const QDate& end)
{
    // The range limits the day the memo was written, while the list is sorted by the day it is
    // due, so a due day may lie outside the range. The user number is bound first, as its
    // placeholder comes first.
    QSqlQuery query = connection.exec(QStringLiteral("SELECT ExcutDate, MemoryContent, FZMemoryNo FROM FZMemory "
                                                     "WHERE COALESCE(ExcuteFlag,0)<>1 AND UserNo=? AND MemoryDate>=? AND MemoryDate<=? "
                                                     "ORDER BY ExcutDate, FZMemoryNo"),
                                      QVariantList{userNo} + dayRange(start, end));
    QList<MemoLine> memos;
    while (query.next())
        memos << MemoLine{query.value(0).toString().left(10), query.value(1).toString(), query.value(2).toString()};
    return memos;
}

QList<NoticeLine> Notices(db::Connection& connection, const QDate& start, const QDate& end)
{
    // Notices with the same AfficheDate follow one another by AfficheNo.
    QSqlQuery query = connection.exec(QStringLiteral("SELECT AfficheNo, AfficheMan, AfficheSubject FROM FZAffiche "
                                                     "WHERE AfficheDate>=? AND AfficheDate<=? ORDER BY AfficheDate DESC, AfficheNo"),
                                      dayRange(start, end));
    QList<NoticeLine> notices;
    while (query.next())
        notices << NoticeLine{query.value(0).toString(), query.value(1).toString().trimmed(), query.value(2).toString()};
    return notices;
}

QList<DailySale> DailySales(db::Connection& connection, const QDate& start, const QDate& end)
{
    // The first ten characters of OrderDate are the day, so documents of different times fall into
    // one group. Deliveries of 500 and 200 and a return of 100 give 600 for their day. A day
    // without documents gets no entry, so the list can have gaps.
    QSqlQuery query = connection.exec(QStringLiteral("SELECT SUBSTR(OrderDate,1,10), SUM(CASE WHEN InOutTypeNo=2 THEN -Amount ELSE Amount END) FROM CKXSCheck "
                                                     "WHERE OrderDate>=? AND OrderDate<=? GROUP BY SUBSTR(OrderDate,1,10) ORDER BY 1"),
                                      dayRange(start, end));
    QList<DailySale> days;
    while (query.next())
        days << DailySale{query.value(0).toString(), Currency::fromVariant(query.value(1))};
    return days;
}

std::optional<int> CountStockAlarm(db::Connection& connection, const QString& dataNo)
{
    QString sql = metadata::OpenModuleSql(connection, dataNo);
    if (sql.isEmpty())
        return std::nullopt;
    // The placeholder takes a condition; 1=1 holds for each row, so it filters nothing out.
    const qsizetype at = sql.indexOf(QLatin1String("%s"));
    if (at >= 0)
        sql.replace(at, 2, QStringLiteral("1=1"));
    QSqlQuery query = connection.exec(sql);
    // Not every database driver reports the size of a result, so the rows are counted by stepping
    // through them. A count of 0 means the statement ran and found nothing, unlike the empty
    // optional above.
    int rows = 0;
    while (query.next())
        ++rows;
    return rows;
}

QDate NextBirthday(const QDate& birthDate, const QDate& today)
{
    if (!birthDate.isValid() || !today.isValid())
        return {};
    // QDate would be invalid for 29 February in a common year, hence the 28.
    const auto inYear = [&birthDate](int year) {
        const bool leapDay = birthDate.month() == 2 && birthDate.day() == 29;
        return QDate(year, birthDate.month(), leapDay && !QDate::isLeapYear(year) ? 28 : birthDate.day());
    };
    const QDate thisYear = inYear(today.year());
    // A birthday that falls today counts as the next one. For a birth on 2000-02-29 and today
    // 2023-03-01, this year's day 2023-02-28 has passed, so the result is 2024-02-29.
    return thisYear >= today ? thisYear : inYear(today.year() + 1);
}

QList<BirthdayCard> BirthdaysAhead(const QList<BirthdayCard>& cards, const QDate& today, int daysAhead)
{
    struct Due {
        qint64 days;
        BirthdayCard card;
    };
    QList<Due> due;
    for (const BirthdayCard& card : cards) {
        const QDate next = NextBirthday(card.BirhtDate, today);
        if (!next.isValid())
            continue;
        // 0 means today, and daysAhead itself still belongs to the span: 7 takes the distances 0
        // to 7. A negative daysAhead takes no card.
        const qint64 days = today.daysTo(next);
        if (days >= 0 && days <= daysAhead)
            due << Due{days, card};
    }
    // Cards due on the same day are ordered by CardsCode, and those with equal codes too keep
    // their order from the input.
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
        return a.days != b.days ? a.days < b.days : a.card.CardsCode < b.card.CardsCode;
    });
    QList<BirthdayCard> result;
    for (const Due& d : due)
        result << d.card;
    return result;
}

QList<BirthdayCard> ReadBirthdayCards(db::Connection& connection)
{
    QList<BirthdayCard> cards;
    if (!TableExists(connection, QStringLiteral("QTCards")))
        return cards;
    QSqlQuery query = connection.exec(QStringLiteral("SELECT CardsCode, HolderNAme, BirhtDate FROM QTCards WHERE BirhtDate IS NOT NULL"));
    while (query.next()) {
        // Only the date part is parsed, so "1990-05-17 00:00:00" gives 1990-05-17; a text that
        // does not parse drops the card.
        const QDate birth = QDate::fromString(query.value(2).toString().left(10), QStringLiteral("yyyy-MM-dd"));
        if (birth.isValid())
            cards << BirthdayCard{query.value(0).toString(), query.value(1).toString(), birth};
    }
    return cards;
}

ChartAxis TurnoverAxis(double lowest, double highest)
{
    // A point's label sits above it: the range reaches 15 % beyond the farthest point.
    const double top = std::max(highest, 0.0) * 1.15;
    const double bottom = std::min(lowest, 0.0) * 1.15;
    // With no value other than 0 there is no span to divide, and log10 of 0 below would not be
    // finite; the default axis from 0 to 5 is returned.
    if (top - bottom <= 0)
        return {};
    const double rough = (top - bottom) / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    // Ten times the magnitude is the fallback when 1, 2 and 5 are all too small. A highest value
    // of 1000 gives a top of 1150 and a rough step of 230, so the step is 500; 3000 gives 3450 and
    // 690, beyond 500, so the step is 1000.
    double step = 10 * magnitude;
    for (const double factor : {1.0, 2.0, 5.0})
        if (factor * magnitude >= rough) {
            step = factor * magnitude;
            break;
        }
    // Small values would give fractional steps: a highest value of 2 leads to 0.5, which is raised
    // to 1.
    step = std::max(step, 1.0);
    ChartAxis axis;
    // Both ends are rounded outward to multiples of the step, so 0 falls on a tick and no value is
    // cut off.
    axis.min = std::floor(bottom / step) * step;
    axis.max = std::ceil(top / step) * step;
    // Both ends carry a tick, hence the 1 added: 0 to 1500 in steps of 500 has 4 ticks. Rounding
    // keeps a quotient just below a whole number from losing one.
    axis.tickCount = int(std::lround((axis.max - axis.min) / step)) + 1;
    return axis;
}

} // namespace lumora::shell
