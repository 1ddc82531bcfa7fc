/*
 * Builds a fixed sequence of purchase and sales documents by running one writer once per side,
 * with the same calls and a different description of the side. Each step assembles a header and
 * lines in memory, hands them to the document service to be saved or saved and approved, and keeps
 * the returned numbers that later steps need. The checks import the first order, and two of the
 * payments settle checks, so the steps depend on their order. A refusal at any step ends the run
 * with an exception.
 */
#include "trade/demo/TradeDemo.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QVariantMap>
#include <QTime>

#include <cmath>
#include <stdexcept>

#include "documents/service/DocumentService.h"
#include "framework/rights/Rights.h"
#include "platform/core/Currency.h"
#include "platform/db/Connection.h"
#include "trade/checks/CheckService.h"
#include "trade/expenses/ExpenseKind.h"
#include "trade/orders/OrderKind.h"
#include "trade/payments/PaymentKind.h"
#include "trade/returns/ReturnOrderKind.h"
#include "trade/side/TradeDocument.h"

namespace lumora::trade {

namespace {

// The master rows of the set the documents name (keys of accountdb/demo).
const QString kStore = QStringLiteral("1111000001");
const QString kAccount = QStringLiteral("1111000001");
// The document builders name goods by index into this list, so {0, 120} means 120 of the first
// key. An index must lie between 0 and 3, and reordering the keys changes the content of the
// documents.
const QStringList kGoods{QStringLiteral("1111000001"), QStringLiteral("1111000002"), QStringLiteral("1111000003"),
                         QStringLiteral("1111000004")};
const QString kFreight = QStringLiteral("1111000001");
const QString kOffice = QStringLiteral("1111000002");

// What tells the two sides apart; the documents themselves are one sequence.
struct DemoSide {
    // The kinds are referenced, not copied, so a DemoSide is usable only while they live.
    const OrderKind& order;
    const ReturnOrderKind& returns;
    const CheckKind& check;
    const ExpenseKind& expense;
    const PaymentKind& payment;
    QString partnerNo;
    QString departmentNo;
    QString employeeNo;
    QString priceColumn; // the goods' reference price of the side
    // Applied by quantity(): 1.0 leaves 120 at 120, 0.4 turns it into 48. Return orders take their
    // counts unscaled.
    double share;        // of the purchased quantities, what the sales side moves
    // Offsets count from this day: offset 4 is the 6th for purchases, which start on the 2nd, and
    // the 10th for sales, which start on the 6th.
    int firstDay;        // of November 2026
};

// A document: its header and lines as columns by name.
struct Document {
    QVariantMap header;
    QList<QVariantMap> lines;
};

// For refusals that come back in a result or as a false return. Being [[noreturn]], it lets the
// callers go on with the result as a success without an else branch.
[[noreturn]] void fail(const QString& what, const QString& message)
{
    throw std::runtime_error((what + QStringLiteral(": ") + message).toStdString());
}

// Writes the documents of one side. Connection, options, user name and side are held by reference,
// so all four must outlive the writer.
class DemoWriter {
public:
    DemoWriter(db::Connection& connection, const TAccountOptions& options, const QString& userName, const DemoSide& side)
        : m_connection(connection), m_options(options), m_user(userName), m_side(side)
    {
    }

    // checks() needs the order number left by orders(), and payments() needs the two numbers left
    // by checks(); moving either ahead of its source would pass an empty number.
    void write()
    {
        orders();
        checks();
        returns();
        expenses();
        payments();
    }

    // What the mobile client sends: one receipt (delivery) approved, one left unapproved, late in
    // the month after the desktop's documents.
    void writeMobile()
    {
        // Offset 19 is 21 November for purchases and 25 November for sales; the quantities 20 and
        // 10 become 8 and 4 on the sales side.
        approved(m_side.check, check(19, {{0, 20}, {2, 10}}));
        saved(m_side.check, check(20, {{1, 10}}));
    }

private:
    // QDate does not carry into the next month, so firstDay + offset may not pass 30. The largest
    // sum used is 6 + 20 = 26.
    QDate day(int offset) const { return QDate(2026, 11, m_side.firstDay + offset); }
    // Return orders, expenses and payments carry this fixed time of day, while orders and checks
    // are dated at the start of the day.
    QDateTime stamp(int offset) const { return QDateTime(day(offset), QTime(10, 0)); }

    double goodsValue(const QString& column, int goods) const
    {
        // A column name cannot be a bound parameter, so it is put into the statement text and must
        // be one of the names fixed in this code; the goods key is bound.
        return m_connection.scalar(QStringLiteral("SELECT %1 FROM JBGoods WHERE GoodsNo=?").arg(column), {kGoods.at(goods)}).toDouble();
    }
    double price(int goods) const { return goodsValue(m_side.priceColumn, goods); }
    // The purchased quantities are multiples of ten, so a share of 0.4 gives whole numbers (30
    // becomes 12) and rounding only clears what the binary fraction may leave.
    double quantity(double purchased) const { return std::round(purchased * m_side.share); }

    // The header columns every document of the side names.
    QVariantMap partnerHeader(const QVariantMap& first) const
    {
        // The caller's columns are the base; the three inserted below replace entries of the same
        // name.
        QVariantMap header = first;
        // The column name comes from the check kind even for orders, expenses and payments, so the
        // kinds of one side have to agree on it.
        header.insert(m_side.check.side->partnerColumn, m_side.partnerNo);
        header.insert(QStringLiteral("DepartmentNo"), m_side.departmentNo);
        header.insert(QStringLiteral("EmployeeNo"), m_side.employeeNo);
        return header;
    }

    // Stores the document without approving it. A service is bound to one kind, so each call makes
    // its own.
    QString saved(const documents::DocumentType& kind, const Document& document)
    {
        const documents::SaveResult result = documents::DocumentService(m_connection, m_options, m_user, kind).Save(document.header, document.lines);
        if (!result.saved())
            fail(kind.caption, result.error);
        return result.orderNo;
    }

    // Stores and approves through a single service call; the returned number is what the import
    // and the payments refer to later.
    QString approved(const documents::DocumentType& kind, const Document& document)
    {
        const documents::SaveResult result =
            documents::DocumentService(m_connection, m_options, m_user, kind).CreateAndApprove(document.header, document.lines);
        if (!result.saved())
            fail(kind.caption, result.error);
        return result.orderNo;
    }

    Document order(int offset, int settleType, QList<std::pair<int, double>> goods) const
    {
        // Prepay and stock-and-pay name the account in RePayType, the other settle types leave it
        // null. Of these two only prepay also carries a PreAmount, of 500.
        const bool paid = settleType == kSettlePrepay || settleType == kSettleStockAndPay;
        Document order{partnerHeader(NewOrderHeader(*m_side.order.side)), {}};
        // Inserted after NewOrderHeader has filled the header, so these values win over its
        // defaults.
        order.header.insert({{QStringLiteral("OrderDate"), day(offset).startOfDay()},
                             {QStringLiteral("StoreNo"), kStore},
                             {QStringLiteral("RePayType"), paid ? QVariant(kAccount) : QVariant()},
                             {QStringLiteral("Memo"), QString()},
                             {QStringLiteral("SettleTypeFlag"), settleType},
                             {QStringLiteral("PreAmount"), settleType == kSettlePrepay ? 500.0 : 0.0}});
        // Quantities are given as purchased and scaled here: {0, 50} and {2, 30} become 20 and 12
        // on the sales side. The kind's completeLine finishes the line from these inputs.
        for (const auto& [index, purchased] : goods)
            order.lines << m_side.order.completeLine({{QStringLiteral("GoodsNo"), kGoods.at(index)},
                                                      {QStringLiteral("StoreNo"), kStore},
                                                      {QStringLiteral("Quantity"), quantity(purchased)},
                                                      {QStringLiteral("OrigPrice"), price(index)},
                                                      {QStringLiteral("TaxRate"), 0.0}});
        return order;
    }

    void orders()
    {
        // The only order number that is kept: checks() imports this order, so it has to be
        // approved and have lines.
        m_sourceOrder = approved(m_side.order, order(0, kSettleNone, {{0, 120}, {1, 80}}));
        approved(m_side.order, order(1, kSettleStock, {{2, 60}, {3, 60}}));
        approved(m_side.order, order(2, kSettlePrepay, {{3, 40}}));
        approved(m_side.order, order(3, kSettleStockAndPay, {{0, 50}, {2, 30}}));
        saved(m_side.order, order(14, kSettleNone, {{1, 20}, {3, 10}}));
    }

    // A receipt (delivery) typed by hand, on account; a delivery's stock price is its goods' cost.
    Document check(int offset, QList<std::pair<int, double>> goods) const
    {
        Document check{partnerHeader(checkHeader(offset)), {}};
        check.header.insert(QStringLiteral("StoreNo"), kStore);
        check.header.insert(QStringLiteral("Memo"), QString());
        for (const auto& [index, purchased] : goods) {
            QVariantMap line{{QStringLiteral("GoodsNo"), kGoods.at(index)},
                             {QStringLiteral("Quantity"), quantity(purchased)},
                             {QStringLiteral("OrigPrice"), price(index)},
                             {QStringLiteral("TaxRate"), 0.0},
                             {QStringLiteral("Memo"), QString()}};
            // Put in before completeLine, so the kind has the cost at hand when it finishes the
            // line; a receipt's line gets no CKPrice here.
            if (!m_side.check.purchase())
                line.insert(QStringLiteral("CKPrice"), goodsValue(QStringLiteral("CostPrice"), index));
            check.lines << m_side.check.completeLine(line);
        }
        return check;
    }

    // Holds what imported and typed checks share. check() adds partner, store and memo itself,
    // while checks() passes this bare header to ImportCheckSource.
    QVariantMap checkHeader(int offset) const
    {
        return {{QStringLiteral("OrderDate"), day(offset).startOfDay()},
                {QStringLiteral("InOutTypeNo"), kCheckForward},
                {QStringLiteral("CollateType"), 0},
                {QStringLiteral("RePayType"), QVariant()}};
    }

    void checks()
    {
        // The order without settle type comes in (goes out) through its own document, on account.
        Document imported{checkHeader(4), {}};
        // Header and lines are handed over to be filled from the order. A false return stops the
        // run, with the order number as the message.
        if (!ImportCheckSource(m_connection, m_side.check, kCheckForward, m_sourceOrder, imported.header, imported.lines))
            fail(m_side.check.caption, m_sourceOrder);
        // Both approved numbers are kept for payments(), which settles this one with pay type 1
        // and the typed one with pay type 3.
        m_importedCheck = approved(m_side.check, imported);
        m_handCheck = approved(m_side.check, check(5, {{1, 40}}));
        saved(m_side.check, check(15, {{0, 10}}));
    }

    // Does not go through partnerHeader, so department and employee stay as NewOrderHeader leaves
    // them. RecordCount is fixed at 1 and must match the single line added below.
    Document returnOrder(int offset, int settleType, int goods, double count) const
    {
        Document order{NewOrderHeader(*m_side.returns.side), {}};
        order.header.insert({{QStringLiteral("OrderDate"), stamp(offset)},
                             {m_side.returns.side->partnerColumn, m_side.partnerNo},
                             {QStringLiteral("StoreNo"), kStore},
                             {QStringLiteral("SettleTypeFlag"), settleType},
                             {QStringLiteral("PreAmount"), 0.0},
                             {QStringLiteral("RePayType"), QVariant()},
                             {QStringLiteral("RecordCount"), 1}});
        QVariantMap line{{QStringLiteral("GoodsNo"), kGoods.at(goods)},
                         {QStringLiteral("Quantity"), count},
                         {QStringLiteral("OrigPrice"), price(goods)},
                         {QStringLiteral("Price"), price(goods)},
                         {QStringLiteral("TaxRate"), 0.0}};
        // The cost comes from GetSuggestedPrice for this partner and goods, not from the CostPrice
        // column that check() reads.
        if (m_side.returns.linesCarryCost)
            line.insert(QStringLiteral("CKPrice"), GetSuggestedPrice(m_connection, m_side.partnerNo, kGoods.at(goods), 1));
        order.lines << m_side.returns.completeLine(line);
        return order;
    }

    void returns()
    {
        approved(m_side.returns, returnOrder(6, kSettleStock, 2, 3));
        saved(m_side.returns, returnOrder(16, kSettleNone, 3, 2));
    }

    // settleNow sets two columns that belong together: CollateType 1 with the account, or 0 with a
    // null account. The payment link starts empty, and posting fills it when a payment is
    // generated.
    Document expense(int offset, const QString& type, bool settleNow, const QString& item, double amount) const
    {
        Document expense{partnerHeader({{QStringLiteral("OrderDate"), stamp(offset)},
                                        {QStringLiteral("ExpenseType"), type},
                                        {QStringLiteral("CollateType"), settleNow ? 1 : 0},
                                        {QStringLiteral("RePayType"), settleNow ? QVariant(kAccount) : QVariant()},
                                        {QStringLiteral("Memo"), QString()},
                                        {m_side.expense.side->payLinkColumn, QString()}}),
                         {}};
        // The header is given no Amount, since the kind declares it as a total of the lines. The
        // trip through Currency brings the figure to the precision of money.
        expense.lines << QVariantMap{{QStringLiteral("ExpenseNo"), item},
                                     {QStringLiteral("Amount"), Currency::fromDouble(amount).toDouble()},
                                     {QStringLiteral("Memo"), QString()}};
        return expense;
    }

    void expenses()
    {
        // The three approved expenses post differently: the first moves the partner's balance, the
        // second generates a payment at once, and the third, an own cost on account, moves
        // nothing.
        approved(m_side.expense, expense(7, kPartnerAdvanced, false, kFreight, 120));
        approved(m_side.expense, expense(8, kWeAdvanced, true, kFreight, 80));
        approved(m_side.expense, expense(8, kOwnCost, false, kOffice, 45.5));
        saved(m_side.expense, expense(17, kPartnerAdvanced, false, kOffice, 30));
    }

    // Pay types 1 and 3 settle part of a document: the part is half its amount, to the yuan.
    Document payment(int offset, int payType, const QString& settled = {}) const
    {
        Currency amount = Currency::fromDouble(200);
        // Reads the amount from the stored check, so that document must exist by now. Rounding
        // down keeps the part within half: 1235.5 gives 617.
        if (!settled.isEmpty())
            amount = Currency::fromDouble(std::floor(
                m_connection.scalar(QStringLiteral("SELECT Amount FROM %1 WHERE OrderNo=?").arg(m_side.check.headerTable), {settled}).toDouble()
                / 2));
        Document payment{partnerHeader({{QStringLiteral("OrderDate"), stamp(offset)},
                                        {QStringLiteral("PayType"), payType},
                                        {QStringLiteral("RePayType"), payType == 3 || payType == 4 ? QVariant() : QVariant(kAccount)},
                                        {QStringLiteral("Amount"), amount.toDouble()},
                                        {QStringLiteral("Memo"), QString()}}),
                         {}};
        // With a document to settle, one line collates the full header amount and adjusts nothing,
        // so header and line agree. Without one, the payment has no lines.
        if (!settled.isEmpty())
            payment.lines << QVariantMap{{QStringLiteral("PayOrderNo"), settled},
                                         {QStringLiteral("TableType"), 1},
                                         {QStringLiteral("NowCollated"), amount.toDouble()},
                                         {QStringLiteral("Adjust"), 0.0},
                                         {QStringLiteral("Amount"), amount.toDouble()}};
        return payment;
    }

    void payments()
    {
        // Types 1 and 3 are given a check to settle; types 2, 4 and 5 stand alone with the fixed
        // amount of 200.
        approved(m_side.payment, payment(9, 1, m_importedCheck));
        approved(m_side.payment, payment(9, 2));
        approved(m_side.payment, payment(10, 3, m_handCheck));
        approved(m_side.payment, payment(11, 4));
        approved(m_side.payment, payment(12, 5));
        saved(m_side.payment, payment(18, 2));
    }

    db::Connection& m_connection;
    const TAccountOptions& m_options;
    const QString& m_user;
    const DemoSide& m_side;
    QString m_sourceOrder;
    QString m_importedCheck;
    QString m_handCheck;
};

// Each side in turn, purchase first, so that the sales find stock.
void writeSides(db::Connection& connection, const TAccountOptions& options, const QString& userName, void (DemoWriter::*part)())
{
    // The values follow the field order of DemoSide; a change to the struct must be repeated in
    // both rows.
    const DemoSide sides[] = {
        {PurchaseOrderKind(), PurchaseReturnKind(), ReceiptKind(), PurchaseExpense(), SupplierPayment(), QStringLiteral("1111000001"),
         QStringLiteral("11110003"), QStringLiteral("1111000006"), QStringLiteral("BRefPrice"), 1.0, 2},
        {SalesOrderKind(), SalesReturnKind(), DeliveryKind(), SalesExpense(), CustomerReceipt(), QStringLiteral("1111000001"),
         QStringLiteral("11110006"), QStringLiteral("1111000002"), QStringLiteral("SRefPrice"), 0.4, 6},
    };
    for (const DemoSide& side : sides) {
        try {
            // A new writer for each side keeps the purchase side's document numbers out of the
            // sales side.
            DemoWriter writer(connection, options, userName, side);
            (writer.*part)();
        } catch (const documents::DocumentRefused& refused) {
            // Turned into the exception type that fail() throws, so a caller handles refusals in
            // one way.
            throw std::runtime_error(refused.text().toStdString());
        }
    }
}

} // namespace

QString MobileClientOperator()
{
    return QString::fromUtf8("手机端用户");
}

void AddDemoTradeDocuments(db::Connection& connection, const TAccountOptions& options, const QString& userName)
{
    writeSides(connection, options, userName, &DemoWriter::write);
}

void AddDemoMobileDocuments(db::Connection& connection, const TAccountOptions& options)
{
    // The temporary operator name lives until writeSides returns, which covers the writers that
    // hold a reference to it.
    writeSides(connection, options, MobileClientOperator(), &DemoWriter::writeMobile);
}

} // namespace lumora::trade
