/*
 * Opens, stores and steps trade documents on a connection without a window. OpenDocument fills a
 * header and a lines dataset from the module statements, and RunDocumentStep uses it before
 * handing both to the document step. StoreNewDocument takes datasets that are already filled,
 * gives them their number and inserts them. A refusal is thrown as DocumentRefused.
 */
#include "trade/payments/TradeDocuments.h"

#include "documents/state/DocumentState.h"
#include "framework/keys/Keys.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/translation/Translate.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/db/Connection.h"

namespace lumora::trade {

namespace {

const QString kOrderNo = QStringLiteral("OrderNo");

// Turns a missing module statement into a refusal, so callers can append their condition without
// testing for an empty text.
QString moduleSql(db::Connection& connection, const QString& dataNo)
{
    const QString sql = metadata::OpenModuleSql(connection, dataNo);
    if (sql.isEmpty())
        throw documents::DocumentRefused(QStringLiteral("SQL语句存在语法错误"));
    return sql;
}

} // namespace

void OpenDocument(db::Connection& connection, const DocumentStatements& statements, const QString& orderNo, data::DataSet& header,
                  data::DataSet& lines)
{
    // Both statements and the key are settled before either dataset is opened, so a refusal here
    // leaves the caller's datasets as they were.
    const QString headerSql = moduleSql(connection, statements.headerDataNo);
    const QString lineSql = moduleSql(connection, statements.lineDataNo);
    const QString lineKey = metadata::GetModuleKeyField(connection, statements.lineDataNo);
    // A column name cannot be bound as a parameter and is joined into the statement, so it has to
    // pass as an identifier first. The order number itself is bound.
    db::Dialect::requireSafeIdentifier(lineKey);
    if (orderNo.isEmpty()) {
        header.open(connection, headerSql + QStringLiteral(" where 1=2"));
        lines.open(connection, lineSql + QStringLiteral(" where 1=2"));
        return;
    }
    header.open(connection, headerSql + QStringLiteral(" where a.OrderNo=?"), {orderNo});
    lines.open(connection, lineSql + QStringLiteral(" where ") + lineKey + QStringLiteral("=? Order By SerialNo"), {orderNo});
}

QString StoreNewDocument(db::Connection& connection, const TAccountOptions& options, const QString& headerTable,
                         const QString& lineTable, const QString& counterKey, data::DataSet& header, data::DataSet& lines)
{
    header.checkBrowseMode();
    lines.checkBrowseMode();
    // Both insert statements are built before a number is drawn, so a refusal at this point uses
    // up none.
    const QString headerSql = data::MakeInsertSql(connection, headerTable, header);
    const QString lineSql = data::MakeInsertSql(connection, lineTable, lines);
    if (headerSql.isEmpty())
        throw documents::DocumentRefused(QStringLiteral("生成主表SQL时为空"));
    if (lineSql.isEmpty())
        throw documents::DocumentRefused(QStringLiteral("生成细表SQL时为空"));
    header.first();
    QString number = header.value(kOrderNo).toString().trimmed();
    // A typed number counts in mode 2 alone: " A12 " is then stored as A12, while a blank one, or
    // another mode, draws from the counter.
    if (options.GetBillType != 2 || number.isEmpty())
        number = NewOrderNo(connection, options, counterKey, 1);
    if (number.isEmpty())
        throw documents::DocumentRefused(Translate("取单号") + Translate("失败") + QStringLiteral("！"));
    header.edit();
    header.setValue(kOrderNo, number);
    header.post();
    for (lines.first(); !lines.eof(); lines.next())
        lines.setValue(kOrderNo, number);
    // Ends the edit of the last line, so its number is part of what is inserted.
    lines.checkBrowseMode();
    // Begun after the number is drawn, so it covers just the two inserts; an exception before the
    // commit stores neither header nor lines.
    db::Transaction transaction(connection);
    data::ExecInsertRows(connection, headerSql, header);
    if (!lines.isEmpty())
        data::ExecInsertRows(connection, lineSql, lines);
    transaction.commit();
    return number;
}

documents::StepResult RunDocumentStep(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                      const documents::DocumentKind& kind, const DocumentStatements& statements,
                                      const QString& orderNo, StepKind step, const documents::Postings& postings,
                                      const QString& lineFilter)
{
    data::DataSet header;
    data::DataSet lines;
    OpenDocument(connection, statements, orderNo, header, lines);
    // The filter has to be set before the step runs, since the step and its postings work on the
    // lines they are given.
    if (!lineFilter.isEmpty())
        data::SetDataSetFilter(lines, lineFilter);
    documents::DocumentStep runner(connection, options, userName, kind);
    switch (step) {
    case StepKind::Approve:
        return runner.Approve(header, lines, postings);
    case StepKind::UnApprove:
        return runner.UnApprove(header, lines, postings);
    case StepKind::Red:
        return runner.Red(header, lines, postings);
    }
    // Reached just for a value outside the three steps; nothing is run then.
    return {};
}

} // namespace lumora::trade
