#include "stock/counts/CountService.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include "documents/entry/GoodsEntry.h"
#include "documents/postings/stock/Stock.h"
#include "documents/state/DocumentState.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "framework/keys/Keys.h"
#include "framework/rights/Rights.h"
#include "platform/core/Currency.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/db/Connection.h"

namespace lumora::stock::counts {

namespace {

const QString kGoodsNo = QStringLiteral("GoodsNo");
const QString kRealQuantity = QStringLiteral("RealQuantity");
const QString kAccountQuantity = QStringLiteral("AccountQuantity");
const QString kQuantity = QStringLiteral("Quantity");
const QString kCKPrice = QStringLiteral("CKPrice");
const QString kCKAmount = QStringLiteral("CKAmount");
const QString kSerialNo = QStringLiteral("SerialNo");

// The fields a count's own writes must not hand to the window's change handlers: the goods
// lookup and the line arithmetic.
const QStringList kHeldFields = {QStringLiteral("GoodsCode"), QStringLiteral("GoodsName"), kRealQuantity, kQuantity,
                                 QStringLiteral("UnitQuantity"), kCKPrice, QStringLiteral("Unit")};

// The goods columns a line takes from JBGoods, where the line has them.
const QStringList kGoodsColumns = {QStringLiteral("GoodsCode"), QStringLiteral("GoodsName"),  QStringLiteral("BarCode"),
                                   QStringLiteral("Model"),     QStringLiteral("BaseUnit"),   QStringLiteral("SmallUnit"),
                                   QStringLiteral("SmallUnitQty"), QStringLiteral("BigUnit"), QStringLiteral("BigUnitQty"),
                                   QStringLiteral("ProduceArea"), QStringLiteral("ProduceName")};
const QString kGoodsSelect = QStringLiteral("g.GoodsCode,g.GoodsName,g.BarCode,g.Model,g.BaseUnit,g.SmallUnit,g.SmallUnitQty,g.BigUnit,"
                                            "g.BigUnitQty,g.ProduceArea,g.ProduceName,g.CostPrice");

double number(const data::DataSet& lines, const QString& name)
{
    const data::Field* f = lines.findField(name);
    return f && !f->isNull() ? f->asDouble() : 0.0;
}

void setIfPresent(data::DataSet& lines, const QString& name, const QVariant& value)
{
    if (data::Field* f = lines.findField(name))
        f->setValue(value);
}

double money(double value)
{
    return Currency::fromDouble(value).toDouble();
}

// Appends a line for one goods row of a query over JBGoods g (kGoodsSelect), numbered after
// `serial`.
void appendGoodsLine(data::DataSet& lines, const QSqlRecord& row, const QString& goodsNo, const QString& orderNo, int serial)
{
    lines.append();
    setIfPresent(lines, QStringLiteral("OrderNo"), orderNo);
    setIfPresent(lines, kSerialNo, serial);
    lines.setValue(kGoodsNo, goodsNo);
    for (const QString& column : kGoodsColumns)
        setIfPresent(lines, column, row.value(column));
}

// Every row of a query, read before further statements run on the connection (a PostgreSQL
// connection drops a result still being read when it runs another statement).
QList<QSqlRecord> allRows(QSqlQuery query)
{
    QList<QSqlRecord> rows;
    while (query.next())
        rows << query.record();
    return rows;
}

QString serverTimeText(db::Connection& connection)
{
    return GetServerTime(connection).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

documents::StepResult refused(const QString& sentence)
{
    documents::StepResult result;
    result.refusal = sentence;
    result.errorText = sentence;
    return result;
}

// The lines that hold goods, as a step posts them.
void postableLinesOnly(data::DataSet& lines)
{
    data::DeleteBlankRows(lines, kGoodsNo);
}

} // namespace

const CountKind& CheckCount()
{
    static const CountKind kind{QStringLiteral("frmCKCheck"),       QStringLiteral("CKCheck"),
                                QStringLiteral("CKCheckDetail"),    QStringLiteral("CKCheck"),
                                QStringLiteral("SQLCKCheck"),       QStringLiteral("SQLCKCheckeDetail"),
                                true};
    return kind;
}

const CountKind& WholeCount()
{
    static const CountKind kind{QStringLiteral("frmCKAllCheck"),    QStringLiteral("CKWholeCheck"),
                                QStringLiteral("CKWholeCheckDetail"), QStringLiteral("CKWholeCheck"),
                                QStringLiteral("SQLCKWholeCheck"),  QStringLiteral("SQLCKWholeCheckDetail"),
                                true};
    return kind;
}

const CountKind& CountSheet()
{
    static const CountKind kind{QStringLiteral("frmCKInputCheck"),  QStringLiteral("CKSaveCheck"),
                                QStringLiteral("CKSaveCheckDetail"), QStringLiteral("CKSaveCheck"),
                                QStringLiteral("SQLCKSaveCheck"),   QStringLiteral("SQLCKSaveCheckDetail"),
                                false};
    return kind;
}

documents::DocumentKind StepKind(const CountKind& kind)
{
    documents::DocumentKind step;
    step.traits = documents::TraitsOfModule(kind.moduleNo);
    step.headerTable = kind.headerTable;
    step.lineTable = kind.lineTable;
    step.counterKey = kind.counterKey;
    return step;
}

void RecalcCountLine(data::DataSet& lines, bool realChanged)
{
    data::ChangeEventsDetached held(lines, kHeldFields);
    const double difference = number(lines, kRealQuantity) - number(lines, kAccountQuantity);
    lines.setValue(kQuantity, difference);
    setIfPresent(lines, kCKAmount, money(difference * number(lines, kCKPrice)));
    if (!realChanged || !lines.findField(QStringLiteral("UnitQuantity")))
        return;
    const data::Field* rate = lines.findField(QStringLiteral("UnitRate"));
    const double unitRate = rate && !rate->isNull() ? rate->asDouble() : 1.0;
    const double unitQuantity = number(lines, kRealQuantity) * unitRate;
    lines.setValue(QStringLiteral("UnitQuantity"), unitQuantity);
    if (lines.findField(QStringLiteral("MixUnit")))
        lines.setValue(QStringLiteral("MixUnit"), documents::NumberText(unitQuantity)
                                                      + (lines.findField(QStringLiteral("Unit")) ? lines.field(QStringLiteral("Unit")).asString()
                                                                                                 : QString()));
}

QStringList CountUnitNames(db::Connection& connection, const QString& goodsNo)
{
    QStringList names;
    QSqlQuery row = connection.exec(QStringLiteral("SELECT BaseUnit,SmallUnit,BigUnit FROM JBGoods WHERE GoodsNo=?"), {goodsNo});
    if (row.next())
        for (int i = 0; i < 3; ++i)
            if (!row.value(i).toString().trimmed().isEmpty())
                names << row.value(i).toString();
    return names;
}

void ApplyCountUnit(db::Connection& connection, data::DataSet& lines)
{
    QSqlQuery row = connection.exec(QStringLiteral("SELECT BaseUnit,SmallUnit,BigUnit,SmallUnitQty,BigUnitQty FROM JBGoods WHERE GoodsNo=?"),
                                    {lines.field(kGoodsNo).asString()});
    if (!row.next())
        return;
    const QString unit = lines.field(QStringLiteral("Unit")).asString();
    const double lineBig = number(lines, QStringLiteral("BigUnitQty"));
    double rate = 0;
    if (unit == row.value(0).toString())
        rate = 1;
    else if (unit == row.value(1).toString())
        rate = row.value(3).toDouble();
    else if (unit == row.value(2).toString() && lineBig != 0.0 && row.value(4).toDouble() != 0.0)
        rate = 1.0 / row.value(4).toDouble();
    else
        return;
    data::ChangeEventsDetached held(lines, kHeldFields);
    lines.setValue(QStringLiteral("UnitRate"), rate);
    const double unitQuantity = number(lines, kRealQuantity) * rate;
    lines.setValue(QStringLiteral("UnitQuantity"), unitQuantity);
    setIfPresent(lines, QStringLiteral("MixUnit"), documents::NumberText(unitQuantity) + unit);
}

void TakeBookStock(db::Connection& connection, data::DataSet& lines, const QString& storeNo)
{
    {
        data::ChangeEventsDetached held(lines, kHeldFields);
        lines.setValue(kAccountQuantity, GetStockQuantity(connection, storeNo, lines.field(kGoodsNo).asString()));
        lines.setValue(kRealQuantity, 0.0);
    }
    RecalcCountLine(lines, true);
}

bool ResolveRepeatedGoods(data::DataSet& lines, const std::function<RepeatChoice()>& ask)
{
    const QString goodsNo = lines.field(kGoodsNo).asString();
    if (goodsNo.isEmpty())
        return false;
    const data::DataSet::Bookmark current = lines.bookmark();
    int earlier = -1;
    for (int i = 0; i < lines.recordCount(); ++i) {
        if (i != lines.recNo() && lines.valueAt(i, lines.fieldIndex(kGoodsNo)).toString() == goodsNo) {
            earlier = i;
            break;
        }
    }
    if (earlier < 0)
        return false;
    const data::DataSet::Bookmark earlierLine = lines.bookmarkAt(earlier);
    switch (ask()) {
    case RepeatChoice::Cancel:
        lines.remove();
        lines.gotoBookmark(earlierLine);
        return true;
    case RepeatChoice::Overwrite:
        lines.gotoBookmark(earlierLine);
        lines.remove();
        lines.gotoBookmark(current);
        return true;
    case RepeatChoice::Accumulate: {
        lines.gotoBookmark(earlierLine);
        const double counted = number(lines, kRealQuantity);
        lines.remove();
        lines.gotoBookmark(current);
        {
            data::ChangeEventsDetached held(lines, kHeldFields);
            lines.setValue(kRealQuantity, number(lines, kRealQuantity) + counted);
        }
        RecalcCountLine(lines, true);
        lines.post();
        return true;
    }
    }
    return true;
}

int AddUncountedGoods(db::Connection& connection, data::DataSet& lines, const QString& storeNo, const QString& orderNo)
{
    data::ChangeEventsDetached held(lines, kHeldFields);
    data::DeleteBlankRows(lines, kGoodsNo);
    QSet<QString> counted;
    for (int i = 0; i < lines.recordCount(); ++i)
        counted.insert(lines.valueAt(i, lines.fieldIndex(kGoodsNo)).toString());
    int serial = static_cast<int>(data::MaxIntInDataSet(lines, kSerialNo));
    int added = 0;
    const QList<QSqlRecord> rows = allRows(connection.exec(QStringLiteral("SELECT a.GoodsNo,a.Quantity,") + kGoodsSelect
                                                               + QStringLiteral(" FROM CKCurrStore a LEFT JOIN JBGoods g ON a.GoodsNo=g.GoodsNo "
                                                                                "WHERE a.StoreNo=? ORDER BY g.GoodsCode, a.GoodsNo"),
                                                           {storeNo}));
    for (const QSqlRecord& row : rows) {
        const QString goodsNo = row.value(0).toString();
        if (counted.contains(goodsNo))
            continue;
        const double stock = row.value(1).isNull() ? 0.0 : row.value(1).toDouble();
        const double cost = row.value(QStringLiteral("CostPrice")).isNull() ? 0.0 : row.value(QStringLiteral("CostPrice")).toDouble();
        appendGoodsLine(lines, row, goodsNo, orderNo, ++serial);
        lines.setValue(kAccountQuantity, stock);
        lines.setValue(kRealQuantity, 0.0);
        lines.setValue(kQuantity, -stock);
        setIfPresent(lines, kCKPrice, cost);
        setIfPresent(lines, kCKAmount, money(-stock * cost));
        lines.post();
        ++added;
    }
    lines.first();
    return added;
}

void StartWholeCount(db::Connection& connection, data::DataSet& lines, const QString& storeNo)
{
    data::ChangeEventsDetached held(lines, kHeldFields);
    data::DeleteAllRows(lines);
    int serial = 0;
    const QList<QSqlRecord> rows = allRows(connection.exec(QStringLiteral("SELECT a.GoodsNo,") + kGoodsSelect
                                                               + QStringLiteral(" FROM CKCurrStore a LEFT JOIN JBGoods g ON a.GoodsNo=g.GoodsNo "
                                                                                "WHERE a.StoreNo=? ORDER BY g.GoodsCode, a.GoodsNo"),
                                                           {storeNo}));
    for (const QSqlRecord& row : rows) {
        const QString goodsNo = row.value(0).toString();
        appendGoodsLine(lines, row, goodsNo, QString(), ++serial);
        lines.setValue(kAccountQuantity, GetStockQuantity(connection, storeNo, goodsNo));
        setIfPresent(lines, kCKPrice, GetSuggestedPrice(connection, QString(), goodsNo, 1));
        lines.setValue(kQuantity, 0.0);
        lines.setValue(kRealQuantity, QVariant());
        setIfPresent(lines, kCKAmount, 0.0);
        lines.post();
    }
    lines.first();
}

QString SheetSummary::refusal() const
{
    switch (status) {
    case Status::NoApprovedSheet:
        return QStringLiteral("没有找到该单的盘点数录入单（方法二），请先录入盘点数据");
    case Status::UnapprovedSheet:
        return QStringLiteral("该单的盘点数录入单（方法二）有单据未审核，请先审核");
    case Status::Summed:
        break;
    }
    return {};
}

QString CheckListEntry(int recordNumber, const QString& goodsName)
{
    const QString no = QString::number(recordNumber);
    return QString(5, QLatin1Char(' ')) + no + QString(std::max(0, 6 - static_cast<int>(no.size())), QLatin1Char(' ')) + goodsName
           + QStringLiteral("\r\n");
}

SheetSummary SummariseCountSheets(db::Connection& connection, const QString& orderNo, const QString& storeNo, data::DataSet& lines)
{
    SheetSummary summary;
    const QString totals = QStringLiteral("SELECT a.GoodsNo, SUM(a.Quantity) FROM CKSaveCheckDetail a LEFT JOIN CKSaveCheck b "
                                          "ON a.OrderNo=b.OrderNo WHERE COALESCE(b.CheckFlag,0)=%1 AND b.WholeOrderNo=? GROUP BY a.GoodsNo");
    QHash<QString, double> counted;
    QSqlQuery approved = connection.exec(totals.arg(1), {orderNo});
    while (approved.next())
        counted.insert(approved.value(0).toString(), approved.value(1).isNull() ? 0.0 : approved.value(1).toDouble());
    if (counted.isEmpty()) {
        summary.status = SheetSummary::Status::NoApprovedSheet;
        return summary;
    }
    if (!allRows(connection.exec(totals.arg(0), {orderNo})).isEmpty()) {
        summary.status = SheetSummary::Status::UnapprovedSheet;
        return summary;
    }

    data::ChangeEventsDetached held(lines, kHeldFields);
    data::DeleteBlankRows(lines, kGoodsNo);
    const QString goodsName = QStringLiteral("GoodsName");
    QSet<QString> onCount;
    for (lines.first(); !lines.eof(); lines.next()) {
        const QString goodsNo = lines.field(kGoodsNo).asString();
        onCount.insert(goodsNo);
        lines.edit();
        const auto total = counted.constFind(goodsNo);
        lines.setValue(kRealQuantity, total == counted.constEnd() ? 0.0 : *total);
        RecalcCountLine(lines, false);
        lines.post();
        if (total == counted.constEnd())
            summary.missed << CheckListEntry(lines.recNo() + 1, lines.findField(goodsName) ? lines.field(goodsName).asString() : goodsNo);
    }

    // Goods counted on the sheets but not on the count: filled from their goods row, stopped goods
    // included, so the summary never stops to ask for goods.
    int serial = static_cast<int>(data::MaxIntInDataSet(lines, kSerialNo));
    const QList<QSqlRecord> extra =
        allRows(connection.exec(QStringLiteral("SELECT a.GoodsNo,SUM(a.Quantity) AS Counted,") + kGoodsSelect
                                    + QStringLiteral(" FROM CKSaveCheckDetail a LEFT JOIN CKSaveCheck b ON a.OrderNo=b.OrderNo "
                                                     "LEFT JOIN JBGoods g ON a.GoodsNo=g.GoodsNo "
                                                     "WHERE COALESCE(b.CheckFlag,0)=1 AND b.WholeOrderNo=? "
                                                     "GROUP BY a.GoodsNo,g.GoodsCode,g.GoodsName,g.BarCode,g.Model,g.BaseUnit,"
                                                     "g.SmallUnit,g.SmallUnitQty,g.BigUnit,g.BigUnitQty,g.ProduceArea,"
                                                     "g.ProduceName,g.CostPrice ORDER BY g.GoodsCode, a.GoodsNo"),
                                {orderNo}));
    for (const QSqlRecord& row : extra) {
        const QString goodsNo = row.value(0).toString();
        if (onCount.contains(goodsNo))
            continue;
        appendGoodsLine(lines, row, goodsNo, orderNo, ++serial);
        lines.setValue(kAccountQuantity, GetStockQuantity(connection, storeNo, goodsNo));
        setIfPresent(lines, kCKPrice, GetSuggestedPrice(connection, QString(), goodsNo, 1));
        lines.setValue(kRealQuantity, row.value(1).isNull() ? 0.0 : row.value(1).toDouble());
        RecalcCountLine(lines, false);
        lines.post();
        summary.extra << CheckListEntry(lines.recNo() + 1, row.value(QStringLiteral("GoodsName")).toString());
    }
    lines.first();
    return summary;
}

void StampCheckEndTime(db::Connection& connection, const CountKind& kind, const QString& orderNo, bool set)
{
    db::Dialect::requireSafeIdentifier(kind.headerTable);
    connection.execute(QStringLiteral("UPDATE %1 SET EndTime=? WHERE OrderNo=?").arg(kind.headerTable),
                       {set ? QVariant(serverTimeText(connection)) : QVariant(), orderNo});
}

documents::Postings ApprovalPostings(const CountKind& kind)
{
    return [kind](const documents::PostingContext& context, data::DataSet& header, data::DataSet& lines) {
        if (!kind.postsStock)
            return;
        db::Connection& connection = context.connection;
        db::Dialect::requireSafeIdentifier(kind.headerTable);
        db::Dialect::requireSafeIdentifier(kind.lineTable);
        // The count shown is the count stored: its lines, their total and the time of this save.
        double total = 0;
        for (lines.first(); !lines.eof(); lines.next()) {
            setIfPresent(lines, QStringLiteral("OrderNo"), context.orderNo);
            total += number(lines, kCKAmount);
        }
        lines.checkBrowseMode();
        connection.execute(QStringLiteral("UPDATE %1 SET Amount=?, BeginTime=? WHERE OrderNo=?").arg(kind.headerTable),
                           {money(total), serverTimeText(connection), context.orderNo});
        if (header.findField(QStringLiteral("Amount")))
            header.setValue(QStringLiteral("Amount"), money(total));
        connection.execute(QStringLiteral("DELETE FROM %1 WHERE OrderNo=?").arg(kind.lineTable), {context.orderNo});
        const QString insert = data::MakeInsertSql(connection, kind.lineTable, lines);
        data::ExecInsertRows(connection, insert, lines);
        documents::PostStock(context, lines, 0, false);
        StampCheckEndTime(connection, kind, context.orderNo, true);
    };
}

documents::Postings UnApprovalPostings(const CountKind& kind)
{
    return [kind](const documents::PostingContext& context, data::DataSet&, data::DataSet& lines) {
        if (!kind.postsStock)
            return;
        documents::PostStock(context, lines, 1, false);
        StampCheckEndTime(context.connection, kind, context.orderNo, false);
    };
}

void OpenCount(db::Connection& connection, const CountKind& kind, const QString& orderNo, CountDocument& document)
{
    const auto statement = [&connection](const QString& dataNo) {
        return connection.scalar(QStringLiteral("SELECT DataSql FROM XTSqlData WHERE DataNo=?"), {dataNo}).toString();
    };
    document.header.open(connection, statement(kind.headerDataNo) + QStringLiteral(" WHERE a.OrderNo=?"), {orderNo});
    document.lines.open(connection, statement(kind.lineDataNo) + QStringLiteral(" WHERE d.OrderNo=? ORDER BY d.SerialNo"), {orderNo});
}

namespace {

// Stores a new document of the kind: header columns and lines as given (each line a map of
// columns), under a number from the counter, in one transaction.
QString storeNew(db::Connection& connection, const TAccountOptions& options, const QString& userName, const CountKind& kind,
                 const CountRequest& request, const std::function<void(data::DataSet& header, data::DataSet& lines)>& fill)
{
    CountDocument document;
    OpenCount(connection, kind, QString(), document);
    data::DataSet& header = document.header;
    data::DataSet& lines = document.lines;
    header.append();
    header.setValue(QStringLiteral("OrderDate"), request.orderDate.isEmpty() ? serverTimeText(connection) : request.orderDate);
    header.setValue(QStringLiteral("Operator"), userName);
    header.setValue(QStringLiteral("StoreNo"), request.storeNo.isEmpty() ? QVariant() : QVariant(request.storeNo));
    header.setValue(QStringLiteral("Memo"), request.memo);
    documents::SetNewDocumentState(header);
    if (header.findField(QStringLiteral("WholeOrderNo")))
        header.setValue(QStringLiteral("WholeOrderNo"), request.wholeOrderNo);
    if (header.findField(QStringLiteral("BeginTime")))
        header.setValue(QStringLiteral("BeginTime"), serverTimeText(connection));
    fill(header, lines);
    postableLinesOnly(lines);
    if (header.findField(QStringLiteral("Amount")) && lines.findField(kCKAmount))
        header.setValue(QStringLiteral("Amount"), money(lines.sum(kCKAmount)));
    const QString orderNo = NewOrderNo(connection, options, kind.counterKey, 1);
    if (orderNo.isEmpty())
        throw std::runtime_error("取单号失败！");
    header.setValue(QStringLiteral("OrderNo"), orderNo);
    header.post();
    for (lines.first(); !lines.eof(); lines.next())
        lines.setValue(QStringLiteral("OrderNo"), orderNo);
    lines.checkBrowseMode();
    db::Transaction transaction(connection);
    data::ExecInsertRows(connection, data::MakeInsertSql(connection, kind.headerTable, header), header);
    if (!lines.isEmpty())
        data::ExecInsertRows(connection, data::MakeInsertSql(connection, kind.lineTable, lines), lines);
    transaction.commit();
    return orderNo;
}

documents::StepResult runStep(db::Connection& connection, const TAccountOptions& options, const QString& userName, const CountKind& kind,
                              CountDocument& document, bool approve)
{
    postableLinesOnly(document.lines);
    documents::DocumentStep step(connection, options, userName, StepKind(kind));
    return approve ? step.Approve(document.header, document.lines, ApprovalPostings(kind))
                   : step.UnApprove(document.header, document.lines, UnApprovalPostings(kind));
}

} // namespace

QString CreateCheckCount(db::Connection& connection, const TAccountOptions& options, const QString& userName, const CountRequest& request)
{
    return storeNew(connection, options, userName, CheckCount(), request, [&](data::DataSet&, data::DataSet& lines) {
        int serial = 0;
        for (const CountedGoods& goods : request.goods) {
            lines.append();
            lines.setValue(kSerialNo, ++serial);
            lines.setValue(kGoodsNo, goods.goodsNo);
            lines.setValue(kCKPrice, GetSuggestedPrice(connection, QString(), goods.goodsNo, 1));
            lines.setValue(QStringLiteral("Unit"), connection.scalar(QStringLiteral("SELECT BaseUnit FROM JBGoods WHERE GoodsNo=?"),
                                                                     {goods.goodsNo}));
            lines.setValue(QStringLiteral("UnitRate"), 1.0);
            lines.setValue(kAccountQuantity, GetStockQuantity(connection, request.storeNo, goods.goodsNo));
            lines.setValue(kRealQuantity, goods.quantity);
            RecalcCountLine(lines, true);
            lines.post();
        }
    });
}

QString CreateCountSheet(db::Connection& connection, const TAccountOptions& options, const QString& userName, const CountRequest& request)
{
    CountRequest sheet = request;
    if (sheet.storeNo.isEmpty())
        sheet.storeNo = connection.scalar(QStringLiteral("SELECT StoreNo FROM CKWholeCheck WHERE OrderNo=?"), {request.wholeOrderNo}).toString();
    return storeNew(connection, options, userName, CountSheet(), sheet, [&](data::DataSet&, data::DataSet& lines) {
        int serial = 0;
        for (const CountedGoods& goods : request.goods) {
            lines.append();
            lines.setValue(kSerialNo, ++serial);
            lines.setValue(kGoodsNo, goods.goodsNo);
            lines.setValue(QStringLiteral("Unit"), connection.scalar(QStringLiteral("SELECT BaseUnit FROM JBGoods WHERE GoodsNo=?"),
                                                                     {goods.goodsNo}));
            lines.setValue(QStringLiteral("UnitRate"), 1.0);
            lines.setValue(QStringLiteral("UnitQuantity"), goods.quantity);
            lines.setValue(kQuantity, goods.quantity);
            lines.post();
        }
    });
}

QString CreateWholeCount(db::Connection& connection, const TAccountOptions& options, const QString& userName, const CountRequest& request)
{
    return storeNew(connection, options, userName, WholeCount(), request,
                    [&](data::DataSet&, data::DataSet& lines) { StartWholeCount(connection, lines, request.storeNo); });
}

documents::StepResult ApproveCheckCount(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                        const QString& orderNo, bool fullCount)
{
    CountDocument document;
    OpenCount(connection, CheckCount(), orderNo, document);
    if (fullCount && !document.header.isEmpty())
        AddUncountedGoods(connection, document.lines, document.header.value(QStringLiteral("StoreNo")).toString(), orderNo);
    return runStep(connection, options, userName, CheckCount(), document, true);
}

documents::StepResult ApproveCountSheet(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                        const QString& orderNo)
{
    CountDocument document;
    OpenCount(connection, CountSheet(), orderNo, document);
    return runStep(connection, options, userName, CountSheet(), document, true);
}

documents::StepResult ApproveWholeCount(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                        const QString& orderNo)
{
    CountDocument document;
    OpenCount(connection, WholeCount(), orderNo, document);
    if (!document.header.isEmpty()) {
        const SheetSummary summary =
            SummariseCountSheets(connection, orderNo, document.header.value(QStringLiteral("StoreNo")).toString(), document.lines);
        if (!summary.summed())
            return refused(summary.refusal() + QStringLiteral("！"));
    }
    return runStep(connection, options, userName, WholeCount(), document, true);
}

QString CreateAndApproveWholeCount(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                   const QString& storeNo, const QList<QList<CountedGoods>>& sheets)
{
    const auto require = [](const documents::StepResult& result) {
        if (!result.done)
            throw std::runtime_error(result.errorText.toStdString());
    };
    CountRequest request;
    request.storeNo = storeNo;
    const QString orderNo = CreateWholeCount(connection, options, userName, request);
    for (const QList<CountedGoods>& counted : sheets) {
        CountRequest sheet;
        sheet.wholeOrderNo = orderNo;
        sheet.goods = counted;
        require(ApproveCountSheet(connection, options, userName, CreateCountSheet(connection, options, userName, sheet)));
    }
    require(ApproveWholeCount(connection, options, userName, orderNo));
    return orderNo;
}

documents::StepResult UnApproveCount(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                     const CountKind& kind, const QString& orderNo)
{
    CountDocument document;
    OpenCount(connection, kind, orderNo, document);
    return runStep(connection, options, userName, kind, document, false);
}

} // namespace lumora::stock::counts
