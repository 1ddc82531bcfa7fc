/*
 * Saves, edits, deletes and steps business documents, each held as a one-row header dataset and a
 * lines dataset. A service save builds both in memory from the caller's maps, fills what a line
 * leaves out, then passes through ValidateAndStoreDocument to StoreDocument, which numbers the
 * document and writes it in one transaction. A step goes the other way: OpenStoredDocument reads
 * the rows back and RunDocumentStep hands them, filtered to the counting lines, to a DocumentStep
 * with the kind's postings. The free functions work on datasets the caller owns and change them as
 * they go, so a refused save can leave the header already altered.
 */
#include "documents/service/DocumentService.h"

#include <QSqlQuery>

#include <stdexcept>

#include "documents/lines/LineArithmetic.h"
#include "documents/service/MasterKeys.h"
#include "documents/state/DocumentMessages.h"
#include "documents/state/DocumentState.h"
#include "documents/state/SaveError.h"
#include "documents/store/DocumentRows.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "framework/keys/Keys.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/translation/Translate.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/db/Connection.h"

namespace lumora::documents {

namespace {

const QString kOrderNo = QStringLiteral("OrderNo");

// The callers append their own where clause to the statement, so an empty one is turned into a
// refusal here instead of becoming a broken query.
QString moduleSql(db::Connection& connection, const QString& dataNo)
{
    const QString sql = metadata::OpenModuleSql(connection, dataNo);
    if (sql.isEmpty())
        throw DocumentRefused(QStringLiteral("SQL语句存在语法错误"));
    return sql;
}

// The condition 1=2 matches no row, so the dataset takes its columns from the table and starts
// empty, ready for append().
void openEmpty(db::Connection& connection, data::DataSet& rows, const QString& table)
{
    // A table name cannot be bound as a parameter and goes into the text itself, hence the check
    // before it is used.
    db::Dialect::requireSafeIdentifier(table);
    rows.open(connection, QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(table));
}

// Expects the row to be open for writing. An unknown column raises instead of being dropped, so a
// misspelt name cannot lose a value unnoticed; columns earlier in the map's key order are already
// written by then.
void writeColumns(data::DataSet& rows, const QVariantMap& values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!rows.findField(it.key()))
            throw std::invalid_argument("no column " + it.key().toStdString());
        rows.setValue(it.key(), it.value());
    }
}

// Writes the document's number into every line, and the progress columns given at 0 where they
// hold a quantity. Numbering is no change of a line: a window's after-post handler does not run
// for it.
void numberLines(data::DataSet& lines, const QString& orderNo, const QStringList& progress = {})
{
    if (!lines.findField(kOrderNo))
        return;
    // The progress list belongs to the kind, while the lines may carry only some of its columns;
    // the others are passed over.
    QStringList zeroed;
    for (const QString& column : progress)
        if (lines.findField(column))
            zeroed << column;
    const auto afterPost = lines.afterPost();
    lines.setAfterPost({});
    for (lines.first(); !lines.eof(); lines.next()) {
        lines.setValue(kOrderNo, orderNo);
        // A null stays null and a 0 is not written again; only a real quantity, say 5, becomes 0.
        for (const QString& column : zeroed)
            if (!lines.value(column).isNull() && lines.value(column).toDouble() != 0)
                lines.setValue(column, 0);
    }
    // The last row's edit is ended before the handler is put back, so that it does not run for
    // that row either.
    lines.checkBrowseMode();
    lines.first();
    lines.setAfterPost(afterPost);
}

// Whether the caller named a value for the column. Case is ignored, and a null counts as not given
// while a 0 counts as given; the fill-in functions below rely on this to leave an entered 0 alone.
bool gives(const QVariantMap& values, const QString& column)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.key().compare(column, Qt::CaseInsensitive) == 0 && !it.value().isNull())
            return true;
    }
    return false;
}

// A line given in base units only is entered as the window enters it: one unit of one base unit
// (UnitRate 1) and UnitQuantity the quantity, so that UnitQuantity × UnitRate = Quantity holds on
// every stored line and on its red copy; a line with a unit takes its goods' base unit as the
// goods entry gives it.
void givePackageUnits(db::Connection& connection, data::DataSet& lines, const QVariantMap& values)
{
    const QString quantity = QStringLiteral("Quantity");
    const QString unitQuantity = QStringLiteral("UnitQuantity");
    const QString unitRate = QStringLiteral("UnitRate");
    // Only a line with a Quantity and no UnitQuantity is completed; one that names its
    // UnitQuantity is kept as entered.
    if (!lines.findField(unitQuantity) || !lines.findField(quantity) || gives(values, unitQuantity) || !gives(values, quantity))
        return;
    // With neither unit nor rate given, the goods' base unit is tried first. The computation below
    // runs only if that left UnitQuantity null.
    if (lines.findField(QStringLiteral("Unit")) && !gives(values, QStringLiteral("Unit")) && !gives(values, unitRate)) {
        documents::lines::GiveBaseUnit(connection, lines);
        if (!lines.value(unitQuantity).isNull())
            return;
    }
    // A rate counts only if the caller gave it and it is not 0, which also keeps the division
    // below from dividing by zero. Quantity 24 with UnitRate 12 gives UnitQuantity 2; the same 24
    // without a rate gets UnitRate 1 and UnitQuantity 24.
    double rate = lines.findField(unitRate) ? lines.value(unitRate).toDouble() : 1.0;
    if (rate == 0.0 || !gives(values, unitRate)) {
        rate = 1.0;
        if (lines.findField(unitRate))
            lines.setValue(unitRate, rate);
    }
    lines.setValue(unitQuantity, lines.value(quantity).toDouble() / rate);
}

// The goods' cost price into a line that names none, as the goods entry fills it.
void giveGoodsCost(db::Connection& connection, data::DataSet& lines, const QVariantMap& values)
{
    const QString cost = QStringLiteral("CKPrice");
    if (!lines.findField(cost) || gives(values, cost))
        return;
    // Reads GoodsNo from the row, so the line's own columns must be written before this is called.
    // A null cost is stored as 0, never as null.
    const QVariant price =
        connection.scalar(QStringLiteral("SELECT CostPrice FROM JBGoods WHERE GoodsNo=?"), {lines.value(QStringLiteral("GoodsNo"))});
    lines.setValue(cost, price.isNull() ? 0.0 : price.toDouble());
}

// The text goes into both fields, so a caller reading either one finds the reason.
StepResult refusedStep(const QString& text)
{
    StepResult refused;
    refused.refusal = text;
    refused.errorText = text;
    return refused;
}

bool stored(db::Connection& connection, const QString& table, const QString& orderNo)
{
    db::Dialect::requireSafeIdentifier(table);
    QSqlQuery query = connection.exec(QStringLiteral("SELECT 1 FROM %1 WHERE OrderNo=?").arg(table), {orderNo});
    return query.next();
}

} // namespace

SaveResult StoreDocument(db::Connection& connection, const TAccountOptions& options, const DocumentNames& names, data::DataSet& header,
                         data::DataSet& lines, bool isNew, const StoredRowsDeleter& deleteStored, const RedCopyColumns& progress)
{
    SaveResult result;
    // Ends any edit still open in the caller's datasets, so that the checks and the rows taken
    // below see what was entered last.
    header.checkBrowseMode();
    // Closed lines mean a document without lines; every line check, numbering and insert below is
    // then skipped.
    const bool hasLines = lines.isActive();
    if (hasLines)
        lines.checkBrowseMode();
    const QStringList headerColumns = data::InsertColumns(connection, names.headerTable);
    // A dataset may show columns its table does not have. If it shares none with the table there
    // would be nothing to insert, so the save is refused before a number is drawn.
    if (!SharesColumn(header, headerColumns)) {
        result.error = Translate("生成主表SQL时为空");
        return result;
    }
    const QStringList lineColumns = hasLines ? data::InsertColumns(connection, names.lineTable) : QStringList();
    if (hasLines && !SharesColumn(lines, lineColumns)) {
        result.error = Translate("生成细表SQL时为空");
        return result;
    }
    // Unknown keys are refused in the document's words before a number is drawn, rather than by the
    // database's foreign keys in its own.
    DocumentValidation unknown = CheckMasterKeys(connection, names.headerTable, header);
    // Lines are checked only once the header has passed, so a header fault is reported first.
    if (!unknown.failed() && hasLines)
        unknown = CheckMasterKeys(connection, names.lineTable, lines, QStringLiteral("dbgDetail"));
    if (unknown.failed()) {
        result.error = unknown.message;
        result.control = unknown.control;
        return result;
    }
    header.first();
    QString number = header.value(kOrderNo).toString().trimmed();
    if (isNew) {
        if (options.GetBillType == 2) {
            if (number.isEmpty()) {
                result.error = RequiredText(QStringLiteral("单据编号"));
                result.control = QStringLiteral("dbOrderNo");
                return result;
            }
        } else {
            // A drawn number replaces whatever the header held. It is drawn before the transaction
            // below opens, so that transaction's rollback does not cover the draw.
            number = NewOrderNo(connection, options, names.counterKey, 1);
            if (number.isEmpty()) {
                result.error = CounterFailedText();
                return result;
            }
        }
        header.edit();
        header.setValue(kOrderNo, number);
        // A new document is stored as new, whatever the entry held (a copy, or a window that showed
        // another document under it): its state, progress and settled money come from no other
        // document.
        SetNewDocumentState(header, progress.resetHeader + progress.settledHeader);
        header.post();
    }
    // Progress is zeroed only for a new document. For an edited one the list is empty here,
    // because KeepStoredLineProgress works on those columns further down.
    if (hasLines)
        numberLines(lines, number, isNew ? progress.resetLines : QStringList());
    // Everything from here to commit() stands or falls together; an exception on the way leaves
    // the stored document as it was.
    db::Transaction transaction(connection);
    if (!isNew) {
        // An edit changes what was entered, never what the steps and the payments wrote: that is
        // read from the stored rows, the header locked before they are replaced. A document deleted
        // meanwhile is refused, not stored again as a new one.
        KeepStoredDocumentState(connection, names.headerTable, headerColumns, number, header,
                                progress.resetHeader + progress.settledHeader);
        header.post();
        if (hasLines)
            KeepStoredLineProgress(connection, names.lineTable, lineColumns, number, lines, progress.resetLines);
        // Must come after the two Keep calls, which read the rows deleted here. The deleter is
        // called only for an edit, so a new document may pass an empty one, but an edit needs a
        // real one: calling an empty std::function throws.
        deleteStored(number);
    }
    // Taken only now, so that the inserted rows carry the number and the state and progress
    // settled above.
    const TableRows headerRows = RowsOfDataSet(header, headerColumns);
    const TableRows lineRows = hasLines ? RowsOfDataSet(lines, lineColumns) : TableRows();
    StoreDocumentRows(connection, names, headerRows, lineRows);
    transaction.commit();
    result.orderNo = number;
    return result;
}

// The totals are written first so that the validation judges the header as it will be stored. The
// kind's red-copy columns serve as the progress columns of the store.
SaveResult ValidateAndStoreDocument(db::Connection& connection, const TAccountOptions& options, const DocumentType& type,
                                    data::DataSet& header, data::DataSet& lines, bool isNew, const StoredRowsDeleter& deleteStored)
{
    if (lines.isActive()) {
        header.edit();
        // The sum is rounded once, not line by line. With closed lines this block is skipped and
        // the header's figures stay as entered.
        for (const HeaderTotal& total : type.totals)
            header.setValue(total.headerField, RoundedFigure(lines.sum(total.lineField)));
        header.post();
    }
    const DocumentValidation validation = ValidateDocument(type, header, lines, ReadColumnCaptions(connection, type));
    if (validation.failed())
        return {QString(), validation.message, validation.control};
    return StoreDocument(connection, options, type, header, lines, isNew, deleteStored, type.redCopy);
}

void StoreDocumentLines(db::Connection& connection, const DocumentNames& names, const QString& orderNo, data::DataSet& lines)
{
    // The delete and the insert below are only sound as a pair, so the caller's transaction is
    // required before anything is changed.
    connection.requireTransaction();
    db::Dialect::requireSafeIdentifier(names.lineTable);
    numberLines(lines, orderNo);
    connection.execute(QStringLiteral("DELETE FROM %1 WHERE OrderNo=?").arg(names.lineTable), {orderNo});
    // The empty header rows leave the stored header untouched. The numbering above was given no
    // progress columns, so the lines keep the progress they hold.
    StoreDocumentRows(connection, names, TableRows(), RowsOfDataSet(lines, data::InsertColumns(connection, names.lineTable)));
}

// Keys are lower-cased field names, so a lookup must lower-case too. Blank captions are left out
// instead of being stored as empty names.
ColumnCaptions ReadColumnCaptions(db::Connection& connection, const DocumentNames& names)
{
    ColumnCaptions captions;
    QSqlQuery rows = connection.exec(QStringLiteral("SELECT SqFieldName, SqCFieldName FROM XTSqlField WHERE DataNo IN (?, ?)"),
                                     {names.headerDataNo, names.lineDataNo});
    while (rows.next()) {
        const QString caption = rows.value(1).toString().trimmed();
        if (!caption.isEmpty())
            captions.insert(rows.value(0).toString().toLower(), caption);
    }
    return captions;
}

// The where clause is appended as text, so the header statement must use the alias a for the table
// with OrderNo, and neither statement may already end in a where or order clause.
void OpenStoredDocument(db::Connection& connection, const DocumentNames& names, const QString& orderNo, data::DataSet& header,
                        data::DataSet& lines)
{
    const QString headerSql = moduleSql(connection, names.headerDataNo);
    if (orderNo.isEmpty())
        header.open(connection, headerSql + QStringLiteral(" where 1=2"));
    else
        header.open(connection, headerSql + QStringLiteral(" where a.OrderNo=?"), {orderNo});
    // A kind without a line statement leaves the lines closed, which RunDocumentStep takes as
    // having no lines to filter.
    if (names.lineDataNo.isEmpty())
        return;
    const QString lineSql = moduleSql(connection, names.lineDataNo);
    // The column that ties lines to their document differs by kind and is read from the metadata.
    // It becomes part of the statement's text, so it is checked first.
    const QString lineKey = metadata::GetModuleKeyField(connection, names.lineDataNo);
    db::Dialect::requireSafeIdentifier(lineKey);
    if (orderNo.isEmpty())
        lines.open(connection, lineSql + QStringLiteral(" where 1=2"));
    else
        lines.open(connection, lineSql + QStringLiteral(" where ") + lineKey + QStringLiteral("=? Order By SerialNo"), {orderNo});
}

// Returns a reference into the type, which must outlive its use. Red leaves the switch by break,
// so that the function ends in a return on every path.
const Postings& PostingsOfStep(const DocumentType& type, StepKind step)
{
    switch (step) {
    case StepKind::Approve:
        return type.postings.approve;
    case StepKind::UnApprove:
        return type.postings.unApprove;
    case StepKind::Red:
        break;
    }
    return type.postings.red;
}

StepResult RunDocumentStep(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                           const DocumentType& type, StepKind step, data::DataSet& header, data::DataSet& lines,
                           const Postings& postings)
{
    // Refused before a DocumentStep exists, so neither the datasets nor the database are touched.
    if (step == StepKind::Red && !type.redOffered)
        return refusedStep(Translate(type.redRefusal));
    DocumentStep runner(connection, options, userName, type.kind());
    // Stands in for an empty posting, which would throw if called. It is a named local because
    // posted only refers to it and must stay valid until the step has run.
    const Postings none = [](const PostingContext&, data::DataSet&, data::DataSet&) {};
    const Postings& posted = postings ? postings : none;
    const auto run = [&]() {
        switch (step) {
        case StepKind::Approve:
            return runner.Approve(header, lines, posted);
        case StepKind::UnApprove:
            return runner.UnApprove(header, lines, posted);
        case StepKind::Red:
            break;
        }
        return runner.Red(header, lines, posted);
    };
    if (!lines.isActive())
        return run();
    // Keeps attached controls from following the filter and the row moves while the step runs.
    data::ControlsDisabled controls(lines);
    // The filter is cleared on the normal path and on an exception alike, so a failed step does
    // not leave a window with part of its lines hidden. Afterwards the lines have no filter at
    // all.
    data::SetDataSetFilter(lines, type.lineFilter());
    try {
        StepResult result = run();
        data::SetDataSetFilter(lines, QString());
        return result;
    } catch (...) {
        data::SetDataSetFilter(lines, QString());
        throw;
    }
}

// The options and the user name are kept as copies, but the connection and the type are held by
// reference and must outlive the service.
DocumentService::DocumentService(db::Connection& connection, const TAccountOptions& options, QString userName, const DocumentType& type)
    : m_connection(connection)
    , m_options(options)
    , m_userName(std::move(userName))
    , m_type(type)
{
}

SaveResult DocumentService::Save(const QVariantMap& header, const QList<QVariantMap>& lines)
{
    return save(QString(), header, lines);
}

SaveResult DocumentService::SaveEdited(const QString& orderNo, const QVariantMap& header, const QList<QVariantMap>& lines)
{
    SaveResult missing;
    if (orderNo.trimmed().isEmpty()) {
        missing.error = UnknownText(QStringLiteral("单据编号"));
        missing.control = QStringLiteral("dbOrderNo");
        return missing;
    }
    // A document deleted since it was read; the store looks again, under its lock.
    if (!stored(m_connection, m_type.headerTable, orderNo)) {
        missing.error = Translate(ChangedMeanwhileText());
        return missing;
    }
    return save(orderNo, header, lines);
}

// Shared by Save and SaveEdited: an empty editedOrderNo means a new document. Both datasets are
// built in memory, and nothing is stored until ValidateAndStoreDocument is called at the end.
SaveResult DocumentService::save(const QString& editedOrderNo, const QVariantMap& headerValues, const QList<QVariantMap>& lineValues)
{
    SaveResult result;
    data::DataSet header;
    data::DataSet lines;
    openEmpty(m_connection, header, m_type.headerTable);
    header.append();
    // The order decides who wins: defaults first, then the caller's columns over them, and last
    // the edited number, so that the header map cannot move an edit to another document.
    SetNewDocumentState(header);
    header.setValue(QStringLiteral("OrderDate"), GetServerTime(m_connection));
    if (header.findField(QStringLiteral("Operator")))
        header.setValue(QStringLiteral("Operator"), m_userName);
    writeColumns(header, headerValues);
    if (!editedOrderNo.isEmpty())
        header.setValue(kOrderNo, editedOrderNo);
    header.post();

    if (!m_type.lineTable.isEmpty()) {
        openEmpty(m_connection, lines, m_type.lineTable);
        int serial = 0;
        for (const QVariantMap& values : lineValues) {
            // Lines that do not count are left out before they are numbered, so that the stored
            // lines number 1, 2, ... without gaps.
            if (!LineCounts(m_type, values))
                continue;
            // The counter advances for every counting line, even one whose own SerialNo then
            // replaces it: three lines of which the second gives 10 are stored as 1, 10, 3.
            ++serial;
            lines.append();
            lines.setValue(QStringLiteral("SerialNo"), serial);
            writeColumns(lines, values);
            givePackageUnits(m_connection, lines, values);
            if (m_type.costFromGoods)
                giveGoodsCost(m_connection, lines, values);
            // Runs after the unit and cost fill-ins, so a product whose factor is CKPrice uses the
            // filled price. Quantity 3 with a factor of 2.5 gives 7.5; a product the caller named
            // is not recomputed.
            for (const LineProduct& product : m_type.lineProducts) {
                if (values.contains(product.result) || !lines.findField(product.result) || !lines.findField(product.factor))
                    continue;
                lines.setValue(product.result,
                               RoundedFigure(lines.value(QStringLiteral("Quantity")).toDouble() * lines.value(product.factor).toDouble()));
            }
            lines.post();
        }
    }
    // Runs before the totals are summed, so they include whatever the kind changes here.
    if (m_type.normalise)
        m_type.normalise(header, lines);
    // A refusal keeps its own sentence, translated; other standard exceptions are turned into a
    // message by SaveErrorText. Either way the caller gets a result without a number.
    try {
        return ValidateAndStoreDocument(m_connection, m_options, m_type, header, lines, editedOrderNo.isEmpty(),
                                        [this](const QString& number) {
                                            DeleteOrderRows(m_connection, m_type.headerTable, m_type.lineTable, number);
                                        });
    } catch (const DocumentRefused& refused) {
        result.error = Translate(refused.text());
    } catch (const std::exception& failure) {
        result.error = SaveErrorText(failure);
    }
    return result;
}

StepResult DocumentService::Approve(const QString& orderNo)
{
    return Run(StepKind::Approve, orderNo);
}

StepResult DocumentService::UnApprove(const QString& orderNo)
{
    return Run(StepKind::UnApprove, orderNo);
}

StepResult DocumentService::Red(const QString& orderNo)
{
    return Run(StepKind::Red, orderNo);
}

// The document is read afresh from the database for every step, and before the step's own
// transaction begins.
StepResult DocumentService::Run(StepKind step, const QString& orderNo)
{
    data::DataSet header;
    data::DataSet lines;
    OpenStoredDocument(m_connection, m_type, orderNo, header, lines);
    return RunDocumentStep(m_connection, m_options, m_userName, m_type, step, header, lines, PostingsOfStep(m_type, step));
}

QString DocumentService::Delete(const QString& orderNo)
{
    // The transaction is opened inside the try, so a failure to begin or commit also comes back as
    // text. An empty string means the delete was committed.
    try {
        db::Transaction transaction(m_connection);
        DeleteOrderRows(m_connection, m_type.headerTable, m_type.lineTable, orderNo);
        transaction.commit();
    } catch (const DocumentRefused& refused) {
        return Translate(refused.text());
    } catch (const std::exception& failure) {
        return SaveErrorText(failure);
    }
    return {};
}

// Saving and approving are two transactions. When the approval fails, the result holds both
// orderNo and error: saved() is then false although the document is stored, and a non-empty
// orderNo tells this case from a failed save.
SaveResult DocumentService::CreateAndApprove(const QVariantMap& header, const QList<QVariantMap>& lines)
{
    SaveResult result = Save(header, lines);
    if (!result.saved())
        return result;
    const StepResult approved = Approve(result.orderNo);
    if (!approved)
        result.error = approved.refusal.isEmpty() ? approved.errorText : approved.refusal;
    return result;
}

} // namespace lumora::documents
