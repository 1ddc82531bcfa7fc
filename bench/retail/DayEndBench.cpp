/*
 * Times RetailDayEnd against a hand-written settlement of the same tickets and reports how many
 * times longer it takes. prepareAccount fills the account, then BM_DayEnd alternates the two sides
 * in each iteration, calling makePending before either one because a settlement leaves no ticket
 * pending. The number of tickets and of delivery documents is compared after the runs, so a ratio
 * is reported only when both sides did work of the same shape. Stock and account postings add up
 * over the iterations, and the tickets are the only input that is restored.
 */
#include <benchmark/benchmark.h>

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <stdexcept>

#include "accountdb/AccountDatabase.h"
#include "backoffice/retail/dayend/RetailDayEnd.h"
#include "bench/support/BenchMain.h"
#include "bench/support/SideBySide.h"
#include "framework/session/LoginContext.h"

// The day-end over 50 000 pending ticket lines against the bare statements it implies (the claim,
// the grouped read, the four documents inserted by prepared statements, the stock and the account
// added to, the tickets marked), each in one transaction on the same tickets in one run, on both
// engines. The tickets are written once; between the runs they are made pending again and the
// documents of the run before are dropped, outside the timing.

using namespace lumora;

namespace {

const int kGoods = bench::Sized(1000, 20);
constexpr int kLinesPerTicket = 5;
const int kTickets = bench::Sized(10000, 40); // 50 000 lines
const char* const kStores[] = {"W1", "W2"};
const char* const kAssistants[] = {"", "E1", "E2"};

// Pads to four digits, so 7 gives G0007 and 1000 gives G1000; a longer number is not cut.
QString goodsKey(int n)
{
    return QStringLiteral("G%1").arg(n, 4, 10, QLatin1Char('0'));
}

// QSqlQuery reports failure only by returning false. Throwing here keeps a settlement that wrote
// nothing from being timed as if it had worked.
void run(QSqlQuery& query)
{
    if (!query.exec())
        throw std::runtime_error(query.lastError().text().toStdString());
}

void exec(QSqlQuery& query, const QString& sql)
{
    if (!query.exec(sql))
        throw std::runtime_error(query.lastError().text().toStdString());
}

// Values go to the placeholders by position, so a list must follow the order of the question marks
// in its statement. After each execution Qt starts again at the first placeholder, which lets one
// prepared query serve many rows.
void bind(QSqlQuery& query, const QVariantList& values)
{
    for (const QVariant& value : values)
        query.addBindValue(value);
    run(query);
}

// Two warehouses with stock enough for every run, three assistants' worth of tickets over two days:
// mostly sales, one line in nine taken back, prices with and without a discount.
void prepareAccount(db::Connection& c)
{
    accountdb::CreateAccountDatabase(c);
    db::Transaction tx(c);
    for (const char* store : kStores)
        c.execute(QStringLiteral("INSERT INTO JBStore (StoreNo, StoreCode, StoreName) VALUES (?, ?, ?)"),
                  {QLatin1String(store), QLatin1String(store), QLatin1String(store)});
    c.execute(QStringLiteral("INSERT INTO JBEmployee (EmployeeNo, EmployeeCode, EmployeeName) VALUES ('E1', 'E1', 'E1'), ('E2', 'E2', 'E2')"));
    QSqlQuery goods(c.database());
    goods.prepare(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName, BaseUnit, CostPrice) VALUES (?, ?, ?, 'pcs', ?)"));
    QSqlQuery stock(c.database());
    stock.prepare(QStringLiteral("INSERT INTO CKCurrStore (StoreNo, GoodsNo, Quantity, CostPrice, Amount) VALUES (?, ?, 100000000, ?, ?)"));
    for (int n = 1; n <= kGoods; ++n) {
        const double cost = 1 + n % 50;
        bind(goods, {goodsKey(n), goodsKey(n), goodsKey(n), cost});
        for (const char* store : kStores)
            bind(stock, {QLatin1String(store), goodsKey(n), cost, cost * 100000000});
    }
    QSqlQuery header(c.database());
    header.prepare(QStringLiteral("INSERT INTO QTSaleORder (OrderNo, OrderDate, StoreNo, ShopNo, EmployeeNo, CashierNo, Operator, Amount, "
                                  "RealAmount, AdjustAmount, CashAmount, CardAmount, BankCardAmount, Card1Amount, TotalFlag, Memo) "
                                  "VALUES (?, ?, ?, 'P1', ?, 'K1', 'Cashier', ?, ?, ?, ?, 0, 0, 0, NULL, '')"));
    QSqlQuery line(c.database());
    line.prepare(QStringLiteral("INSERT INTO QTSaleORderDetail (OrderNo, SerialNo, GoodsNo, Quantity, Price, Discount, Amount, CKPrice, "
                                "CKAmount, Memo) VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, '')"));
    for (int t = 0; t < kTickets; ++t) {
        const QString orderNo = QStringLiteral("T%1").arg(t, 6, 10, QLatin1Char('0'));
        // The lines are collected before anything is written, because the ticket header carries
        // their total.
        QList<QVariantList> lines;
        double amount = 0;
        for (int s = 1; s <= kLinesPerTicket; ++s) {
            const int g = 1 + (t * 7 + s * 13) % kGoods;
            const double quantity = (t + s) % 9 == 0 ? -1 : 1 + (t + s) % 3;
            const bool discounted = g % 4 == 0;
            // Goods 48 is discounted and sells at 50 * 0.9 = 45 while its cost is 49, so the
            // tickets also hold sales below cost.
            const double price = (2 + g % 50) * (discounted ? 0.9 : 1);
            amount += quantity * price;
            lines.append({orderNo, s, goodsKey(g), quantity, price, discounted ? QVariant(90) : QVariant(), quantity * price});
        }
        // The adjustment runs from 0 to 0.4 and comes off both the real amount and the cash
        // amount.
        const double adjust = (t % 5) / 10.0;
        const char* assistant = kAssistants[t % 3];
        // Day and store both follow t % 2, so W1 sells only on the 2nd and W2 only on the 3rd.
        // With three assistant values and the split into sales and returns, the settlement gets at
        // most twelve groups. An empty assistant is stored as NULL.
        bind(header, {orderNo, QStringLiteral("2026-11-%1 %2:00:00").arg(2 + t % 2, 2, 10, QLatin1Char('0')).arg(9 + t % 10, 2, 10, QLatin1Char('0')),
                      QLatin1String(kStores[t % 2]), *assistant ? QVariant(QLatin1String(assistant)) : QVariant(), amount, amount - adjust, adjust,
                      amount - adjust});
        for (const QVariantList& values : lines)
            bind(line, values);
    }
    tx.commit();
}

TAccountOptions options()
{
    TAccountOptions options;
    options.GetBillType = 1;
    options.OrderNoLength = 6;
    options.MinusStorage = false;
    options.UnderCostSale = true;
    return options;
}

// The tickets pending again, the documents of the last run gone (their postings stay: the stock is
// deep enough for every run).
void makePending(db::Connection& c)
{
    db::Transaction tx(c);
    for (const char* table : {"CKXSCheckDetail", "CKXSCheck", "XSReceiveDetail", "XSReceive"})
        c.execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    // NULL counts as pending because the claim tests COALESCE(TotalFlag,0)=0. The update has no
    // condition, so each ticket takes part in each run.
    c.execute(QStringLiteral("UPDATE QTSaleORder SET TotalFlag=NULL"));
    tx.commit();
}

// One delivery with its receipt. bareSettlement fills it by a braced list in member order, so
// moving or inserting a member changes which value lands where.
struct BareGroup {
    QString deliveryNo;
    QString receiptNo;
    QString day;
    QString storeNo;
    QVariant employeeNo;
    bool returns = false;
    double amount = 0;
    QList<QVariantList> lines; // goods, quantity, price, discount, amount, cost, memo
};

// The same settlement as bare statements: claim, one grouped read, the four documents by prepared
// inserts, the stock and the account added to, the tickets marked.
int bareSettlement(db::Connection& c, int run)
{
    QSqlDatabase database = c.database();
    database.transaction();
    QSqlQuery query(database);
    exec(query, QStringLiteral("SELECT AccSubjectNo FROM JBAccountDetail WHERE AccSubjectCode='003'"));
    // The value is taken out now because the same query object is reused below. Without a row for
    // the code the account is NULL, and the account update at the end then matches nothing.
    const QVariant account = query.next() ? query.value(0) : QVariant();
    // Flag 2 marks the tickets claimed by this run. The grouped read selects by it, and the last
    // statement turns it into 1.
    exec(query, QStringLiteral("UPDATE QTSaleORder SET TotalFlag=2 WHERE COALESCE(TotalFlag,0)=0"));
    // Side, day, store and assistant lead the ordering, so the rows of one document arrive
    // together and the loop below can detect a new document by looking at the previous row. A
    // missing or zero discount becomes 100. CKPrice is grouped though not selected, which keeps
    // lines that differ only in it apart. MAX reads the cost price without grouping by it, as a
    // group holds a single goods number.
    exec(query, QStringLiteral(
                    "SELECT t.Side, t.Day, t.StoreNo, t.EmployeeNo, t.GoodsNo, t.Price, t.Discount, t.Memo, SUM(t.Quantity), SUM(t.Amount), MAX(g.CostPrice) FROM ("
                    "SELECT CASE WHEN COALESCE(b.Quantity,0)<0 THEN 1 ELSE 0 END AS Side, SUBSTR(a.OrderDate,1,10) AS Day, a.StoreNo, "
                    "COALESCE(a.EmployeeNo,'') AS EmployeeNo, b.GoodsNo, COALESCE(b.Price,0) AS Price, "
                    "CASE WHEN COALESCE(b.Discount,0)=0 THEN 100 ELSE b.Discount END AS Discount, COALESCE(b.CKPrice,0) AS CKPrice, "
                    "COALESCE(b.Memo,'') AS Memo, COALESCE(b.Quantity,0) AS Quantity, COALESCE(b.Amount,0) AS Amount "
                    "FROM QTSaleORder a JOIN QTSaleORderDetail b ON b.OrderNo=a.OrderNo WHERE a.TotalFlag=2) t JOIN JBGoods g ON g.GoodsNo=t.GoodsNo "
                    "GROUP BY t.Side, t.Day, t.StoreNo, t.EmployeeNo, t.GoodsNo, t.Price, t.Discount, t.CKPrice, t.Memo "
                    "ORDER BY t.Side, t.Day, t.StoreNo, t.EmployeeNo, t.GoodsNo"));
    QSqlQuery header(database);
    header.prepare(QStringLiteral("INSERT INTO CKXSCheck (OrderNo, OrderDate, Operator, ClientNo, StoreNo, EmployeeNo, InOutTypeNo, Memo, "
                                  "CollateType, RePayType, Amount, CKAmount, PayAmount, AdjustAmount, PatchAmount, XSReceiveOrderNO, CheckFlag, "
                                  "CheckMan, CheckDate) VALUES (?, ?, 'retail', '0', ?, ?, ?, '', 1, ?, ?, ?, ?, 0, 0, ?, 1, 'bench', ?)"));
    QSqlQuery detail(database);
    detail.prepare(QStringLiteral("INSERT INTO CKXSCheckDetail (OrderNo, SerialNo, GoodsNo, Quantity, UnitRate, UnitQuantity, Price, DisCount, "
                                  "SaleAmount, TaxAmount, Amount, CKPrice, CKAmount, PatchPrice, PatchAmount, RelatedOrderNo, OrderSerialNo, Memo) "
                                  "VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?, 0, ?, ?, ?, 0, 0, '', ?, ?)"));
    QSqlQuery receipt(database);
    receipt.prepare(QStringLiteral("INSERT INTO XSReceive (OrderNo, OrderDate, Operator, ClientNo, EmployeeNo, PayType, RePayType, Amount, "
                                   "TAdjustAmount, LastAmount, RecordCount, BillOrderNo, Memo, CheckFlag, CheckMan, CheckDate) "
                                   "VALUES (?, ?, 'retail', '0', ?, 1, ?, ?, 0, 0, 1, ?, '', 1, 'bench', ?)"));
    QSqlQuery receiptLine(database);
    receiptLine.prepare(QStringLiteral("INSERT INTO XSReceiveDetail (OrderNo, SerialNo, PayOrderNo, TableType, NowCollated, Adjust, Amount, Memo) "
                                       "VALUES (?, 1, ?, 1, ?, 0, ?, '')"));
    QSqlQuery stock(database);
    stock.prepare(QStringLiteral("UPDATE CKCurrStore SET Quantity=Quantity+?, Amount=Amount+? WHERE StoreNo=? AND GoodsNo=?"));
    const QString today = QStringLiteral("2026-11-04");
    QList<BareGroup> groups;
    double taken = 0;
    while (query.next()) {
        const bool returns = query.value(0).toInt() == 1;
        const QString day = query.value(1).toString();
        const QString storeNo = query.value(2).toString();
        const QString employeeNo = query.value(3).toString();
        // A NULL assistant turns into an empty string through toString(), which equals the ''
        // delivered by the query. Tickets without an assistant therefore stay in one group.
        if (groups.isEmpty() || groups.last().returns != returns || groups.last().day != day || groups.last().storeNo != storeNo
            || groups.last().employeeNo.toString() != employeeNo) {
            const int n = groups.size();
            groups.append({QStringLiteral("B%1-%2").arg(run).arg(n), QStringLiteral("R%1-%2").arg(run).arg(n), day, storeNo,
                           employeeNo.isEmpty() ? QVariant() : QVariant(employeeNo), returns, 0, {}});
        }
        // Taken after the append, since growing the list can move its elements.
        BareGroup& group = groups.last();
        // Returns are stored with positive figures. One piece taken back at 12 is read as quantity
        // -1 and amount -12 and becomes 1 and 12; the direction is kept in the returns flag.
        const double sign = returns ? -1 : 1;
        const double amount = sign * query.value(9).toDouble();
        group.amount += amount;
        group.lines.append({query.value(4), sign * query.value(8).toDouble(), query.value(5), query.value(6), amount, query.value(10).toDouble(),
                            query.value(7)});
    }
    // Writing starts only after the whole result is read, because the delivery header needs the
    // group's total.
    for (const BareGroup& group : groups) {
        // Money gets its direction back here: a return of 12 has document amount 12 but money -12,
        // which lowers the receipt and the account.
        const double money = group.returns ? -group.amount : group.amount;
        bind(header, {group.deliveryNo, group.day + QStringLiteral(" 00:00:00"), group.storeNo, group.employeeNo, group.returns ? 2 : 1,
                      account, group.amount, 0, money, group.receiptNo, today});
        int serial = 0;
        for (const QVariantList& l : group.lines) {
            const double quantity = l[1].toDouble();
            const double cost = l[5].toDouble();
            ++serial;
            bind(detail, {group.deliveryNo, serial, l[0], quantity, quantity, l[2], l[3], l[4], l[4], cost, cost * quantity, serial, l[6]});
            // A sale takes quantity and value out of stock, a return puts them back. For a
            // returned piece with cost 11 the stock gains 1 and 11; for a sold one it loses the
            // same.
            bind(stock, {group.returns ? quantity : -quantity, (group.returns ? quantity : -quantity) * cost, group.storeNo, l[0]});
        }
        bind(receipt, {group.receiptNo, group.day + QStringLiteral(" 00:00:00"), group.employeeNo, account, money, group.deliveryNo, today});
        bind(receiptLine, {group.receiptNo, group.deliveryNo, money, money});
        taken += money;
    }
    QSqlQuery accountUpdate(database);
    accountUpdate.prepare(QStringLiteral("UPDATE JBAccountDetail SET Amount=COALESCE(Amount,0)+? WHERE AccSubjectNo=?"));
    // The account is changed once with the net of all groups, sales less returns, rather than once
    // per receipt.
    bind(accountUpdate, {taken, account});
    exec(query, QStringLiteral("UPDATE QTSaleORder SET TotalFlag=1 WHERE TotalFlag=2"));
    database.commit();
    return groups.size();
}

void BM_DayEnd(benchmark::State& state)
{
    // Without a connection for this engine the benchmark ends before any iteration.
    db::Connection* c = bench::EngineConnection(state);
    if (!c)
        return;
    bench::SideBySide timing;
    int run = 0;
    for (auto _ : state) {
        // Resetting the tickets is setup for the day-end, so the benchmark's clock is stopped
        // around it.
        state.PauseTiming();
        makePending(*c);
        state.ResumeTiming();
        const retail::DayEndResult result = timing.ours([&] { return retail::RetailDayEnd(*c, options(), QStringLiteral("bench")).Settle(); });
        // A day-end that refused or missed tickets would look fast. Returning at once also skips
        // the ratio and the printed line.
        if (!result.settled || result.tickets != kTickets) {
            state.SkipWithError(result.message.toStdString().c_str());
            return;
        }
        state.PauseTiming();
        makePending(*c);
        state.ResumeTiming();
        // This lies inside the loop but not in the reported iteration time, which is set from the
        // day-end alone.
        const int groups = timing.bare([&] { return bareSettlement(*c, ++run); });
        // The group count is the check that both sides split the tickets into the same number of
        // deliveries. It does not compare their contents.
        if (groups != result.deliveries.size()) {
            state.SkipWithError("the bare settlement grouped the tickets otherwise");
            return;
        }
        state.SetIterationTime(timing.lastOurs());
    }
    state.counters["ratio"] = timing.ratio();
    state.counters["fastest"] = timing.fastestRatio();
    // The totals are in seconds, so they are multiplied by 1000 and divided by the iterations to
    // give milliseconds per run.
    std::printf("%s: day-end %.1f ms, bare statements %.1f ms, ratio %.2f (fastest %.2f)\n", state.range(0) == 0 ? "SQLite" : "PostgreSQL",
                timing.oursTotal() * 1000 / state.iterations(), timing.bareTotal() * 1000 / state.iterations(), timing.ratio(),
                timing.fastestRatio());
}

// Argument 0 runs on SQLite and 1 on PostgreSQL. UseManualTime makes the library report what
// SetIterationTime was given, and the fixed count of five means five day-ends and five bare
// settlements per engine.
BENCHMARK(BM_DayEnd)->ArgName("postgres")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return bench::RunOnBenchDatabases(argc, argv, prepareAccount);
}
