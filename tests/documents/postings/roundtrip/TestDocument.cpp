/*
 * Defines a test document whose postings reach stock, generated sales documents, settlements,
 * balances and order progress, so that an approval and its reversals can be compared figure by
 * figure. CreateTestPostingTables must run first, since AddTestPosting writes rows that refer to
 * the store, supplier, client, goods, order and settled documents it seeds. The step functions
 * then open the header and its lines as two datasets and hand them to a DocumentStep with either
 * post or unpost. Approval and red reversal share post, which works only because TestPostingKind
 * lists the figures negated in the copy; un-approval goes through unpost, which must mirror post.
 */
#include "tests/documents/postings/roundtrip/TestDocument.h"
#include "tests/support/DeclaredTraits.h"

#include <QSqlQuery>

#include "documents/postings/ledger/GeneratedDocuments.h"
#include "documents/postings/ledger/Ledger.h"
#include "documents/postings/stock/Stock.h"
#include "documents/state/DocumentState.h"
#include "framework/keys/Keys.h"
#include "platform/db/Posting.h"
#include "tests/documents/postings/support/PostingFixture.h"

namespace lumora::test {

using namespace lumora::documents;

namespace {

const QString kHeader = QStringLiteral("TestPosting");
const QString kLines = QStringLiteral("TestPostingDetail");

// Pads to two digits, so 3 gives G03. AddTestPosting reads the number back from the text after the
// G, so the prefix must stay one character long.
QString goodsKey(int n)
{
    return QStringLiteral("G%1").arg(n, 2, 10, QLatin1Char('0'));
}

Currency headerAmount(const data::DataSet& header)
{
    // In a red copy this is negative, because TestPostingKind names Amount among the negated
    // header columns.
    return Currency::fromVariant(header.value(QStringLiteral("Amount")));
}

// Runs work over the lines that settle a document (the others are hidden meanwhile).
void withSettlingLines(data::DataSet& lines, const std::function<void(data::DataSet&)>& work)
{
    // The same dataset goes on to the order postings, which need every line, so the filter found
    // here is put back on both ways out.
    const QString previous = lines.filter();
    // AddTestPosting stores NULL when a line settles nothing, and this filter hides those lines.
    lines.setFilter(QStringLiteral("PayOrderNo<>Null"));
    try {
        work(lines);
    } catch (...) {
        // A failed posting must not leave the caller with a dataset that still hides lines.
        lines.setFilter(previous);
        throw;
    }
    lines.setFilter(previous);
}

// Approval and red copy post the same way: the copy's negated figures take the approval back.
void post(const PostingContext& context, data::DataSet& header, data::DataSet& lines)
{
    db::Connection& c = context.connection;
    const Currency amount = headerAmount(header);
    // The client number alone decides whether a delivery and a receipt are generated.
    // AddTestPosting leaves it NULL for documents that generate nothing, and NULL reads here as an
    // empty string.
    const bool generates = !header.value(QStringLiteral("ClientNo")).toString().isEmpty();
    const TAccountOptions options = TestPostingOptions();
    QString deliveryNo;
    QString receiptNo;
    if (generates) {
        deliveryNo = NewOrderNo(c, options, QStringLiteral("CKXSCheck"), 1);
        receiptNo = NewOrderNo(c, options, QStringLiteral("XSReceive"), 1);
    }
    // The arguments are the same for an approval and a red copy; only the sign of the lines
    // differs. A line of quantity 2 posts 2 when approved and -2 from the copy.
    PostStock(context, lines, 0, true);
    if (generates) {
        const QString memo = QStringLiteral("由此单生成【") + context.orderNo + QStringLiteral("】");
        // The delivery is written before the receipt because the payment line below names
        // deliveryNo as the document it pays.
        InsertStockDocument(SalesLedger(), context, header, deliveryNo, memo);
        InsertStockDocumentLines(SalesLedger(), context, lines, deliveryNo);
        InsertPayment(SalesLedger(), context, header, receiptNo, true, 1, memo);
        InsertPaymentLine(SalesLedger(), context, header, receiptNo, true, QString(), deliveryNo, PaidTable::StockDocument);
        // The copy has just generated its own negated pair. The pair made by the original approval
        // is found through the link columns of reversedOrderNo and marked as reversed;
        // context.orderNo would name the copy instead.
        if (context.kind == PostingKind::RedCopy) {
            SetLinkedHasRed(c, QStringLiteral("CKXSCheck"), kHeader, QStringLiteral("CKXSCheckOrderNO"), context.reversedOrderNo);
            SetLinkedHasRed(c, QStringLiteral("XSReceive"), kHeader, QStringLiteral("XSReceiveOrderNO"), context.reversedOrderNo);
        }
        // These link columns are how a later step finds the generated documents: unpost names them
        // to DeleteGeneratedDocuments, and a red copy to SetLinkedHasRed.
        SetOrderField(c, kHeader, context.orderNo, deliveryNo, QStringLiteral("CKXSCheckOrderNO"));
        SetOrderField(c, kHeader, context.orderNo, receiptNo, QStringLiteral("XSReceiveOrderNO"));
        AddCKXSCheckPayment(c, deliveryNo, Currency(), amount);
    }
    // Only lines with a PayOrderNo may reach the settlement posting; the postings after it see all
    // lines again.
    withSettlingLines(lines, [&](data::DataSet& settling) { ApplyJHPayLines(c, settling, true); });
    UpdateSupplierAmount(c, header.value(QStringLiteral("SupplierNo")).toString(), false, true, amount);
    if (generates)
        UpdateClientAmount(c, header.value(QStringLiteral("ClientNo")).toString(), true, true, amount);
    UpdateAccountAmount(c, header.value(QStringLiteral("RePayType")).toString(), false, amount);
    UpdateOrderFinish(context, lines, 0, 0, kKeyByRelatedOrder);
    AddOrderReturnQty(context, kPurchaseReturn, lines, true);
    UpdateLastBuyPrice(c, lines, header.field(QStringLiteral("OrderDate")).asString());
}

// Takes an approval back from the document's own rows, whose figures are not negated, so direction
// comes from the arguments: stock and order progress get 1 where post gives 0, and the other flags
// are flipped. A change to what post moves needs its counterpart here.
void unpost(const PostingContext& context, data::DataSet& header, data::DataSet& lines)
{
    db::Connection& c = context.connection;
    const Currency amount = headerAmount(header);
    PostStock(context, lines, 1, true);
    // The receipt is listed before the delivery it pays, the reverse of the order in which post
    // creates them. The call is made for documents without a client too, whose link columns still
    // hold the default empty string.
    DeleteGeneratedDocuments(context, {{QStringLiteral("XSReceiveOrderNO"), QStringLiteral("XSReceive"), QStringLiteral("XSReceiveDetail"),
                                        nullptr, PaidTable::StockDocument},
                                       {QStringLiteral("CKXSCheckOrderNO"), QStringLiteral("CKXSCheck"), QStringLiteral("CKXSCheckDetail"),
                                        &SalesLedger(), PaidTable::StockDocument}});
    withSettlingLines(lines, [&](data::DataSet& settling) { ApplyJHPayLines(c, settling, false); });
    UpdateSupplierAmount(c, header.value(QStringLiteral("SupplierNo")).toString(), false, false, amount);
    // Must test the same condition as generates in post, or a client balance would be taken back
    // that was never moved.
    if (!header.value(QStringLiteral("ClientNo")).toString().isEmpty())
        UpdateClientAmount(c, header.value(QStringLiteral("ClientNo")).toString(), true, false, amount);
    UpdateAccountAmount(c, header.value(QStringLiteral("RePayType")).toString(), true, amount);
    UpdateOrderFinish(context, lines, 1, 0, kKeyByRelatedOrder);
    AddOrderReturnQty(context, kPurchaseReturn, lines, false);
}

// Shared path of the public steps, which differ only in the DocumentStep member and the postings
// they pass. The rows are read afresh for each step, so an un-approval sees the link numbers its
// approval stored.
StepResult runStep(db::Connection& connection, const QString& orderNo,
                   StepResult (DocumentStep::*action)(data::DataSet&, data::DataSet&, const Postings&), const Postings& postings)
{
    auto header = openRows(connection, kHeader, orderNo);
    auto lines = openRows(connection, kLines, orderNo);
    DocumentStep step(connection, TestPostingOptions(), QStringLiteral("Checker"), TestPostingKind());
    return (step.*action)(*header, *lines, postings);
}

} // namespace

void CreateTestPostingTables(db::Connection& connection, int goodsCount)
{
    const db::Dialect& dialect = connection.dialect();
    // The braced type names are placeholders that the connection's dialect expands. The header
    // table comes first because the detail table references it.
    connection.execute(dialect.expandTypeTokens(QStringLiteral(
        "CREATE TABLE TestPosting (OrderNo VARCHAR(30) NOT NULL PRIMARY KEY, OrderDate {datetime}, Operator VARCHAR(50), "
        "SupplierNo VARCHAR(20) REFERENCES JBSupplier (SupplierNo), ClientNo VARCHAR(20) REFERENCES JBClient (ClientNo), "
        "StoreNo VARCHAR(20) REFERENCES JBStore (StoreNo), RePayType VARCHAR(20) REFERENCES JBAccountDetail (AccSubjectNo), "
        "Amount {money} DEFAULT 0, Memo VARCHAR(200), BillOrderNo VARCHAR(30), CKXSCheckOrderNO VARCHAR(30) DEFAULT '', "
        "XSReceiveOrderNO VARCHAR(30) DEFAULT '', CheckFlag INTEGER DEFAULT 0, CheckMan VARCHAR(50), CheckDate {datetime}, "
        "RedFlag INTEGER DEFAULT 0, RedMan VARCHAR(50), RedDate {datetime}, HasRed INTEGER DEFAULT 0)")));
    connection.execute(dialect.expandTypeTokens(QStringLiteral(
        "CREATE TABLE TestPostingDetail (OrderNo VARCHAR(30) NOT NULL REFERENCES TestPosting (OrderNo), SerialNo INTEGER NOT NULL, "
        "GoodsNo VARCHAR(20) REFERENCES JBGoods (GoodsNo), Quantity DOUBLE PRECISION DEFAULT 0, OrigPrice DOUBLE PRECISION DEFAULT 0, "
        "Price DOUBLE PRECISION DEFAULT 0, DisCount DOUBLE PRECISION DEFAULT 100, SaleAmount {money} DEFAULT 0, "
        "TaxRate DOUBLE PRECISION DEFAULT 0, TaxAmount {money} DEFAULT 0, Amount {money} DEFAULT 0, RelatedOrderNo VARCHAR(30), "
        "OrderSerialNo INTEGER, RelateOrderNo VARCHAR(30), PayOrderNo VARCHAR(30), TableType INTEGER, NowCollated {money} DEFAULT 0, "
        "Adjust {money} DEFAULT 0, Memo VARCHAR(200), PRIMARY KEY (OrderNo, SerialNo))")));
    // The name must equal counterKey in TestPostingKind.
    connection.execute(QStringLiteral("INSERT INTO JBBill (BillName, PreNo, OrderNo) VALUES ('TestPosting', 'TP', 0)"));
    // W1, S1 and C1 are the fixed values AddTestPosting writes into columns that reference these
    // master tables.
    addStore(connection, QStringLiteral("W1"));
    addSupplier(connection, QStringLiteral("S1"));
    addClient(connection, QStringLiteral("C1"));
    // Every test line refers to this one order.
    connection.execute(QStringLiteral("INSERT INTO JHOrder (OrderNo, SupplierNo, CheckFlag) VALUES ('O1', 'S1', 1)"));
    for (int n = 1; n <= goodsCount; ++n) {
        addGoods(connection, goodsKey(n));
        // The serial number equals the goods number, which AddTestPosting relies on. The ordered
        // quantity is far above what one document delivers: 500 random lines reach at most 500 x
        // 99.999 = 49999.5.
        connection.execute(QStringLiteral("INSERT INTO JHOrderDetail (OrderNo, SerialNo, GoodsNo, Quantity) VALUES ('O1', ?, ?, 1000000)"),
                           {n, goodsKey(n)});
    }
    // K0 and E0 are the two documents that lines can settle. Their amounts leave room: 500 random
    // lines all on K0 settle at most 500 x 99.99 = 49995 of 100000.
    connection.execute(QStringLiteral("INSERT INTO CKJHCheck (OrderNo, SupplierNo, Amount, CheckFlag) VALUES ('K0', 'S1', 100000, 1)"));
    connection.execute(QStringLiteral("INSERT INTO JHExpense (OrderNo, SupplierNo, Amount, CheckFlag) VALUES ('E0', 'S1', 100000, 1)"));
}

DocumentKind TestPostingKind()
{
    DocumentKind kind;
    kind.traits = test::DeclaredTraits(QStringLiteral("frmTestPosting"));
    kind.headerTable = kHeader;
    kind.lineTable = kLines;
    kind.counterKey = kHeader;
    // Since post has no separate path for reversals, a figure missing from these lists would be
    // posted a second time instead of taken back. Prices stay positive: quantity 2 at price 3
    // becomes -2 at 3, which agrees with the negated amount of -6.
    kind.redCopy.negatedHeader = {QStringLiteral("Amount")};
    kind.redCopy.negatedLines = {QStringLiteral("Quantity"), QStringLiteral("SaleAmount"), QStringLiteral("TaxAmount"),
                                 QStringLiteral("Amount"), QStringLiteral("NowCollated"), QStringLiteral("Adjust")};
    return kind;
}

Postings TestPostingApprove()
{
    return post;
}

Postings TestPostingUnApprove()
{
    return unpost;
}

// Runs on the copy's negated rows, hence the approval's postings and not unpost.
Postings TestPostingRed()
{
    return post;
}

// Both DocumentStep and the number drawing in post take their options from here, so the two work
// under the same settings.
TAccountOptions TestPostingOptions()
{
    TAccountOptions options;
    options.GetBillType = 1;
    options.OrderNoLength = 6;
    options.MinusStorage = false;
    options.StorageCountType = 0;
    return options;
}

// Stores an unapproved document, as CheckFlag keeps its default of 0. Lines are numbered from 1 in
// list order, and an empty list gives a header with a zero amount.
void AddTestPosting(db::Connection& connection, const QString& orderNo, const QList<TestLine>& lines, bool generates)
{
    Currency total;
    QList<Currency> amounts;
    for (const TestLine& line : lines) {
        // Each line is converted to Currency before it is added, so the header amount is exactly
        // the sum of the stored line amounts, with no separate rounding of the total.
        amounts << Currency::fromDouble(line.quantity * line.price);
        total += amounts.last();
    }
    const db::Dialect& dialect = connection.dialect();
    connection.execute(QStringLiteral("INSERT INTO TestPosting (OrderNo, OrderDate, Operator, SupplierNo, ClientNo, StoreNo, RePayType, "
                                      "Amount) VALUES (?, '2026-12-01 09:30:00', 'op', 'S1', ?, 'W1', '00000002', %1)")
                           .arg(dialect.moneyParameter()),
                       {orderNo, generates ? QVariant(QStringLiteral("C1")) : QVariant(), dialect.moneyValue(total)});
    // Prepared once and executed per line. The money parameter replaces all three %1 marks, and
    // each of them takes a value of its own.
    QSqlQuery insert = connection.prepare(
        QStringLiteral("INSERT INTO TestPostingDetail (OrderNo, SerialNo, GoodsNo, Quantity, OrigPrice, Price, SaleAmount, Amount, "
                       "RelatedOrderNo, OrderSerialNo, RelateOrderNo, PayOrderNo, TableType, NowCollated) "
                       "VALUES (?, ?, ?, ?, ?, ?, %1, %1, 'O1', ?, 'O1', ?, ?, %1)")
            .arg(dialect.moneyParameter()));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const TestLine& line = lines[i];
        const QVariant amount = dialect.moneyValue(amounts[i]);
        // Values are bound by position and must follow the order of the placeholders. G07 gives
        // order serial 7, matching the seeded order line. TableType is 1 for K0 and 2 for another
        // settled document; both settlement columns are NULL when nothing is settled.
        const QVariantList values{orderNo,
                                  static_cast<int>(i + 1),
                                  line.goodsNo,
                                  line.quantity,
                                  line.price,
                                  line.price,
                                  amount,
                                  amount,
                                  line.goodsNo.mid(1).toInt(),
                                  line.payOrderNo.isEmpty() ? QVariant() : QVariant(line.payOrderNo),
                                  line.payOrderNo.isEmpty() ? QVariant() : QVariant(line.payOrderNo == QStringLiteral("K0") ? 1 : 2),
                                  dialect.moneyValue(Currency::fromDouble(line.collated))};
        for (int p = 0; p < values.size(); ++p)
            insert.bindValue(p, values[p]);
        connection.execPrepared(insert);
    }
}

// Draws from the caller's generator, so a fixed seed repeats the same lines and any added or
// reordered draw changes all that follow. Quantities run from 0.001 to 99.999 and prices from
// 0.0001 to 99.9999. Goods are drawn independently, so one document can hold the same goods on
// several lines.
QList<TestLine> RandomLines(std::mt19937& random, int goodsCount, int lineCount, bool settles)
{
    std::uniform_int_distribution<int> goods(1, goodsCount);
    std::uniform_int_distribution<int> thousandths(1, 99999);
    std::uniform_int_distribution<int> tenThousandths(1, 999999);
    std::uniform_int_distribution<int> cents(1, 9999);
    QList<TestLine> lines;
    for (int i = 0; i < lineCount; ++i) {
        TestLine line;
        line.goodsNo = goodsKey(goods(random));
        line.quantity = thousandths(random) / 1000.0;
        line.price = tenThousandths(random) / 10000.0;
        if (settles) {
            // Settling lines alternate between the two documents, starting with K0; a single-line
            // document therefore never touches E0.
            line.payOrderNo = i % 2 == 0 ? QStringLiteral("K0") : QStringLiteral("E0");
            line.collated = cents(random) / 100.0;
        }
        lines << line;
    }
    return lines;
}

// Approves with postings supplied by the caller, which lets a test program wrap the usual ones and
// hold the step open after they have run.
StepResult RunTestPostingStep(db::Connection& connection, const QString& orderNo, const Postings& postings)
{
    return runStep(connection, orderNo, &DocumentStep::Approve, postings);
}

StepResult ApproveTestPosting(db::Connection& connection, const QString& orderNo)
{
    return runStep(connection, orderNo, &DocumentStep::Approve, TestPostingApprove());
}

StepResult UnApproveTestPosting(db::Connection& connection, const QString& orderNo)
{
    return runStep(connection, orderNo, &DocumentStep::UnApprove, TestPostingUnApprove());
}

// Takes the number of the approved original; the copy gets its own number, which the result
// carries in orderNo.
StepResult RedTestPosting(db::Connection& connection, const QString& orderNo)
{
    return runStep(connection, orderNo, &DocumentStep::Red, TestPostingRed());
}

} // namespace lumora::test
