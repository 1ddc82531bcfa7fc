/*
 * Settles pending retail tickets into approved deliveries and receipts, and checks them
 * beforehand. Settle runs SettlementStep in one transaction: it claims the tickets, groups their
 * lines, stores a delivery and a receipt per group, posts stock, client and account, then marks
 * the tickets settled. The claim, TotalFlag 2, is what ties the queries together, as each selects
 * its tickets by it. A throw anywhere in the step undoes the claim with the rest, and Settle turns
 * it into a message. Check only reads, and collects findings instead of stopping at the first.
 */
#include "backoffice/retail/dayend/RetailDayEnd.h"

#include <QHash>
#include <QSqlQuery>

#include <map>
#include <tuple>

#include "documents/postings/ledger/Ledger.h"
#include "documents/postings/stock/Stock.h"
#include "documents/state/CounterNumbers.h"
#include "documents/state/DocumentMessages.h"
#include "documents/state/DocumentNames.h"
#include "documents/state/DocumentState.h"
#include "documents/state/SaveError.h"
#include "documents/store/DocumentRows.h"
#include "framework/keys/Keys.h"
#include "framework/translation/Translate.h"
#include "platform/core/Currency.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Posting.h"
#include "trade/checks/CheckService.h"
#include "trade/checks/CheckKind.h"
#include "trade/side/SalesChecks.h"

namespace lumora::retail {

namespace {

// Thrown inside the step when no claimed ticket has lines: the claim is rolled back.
struct NothingToSettle {};

const char* const kNothingToSettle = "没有汇总的零售数据";
const char* const kStoreGone = "系统在检查仓库资料时发生错误！某些仓库可能后台已删除";
// Reported by Check only; the settlement itself does not look at the shop.
const char* const kShopGone = "系统在检查零售店资料时发生错误！某些零售店可能后台已删除";
const char* const kAssistantGone = "系统在检查导购员资料时发生错误！某些导购员可能后台已删除";
const char* const kGoodsGone = "系统在检查商品资料时发生错误！某些商品可能后台已删除";

// The claimed tickets carry TotalFlag 2 while the step runs; no other session ever sees it.
const QString kClaimed = QStringLiteral("a.TotalFlag=2");

struct GroupLine {
    QString goodsNo;
    double quantity = 0;
    double price = 0;
    // In percent: 100 is the full price.
    double discount = 100;
    QString memo;
    // Like the quantity, positive in a return group too; the group's returns flag holds the
    // direction.
    Currency amount;
    double cost = 0;
};

// One day, warehouse and assistant of one sign; amounts of a return group are positive.
struct Group {
    bool returns = false;
    QString day;
    QString storeNo;
    QString employeeNo;
    // In the order readGroups delivers them; their position plus 1 becomes the SerialNo of the
    // delivery's line.
    QList<GroupLine> lines;
    Currency amount;
    Currency adjust; // the rounding-off it carries, in the group's own sign
    Currency open;   // the lay-by balances it carries, in the group's own sign
    // Both numbers are taken before any document is stored, because the delivery and the receipt
    // name each other.
    QString deliveryNo;
    QString receiptNo;
};

using GroupKey = std::tuple<QString, QString, QString>; // day, warehouse, assistant

// Lets a ticket without an assistant, grouped under an empty key, be stored with Null instead of
// an empty text.
QVariant keyOrNull(const QString& key)
{
    return key.isEmpty() ? QVariant() : QVariant(key);
}

// Appends its own LIMIT, so the SQL passed in must not end with one.
bool found(db::Connection& c, const QString& sql)
{
    return c.exec(sql + QStringLiteral(" LIMIT 1")).next();
}

// A claimed ticket with lines naming a warehouse, goods or assistant that is gone stops the
// settlement with the check's message.
void refuseMissingMasters(db::Connection& c)
{
    // Applied where the query does not join the lines itself, so that a ticket without lines
    // cannot stop the settlement.
    const QString withLines = QStringLiteral(" AND EXISTS (SELECT 1 FROM QTSaleORderDetail b WHERE b.OrderNo=a.OrderNo)");
    if (found(c, QStringLiteral("SELECT 1 FROM QTSaleORder a WHERE ") + kClaimed + withLines
                     + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM JBStore s WHERE s.StoreNo=a.StoreNo)")))
        throw documents::DocumentRefused(Translate(kStoreGone));
    if (found(c, QStringLiteral("SELECT 1 FROM QTSaleORder a JOIN QTSaleORderDetail b ON b.OrderNo=a.OrderNo WHERE ") + kClaimed
                     + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM JBGoods g WHERE g.GoodsNo=b.GoodsNo)")))
        throw documents::DocumentRefused(Translate(kGoodsGone));
    // An assistant is optional, so an empty key passes here, while an empty warehouse key is
    // refused above unless JBStore has such a row.
    if (found(c, QStringLiteral("SELECT 1 FROM QTSaleORder a WHERE ") + kClaimed + withLines
                     + QStringLiteral(" AND COALESCE(a.EmployeeNo,'')<>'' AND NOT EXISTS (SELECT 1 FROM JBEmployee e WHERE e.EmployeeNo=a.EmployeeNo)")))
        throw documents::DocumentRefused(Translate(kAssistantGone));
}

// The claimed lines grouped by sign, day, warehouse, assistant, goods, price, discount (0 or Null
// is 100), ticket cost price and remark, in one order on both engines.
QList<Group> readGroups(db::Connection& c)
{
    const db::Dialect& d = c.dialect();
    // The side is decided by line, not by ticket: a ticket with one item sold and one returned
    // feeds two groups, and a zero quantity counts as a sale. CKPrice is grouped by but not
    // selected, so lines that differ only in it stay separate. The first 10 characters of
    // OrderDate are the day.
    QSqlQuery rows = c.exec(
        QStringLiteral("SELECT Side, Day, StoreNo, EmployeeNo, GoodsNo, Price, Discount, Memo, SUM(Quantity), SUM(Amount) FROM ("
                       "SELECT CASE WHEN COALESCE(b.Quantity,0)<0 THEN 1 ELSE 0 END AS Side, SUBSTR(a.OrderDate,1,10) AS Day, a.StoreNo, "
                       "COALESCE(a.EmployeeNo,'') AS EmployeeNo, b.GoodsNo, COALESCE(b.Price,0) AS Price, "
                       "CASE WHEN COALESCE(b.Discount,0)=0 THEN 100 ELSE b.Discount END AS Discount, COALESCE(b.CKPrice,0) AS CKPrice, "
                       "COALESCE(b.Memo,'') AS Memo, COALESCE(b.Quantity,0) AS Quantity, COALESCE(b.Amount,0) AS Amount "
                       "FROM QTSaleORder a JOIN QTSaleORderDetail b ON b.OrderNo=a.OrderNo WHERE %1) t "
                       "GROUP BY Side, Day, StoreNo, EmployeeNo, GoodsNo, Price, Discount, CKPrice, Memo "
                       "ORDER BY Side, Day, %2, %3, %4, Price, Discount, CKPrice, %5")
            .arg(kClaimed, d.codePointOrder(QStringLiteral("StoreNo")), d.codePointOrder(QStringLiteral("EmployeeNo")),
                 d.codePointOrder(QStringLiteral("GoodsNo")), d.codePointOrder(QStringLiteral("Memo"))));
    QList<Group> groups;
    while (rows.next()) {
        const bool returns = rows.value(0).toInt() == 1;
        const QString day = rows.value(1).toString();
        const QString storeNo = rows.value(2).toString();
        const QString employeeNo = rows.value(3).toString();
        // A new group starts whenever one of the four values changes. This works only because the
        // query sorts by exactly these first; in another order one key would be split over several
        // groups and so several documents.
        if (groups.isEmpty() || groups.last().returns != returns || groups.last().day != day || groups.last().storeNo != storeNo
            || groups.last().employeeNo != employeeNo)
            groups.append(Group{returns, day, storeNo, employeeNo, {}, {}, {}, {}, {}, {}});
        Group& group = groups.last();
        // Turns a return's figures positive: a sum of -3 pieces for -30.00 becomes 3 pieces for
        // 30.00, and the group's total adds up the turned amounts.
        const double sign = returns ? -1 : 1;
        GroupLine line;
        line.goodsNo = rows.value(4).toString();
        line.price = rows.value(5).toDouble();
        line.discount = rows.value(6).toDouble();
        line.memo = rows.value(7).toString();
        line.quantity = sign * rows.value(8).toDouble();
        line.amount = Currency::fromDouble(sign * rows.value(9).toDouble());
        group.amount += line.amount;
        group.lines.append(line);
    }
    return groups;
}

// What a lay-by ticket leaves unpaid: its amount due less what was paid at the counter, when
// short. Other tickets are paid in full.
QString layByBalanceSql()
{
    return QStringLiteral(
               "CASE WHEN EXISTS (SELECT 1 FROM QTSaleORderDetail l JOIN JBGoods g ON g.GoodsNo=l.GoodsNo WHERE l.OrderNo=a.OrderNo "
               "AND g.GoodsCode=?) AND %1>%2 THEN %1-%2 ELSE 0 END")
        .arg(QStringLiteral("COALESCE(a.RealAmount,0)"),
             QStringLiteral("(COALESCE(a.CashAmount,0)+COALESCE(a.CardAmount,0)+COALESCE(a.BankCardAmount,0)+COALESCE(a.Card1Amount,0))"));
}

// The rounding-off and the lay-by balances of each day, warehouse and assistant, summed over the
// claimed tickets, are carried once: by the sales group, else by the return group, there negated
// (its amounts are positive), so that the money posted is what the counter took.
void assignAdjustments(db::Connection& c, QList<Group>& groups)
{
    // These amounts belong to the ticket, not to its lines, so the query leaves the lines
    // unjoined: a join would count a ticket with three lines three times.
    QSqlQuery rows =
        c.exec(QStringLiteral("SELECT SUBSTR(a.OrderDate,1,10), a.StoreNo, COALESCE(a.EmployeeNo,''), SUM(COALESCE(a.AdjustAmount,0)), "
                              "SUM(%1) FROM QTSaleORder a WHERE %2 GROUP BY SUBSTR(a.OrderDate,1,10), a.StoreNo, COALESCE(a.EmployeeNo,'')")
                   .arg(layByBalanceSql(), kClaimed),
               {QLatin1String(kLayByGoodsCode)});
    std::map<GroupKey, std::pair<Currency, Currency>> sums;
    while (rows.next())
        sums[{rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString()}] = {
            Currency::fromDouble(rows.value(3).toDouble()), Currency::fromDouble(rows.value(4).toDouble())};
    // Points into the groups list, which must not grow or be copied over while these pointers are
    // in use.
    std::map<GroupKey, Group*> carrier;
    for (Group& group : groups) {
        const GroupKey key{group.day, group.storeNo, group.employeeNo};
        // readGroups sorts by side first, with sales as 0, so the first group met for a key is the
        // sales group if there is one. A return group of the same key then keeps zero for both
        // amounts.
        if (!carrier.contains(key))
            carrier[key] = &group; // sales groups come first
    }
    for (const auto& [key, group] : carrier) {
        const auto sum = sums.find(key);
        if (sum == sums.end())
            continue;
        // A sum of 0.30 is stored as 0.30 in a sales group and as -0.30 in a return group.
        // signedAdjust negates the latter again, so 0.30 is posted either way; the balance below
        // works alike.
        group->adjust = group->returns ? -sum->second.first : sum->second.first;
        group->open = group->returns ? -sum->second.second : sum->second.second;
    }
}

// The goods' cost and name: the cost a delivery's line gets (GetSuggestedPrice kind 1, 0 when none).
struct GoodsFacts {
    double cost = 0;
    QString name;
};

QHash<QString, GoodsFacts> readGoods(db::Connection& c)
{
    // Reads each goods row once however many lines name it. refuseMissingMasters has run before,
    // so the claimed goods are expected to be there; lookups elsewhere fall back to cost 0 and an
    // empty name.
    QSqlQuery rows = c.exec(QStringLiteral("SELECT g.GoodsNo, COALESCE(g.CostPrice,0), g.GoodsName FROM JBGoods g WHERE g.GoodsNo IN "
                                           "(SELECT b.GoodsNo FROM QTSaleORder a JOIN QTSaleORderDetail b ON b.OrderNo=a.OrderNo WHERE %1)")
                                .arg(kClaimed));
    QHash<QString, GoodsFacts> goods;
    while (rows.next())
        goods.insert(rows.value(0).toString(), {rows.value(1).toDouble(), rows.value(2).toString()});
    return goods;
}

// The retail client and the retail account, created when missing by inserts that leave a row
// another workstation stored first as it is; returns the account's key.
QString ensureRetailClientAndAccount(db::Connection& c)
{
    // With no conflict target named, a clash on any unique column skips the insert, not only one
    // on the key.
    c.execute(QStringLiteral("INSERT INTO JBClient (ClientNo, ClientCode, ClientName, PriceLevel, AccounType, PreAmount, AdvanceAmount, "
                             "NeedRecive, StopFlag, NewFlag) VALUES (?, 'RetailClient-999', ?, 0, 0, 0, 0, 0, 0, 0) ON CONFLICT DO NOTHING"),
              {QLatin1String(kRetailClientNo), QString::fromUtf8("零售顾客")});
    c.execute(QStringLiteral("INSERT INTO JBAccountDetail (AccSubjectNo, AccSubjectCode, AccSubjectName, TypeNo, Amount, SysFlag) "
                             "VALUES (?, ?, ?, '00000004', 0, 1) ON CONFLICT DO NOTHING"),
              {QLatin1String(kRetailAccountCode), QLatin1String(kRetailAccountCode), QString::fromUtf8("零售账户")});
    // Looked up by code because a row that was there before may have another key than the one
    // inserted above.
    const QVariant account =
        c.scalar(QStringLiteral("SELECT AccSubjectNo FROM JBAccountDetail WHERE AccSubjectCode=?"), {QLatin1String(kRetailAccountCode)});
    // A skipped insert does not prove that the wanted row exists: the clash may have been with a
    // different row. Both are therefore read back, and the settlement is refused if either is
    // missing.
    if (!account.isValid() || !c.scalar(QStringLiteral("SELECT ClientNo FROM JBClient WHERE ClientNo=?"), {QLatin1String(kRetailClientNo)}).isValid())
        throw documents::DocumentRefused(JoinPhrases({Translate("零售数据日结"), Translate("失败")}) + Translate("！"));
    return account.toString();
}

// One run of the settlement inside an open transaction. It neither commits nor catches, so every
// refusal reaches the transaction step as an exception. It keeps references to what it is given
// and must not outlive the call that makes it.
class SettlementStep {
public:
    SettlementStep(db::Connection& c, const TAccountOptions& options, const QString& userName,
                   const std::function<void(int)>& progress, DayEndResult& result)
        : c(c), d(c.dialect()), options(options), userName(userName), progress(progress), result(result)
    {
    }

    void run()
    {
        // Starts from an empty result, because the delivery and receipt numbers are appended below
        // and a repeated run would otherwise list them twice.
        result = DayEndResult{};
        tick(10);
        // The claim fixes the set of tickets: one stored by the counter later keeps its 0 or Null
        // and waits for the next settlement. The row count also tells whether there is any work.
        if (c.execute(QStringLiteral("UPDATE QTSaleORder SET TotalFlag=2 WHERE COALESCE(TotalFlag,0)=0")) == 0)
            throw NothingToSettle{};
        QList<Group> groups = readGroups(c);
        // Tickets were claimed but none has lines. The throw gives them back as pending.
        if (groups.isEmpty())
            throw NothingToSettle{};
        // Comes before any number is taken or document stored, so the common refusals cost little
        // work.
        refuseMissingMasters(c);
        assignAdjustments(c, groups);
        tick(20);

        // The global lock order: counters, then the goods by ascending key, then the documents
        // settled and the accounts.
        for (Group& group : groups) {
            // One delivery number and one receipt number for each group, taken for all groups
            // first to keep the lock order described above.
            group.deliveryNo = documents::TakeNumberInStep(c, options, QStringLiteral("CKXSCheck"));
            group.receiptNo = documents::TakeNumberInStep(c, options, QStringLiteral("XSReceive"));
        }
        const QHash<QString, GoodsFacts> goods = readGoods(c);
        // The keys of a QHash come in arbitrary order; the ascending order that keeps two sessions
        // from locking the same goods crosswise has to come from this call.
        db::LockRowsInOrder(c, QStringLiteral("JBGoods"), QStringLiteral("GoodsNo"), goods.keys());
        refuseBelowCost(groups, goods);
        tick(30);
        // The date of approval, taken from the database and not from the workstation. The
        // documents' own date is the day of the tickets, which can be earlier when several days
        // are settled at once.
        serverDate = c.scalar(QStringLiteral("SELECT ") + d.nowExpression()).toString().left(10);
        account = ensureRetailClientAndAccount(c);
        tick(50);

        // The documents must be stored before the stock is posted, as postStock reads the
        // delivery's lines back from the database. serverDate and account must be set by now too,
        // since both go into the rows.
        for (Group& group : groups) {
            storeDocuments(group, goods);
            postStock(group);
        }
        tick(75);
        Currency taken;
        Currency owed;
        for (const Group& group : groups) {
            // The money really taken. A sale of 100.00 with 0.30 rounded off and 40.00 left open
            // gives 59.70, the same figure storeDocuments puts into the receipt's NowCollated. For
            // a return group of 30.00 that carries nothing it is -30.00.
            const Currency collated = received(group) - signedAdjust(group) - signedOpen(group);
            documents::AddCKXSCheckPayment(c, group.deliveryNo, signedAdjust(group), collated);
            // Returns add negative amounts, so the account is changed once by the net of all
            // groups.
            taken += collated;
            owed += signedOpen(group);
            result.deliveries << group.deliveryNo;
            result.receipts << group.receiptNo;
        }
        // A lay-by's balance was not taken: the retail client owes it, and its delivery stays open
        // by it for the receipt that collects it.
        if (!owed.isZero())
            documents::UpdateClientAmount(c, QLatin1String(kRetailClientNo), false, true, owed);
        documents::UpdateAccountAmount(c, account, true, taken);
        tick(90);
        // Last, because the queries above find their tickets by flag 2. The number of rows changed
        // is the number of tickets settled.
        result.tickets = c.execute(QStringLiteral("UPDATE QTSaleORder SET TotalFlag=1 WHERE TotalFlag=2"));
        tick(100);
    }

private:
    void tick(int percent)
    {
        if (progress)
            progress(percent);
    }

    // The receipt's amount and adjustment carry the sign of the money: negative for returns.
    static Currency received(const Group& group) { return group.returns ? -group.amount : group.amount; }
    // group.adjust is already negated in a return group, so this second negation restores the sum
    // as the tickets had it.
    static Currency signedAdjust(const Group& group) { return group.returns ? -group.adjust : group.adjust; }
    static Currency signedOpen(const Group& group) { return group.returns ? -group.open : group.open; }

    void refuseBelowCost(const QList<Group>& groups, const QHash<QString, GoodsFacts>& goods)
    {
        // With this option on, sales below cost are allowed and nothing is compared.
        if (options.UnderCostSale)
            return;
        for (const Group& group : groups) {
            // Goods taken back are not sold, so their price is not held against the cost.
            if (group.returns)
                continue;
            for (int row = 0; row < group.lines.size(); ++row) {
                const GroupLine& line = group.lines[row];
                const GoodsFacts facts = goods.value(line.goodsNo);
                // Strictly less: a price equal to the cost passes. The first offending line stops
                // the whole settlement, and with it the groups that would have passed.
                if (line.price < facts.cost)
                    throw documents::DocumentRefused(trade::BelowCostSaleMessage({row, line.goodsNo, facts.name, line.price, facts.cost}));
            }
        }
    }

    // The delivery and the receipt of a group, sent with the read of the delivery's lines that
    // posts their stock.
    void storeDocuments(Group& group, const QHash<QString, GoodsFacts>& goods)
    {
        const auto m = [](Currency amount) { return documents::MoneyValue(amount); };
        Currency ckAmount;
        QList<Currency> lineCosts;
        for (const GroupLine& line : group.lines) {
            // The cost comes from the goods record, not from the ticket's cost price, and is
            // turned into money line by line. The header's CKAmount adds up these same values, so
            // it always equals the sum of its lines: 3 pieces at 12.50 give 37.50.
            lineCosts << Currency::fromDouble(goods.value(line.goodsNo).cost * line.quantity);
            ckAmount += lineCosts.last();
        }
        const QString memo = trade::RetailSettlementMemo();
        const QString maker = trade::RetailSettlementOperator();
        const QVariant employee = keyOrNull(group.employeeNo);
        const QString day = group.day + QStringLiteral(" 00:00:00");
        // The columns left out (the department, the lines' units) stay Null.
        documents::TableRows delivery;
        delivery
            .columns({QStringLiteral("OrderNo"), QStringLiteral("OrderDate"), QStringLiteral("Operator"), QStringLiteral("ClientNo"),
                      QStringLiteral("StoreNo"), QStringLiteral("EmployeeNo"), QStringLiteral("InOutTypeNo"), QStringLiteral("Memo"),
                      QStringLiteral("RePayType"), QStringLiteral("XSReceiveOrderNO"), QStringLiteral("CheckMan"),
                      QStringLiteral("CheckDate")})
            .expression(QStringLiteral("BillOrderNo"), QStringLiteral("''"))
            .expression(QStringLiteral("CollateType"), QStringLiteral("1"))
            .expression(QStringLiteral("RecordCount"), QStringLiteral("NULL"))
            .expression(QStringLiteral("CheckFlag"), QStringLiteral("1"));
        // Money columns come after the plain ones, so each row lists its values in the order of
        // columns() followed by that of the money() calls. A column added to one list needs its
        // value at the same place in the row.
        for (const char* column : {"Amount", "CKAmount", "PayAmount", "AdjustAmount", "PatchAmount"})
            delivery.money(QLatin1String(column));
        // The payment and adjustment are stored as zero here; run adds them through
        // AddCKXSCheckPayment once all groups are stored and their stock is posted.
        delivery.row({group.deliveryNo, day, maker, QLatin1String(kRetailClientNo), group.storeNo, employee,
                      group.returns ? trade::kCheckReturn : trade::kCheckForward, memo, account, group.receiptNo, userName, serverDate,
                      m(group.amount), m(ckAmount), m(Currency()), m(Currency()), m(Currency())});
        documents::TableRows deliveryLines;
        deliveryLines
            .columns({QStringLiteral("OrderNo"), QStringLiteral("SerialNo"), QStringLiteral("GoodsNo"), QStringLiteral("Quantity"),
                      QStringLiteral("UnitQuantity"), QStringLiteral("Price"), QStringLiteral("UnitPrice"), QStringLiteral("DisCount"),
                      QStringLiteral("CKPrice"), QStringLiteral("OrderSerialNo"), QStringLiteral("Memo")})
            .expression(QStringLiteral("UnitRate"), QStringLiteral("1"))
            .expression(QStringLiteral("TaxRate"), QStringLiteral("NULL"))
            .expression(QStringLiteral("PatchPrice"), QStringLiteral("0"))
            .expression(QStringLiteral("RelatedOrderNo"), QStringLiteral("''"));
        for (const char* column : {"SaleAmount", "TaxAmount", "Amount", "CKAmount", "PatchAmount"})
            deliveryLines.money(QLatin1String(column));
        for (int i = 0; i < group.lines.size(); ++i) {
            const GroupLine& l = group.lines[i];
            // Retail lines are in the base unit with a rate of 1, so the quantity and the price
            // each fill two columns unchanged. The amounts stay positive for returns; the type in
            // the header tells them apart.
            deliveryLines.row({group.deliveryNo, i + 1, l.goodsNo, l.quantity, l.quantity, l.price, l.price, l.discount,
                               goods.value(l.goodsNo).cost, i + 1, l.memo, m(l.amount), m(Currency()), m(l.amount), m(lineCosts[i]),
                               m(Currency())});
        }
        documents::StoreDocumentRows(c, documents::DeclaredDocument(QStringLiteral("TfrmCKXSOrder")), delivery, deliveryLines,
                                     documents::StoreSending::WithNextAnswer);

        // The open balance is left out, since the receipt covers only what was settled at the
        // counter. Continuing the sale of 100.00 with 40.00 open and 0.30 rounded off, the amount
        // is 60.00.
        const Currency amount = received(group) - signedOpen(group);
        const Currency adjust = signedAdjust(group);
        documents::TableRows receipt;
        receipt
            .columns({QStringLiteral("OrderNo"), QStringLiteral("OrderDate"), QStringLiteral("Operator"), QStringLiteral("ClientNo"),
                      QStringLiteral("EmployeeNo"), QStringLiteral("PayType"), QStringLiteral("RePayType"), QStringLiteral("RecordCount"),
                      QStringLiteral("BillOrderNo"), QStringLiteral("Memo"), QStringLiteral("CheckFlag"), QStringLiteral("CheckMan"),
                      QStringLiteral("CheckDate")})
            .money(QStringLiteral("Amount"))
            .money(QStringLiteral("TAdjustAmount"))
            .money(QStringLiteral("LastAmount"));
        receipt.row({group.receiptNo, day, maker, QLatin1String(kRetailClientNo), employee, 1, account, 1, group.deliveryNo, memo, 1,
                     userName, serverDate, m(amount), m(adjust), m(Currency())});
        documents::TableRows receiptLine;
        receiptLine.columns({QStringLiteral("OrderNo"), QStringLiteral("SerialNo"), QStringLiteral("PayOrderNo"),
                             QStringLiteral("TableType"), QStringLiteral("Memo")});
        for (const char* column : {"NowCollated", "Adjust", "Amount"})
            receiptLine.money(QLatin1String(column));
        // Collected money and adjustment together make the amount: 59.70 and 0.30 are 60.00. The
        // single line ties the receipt to its delivery, as BillOrderNo does in the header.
        receiptLine.row({group.receiptNo, 1, group.deliveryNo, 1, QStringLiteral(""), m(amount - adjust), m(adjust), m(amount)});
        documents::StoreDocumentRows(c, documents::DeclaredDocument(QStringLiteral("TfrmXSPay")), receipt, receiptLine,
                                     documents::StoreSending::WithNextAnswer);
    }

    void postStock(const Group& group)
    {
        data::DataSet lines;
        // Reads what was stored instead of using the group in memory, so the stock is posted from
        // the delivery's own lines and in the order of their serial numbers.
        lines.open(c, QStringLiteral("SELECT SerialNo, GoodsNo, Quantity, Price, CKPrice FROM CKXSCheckDetail WHERE OrderNo=? ORDER BY SerialNo"),
                   {group.deliveryNo});
        // Posts as an approval, because the delivery was inserted with CheckFlag 1 and no separate
        // approval follows. The minus-stock option goes along, so the posting has the same setting
        // that Check looks at.
        const documents::PostingContext context{.connection = c,
                                                .traits = trade::DeliveryKind().traits,
                                                .kind = documents::PostingKind::Approve,
                                                .userName = userName,
                                                .minusStorage = options.MinusStorage,
                                                .storageCountType = options.StorageCountType,
                                                .documentTable = QStringLiteral("CKXSCheck"),
                                                .orderNo = group.deliveryNo,
                                                .storeNo = group.storeNo,
                                                .reversedOrderNo = {},
                                                .serverDate = documents::KnownServerDate(serverDate),
                                                .options = &options};
        // The lines hold positive quantities for both kinds, so the direction rests on this
        // argument alone: 1 for a sale, 0 for a return.
        documents::PostStock(context, lines, group.returns ? 0 : 1, false);
    }

    db::Connection& c;
    const db::Dialect& d;
    const TAccountOptions& options;
    const QString& userName;
    const std::function<void(int)>& progress;
    DayEndResult& result;
    // Both are empty until run fills them, after the goods are locked and before the first
    // document is stored.
    QString serverDate;
    QString account;
};

} // namespace

RetailDayEnd::RetailDayEnd(db::Connection& connection, const TAccountOptions& options, QString userName)
    : m_connection(connection)
    , m_options(options)
    , m_userName(std::move(userName))
{
}

// Exceptions derived from std::exception do not leave this method: the caller reads settled and
// message. NothingToSettle has no such base and needs its own handler, which reports it as an
// ordinary outcome and not as a failure.
DayEndResult RetailDayEnd::Settle(const std::function<void(int)>& progress)
{
    DayEndResult result;
    try {
        // The result is filled from inside the step, but settled is set only after the step has
        // returned.
        db::RunTransactionStep(m_connection, [&](db::Connection& c) { SettlementStep(c, m_options, m_userName, progress, result).run(); });
        result.settled = true;
        result.message = JoinPhrases({Translate("零售数据日结"), Translate("完毕")});
    } catch (const NothingToSettle&) {
        // The step may have thrown after a part of the result was filled, so it is emptied before
        // the message is set.
        result = DayEndResult{};
        result.message = Translate(kNothingToSettle);
    } catch (const std::exception& failure) {
        // Drops the numbers of deliveries and receipts that were rolled back, which would
        // otherwise be reported as if they existed.
        result = DayEndResult{};
        result.message = JoinPhrases({Translate("零售数据日结"), Translate("失败")}) + Translate("！") + Translate("出错原因") + QStringLiteral(":")
            + documents::SaveErrorText(failure);
    }
    return result;
}

DayEndCheck RetailDayEnd::Check()
{
    DayEndCheck check;
    db::Connection& c = m_connection;
    // With no pending line the other tests have nothing to look at, and the caller shows its own
    // message for this case.
    if (!found(c, QStringLiteral("SELECT OrderNo FROM V_QTSaleDetail"))) {
        check.nothingPending = true;
        return check;
    }
    // A line with a filled key but an empty code is taken as pointing to a master record that is
    // gone. A line with an empty key is not reported.
    const struct {
        const char* column;
        const char* code;
        const char* message;
    } tests[] = {{"StoreNo", "StoreCode", kStoreGone},
                 {"ShopNo", "ShopCode", kShopGone},
                 {"EmployeeNo", "EmployeeCode", kAssistantGone},
                 {"GoodsNo", "GoodsCode", kGoodsGone}};
    // All four tests run, so one check can report several kinds of missing record, each at most
    // once.
    for (const auto& test : tests) {
        if (found(c, QStringLiteral("SELECT OrderNo FROM V_QTSaleDetail WHERE COALESCE(%1,'')<>'' AND %2=''")
                         .arg(QLatin1String(test.column), QLatin1String(test.code))))
            check.findings << Translate(test.message);
    }
    // Where the options allow negative stock, neither the finding nor the list of goods appears.
    if (!m_options.MinusStorage && found(c, QStringLiteral("SELECT StoreCode FROM (") + NegativeStockSql() + QStringLiteral(") q"))) {
        check.negativeStock = true;
        check.findings << Translate("系统在检查库存时发生错误！某些商品可能产生负库存");
    }
    return check;
}

QString RetailDayEnd::NegativeStockSql()
{
    // Puts pending quantities and current stock into separate columns of one union and subtracts
    // their sums: 5 pending against 3 in stock gives -2 and is listed. Goods without a stock row
    // count as 0, so they are listed too. UNION ALL matters, as UNION would merge two equal ticket
    // lines into one. Returns lower the pending sum, and the last condition leaves out goods whose
    // pending quantity is not above zero, even if their stock is negative already.
    return QStringLiteral(
        "SELECT q.StoreCode, q.StoreName, q.GoodsCode, q.GoodsName, q.Model, q.BaseUnit, CAST(q.QTQuantity AS DOUBLE PRECISION) AS QTQuantity, "
        "CAST(q.STQuantity AS DOUBLE PRECISION) AS STQuantity, CAST(q.Quantity AS DOUBLE PRECISION) AS Quantity FROM (SELECT s.StoreCode, s.StoreName, g.GoodsCode, g.GoodsName, g.Model, g.BaseUnit, CAST(SUM(x.QTQuantity) AS DOUBLE PRECISION) AS QTQuantity, "
        "CAST(SUM(x.STQuantity) AS DOUBLE PRECISION) AS STQuantity, CAST(SUM(x.STQuantity)-SUM(x.QTQuantity) AS DOUBLE PRECISION) AS Quantity FROM ("
        "SELECT StoreNo, GoodsNo, CAST(COALESCE(Quantity,0) AS DOUBLE PRECISION) AS QTQuantity, CAST(0 AS DOUBLE PRECISION) AS STQuantity FROM V_QTSaleDetail "
        "UNION ALL SELECT c.StoreNo, c.GoodsNo, CAST(0 AS DOUBLE PRECISION), CAST(COALESCE(c.Quantity,0) AS DOUBLE PRECISION) FROM CKCurrStore c "
        "WHERE EXISTS (SELECT 1 FROM V_QTSaleDetail v WHERE v.StoreNo=c.StoreNo AND v.GoodsNo=c.GoodsNo)) x "
        "JOIN JBStore s ON s.StoreNo=x.StoreNo JOIN JBGoods g ON g.GoodsNo=x.GoodsNo "
        "GROUP BY s.StoreCode, s.StoreName, g.GoodsCode, g.GoodsName, g.Model, g.BaseUnit "
        "HAVING SUM(x.STQuantity)-SUM(x.QTQuantity)<0 AND SUM(x.QTQuantity)>0) q");
}

} // namespace lumora::retail
