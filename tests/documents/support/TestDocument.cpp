/*
 * Sets up a small document kind in an account database and provides the window that edits it.
 * CreateTestDocumentKind has to run first, because the document rows and the window both depend on
 * the tables and registrations it creates. The window's constructor fills inherited members with
 * the same names that were registered, and the shared steps of the base class work from those.
 * Saving, approval, un-approval and red reversal are handed to these steps, so only names, column
 * mappings, `validator` and `postings` are particular to this kind.
 */
#include "tests/documents/support/TestDocument.h"

#include "documents/state/DocumentState.h"
#include "platform/db/Connection.h"

namespace lumora::test {

namespace {

// {datetime} and {money} are placeholders that the connection's dialect replaces with its own
// column types. The header table comes first because the lines' foreign key refers to it; for the
// same reason a line can be inserted only after its header.
const char* const kTables[] = {
    "CREATE TABLE TDOrder ("
    " OrderNo VARCHAR(30) NOT NULL PRIMARY KEY, OrderDate {datetime}, Operator VARCHAR(50), Memo VARCHAR(200),"
    " Quantity DOUBLE PRECISION DEFAULT 0, Amount {money} DEFAULT 0,"
    " CheckFlag INTEGER DEFAULT 0, CheckMan VARCHAR(50), CheckDate {datetime},"
    " RedFlag INTEGER DEFAULT 0, RedMan VARCHAR(50), RedDate {datetime}, HasRed INTEGER DEFAULT 0,"
    " BillOrderNo VARCHAR(30) DEFAULT '')",
    "CREATE TABLE TDOrderDetail ("
    " OrderNo VARCHAR(30) NOT NULL REFERENCES TDOrder (OrderNo), SerialNo INTEGER NOT NULL,"
    " GoodsCode VARCHAR(20), GoodsName VARCHAR(60), Quantity DOUBLE PRECISION DEFAULT 0,"
    " Price DOUBLE PRECISION DEFAULT 0, Amount {money} DEFAULT 0, RelatedOrderNo VARCHAR(30), OrderSerialNo INTEGER,"
    " PRIMARY KEY (OrderNo, SerialNo))",
};

struct Column {
    const char* field;
    const char* caption;
    int visible;
    int key;
};

// Numbers the columns from 1 in list order, so reordering a list renumbers them. A second call for
// the same dataNo would start at 1 again and repeat numbers already used.
void insertColumns(db::Connection& connection, const QString& dataNo, std::initializer_list<Column> columns)
{
    int serial = 0;
    for (const Column& c : columns) {
        ++serial;
        // The caption and the visible flag are each bound twice, once for the Sq columns and once
        // for the client ones.
        connection.execute(QStringLiteral("INSERT INTO XTSqlField (DataNo, SerialNo, SqFieldName, SqCFieldName, FieldWidth, VisibleFlag, "
                                          "KeyFlag, CClientName, ClientWidth, ClientVisibleFlag) VALUES (?, ?, ?, ?, 80, ?, ?, ?, 80, ?)"),
                           {dataNo, serial, QString::fromLatin1(c.field), QString::fromUtf8(c.caption), c.visible, c.key,
                            QString::fromUtf8(c.caption), c.visible});
    }
}

} // namespace

// Works once per database: the CREATE TABLE statements fail if the tables are already there.
void CreateTestDocumentKind(db::Connection& connection)
{
    for (const char* ddl : kTables)
        connection.execute(connection.dialect().expandTypeTokens(QString::fromLatin1(ddl)));
    // One statement inserts two rows, the header's and the lines'. Their DataNo values must equal
    // strMDataSQL and strDDataSQL in the window's constructor.
    connection.execute(QStringLiteral("INSERT INTO XTSqlData (DataNo, Name, DataType, DataSql) VALUES (?, ?, ?, ?), (?, ?, ?, ?)"),
                       {QStringLiteral("frmTestOrder"), QString::fromUtf8("测试单"), QString::fromUtf8("单据"),
                        QStringLiteral("Select a.* From TDOrder a"), QStringLiteral("frmTestOrderDetail"),
                        QString::fromUtf8("测试单明细"), QString::fromUtf8("单据"), QStringLiteral("Select * From TDOrderDetail")});
    insertColumns(connection, QStringLiteral("frmTestOrder"), {{"OrderNo", "单据编号", 1, 1}, {"Memo", "备注", 1, 0}});
    insertColumns(connection, QStringLiteral("frmTestOrderDetail"),
                  {{"OrderNo", "单据编号", 0, 1},
                   {"SerialNo", "序号", 0, 0},
                   {"GoodsCode", "商品编号", 1, 0},
                   {"GoodsName", "商品名称", 1, 0},
                   {"Quantity", "数量", 1, 0},
                   {"Price", "单价", 1, 0},
                   {"Amount", "金额", 1, 0}});
    // BillName must equal the window's strJBBillName; the counter starts at 0.
    connection.execute(QStringLiteral("INSERT INTO JBBill (BillName, PreNo, OrderNo) VALUES ('TDOrder', 'TD', 0)"));
    connection.execute(QStringLiteral("INSERT INTO XTModule (ModuleId, ModuleNo, ModuleName, IsMain, AutoCode) VALUES (?, ?, ?, 1, '0009')"),
                       {kTestOrderModuleId, QStringLiteral("frmTestOrder"), QString::fromUtf8("测试单")});
}

// Writes the rows directly and runs none of the window's steps: a document inserted with checkFlag
// 1 looks approved, but no postings have run for it.
void InsertTestDocument(db::Connection& connection, const QString& orderNo, const QList<TestDocumentLine>& lines, int checkFlag,
                        int redFlag, int hasRed)
{
    // The totals need a pass of their own because the header row, which holds them, must exist
    // before the first line. Lines of 2 at 3.5 and 1 at 4 give Quantity 3 and Amount 11.
    double quantity = 0;
    double amount = 0;
    for (const TestDocumentLine& line : lines) {
        quantity += line.quantity;
        amount += line.quantity * line.price;
    }
    // CheckMan is filled only when checkFlag is exactly 1. CheckDate, RedMan and RedDate are not
    // listed, so they stay NULL even for an approved or reversed document.
    connection.execute(QStringLiteral("INSERT INTO TDOrder (OrderNo, OrderDate, Operator, Quantity, Amount, CheckFlag, CheckMan, "
                                      "RedFlag, HasRed, BillOrderNo) VALUES (?, '2026-12-01 08:30:00', 'clerk', ?, ?, ?, ?, ?, ?, 'SRC-1')"),
                       {orderNo, quantity, amount, checkFlag, checkFlag == 1 ? QStringLiteral("boss") : QString(), redFlag, hasRed});
    int serial = 0;
    for (const TestDocumentLine& line : lines) {
        ++serial;
        connection.execute(QStringLiteral("INSERT INTO TDOrderDetail (OrderNo, SerialNo, GoodsCode, GoodsName, Quantity, Price, Amount, "
                                          "RelatedOrderNo, OrderSerialNo) VALUES (?, ?, ?, ?, ?, ?, ?, 'SRC-1', ?)"),
                           {orderNo, serial, line.goodsCode, QStringLiteral("Goods ") + line.goodsCode, line.quantity, line.price,
                            line.quantity * line.price, serial});
    }
}

TfrmTestOrder::TfrmTestOrder(const forms::FormContext& context, QWidget* parent)
    : TfrmRootOrder(context, parent)
{
    setObjectName(QStringLiteral("frmTestOrder"));
    setWindowTitle(QString::fromUtf8("测试单"));
    // Closing the window must not delete it, so a test can own it and still look at it afterwards.
    setAttribute(Qt::WA_DeleteOnClose, false);
    strMDataSQL = QStringLiteral("frmTestOrder");
    strDDataSQL = QStringLiteral("frmTestOrderDetail");
    strMTableName = QStringLiteral("TDOrder");
    strDTableName = QStringLiteral("TDOrderDetail");
    strJBBillName = QStringLiteral("TDOrder");
    redCopyColumns.negatedHeader = {QStringLiteral("Quantity"), QStringLiteral("Amount")};
    redCopyColumns.negatedLines = {QStringLiteral("Quantity"), QStringLiteral("Amount")};
    redCopyColumns.goodsColumn = QStringLiteral("GoodsCode");
}

// Without a validator every document passes. The test is needed because calling an empty
// std::function throws.
void TfrmTestOrder::ValidateOrder(data::DataSet& header, data::DataSet& lines, QString& error)
{
    error = validator ? validator(header, lines) : QString();
}

void TfrmTestOrder::SaveOrder(int, QString& error)
{
    SaveOrderSteps(QStringLiteral("GoodsCode"),
                   {{QStringLiteral("Quantity"), QStringLiteral("Quantity")}, {QStringLiteral("Amount"), QStringLiteral("Amount")}},
                   error);
}

void TfrmTestOrder::DeleteOrderData(const QString& orderNo, int)
{
    documents::DeleteOrderRows(connection(), strMTableName, strDTableName, orderNo);
}

// The datasets go unused, as the shared step takes only the postings and returns the message for
// `error`. `postings` is read at each call, so a test can replace it after construction; the two
// methods below work alike.
void TfrmTestOrder::CheckOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = CheckOrderSteps(postings);
}

void TfrmTestOrder::UnCheckOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = UnCheckOrderSteps(postings);
}

void TfrmTestOrder::RedOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = RedOrderSteps(postings);
}

} // namespace lumora::test
