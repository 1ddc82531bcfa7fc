#include "tests/documents/support/TestDocument.h"

#include "documents/state/DocumentState.h"
#include "documents/state/SaveError.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "framework/keys/Keys.h"
#include "framework/translation/Translate.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/db/DbError.h"
#include "platform/db/Posting.h"

namespace lumora::test {

namespace {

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

void insertColumns(db::Connection& connection, const QString& dataNo, std::initializer_list<Column> columns)
{
    int serial = 0;
    for (const Column& c : columns) {
        ++serial;
        connection.execute(QStringLiteral("INSERT INTO XTSqlField (DataNo, SerialNo, SqFieldName, SqCFieldName, FieldWidth, VisibleFlag, "
                                          "KeyFlag, CClientName, ClientWidth, ClientVisibleFlag) VALUES (?, ?, ?, ?, 80, ?, ?, ?, 80, ?)"),
                           {dataNo, serial, QString::fromLatin1(c.field), QString::fromUtf8(c.caption), c.visible, c.key,
                            QString::fromUtf8(c.caption), c.visible});
    }
}

} // namespace

void CreateTestDocumentKind(db::Connection& connection)
{
    for (const char* ddl : kTables)
        connection.execute(connection.dialect().expandTypeTokens(QString::fromLatin1(ddl)));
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
    connection.execute(QStringLiteral("INSERT INTO JBBill (BillName, PreNo, OrderNo) VALUES ('TDOrder', 'TD', 0)"));
    connection.execute(QStringLiteral("INSERT INTO XTModule (ModuleId, ModuleNo, ModuleName, IsMain, AutoCode) VALUES (?, ?, ?, 1, '0009')"),
                       {kTestOrderModuleId, QStringLiteral("frmTestOrder"), QString::fromUtf8("测试单")});
}

void InsertTestDocument(db::Connection& connection, const QString& orderNo, const QList<TestDocumentLine>& lines, int checkFlag,
                        int redFlag, int hasRed)
{
    double quantity = 0;
    double amount = 0;
    for (const TestDocumentLine& line : lines) {
        quantity += line.quantity;
        amount += line.quantity * line.price;
    }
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
    setAttribute(Qt::WA_DeleteOnClose, false);
    strMDataSQL = QStringLiteral("frmTestOrder");
    strDDataSQL = QStringLiteral("frmTestOrderDetail");
    strMTableName = QStringLiteral("TDOrder");
    strDTableName = QStringLiteral("TDOrderDetail");
    strJBBillName = QStringLiteral("TDOrder");
}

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

documents::PostingStepOutcome TfrmTestOrder::runStep(const std::function<void(db::Connection&)>& step, const QString& shownAfter)
{
    documents::PostingStepOutcome outcome;
    try {
        db::RunTransactionStep(connection(), step);
        outcome.done = true;
        outcome.orderNo = shownAfter;
    } catch (const documents::DocumentRefused& refused) {
        outcome.refusal = refused.text();
    } catch (const std::exception& failure) {
        outcome.errorText = documents::SaveErrorText(failure);
    }
    return outcome;
}

void TfrmTestOrder::CheckOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = RunPostingStep([this](data::DataSet& header, data::DataSet&) {
        if (header.isEmpty())
            return documents::PostingStepOutcome{false, QStringLiteral("空单不能审核！"), {}, {}};
        const QString number = header.value(QStringLiteral("OrderNo")).toString();
        const QString date = GetServerTime(connection()).toString(QStringLiteral("yyyy-MM-dd"));
        return runStep([&](db::Connection& c) {
            if (c.execute(QStringLiteral("UPDATE TDOrder SET CheckFlag=1 WHERE OrderNo=? AND COALESCE(CheckFlag,0)=0"), {number}) != 1)
                throw documents::DocumentRefused(QStringLiteral("该单已审核，不能再次审核。"));
            documents::SetChecked(c, strMTableName, number, date, context().SessionUser.UserName);
        });
    });
}

void TfrmTestOrder::UnCheckOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = RunPostingStep([this](data::DataSet& header, data::DataSet&) {
        const QString number = header.value(QStringLiteral("OrderNo")).toString();
        return runStep([&](db::Connection& c) {
            if (c.execute(QStringLiteral("UPDATE TDOrder SET CheckFlag=0 WHERE OrderNo=? AND CheckFlag=1 AND COALESCE(RedFlag,0)=0 "
                                         "AND COALESCE(HasRed,0)=0"),
                          {number})
                != 1)
                throw documents::DocumentRefused(QStringLiteral("该单未审核，不能反审核。"));
            documents::SetUnChecked(c, strMTableName, number);
        });
    });
}

void TfrmTestOrder::RedOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = RunPostingStep([this](data::DataSet& header, data::DataSet& lines) {
        const QString number = header.value(QStringLiteral("OrderNo")).toString();
        const std::unique_ptr<data::DataSet> redHeader = header.clone();
        const std::unique_ptr<data::DataSet> redLines = lines.clone();
        const QString redNumber = NewOrderNo(connection(), context().AccountOptions, strJBBillName, 1);
        redHeader->first();
        redHeader->setValue(QStringLiteral("OrderNo"), redNumber);
        redHeader->setValue(QStringLiteral("RedFlag"), 1);
        redHeader->setValue(QStringLiteral("Memo"), QStringLiteral("冲红单据[") + number + QStringLiteral("]"));
        redHeader->setValue(QStringLiteral("Amount"), -redHeader->value(QStringLiteral("Amount")).toDouble());
        redHeader->post();
        for (redLines->first(); !redLines->eof(); redLines->next()) {
            redLines->setValue(QStringLiteral("OrderNo"), redNumber);
            redLines->setValue(QStringLiteral("Quantity"), -redLines->value(QStringLiteral("Quantity")).toDouble());
            redLines->setValue(QStringLiteral("Amount"), -redLines->value(QStringLiteral("Amount")).toDouble());
        }
        redLines->checkBrowseMode();
        return runStep(
            [&](db::Connection& c) {
                if (c.execute(QStringLiteral("UPDATE TDOrder SET HasRed=1 WHERE OrderNo=? AND CheckFlag=1 AND COALESCE(HasRed,0)=0 "
                                             "AND COALESCE(RedFlag,0)=0"),
                              {number})
                    != 1)
                    throw documents::DocumentRefused(QStringLiteral("该单已冲红，不能再次冲红。"));
                data::ExecInsertRows(c, data::MakeInsertSql(c, strMTableName, *redHeader), *redHeader);
                data::ExecInsertRows(c, data::MakeInsertSql(c, strDTableName, *redLines), *redLines);
            },
            redNumber);
    });
}

} // namespace lumora::test
