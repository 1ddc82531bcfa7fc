/*
 * Fills a set with sample warehouse and finance documents by calling the document services in a
 * fixed order. Opening stock comes first, because the transfers, issues, losses and counts after
 * it draw on that stock or read it back. DemoStock carries the connection, options and user name
 * through the steps, and small helpers build headers, lines and dates. Several steps leave a
 * second, later-dated document unapproved beside the approved one. Failures detected here become a
 * std::runtime_error, which stops the remaining steps.
 */
#include "stock/demo/StockDemo.h"

#include <QDateTime>
#include <QList>
#include <QSqlQuery>
#include <QVariantMap>

#include <stdexcept>

#include "platform/core/Currency.h"
#include "platform/db/Connection.h"
#include "stock/assembly/Assembly.h"
#include "stock/cash/CashDocuments.h"
#include "documents/service/DocumentService.h"
#include "stock/cost/CostAdjustment.h"
#include "stock/counts/CountService.h"
#include "stock/loss/CKLose.h"
#include "stock/move/CKMove.h"
#include "stock/opening/InitStore.h"
#include "stock/otherinout/CKOtherInOut.h"

namespace lumora::stock {

namespace {

// The demonstration set's warehouses, departments, employees, accounts and expense items.
const QString kMainStore = QStringLiteral("1111000001");
const QString kShopStore = QStringLiteral("1111000002");
const QString kReturnStore = QStringLiteral("1111000003");
const QString kStorageDepartment = QStringLiteral("11110004");
const QString kFinanceDepartment = QStringLiteral("11110005");
const QString kStoreKeeper = QStringLiteral("1111000008");
const QString kAccountant = QStringLiteral("1111000009");
// Numbers are unique only within their own kind: 1111000001 is kMainStore, kBasicAccount, goods(1)
// and an expense item as well. The compiler can't tell them apart, so check that a constant goes
// into the matching field.
const QString kBasicAccount = QStringLiteral("1111000001");
const QString kSecondAccount = QStringLiteral("1111000002");
const QString kPettyCash = QStringLiteral("1111000003");
// The same number as goods(40); assemblies() puts this set together and takes it apart.
const QString kOfficeSet = QStringLiteral("1111000040");

// Pads the number to two digits behind a fixed prefix, so goods(7) gives 1111000007. The result
// has ten characters for 0 to 99; a larger number would make it longer and match no goods numbered
// this way.
QString goods(int number)
{
    return QStringLiteral("11110000%1").arg(number, 2, 10, QLatin1Char('0'));
}

// Pads day and hour to two digits, so dateText(3, 9) gives 2026-11-03 09:00:00. The day must lie
// within 1 to 30 and the hour within 0 to 23, as nothing is checked here.
QString dateText(int day, int hour)
{
    return QStringLiteral("2026-11-%1 %2:00:00").arg(day, 2, 10, QLatin1Char('0')).arg(hour, 2, 10, QLatin1Char('0'));
}

// Parses the text of dateText() with the same pattern, so the two formats must change together. A
// day such as 31 doesn't exist in November and would give an invalid QDateTime instead of an
// error.
QDateTime dateTime(int day, int hour)
{
    return QDateTime::fromString(dateText(day, hour), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Being marked noreturn lets callers go on after a failed check without a return of their own. The
// text reads as the document's caption, a colon and the message.
[[noreturn]] void fail(const QString& what, const QString& message)
{
    throw std::runtime_error((what + QStringLiteral(": ") + message).toStdString());
}

// A step can fail with a refusal or with an error text. The refusal wins when there is one, and
// the error text is the fallback, so the exception doesn't end up blank while either is filled.
void require(const documents::StepResult& result, const QString& what)
{
    if (!result.done)
        fail(what, result.refusal.isEmpty() ? result.errorText : result.refusal);
}

// Reads the cost at the moment of the call, so a line built after an approved cost change can
// carry a different price from one built before it.
double costPrice(db::Connection& connection, const QString& goodsNo)
{
    return connection.scalar(QStringLiteral("SELECT CostPrice FROM JBGoods WHERE GoodsNo=?"), {goodsNo}).toDouble();
}

double stockOf(db::Connection& connection, const QString& storeNo, const QString& goodsNo)
{
    return connection.scalar(QStringLiteral("SELECT Quantity FROM CKCurrStore WHERE StoreNo=? AND GoodsNo=?"), {storeNo, goodsNo})
        .toDouble();
}

// A line at the goods' current cost.
QVariantMap line(db::Connection& connection, const QString& goodsNo, double quantity)
{
    return {{QStringLiteral("GoodsNo"), goodsNo},
            {QStringLiteral("Quantity"), quantity},
            {QStringLiteral("CKPrice"), costPrice(connection, goodsNo)}};
}

// Takes the values by copy and adds the common fields, so a map shared by two documents, such as
// mainToShop, stays unchanged. The common fields are inserted last and would replace entries of
// the same name passed by the caller.
QVariantMap header(int day, const QString& memo, QVariantMap values)
{
    values.insert(QStringLiteral("OrderDate"), dateTime(day, 9));
    values.insert(QStringLiteral("DepartmentNo"), kStorageDepartment);
    values.insert(QStringLiteral("EmployeeNo"), kStoreKeeper);
    values.insert(QStringLiteral("Memo"), memo);
    return values;
}

// Runs one group of documents per method on a shared connection. The methods depend on what
// earlier ones posted, so openingStock() must come before the others that move or count goods.
class DemoStock {
public:
    DemoStock(db::Connection& connection, const TAccountOptions& options, const QString& userName)
        : m_connection(connection)
        , m_options(options)
        , m_userName(userName)
    {
    }

    void approved(const documents::DocumentType& type, const QVariantMap& values, const QList<QVariantMap>& lines)
    {
        const documents::SaveResult result = documents::DocumentService(m_connection, m_options, m_userName, type).CreateAndApprove(values, lines);
        if (!result.saved())
            fail(type.caption, result.error);
    }

    // Saves without approving, so the approval postings of the type don't run and the document
    // stays open for the user to try out.
    void unapproved(const documents::DocumentType& type, const QVariantMap& values, const QList<QVariantMap>& lines)
    {
        const documents::SaveResult result = documents::DocumentService(m_connection, m_options, m_userName, type).Save(values, lines);
        if (!result.saved())
            fail(type.caption, result.error);
    }

    void openingStock()
    {
        // Every goods in the main warehouse, the drinks and snacks also in the shop, a few goods
        // waiting in the returns warehouse (counted there later).
        QList<QVariantMap> main;
        QList<QVariantMap> shop;
        QList<QVariantMap> returns;
        QSqlQuery query = m_connection.exec(QStringLiteral("SELECT GoodsNo, CostPrice FROM JBGoods ORDER BY GoodsCode"));
        // The position in GoodsCode order decides quantities and warehouses, so adding goods to
        // the master data can shift them. The returns list gets its first entry only when there
        // are at least 20 goods.
        int index = 0;
        while (query.next()) {
            const QString goodsNo = query.value(0).toString();
            const double price = query.value(1).toDouble();
            // Captures goodsNo and price by reference, which holds because it is called only
            // within the same pass of the loop.
            const auto at = [&](double quantity) {
                return QVariantMap{{QStringLiteral("GoodsNo"), goodsNo},
                                   {QStringLiteral("Quantity"), quantity},
                                   {QStringLiteral("CKPrice"), price}};
            };
            // Quantities repeat in short cycles: main gets 120, 140, 160, 180, 200 and the shop
            // 30, 40, 50, 60. At index 7 that is 160 in main and 60 in the shop. The returns
            // warehouse gets 5, 6, 4, 5, 6 for indexes 19 to 23.
            main.append(at(120 + (index % 5) * 20));
            if (index < 12)
                shop.append(at(30 + (index % 4) * 10));
            if (index >= 19 && index < 24)
                returns.append(at(4 + index % 3));
            ++index;
        }
        // Without goods there would be no lines to save and nothing for later steps to draw on, so
        // the run stops here with a plain reason.
        if (main.isEmpty())
            fail(InitStoreType().caption, QStringLiteral("no goods"));
        approved(InitStoreType(), header(1, QStringLiteral("期初库存"), {{QStringLiteral("StoreNo"), kMainStore}}), main);
        approved(InitStoreType(), header(1, QStringLiteral("门市期初库存"), {{QStringLiteral("StoreNo"), kShopStore}}), shop);
        approved(InitStoreType(), header(1, QStringLiteral("退货仓期初库存"), {{QStringLiteral("StoreNo"), kReturnStore}}), returns);
    }

    void storeDocuments()
    {
        const QVariantMap mainToShop{{QStringLiteral("OutStoreNo"), kMainStore}, {QStringLiteral("InStoreNo"), kShopStore}};
        // The largest quantity taken from the main warehouse in this method is 48, below its
        // smallest opening quantity of 120, so these documents don't run its stock below zero.
        approved(CKMoveType(), header(3, QStringLiteral("门市补货"), mainToShop),
                 {line(m_connection, goods(1), 48), line(m_connection, goods(2), 24), line(m_connection, goods(3), 15)});
        unapproved(CKMoveType(), header(24, QStringLiteral("门市补货"), mainToShop), {line(m_connection, goods(4), 12)});

        // InOutFlag 0 brings goods in and 1 takes them out, the same meaning PostStoreLines gives
        // its inOutFlag.
        approved(CKOtherInOutType(),
                 header(5, QStringLiteral("供应商赠品入库"),
                        {{QStringLiteral("StoreNo"), kShopStore}, {QStringLiteral("InOutFlag"), 0}, {QStringLiteral("InOutTypeNo"), 1}}),
                 {line(m_connection, goods(13), 10), line(m_connection, goods(16), 6)});
        const QVariantMap issue{{QStringLiteral("StoreNo"), kMainStore}, {QStringLiteral("InOutFlag"), 1}, {QStringLiteral("InOutTypeNo"), 2}};
        approved(CKOtherInOutType(), header(6, QStringLiteral("办公领用"), issue),
                 {line(m_connection, goods(20), 2), line(m_connection, goods(29), 3)});
        unapproved(CKOtherInOutType(), header(25, QStringLiteral("办公领用"), issue), {line(m_connection, goods(21), 1)});

        approved(CKLoseType(), header(8, QStringLiteral("搬运破损"), {{QStringLiteral("StoreNo"), kMainStore}}),
                 {line(m_connection, goods(7), 3), line(m_connection, goods(9), 1)});
        unapproved(CKLoseType(), header(25, QStringLiteral("过期待报损"), {{QStringLiteral("StoreNo"), kMainStore}}),
                   {line(m_connection, goods(8), 2)});
    }

    void assemblies()
    {
        const AssemblyDocumentKind& assembly = AssemblyDocumentKindOf(AssemblyKind::Assembly);
        const AssemblyDocumentKind& dismantling = AssemblyDocumentKindOf(AssemblyKind::Dismantling);
        const auto document = [](int day, double quantity, const QString& memo) {
            AssemblyDocument result;
            result.storeNo = kMainStore;
            result.goodsNo = kOfficeSet;
            result.quantity = quantity;
            result.orderDate = dateText(day, 10);
            result.departmentNo = kStorageDepartment;
            result.employeeNo = kStoreKeeper;
            result.memo = memo;
            return result;
        };
        // Returns the new order number, which approve needs to find the document. Callers that
        // drop it leave the document unapproved.
        const auto save = [this](const AssemblyDocumentKind& side, const AssemblyDocument& values) {
            const documents::SaveResult result = SaveAssembly(m_connection, m_options, m_userName, side, values);
            if (!result.saved())
                fail(side.caption, result.error);
            return result.orderNo;
        };
        const auto approve = [this](const AssemblyDocumentKind& side, const QString& orderNo) {
            require(documents::DocumentService(m_connection, m_options, m_userName, side).Approve(orderNo), side.caption);
        };
        // Ten sets are assembled before two are dismantled, a net gain of eight. The saves on the
        // 26th are not approved and don't count towards it.
        approve(assembly, save(assembly, document(10, 10, QStringLiteral("组装文具套装"))));
        save(assembly, document(26, 5, QStringLiteral("组装文具套装")));

        approve(dismantling, save(dismantling, document(12, 2, QStringLiteral("拆零销售"))));
        save(dismantling, document(26, 1, QStringLiteral("拆零销售")));
    }

    void costAdjustments()
    {
        // header() isn't used here, because it would fill in the storage department and the
        // storekeeper instead of finance and the accountant.
        const auto values = [](int day, const QString& memo) {
            return QVariantMap{{QStringLiteral("OrderDate"), dateTime(day, 11)},
                               {QStringLiteral("DepartmentNo"), kFinanceDepartment},
                               {QStringLiteral("EmployeeNo"), kAccountant},
                               {QStringLiteral("Memo"), memo}};
        };
        approved(CostAdjustmentType(), values(14, QStringLiteral("茶叶进价上调")),
                 {CostAdjustmentLine(m_connection, goods(14), 46), CostAdjustmentLine(m_connection, goods(15), 90.5)});
        unapproved(CostAdjustmentType(), values(27, QStringLiteral("待审核调价")), {CostAdjustmentLine(m_connection, goods(16), 9.8)});
    }

    void stockCounts()
    {
        // Method one in the shop: one goods short, one found over.
        counts::CountRequest check;
        check.storeNo = kShopStore;
        check.orderDate = dateText(16, 17);
        check.memo = QStringLiteral("门市月中抽盘");
        // Counted quantities are set relative to the current stock, so the difference stays 2
        // short and 1 over whatever was posted before. If goods(1) comes first by GoodsCode, the
        // shop holds 30 opened plus 48 transferred, 78 in all, and 76 are counted.
        check.goods = {{goods(1), stockOf(m_connection, kShopStore, goods(1)) - 2},
                       {goods(5), stockOf(m_connection, kShopStore, goods(5)) + 1}};
        const QString checked = counts::CreateCheckCount(m_connection, m_options, m_userName, check);
        require(counts::ApproveCheckCount(m_connection, m_options, m_userName, checked, false), QStringLiteral("CKCheck"));

        // The request is reused for a second count: storeNo stays, while date, memo and goods are
        // replaced. Its quantity equals the current stock, so it shows no difference, and it is
        // left unapproved.
        check.orderDate = dateText(28, 17);
        check.memo = QStringLiteral("门市月末抽盘");
        check.goods = {{goods(6), stockOf(m_connection, kShopStore, goods(6))}};
        counts::CreateCheckCount(m_connection, m_options, m_userName, check);

        // The returns warehouse counted whole on two sheets, every goods there counted once.
        QList<counts::CountedGoods> first;
        QList<counts::CountedGoods> second;
        QSqlQuery query = m_connection.exec(
            QStringLiteral("SELECT GoodsNo, Quantity FROM CKCurrStore WHERE StoreNo=? ORDER BY GoodsNo"), {kReturnStore});
        int index = 0;
        while (query.next()) {
            // The second row is counted one short, so the whole count has a difference to show.
            const counts::CountedGoods counted{query.value(0).toString(), query.value(1).toDouble() - (index == 1 ? 1 : 0)};
            (index % 2 == 0 ? first : second).append(counted);
            ++index;
        }
        counts::CreateAndApproveWholeCount(m_connection, m_options, m_userName, kReturnStore, {first, second}, dateText(29, 16));
    }

    void moneyDocuments()
    {
        using namespace cash;
        const auto document = [](int day, const QString& account, const QString& memo, const QList<CashLineInput>& lines) {
            CashDocumentInput input;
            input.orderDate = dateText(day, 15);
            input.rePayType = account;
            input.departmentNo = kFinanceDepartment;
            input.employeeNo = kAccountant;
            input.memo = memo;
            input.lines = lines;
            return input;
        };
        const auto item = [](const QString& expenseNo, double amount, const QString& memo) {
            CashLineInput result;
            result.expenseNo = expenseNo;
            result.amount = Currency::fromDouble(amount);
            result.memo = memo;
            return result;
        };
        // A transfer names both accounts on its line, which is why its document is created with an
        // empty account, while expenses and income name one account for the whole document.
        const auto transfer = [](const QString& out, const QString& in, double amount, const QString& memo) {
            CashLineInput result;
            result.outRePayType = out;
            result.inRePayType = in;
            result.amount = Currency::fromDouble(amount);
            result.memo = memo;
            return result;
        };
        // The petty cash is filled with 1000 before anything is paid from it. The approved
        // expenses then take 120 + 85.5 = 205.5 and the approved income adds 36 + 58 = 94, leaving
        // a net 888.5 from these documents.
        CreateApprovedCashDocument(m_connection, m_options, m_userName, CWBankKind(),
                                   document(2, QString(), QStringLiteral("提取备用金"),
                                            {transfer(kBasicAccount, kPettyCash, 1000, QStringLiteral("现金支票"))}));
        SaveNewCashDocument(m_connection, m_options, m_userName, CWBankKind(),
                            document(29, QString(), QStringLiteral("一般户转基本户"),
                                     {transfer(kSecondAccount, kBasicAccount, 5000, QStringLiteral("网银转账"))}));

        CreateApprovedCashDocument(m_connection, m_options, m_userName, CWExpenseKind(),
                                   document(9, kPettyCash, QStringLiteral("本月零星费用"),
                                            {item(QStringLiteral("1111000001"), 120, QStringLiteral("市内配送")),
                                             item(QStringLiteral("1111000002"), 85.5, QStringLiteral("打印耗材"))}));
        SaveNewCashDocument(m_connection, m_options, m_userName, CWExpenseKind(),
                            document(29, kBasicAccount, QStringLiteral("水电费"),
                                     {item(QStringLiteral("1111000003"), 460, QStringLiteral("十一月水电"))}));

        CreateApprovedCashDocument(m_connection, m_options, m_userName, CWIncomeKind(),
                                   document(20, kPettyCash, QStringLiteral("回收收入"),
                                            {item(QStringLiteral("1111000008"), 36, QStringLiteral("纸箱回收")),
                                             item(QStringLiteral("1111000009"), 58, QStringLiteral("废品变卖"))}));
        SaveNewCashDocument(m_connection, m_options, m_userName, CWIncomeKind(),
                            document(30, kPettyCash, QStringLiteral("回收收入"),
                                     {item(QStringLiteral("1111000009"), 20, QStringLiteral("废品变卖"))}));
    }

private:
    // These members are references, so the caller's objects must outlive this one; a temporary
    // user name would dangle after the constructor call.
    db::Connection& m_connection;
    const TAccountOptions& m_options;
    const QString& m_userName;
};

} // namespace

// Opens no transaction itself. An exception from one step skips the ones after it, and undoing
// what was already stored is left to the caller.
void AddDemoStockDocuments(db::Connection& connection, const TAccountOptions& options, const QString& userName)
{
    DemoStock demo(connection, options, userName);
    demo.openingStock();
    demo.storeDocuments();
    demo.assemblies();
    demo.costAdjustments();
    demo.stockCounts();
    demo.moneyDocuments();
}

} // namespace lumora::stock
