/*
 * Takes a stock document through saving, approval, reversal and deletion without a window. Save
 * builds header and lines in datasets, fills in defaults and amounts, validates, and only then
 * assigns the number and inserts the rows. Approve, UnApprove and Red share one path: they reopen
 * the stored rows by number and hand them to a DocumentStep with the kind's posting function. The
 * tables, counter, totals and postings all come from the StockDocumentType given at construction,
 * so no kind is named in the code.
 */
#include "stock/common/StockDocumentService.h"

#include <stdexcept>

#include "documents/state/DocumentState.h"
#include "documents/state/SaveError.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "framework/keys/Keys.h"
#include "framework/translation/Translate.h"
#include "platform/core/Currency.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/db/Connection.h"

namespace lumora::stock {

namespace {

const QString kOrderNo = QStringLiteral("OrderNo");

void openEmpty(db::Connection& connection, data::DataSet& rows, const QString& table)
{
    // The table name becomes part of the SQL text, because an identifier cannot be bound as a
    // parameter, so it is checked first.
    db::Dialect::requireSafeIdentifier(table);
    // The condition matches no row: the dataset gets the table's columns and starts empty.
    rows.open(connection, QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(table));
}

void openStored(db::Connection& connection, data::DataSet& rows, const QString& table, const QString& orderNo, bool lines)
{
    db::Dialect::requireSafeIdentifier(table);
    // Only lines need an order; for a header the second placeholder is replaced by nothing.
    rows.open(connection,
              QStringLiteral("SELECT * FROM %1 WHERE OrderNo=?%2").arg(table, lines ? QStringLiteral(" ORDER BY SerialNo") : QString()),
              {orderNo});
}

void writeColumns(data::DataSet& rows, const QVariantMap& values)
{
    // A QVariantMap is walked in key order, not in the order the caller filled it, so no column
    // may depend on another having been written before it.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Save calls this outside its try block, so an unknown column reaches the caller as an
        // exception and not as result.error.
        if (!rows.findField(it.key()))
            throw std::invalid_argument("no column " + it.key().toStdString());
        rows.setValue(it.key(), it.value());
    }
}

} // namespace

// The options and user name are kept as copies, but the connection and the type are held by
// reference and must outlive the service.
StockDocumentService::StockDocumentService(db::Connection& connection, const TAccountOptions& options, QString userName,
                                           const StockDocumentType& type)
    : m_connection(connection)
    , m_options(options)
    , m_userName(std::move(userName))
    , m_type(type)
{
}

StockSaveResult StockDocumentService::Save(const QVariantMap& headerValues, const QList<QVariantMap>& lineValues)
{
    StockSaveResult result;
    data::DataSet header;
    data::DataSet lines;
    openEmpty(m_connection, header, m_type.headerTable);
    header.append();
    documents::SetNewDocumentState(header);
    header.setValue(QStringLiteral("OrderDate"), GetServerTime(m_connection));
    if (header.findField(QStringLiteral("Operator")))
        header.setValue(QStringLiteral("Operator"), m_userName);
    // Written after the defaults, so that a given OrderDate or Operator replaces them.
    writeColumns(header, headerValues);
    header.post();

    {
        openEmpty(m_connection, lines, m_type.lineTable);
        int serial = 0;
        for (const QVariantMap& values : lineValues) {
            // Lines that do not count are left out before they are numbered, so that the stored
            // lines number 1, 2, ... without gaps.
            if (!LineCounts(m_type, values))
                continue;
            ++serial;
            lines.append();
            // Set before the line's own columns, so a given SerialNo wins. The counter advances
            // all the same: if the second counting line brings its own number, the third still
            // gets 3.
            lines.setValue(QStringLiteral("SerialNo"), serial);
            writeColumns(lines, values);
            for (const LineProduct& product : m_type.lineProducts) {
                // An amount the caller gave stands as it is, and a product whose columns the line
                // table lacks is skipped.
                if (values.contains(product.result) || !lines.findField(product.result) || !lines.findField(product.factor))
                    continue;
                // Reads the factors back from the dataset after writeColumns has filled them:
                // Quantity 3 and CKPrice 2.5 give CKAmount 7.5.
                lines.setValue(product.result,
                               Currency::fromDouble(lines.value(QStringLiteral("Quantity")).toDouble()
                                                    * lines.value(product.factor).toDouble())
                                   .toDouble());
            }
            lines.post();
        }
        // The totals need every line posted, and they replace a value the caller gave for the same
        // header field.
        header.edit();
        for (const HeaderSum& total : m_type.totals)
            header.setValue(total.headerField, Currency::fromDouble(lines.sum(total.lineField)).toDouble());
        header.post();
    }

    // Comes before numbering, so a document that fails a check draws no number from the counter.
    const StockValidation validation = ValidateStockDocument(m_type, header, lines);
    if (validation.failed()) {
        result.error = validation.message;
        result.control = validation.control;
        return result;
    }

    QString number = header.value(kOrderNo).toString().trimmed();
    // In mode 2 the number must come with the header values; in the other modes a given OrderNo is
    // overwritten by the one drawn here.
    if (m_options.GetBillType == 2) {
        if (number.isEmpty()) {
            result.error = QStringLiteral("【") + Translate("单据编号") + QStringLiteral("】") + Translate("不能为空") + QStringLiteral("！");
            result.control = QStringLiteral("dbOrderNo");
            return result;
        }
    } else {
        number = NewOrderNo(m_connection, m_options, m_type.counterKey, 1);
        if (number.isEmpty()) {
            result.error = Translate("取单号") + Translate("失败") + QStringLiteral("！");
            return result;
        }
    }
    header.edit();
    header.setValue(kOrderNo, number);
    header.post();
    {
        // The lines were built before the number was known, so each one gets it now; without it
        // runStep could not find them by OrderNo.
        for (lines.first(); !lines.eof(); lines.next())
            lines.setValue(kOrderNo, number);
        // Ends an edit still pending on the last line before the rows are read for the insert.
        lines.checkBrowseMode();
    }
    try {
        // Header and lines belong together, so the commit comes only after both inserts.
        db::Transaction transaction(m_connection);
        data::ExecInsertRows(m_connection, data::MakeInsertSql(m_connection, m_type.headerTable, header), header);
        // A headerOnly kind can pass validation with no lines at all, and then there is nothing to
        // insert.
        if (!lines.isEmpty())
            data::ExecInsertRows(m_connection, data::MakeInsertSql(m_connection, m_type.lineTable, lines), lines);
        transaction.commit();
    } catch (const std::exception& failure) {
        result.error = documents::SaveErrorText(failure);
        return result;
    }
    // Set only after the commit: an early return leaves orderNo empty.
    result.orderNo = number;
    return result;
}

documents::StepResult StockDocumentService::Approve(const QString& orderNo)
{
    return runStep(orderNo, &documents::DocumentStep::Approve, m_type.postings.approve);
}

documents::StepResult StockDocumentService::UnApprove(const QString& orderNo)
{
    return runStep(orderNo, &documents::DocumentStep::UnApprove, m_type.postings.unApprove);
}

documents::StepResult StockDocumentService::Red(const QString& orderNo)
{
    // A kind without red reversal is refused before any row is read, with the same text in both
    // fields of the result.
    if (!m_type.redOffered) {
        documents::StepResult refused;
        refused.refusal = Translate(m_type.redRefusal);
        refused.errorText = refused.refusal;
        return refused;
    }
    return runStep(orderNo, &documents::DocumentStep::Red, m_type.postings.red);
}

// An empty string means success. A refusal brings its own text, which is translated here; other
// exceptions go through SaveErrorText.
QString StockDocumentService::Delete(const QString& orderNo)
{
    try {
        db::Transaction transaction(m_connection);
        documents::DeleteOrderRows(m_connection, m_type.headerTable, m_type.lineTable, orderNo);
        transaction.commit();
    } catch (const documents::DocumentRefused& refused) {
        return Translate(refused.text());
    } catch (const std::exception& failure) {
        return documents::SaveErrorText(failure);
    }
    return {};
}

// The member pointer picks which DocumentStep action runs, so loading, filtering and the choice of
// postings are the same for all three steps.
documents::StepResult StockDocumentService::runStep(
    const QString& orderNo,
    documents::StepResult (documents::DocumentStep::*run)(data::DataSet&, data::DataSet&, const documents::Postings&),
    const documents::Postings& postings)
{
    data::DataSet header;
    data::DataSet lines;
    openStored(m_connection, header, m_type.headerTable, orderNo, false);
    openStored(m_connection, lines, m_type.lineTable, orderNo, true);
    // Hides the lines that do not count before the step walks the dataset, so that they are not
    // posted.
    data::SetDataSetFilter(lines, m_type.lineFilter());
    documents::DocumentStep step(m_connection, m_options, m_userName, m_type.kind());
    // A kind may leave a posting unset; the step then gets one that does nothing instead of an
    // empty function.
    const documents::Postings none = [](const documents::PostingContext&, data::DataSet&, data::DataSet&) {};
    return (step.*run)(header, lines, postings ? postings : none);
}

StockSaveResult CreateApprovedStockDocument(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                            const StockDocumentType& type, const QVariantMap& header,
                                            const QList<QVariantMap>& lines)
{
    StockDocumentService service(connection, options, userName, type);
    StockSaveResult result = service.Save(header, lines);
    if (!result.saved())
        return result;
    // Approval is a separate step after Save has committed. If it fails, result.error is set while
    // orderNo keeps the number of the stored document, so a caller can still find it.
    const documents::StepResult approved = service.Approve(result.orderNo);
    if (!approved)
        result.error = approved.refusal.isEmpty() ? approved.errorText : approved.refusal;
    return result;
}

} // namespace lumora::stock
