/*
 * Creates stock counts and their sheets, completes count lines against the book stock, and
 * approves or un-approves them through the document service. A count line holds the book quantity,
 * the counted quantity and their difference, and approval posts the lines to stock. A whole count
 * starts with a line per stock row of its warehouse; sheets are entered and approved under its
 * number, and its approval sums them into its lines. The document types built here supply the
 * postings that the approval steps run.
 */
#include "stock/counts/CountService.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

#include "documents/entry/GoodsEntry.h"
#include "documents/postings/stock/Stock.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "framework/rights/Rights.h"
#include "framework/translation/Translate.h"
#include "platform/core/Currency.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/db/Connection.h"
#include "documents/service/DocumentService.h"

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
// The names must cover kGoodsColumns, since appendGoodsLine looks each of those up by name in the
// row. CostPrice is extra: AddUncountedGoods reads it as the cost. A column added here also has to
// join the GROUP BY in SummariseCountSheets.
const QString kGoodsSelect = QStringLiteral("g.GoodsCode,g.GoodsName,g.BarCode,g.Model,g.BaseUnit,g.SmallUnit,g.SmallUnitQty,g.BigUnit,"
                                            "g.BigUnitQty,g.ProduceArea,g.ProduceName,g.CostPrice");

// Reads a missing field and a Null alike as 0, so the arithmetic also works on tables that lack a
// column and on lines not yet counted.
double number(const data::DataSet& lines, const QString& name)
{
    const data::Field* f = lines.findField(name);
    return f && !f->isNull() ? f->asDouble() : 0.0;
}

// Lets one routine fill line tables with different columns: a name the table lacks is skipped.
// Fields written with setValue directly are the ones the code counts on.
void setIfPresent(data::DataSet& lines, const QString& name, const QVariant& value)
{
    if (data::Field* f = lines.findField(name))
        f->setValue(value);
}

// Converts to Currency and back, so amounts and totals carry no more digits than Currency keeps.
double money(double value)
{
    return Currency::fromDouble(value).toDouble();
}

// Appends a line for one goods row of a query over JBGoods g (kGoodsSelect), numbered after
// `serial`.
void appendGoodsLine(data::DataSet& lines, const QSqlRecord& row, const QString& goodsNo, const QString& orderNo, int serial)
{
    // The line is left unposted, so the caller can add quantities and price and then post it.
    // goodsNo is passed separately because the queries reach JBGoods by a LEFT JOIN: goods without
    // a row there still get a line, with Null goods columns.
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

// Puts the sentence in both texts, so a caller that reads errorText, as CreateAndApproveWholeCount
// does, gets the same words as one that reads the refusal.
documents::StepResult refused(const QString& sentence)
{
    documents::StepResult result;
    result.refusal = sentence;
    result.errorText = sentence;
    return result;
}

// EndTime of a count: the server time when `set`, else Null. Joins the caller's transaction.
void stampEndTime(db::Connection& connection, const QString& headerTable, const QString& orderNo, bool set)
{
    // A table name cannot be bound as a parameter, so it is checked before it goes into the SQL
    // text; the time and the order number are bound.
    db::Dialect::requireSafeIdentifier(headerTable);
    connection.execute(QStringLiteral("UPDATE %1 SET EndTime=? WHERE OrderNo=?").arg(headerTable),
                       {set ? QVariant(serverTimeText(connection)) : QVariant(), orderNo});
}

// The approval of a count: the lines given stored as the count's lines with their total and the
// time of this save, each line's difference posted, EndTime stamped.
documents::Postings approvalPostings(const documents::DocumentNames& names)
{
    const QString headerTable = names.headerTable;
    db::Dialect::requireSafeIdentifier(headerTable);
    // The names are captured by value, since the function outlives the local type it was built
    // from in countType.
    return [names, headerTable](const documents::PostingContext& context, data::DataSet& header, data::DataSet& lines) {
        db::Connection& connection = context.connection;
        double total = 0;
        // The total comes from the lines as given, not from the database, because a full or whole
        // count may hold lines that are not stored yet. Two lines of -5.00 and 12.50 give an
        // Amount of 7.50.
        for (lines.first(); !lines.eof(); lines.next())
            total += number(lines, kCKAmount);
        connection.execute(QStringLiteral("UPDATE %1 SET Amount=?, BeginTime=? WHERE OrderNo=?").arg(headerTable),
                           {money(total), serverTimeText(connection), context.orderNo});
        // The open header gets the same total, so it agrees with the row just updated.
        if (header.findField(QStringLiteral("Amount")))
            header.setValue(QStringLiteral("Amount"), money(total));
        // The lines are stored ahead of the posting, so the count keeps the same lines whose
        // differences are posted. PostStock gets 0 here and 1 in unApprovalPostings.
        documents::StoreDocumentLines(connection, names, context.orderNo, lines);
        documents::PostStock(context, lines, 0, false);
        stampEndTime(connection, headerTable, context.orderNo, true);
    };
}

// The sentences that stop a summary of the sheets (untranslated, without the closing "！").
const char* const kNoApprovedSheet = "没有找到该单的盘点数录入单（方法二），请先录入盘点数据";
const char* const kUnapprovedSheet = "该单的盘点数录入单（方法二）有单据未审核，请先审核";
const char* const kSheetsChanged = "该单的盘点数录入单（方法二）在汇总后有变动，请重新审核";

documents::DocumentRefused sheetRefusal(const char* sentence)
{
    return documents::DocumentRefused(JoinPhrases({Translate(sentence), Translate("！")}));
}

// The whole count's lines are the summary the operator confirmed, summed before the step. Its
// sheets are summed again under the claim of the count's row: a sheet approved, un-approved or
// entered since refuses the approval rather than being left out of it.
void refuseChangedSheets(db::Connection& connection, const QString& orderNo, data::DataSet& lines)
{
    // One query returns the sums for both states, and a CheckFlag that is Null or other than 1
    // falls into state 0. A single row of state 0 is enough to refuse, in whatever order the rows
    // come.
    const db::StatementRows sums = connection.rows(
        QStringLiteral("SELECT CASE WHEN b.CheckFlag=1 THEN 1 ELSE 0 END, a.GoodsNo, SUM(a.Quantity) FROM CKSaveCheckDetail a "
                       "JOIN CKSaveCheck b ON a.OrderNo=b.OrderNo WHERE b.WholeOrderNo=? "
                       "GROUP BY CASE WHEN b.CheckFlag=1 THEN 1 ELSE 0 END, a.GoodsNo"),
        {orderNo});
    QHash<QString, double> counted;
    for (const QVariantList& row : sums.rows) {
        if (row.value(0).toInt() != 1)
            throw sheetRefusal(kUnapprovedSheet);
        counted.insert(row.value(1).toString(), row.value(2).toDouble());
    }
    if (counted.isEmpty())
        throw sheetRefusal(kNoApprovedSheet);
    // Sums of doubles can differ in their last digits with the order of adding, so quantities
    // within 0.000001 count as equal.
    const auto differs = [](double a, double b) { return std::abs(a - b) > 1e-6; };
    QSet<QString> shown;
    for (lines.first(); !lines.eof(); lines.next()) {
        const QString goodsNo = lines.field(kGoodsNo).asString();
        shown.insert(goodsNo);
        // counted.value gives 0 for goods on no sheet, which fits the 0 that SummariseCountSheets
        // wrote for missed goods. A line at 12 whose sheets now sum to 15 is refused.
        if (differs(number(lines, kRealQuantity), counted.value(goodsNo)))
            throw sheetRefusal(kSheetsChanged);
    }
    // The other direction: goods that came in on a sheet after the summary have no line to
    // compare, so they are looked up by key.
    for (auto goods = counted.cbegin(); goods != counted.cend(); ++goods) {
        if (!shown.contains(goods.key()))
            throw sheetRefusal(kSheetsChanged);
    }
}

// Posts the lines with 1 in place of the approval's 0 and sets EndTime back to Null. The lines and
// the Amount saved at approval are not rewritten here.
documents::Postings unApprovalPostings(const QString& headerTable)
{
    return [headerTable](const documents::PostingContext& context, data::DataSet&, data::DataSet& lines) {
        documents::PostStock(context, lines, 1, false);
        stampEndTime(context.connection, headerTable, context.orderNo, false);
    };
}

// What the two counts that post share: a warehouse, BeginTime and EndTime shown, the lines'
// differences totalled into Amount, the footer of the counted and book quantities.
documents::DocumentType countType(const QString& className)
{
    documents::DocumentType type(className);
    type.footer = {QStringLiteral("GoodsCode"), kQuantity, kAccountQuantity, kRealQuantity, kCKAmount};
    type.totals = {{QStringLiteral("Amount"), kCKAmount}};
    type.lineProducts = {{kCKAmount, kCKPrice}};
    type.headerEdits = {{QStringLiteral("suidbStoreName"), QStringLiteral("仓库"), QStringLiteral("StoreName"), documents::LookupTag::Store},
                        {QStringLiteral("suidbBeginTime"), QStringLiteral("开始时间"), QStringLiteral("BeginTime"), documents::LookupTag::None, true},
                        {QStringLiteral("suidbEndTime"), QStringLiteral("结束时间"), QStringLiteral("EndTime"), documents::LookupTag::None, true}};
    // Both functions copy table names out of type, so they are built after the constructor has run
    // with the class name.
    type.postings.approve = approvalPostings(type);
    type.postings.unApprove = unApprovalPostings(type.headerTable);
    type.redOffered = false;
    type.redRefusal = QStringLiteral("盘点单不能冲红。");
    return type;
}

documents::DocumentType makeCheckType()
{
    documents::DocumentType type = countType(QStringLiteral("TfrmCKCheck"));
    type.checks = {documents::RequiredField(QStringLiteral("StoreNo"), QStringLiteral("盘点仓库"), QStringLiteral("suidbStoreName"))};
    return type;
}

documents::DocumentType makeWholeCheckType()
{
    documents::DocumentType type = countType(QStringLiteral("TfrmCKAllCheck"));
    // The approval from countType is copied into the capture before the member is replaced, so the
    // check runs first and the shared posting after it. A throw from the check keeps the posting
    // from starting.
    type.postings.approve = [post = type.postings.approve](const documents::PostingContext& context, data::DataSet& header,
                                                           data::DataSet& lines) {
        refuseChangedSheets(context.connection, context.orderNo, lines);
        post(context, header, lines);
    };
    return type;
}

documents::DocumentType makeSaveCheckType()
{
    documents::DocumentType type(QStringLiteral("TfrmCKInputCheck"));
    type.footer = {QStringLiteral("GoodsCode"), kQuantity};
    // The sheet counts in the warehouse of its whole count, which it takes from there.
    type.headerEdits = {{QStringLiteral("suidbeditStore"), QStringLiteral("仓  库"), QStringLiteral("StoreName"), documents::LookupTag::None, true}};
    type.checks = {documents::RequiredField(QStringLiteral("WholeOrderNo"), QStringLiteral("盘点单号"), QStringLiteral("suidbCheckOrderNo"))};
    // The whole count sums the approved sheets; a sheet's approval itself moves nothing.
    const documents::Postings none = [](const documents::PostingContext&, data::DataSet&, data::DataSet&) {};
    type.postings.approve = none;
    type.postings.unApprove = none;
    type.redOffered = false;
    type.redRefusal = QStringLiteral("盘点单不能冲红。");
    return type;
}

} // namespace

const documents::DocumentType& CKCheckType()
{
    // Built on first use and kept for the rest of the program, so references to it stay valid. C++
    // initialises a local static once, even when several threads arrive together.
    static const documents::DocumentType type = makeCheckType();
    return type;
}

const documents::DocumentType& CKWholeCheckType()
{
    static const documents::DocumentType type = makeWholeCheckType();
    return type;
}

const documents::DocumentType& CKSaveCheckType()
{
    static const documents::DocumentType type = makeSaveCheckType();
    return type;
}

// Derives Quantity as counted minus book, and CKAmount as that times the price: counted 8, book 10
// and price 2.50 give -2 and -5.00. With realChanged the counted quantity is also restated in the
// line's unit; SummariseCountSheets passes false and so leaves the unit fields alone. Quantity
// must exist in the line table, while CKAmount may be missing.
void RecalcCountLine(data::DataSet& lines, bool realChanged)
{
    data::ChangeEventsDetached held(lines, kHeldFields);
    const double difference = number(lines, kRealQuantity) - number(lines, kAccountQuantity);
    lines.setValue(kQuantity, difference);
    setIfPresent(lines, kCKAmount, money(difference * number(lines, kCKPrice)));
    if (!realChanged || !lines.findField(QStringLiteral("UnitQuantity")))
        return;
    // A missing or Null UnitRate counts as 1. A RealQuantity of 30 at rate 0.5 gives a
    // UnitQuantity of 15.
    const data::Field* rate = lines.findField(QStringLiteral("UnitRate"));
    const double unitRate = rate && !rate->isNull() ? rate->asDouble() : 1.0;
    const double unitQuantity = number(lines, kRealQuantity) * unitRate;
    lines.setValue(QStringLiteral("UnitQuantity"), unitQuantity);
    // MixUnit is the quantity as text with the unit's name directly behind it; without a Unit
    // field it is the number alone.
    if (lines.findField(QStringLiteral("MixUnit")))
        lines.setValue(QStringLiteral("MixUnit"), documents::NumberText(unitQuantity)
                                                      + (lines.findField(QStringLiteral("Unit")) ? lines.field(QStringLiteral("Unit")).asString()
                                                                                                 : QString()));
}

// Gives the units in the order base, small, big and leaves out blank ones. Blankness is tested on
// the trimmed text but the name is returned as stored, because ApplyCountUnit compares the line's
// unit with the stored text exactly. Unknown goods give an empty list.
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

// Finds how many of the line's unit make one base unit and restates RealQuantity in it. The base
// unit has rate 1, the small unit SmallUnitQty and the big unit 1 / BigUnitQty: 24 counted become
// 240 small units at a SmallUnitQty of 10, or 2 big units at a BigUnitQty of 12. RealQuantity
// itself stays, so the difference and the amount need no new calculation.
void ApplyCountUnit(db::Connection& connection, data::DataSet& lines)
{
    QSqlQuery row = connection.exec(QStringLiteral("SELECT BaseUnit,SmallUnit,BigUnit,SmallUnitQty,BigUnitQty FROM JBGoods WHERE GoodsNo=?"),
                                    {lines.field(kGoodsNo).asString()});
    if (!row.next())
        return;
    const QString unit = lines.field(QStringLiteral("Unit")).asString();
    const double lineBig = number(lines, QStringLiteral("BigUnitQty"));
    double rate = 0;
    // The first match wins, so a name used for two units of the goods takes the rate of the
    // earlier one.
    if (unit == row.value(0).toString())
        rate = 1;
    else if (unit == row.value(1).toString())
        rate = row.value(3).toDouble();
    else if (unit == row.value(2).toString() && lineBig != 0.0 && row.value(4).toDouble() != 0.0)
        rate = 1.0 / row.value(4).toDouble();
    else
        return;
    // Unknown goods, a unit the goods do not have, or a big unit without a quantity on the line or
    // the goods row have returned by now and left the line unchanged.
    data::ChangeEventsDetached held(lines, kHeldFields);
    lines.setValue(QStringLiteral("UnitRate"), rate);
    const double unitQuantity = number(lines, kRealQuantity) * rate;
    lines.setValue(QStringLiteral("UnitQuantity"), unitQuantity);
    setIfPresent(lines, QStringLiteral("MixUnit"), documents::NumberText(unitQuantity) + unit);
}

// Sets a line to the book stock of its goods in the given warehouse with nothing counted. The
// difference therefore starts as the whole book quantity taken away: a stock of 10 gives -10 until
// a count is entered and RecalcCountLine runs again.
void TakeBookStock(db::Connection& connection, data::DataSet& lines, const QString& storeNo)
{
    {
        data::ChangeEventsDetached held(lines, kHeldFields);
        lines.setValue(kAccountQuantity, GetStockQuantity(connection, storeNo, lines.field(kGoodsNo).asString()));
        lines.setValue(kRealQuantity, 0.0);
    }
    // Runs after both quantities are set, since the difference is computed from them.
    RecalcCountLine(lines, true);
}

// Looks for the current line's goods on another line and settles the pair as ask decides. True
// means a repeat was found and dealt with, also when the choice was to cancel; false means no line
// was changed. ask is called only when there is a repeat, so a dialog behind it does not appear
// otherwise.
bool ResolveRepeatedGoods(data::DataSet& lines, const std::function<RepeatChoice()>& ask)
{
    const QString goodsNo = lines.field(kGoodsNo).asString();
    if (goodsNo.isEmpty())
        return false;
    // Bookmarks are kept rather than record numbers, because removing a line shifts the numbers of
    // those after it.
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
        // The search read the other rows through valueAt without moving, so this removes the
        // current line and the earlier one stays as it was.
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
        // Read before the line is removed. With 5 on the earlier line and 3 on the current one,
        // the current line ends at 8, and its difference and unit quantity are worked out anew.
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

// Completes a count to the full warehouse: stock rows whose goods have no line are added as
// counted at 0, so approval posts their whole book quantity as the difference. Stock 5 at cost
// 3.00 gives Quantity -5 and CKAmount -15.00. Lines with goods keep their values. Returns the
// number of lines added and leaves the cursor on the first line; the database is only read here.
int AddUncountedGoods(db::Connection& connection, data::DataSet& lines, const QString& storeNo, const QString& orderNo)
{
    data::ChangeEventsDetached held(lines, kHeldFields);
    // Blank lines go first, so that they neither enter the counted set nor remain among the lines
    // to approve.
    data::DeleteBlankRows(lines, kGoodsNo);
    QSet<QString> counted;
    for (int i = 0; i < lines.recordCount(); ++i)
        counted.insert(lines.valueAt(i, lines.fieldIndex(kGoodsNo)).toString());
    // Numbering goes on from the highest SerialNo, which need not equal the number of lines once
    // some have been removed.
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
        // With 0 counted the difference is simply the negative stock, so it is written directly
        // from the query's row, without a further query for each goods.
        lines.setValue(kQuantity, -stock);
        setIfPresent(lines, kCKPrice, cost);
        setIfPresent(lines, kCKAmount, money(-stock * cost));
        lines.post();
        ++added;
    }
    lines.first();
    return added;
}

// Replaces all lines with one for each CKCurrStore row of the warehouse. Book quantity and price
// are filled in, while the difference and the amount stay 0 until SummariseCountSheets brings in
// the totals of the sheets.
void StartWholeCount(db::Connection& connection, data::DataSet& lines, const QString& storeNo)
{
    data::ChangeEventsDetached held(lines, kHeldFields);
    data::DeleteAllRows(lines);
    int serial = 0;
    // The rows are read out in full first, since GetStockQuantity and GetSuggestedPrice are given
    // the same connection inside the loop.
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
        // Null marks the goods as not counted yet, where 0 would read as a count that found
        // nothing.
        lines.setValue(kRealQuantity, QVariant());
        setIfPresent(lines, kCKAmount, 0.0);
        lines.post();
    }
    lines.first();
}

// Gives the bare sentence, or an empty string when the sheets were summed. The caller translates
// it and adds the closing mark, as ApproveWholeCount does.
QString SheetSummary::refusal() const
{
    switch (status) {
    case Status::NoApprovedSheet:
        return QString::fromUtf8(kNoApprovedSheet);
    case Status::UnapprovedSheet:
        return QString::fromUtf8(kUnapprovedSheet);
    case Status::Summed:
        break;
    }
    return {};
}

// Lays out one line of the missed or extra list: five spaces, the number padded to six characters,
// then the name. Number 7 gets five spaces behind it and number 123 gets three, so names start at
// the same place in a fixed-width font. From six digits on nothing is padded, and max keeps the
// count from going negative.
QString CheckListEntry(int recordNumber, const QString& goodsName)
{
    const QString no = QString::number(recordNumber);
    return QString(5, QLatin1Char(' ')) + no + QString(std::max(0, 6 - static_cast<int>(no.size())), QLatin1Char(' ')) + goodsName
           + QStringLiteral("\r\n");
}

// Puts the totals of the approved sheets on the whole count's lines and reports goods that only
// one side has: missed ones are on the count but on no approved sheet, extra ones the reverse.
// Approved sheets of 4 and 6 for one goods give its line a RealQuantity of 10. Both refusals come
// before the first change, so a refused summary leaves the lines as they were. The lines change
// only in memory; approval stores them.
SheetSummary SummariseCountSheets(db::Connection& connection, const QString& orderNo, const QString& storeNo, data::DataSet& lines)
{
    SheetSummary summary;
    // %1 becomes 1 for the approved sheets and 0 for the others. COALESCE makes a Null CheckFlag
    // count as 0, so such a sheet is found by the second query instead of dropping out of both.
    const QString totals = QStringLiteral("SELECT a.GoodsNo, SUM(a.Quantity) FROM CKSaveCheckDetail a LEFT JOIN CKSaveCheck b "
                                          "ON a.OrderNo=b.OrderNo WHERE COALESCE(b.CheckFlag,0)=%1 AND b.WholeOrderNo=? GROUP BY a.GoodsNo");
    QHash<QString, double> counted;
    QSqlQuery approved = connection.exec(totals.arg(1), {orderNo});
    while (approved.next())
        counted.insert(approved.value(0).toString(), approved.value(1).isNull() ? 0.0 : approved.value(1).toDouble());
    // Tested ahead of the unapproved sheets, so a count that has nothing but unapproved sheets
    // gets the NoApprovedSheet answer.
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
        // Goods on no approved sheet are set to 0 and not left Null, so their whole book quantity
        // becomes the difference. The missed list tells which lines this concerned.
        lines.setValue(kRealQuantity, total == counted.constEnd() ? 0.0 : *total);
        RecalcCountLine(lines, false);
        lines.post();
        // recNo counts from 0, so 1 is added for the number in the list. Without a GoodsName field
        // the goods number stands in for the name.
        if (total == counted.constEnd())
            summary.missed << CheckListEntry(lines.recNo() + 1, lines.findField(goodsName) ? lines.field(goodsName).asString() : goodsNo);
    }

    // Goods counted on the sheets but not on the count: filled from their goods row, stopped goods
    // included, so the summary never stops to ask for goods.
    int serial = static_cast<int>(data::MaxIntInDataSet(lines, kSerialNo));
    // The goods columns are selected beside a sum, so each has to stand in GROUP BY as well. The
    // result covers the goods of all approved sheets; those already on the count are passed over
    // in the loop.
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
        // Called once both quantities and the price are set, because it derives the difference and
        // the amount from them: a book quantity of 0 with 3 counted gives 3.
        RecalcCountLine(lines, false);
        lines.post();
        summary.extra << CheckListEntry(lines.recNo() + 1, row.value(QStringLiteral("GoodsName")).toString());
    }
    lines.first();
    return summary;
}

namespace {

// The header columns of a new count or sheet from the request; the date and the warehouse only
// when given.
QVariantMap requestHeader(const CountRequest& request)
{
    QVariantMap header{{QStringLiteral("Memo"), request.memo}};
    if (!request.orderDate.isEmpty())
        header.insert(QStringLiteral("OrderDate"), request.orderDate);
    if (!request.storeNo.isEmpty())
        header.insert(QStringLiteral("StoreNo"), request.storeNo);
    return header;
}

// Lines of the kind's line table, filled by `fill` with the count's own line arithmetic.
QList<QVariantMap> newLines(db::Connection& connection, const documents::DocumentType& type, const std::function<void(data::DataSet&)>& fill)
{
    db::Dialect::requireSafeIdentifier(type.lineTable);
    data::DataSet lines;
    // The condition is never true, so the query brings the table's columns and no rows, and fill
    // gets a data set with the right fields to write to.
    lines.open(connection, QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(type.lineTable));
    fill(lines);
    // Settles a line that fill may have left in edit before the rows are copied.
    lines.checkBrowseMode();
    QList<QVariantMap> rows;
    for (int row = 0; row < lines.recordCount(); ++row) {
        // Each row becomes a map keyed by field name, the form in which storeNew hands lines to
        // the service. Columns that fill did not set go along too.
        QVariantMap values;
        for (int column = 0; column < lines.fieldCount(); ++column)
            values.insert(lines.fieldAt(column).name(), lines.valueAt(row, column));
        rows << values;
    }
    return rows;
}

QString storeNew(db::Connection& connection, const TAccountOptions& options, const QString& userName, const documents::DocumentType& type,
                 const QVariantMap& header, const QList<QVariantMap>& lines)
{
    const documents::SaveResult saved = documents::DocumentService(connection, options, userName, type).Save(header, lines);
    // The create functions return only an order number, so a failed save is raised as an exception
    // that carries the service's text.
    if (!saved.saved())
        throw std::runtime_error(saved.error.toStdString());
    return saved.orderNo;
}

// Approves a count whose lines were completed before the step (full count, summed sheets): the
// lines approved are those given, not the stored ones.
documents::StepResult approveShown(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                   const documents::DocumentType& type, data::DataSet& header, data::DataSet& lines)
{
    // The data sets go in together with the type's own approval, which stores the lines it is
    // given. Approving by order number alone, as for a partial count, would not receive the lines
    // completed in memory.
    return documents::RunDocumentStep(connection, options, userName, type, documents::StepKind::Approve, header, lines,
                                      type.postings.approve);
}

} // namespace

// Builds the lines in memory with the window's line arithmetic and saves them as a new count,
// which still has to be approved through ApproveCheckCount. Returns the new number; a failed save
// throws.
QString CreateCheckCount(db::Connection& connection, const TAccountOptions& options, const QString& userName, const CountRequest& request)
{
    QVariantMap header = requestHeader(request);
    header.insert(QStringLiteral("BeginTime"), serverTimeText(connection));
    const QList<QVariantMap> lines = newLines(connection, CKCheckType(), [&](data::DataSet& lines) {
        int serial = 0;
        for (const CountedGoods& goods : request.goods) {
            lines.append();
            lines.setValue(kSerialNo, ++serial);
            lines.setValue(kGoodsNo, goods.goodsNo);
            lines.setValue(kCKPrice, GetSuggestedPrice(connection, QString(), goods.goodsNo, 1));
            lines.setValue(QStringLiteral("Unit"), connection.scalar(QStringLiteral("SELECT BaseUnit FROM JBGoods WHERE GoodsNo=?"),
                                                                     {goods.goodsNo}));
            // Quantities are taken in the base unit here, so a rate of 1 makes UnitQuantity equal
            // to the counted quantity.
            lines.setValue(QStringLiteral("UnitRate"), 1.0);
            lines.setValue(kAccountQuantity, GetStockQuantity(connection, request.storeNo, goods.goodsNo));
            lines.setValue(kRealQuantity, goods.quantity);
            // Comes last because it reads the price, the rate and both quantities. Book 20,
            // counted 18 and price 1.50 give Quantity -2 and CKAmount -3.00.
            RecalcCountLine(lines, true);
            lines.post();
        }
    });
    return storeNew(connection, options, userName, CKCheckType(), header, lines);
}

// Stores what was counted on one sheet, without book quantity or difference, since those are
// worked out on the whole count's lines. WholeOrderNo ties the sheet to its count, and
// SummariseCountSheets finds it by that number.
QString CreateCountSheet(db::Connection& connection, const TAccountOptions& options, const QString& userName, const CountRequest& request)
{
    CountRequest sheet = request;
    // A sheet without a warehouse takes the one of its whole count. CreateAndApproveWholeCount
    // relies on this and gives none.
    if (sheet.storeNo.isEmpty())
        sheet.storeNo = connection.scalar(QStringLiteral("SELECT StoreNo FROM CKWholeCheck WHERE OrderNo=?"), {request.wholeOrderNo}).toString();
    QVariantMap header = requestHeader(sheet);
    header.insert(QStringLiteral("WholeOrderNo"), request.wholeOrderNo);
    QList<QVariantMap> lines;
    int serial = 0;
    for (const CountedGoods& goods : request.goods)
        lines << QVariantMap{{kSerialNo, ++serial},
                             {kGoodsNo, goods.goodsNo},
                             {QStringLiteral("Unit"), connection.scalar(QStringLiteral("SELECT BaseUnit FROM JBGoods WHERE GoodsNo=?"), {goods.goodsNo})},
                             {QStringLiteral("UnitRate"), 1.0},
                             {QStringLiteral("UnitQuantity"), goods.quantity},
                             {kQuantity, goods.quantity}};
    return storeNew(connection, options, userName, CKSaveCheckType(), header, lines);
}

QString CreateWholeCount(db::Connection& connection, const TAccountOptions& options, const QString& userName, const CountRequest& request)
{
    QVariantMap header = requestHeader(request);
    header.insert(QStringLiteral("BeginTime"), serverTimeText(connection));
    // The stock rows of the warehouse become the lines and request.goods is not used, as the
    // counted quantities arrive later on sheets.
    const QList<QVariantMap> lines =
        newLines(connection, CKWholeCheckType(), [&](data::DataSet& lines) { StartWholeCount(connection, lines, request.storeNo); });
    return storeNew(connection, options, userName, CKWholeCheckType(), header, lines);
}

// A partial count is approved with its stored lines as they are. A full count loads them, adds the
// uncounted goods at 0 and approves that larger set, which approvalPostings then stores as the
// count's lines.
documents::StepResult ApproveCheckCount(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                        const QString& orderNo, bool fullCount)
{
    if (!fullCount)
        return documents::DocumentService(connection, options, userName, CKCheckType()).Approve(orderNo);
    data::DataSet header;
    data::DataSet lines;
    documents::OpenStoredDocument(connection, CKCheckType(), orderNo, header, lines);
    // Without a header row there is no warehouse to complete from, so the lines stay as loaded and
    // RunDocumentStep decides the result.
    if (!header.isEmpty())
        AddUncountedGoods(connection, lines, header.value(QStringLiteral("StoreNo")).toString(), orderNo);
    return approveShown(connection, options, userName, CKCheckType(), header, lines);
}

documents::StepResult ApproveCountSheet(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                        const QString& orderNo)
{
    return documents::DocumentService(connection, options, userName, CKSaveCheckType()).Approve(orderNo);
}

// Sums the sheets and approves at once, without presenting the missed and extra lists. A sheet
// changed between the summary and the approval is caught by refuseChangedSheets inside the step.
documents::StepResult ApproveWholeCount(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                        const QString& orderNo)
{
    data::DataSet header;
    data::DataSet lines;
    documents::OpenStoredDocument(connection, CKWholeCheckType(), orderNo, header, lines);
    if (!header.isEmpty()) {
        const SheetSummary summary = SummariseCountSheets(connection, orderNo, header.value(QStringLiteral("StoreNo")).toString(), lines);
        // Returned before the step begins, so neither the stored count nor the stock is touched.
        if (!summary.summed())
            return refused(Translate(summary.refusal()) + Translate("！"));
    }
    return approveShown(connection, options, userName, CKWholeCheckType(), header, lines);
}

// Runs the whole path in the order it needs: the count first, as the sheets carry its number, then
// each sheet created and approved, then the count, whose summary refuses while a sheet with lines
// is unapproved. With an empty list of sheets there is nothing to sum, so the last step is refused
// and this throws.
QString CreateAndApproveWholeCount(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                   const QString& storeNo, const QList<QList<CountedGoods>>& sheets, const QString& orderDate)
{
    // Turns a refused step, otherwise only a returned value, into an exception, so that no later
    // step builds on it.
    const auto require = [](const documents::StepResult& result) {
        if (!result.done)
            throw std::runtime_error(result.errorText.toStdString());
    };
    CountRequest request;
    request.storeNo = storeNo;
    request.orderDate = orderDate;
    const QString orderNo = CreateWholeCount(connection, options, userName, request);
    for (const QList<CountedGoods>& counted : sheets) {
        CountRequest sheet;
        sheet.orderDate = orderDate;
        sheet.wholeOrderNo = orderNo;
        sheet.goods = counted;
        require(ApproveCountSheet(connection, options, userName, CreateCountSheet(connection, options, userName, sheet)));
    }
    require(ApproveWholeCount(connection, options, userName, orderNo));
    return orderNo;
}

// The type decides what is undone: for the two counts it carries unApprovalPostings, for a sheet
// an empty function.
documents::StepResult UnApproveCount(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                     const documents::DocumentType& type, const QString& orderNo)
{
    return documents::DocumentService(connection, options, userName, type).UnApprove(orderNo);
}

} // namespace lumora::stock::counts
