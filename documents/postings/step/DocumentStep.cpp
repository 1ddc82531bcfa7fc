#include "documents/postings/step/DocumentStep.h"

#include <QSqlQuery>

#include "documents/state/DocumentState.h"
#include "documents/state/SaveError.h"
#include "framework/translation/Translate.h"
#include "platform/db/Connection.h"
#include "platform/db/DbAdmin.h"
#include "platform/db/Posting.h"

namespace lumora::documents {

namespace {

QString currentText(const data::DataSet& dataSet, const QString& name)
{
    const data::Field* field = dataSet.findField(name);
    return field && dataSet.isActive() && !dataSet.isEmpty() ? field->asString() : QString();
}

} // namespace

DocumentStep::DocumentStep(db::Connection& connection, const TAccountOptions& options, QString userName, DocumentKind kind)
    : m_connection(connection)
    , m_options(options)
    , m_userName(std::move(userName))
    , m_kind(std::move(kind))
{
    db::Dialect::requireSafeIdentifier(m_kind.headerTable);
    if (!m_kind.lineTable.isEmpty())
        db::Dialect::requireSafeIdentifier(m_kind.lineTable);
    for (const GeneratorLink& link : m_kind.generatedBy) {
        db::Dialect::requireSafeIdentifier(link.table);
        db::Dialect::requireSafeIdentifier(link.linkColumn);
    }
}

StepResult DocumentStep::Approve(data::DataSet& header, data::DataSet& lines, const Postings& postings)
{
    return run(Claim::Approve, header, lines, postings);
}

StepResult DocumentStep::UnApprove(data::DataSet& header, data::DataSet& lines, const Postings& postings)
{
    return run(Claim::UnApprove, header, lines, postings);
}

StepResult DocumentStep::Red(data::DataSet& header, data::DataSet& lines, const Postings& postings)
{
    return run(Claim::Red, header, lines, postings);
}

StepResult DocumentStep::run(Claim claim, data::DataSet& header, data::DataSet& lines, const Postings& postings)
{
    StepResult result;
    const QString orderNo = currentText(header, QStringLiteral("OrderNo"));
    const auto refuse = [&](const DocumentRefused& refused) {
        result.orderNo.clear();
        result.refusal = Translate(refused.text());
        result.errorText = SaveErrorText(refused);
    };
    const auto fail = [&](const std::exception& error) {
        result.orderNo.clear();
        result.errorText = SaveErrorText(error);
    };
    ClaimAnswer answer;
    try {
        db::RunTransactionStep(m_connection, [&](db::Connection& connection) {
            answer = ClaimAnswer{};
            claimState(claim, orderNo, answer);
            // What is posted is the document as stored now, under the claim: an edit another
            // workstation stored after the caller read it is what this step posts, or refuses.
            const StoredDocument stored = readStored(orderNo, header, lines);
            data::DataSet& postedHeader = stored.header ? *stored.header : header;
            data::DataSet& postedLines = stored.lines ? *stored.lines : lines;
            // A posting that asks for the date before any statement of its own has brought the
            // claim's answer back waits for that answer.
            const auto serverDate = [&] {
                if (!answer.answered)
                    connection.sendPending();
                return answer.row.value(0).toString();
            };
            PostingContext context{connection,
                                   m_kind.traits,
                                   claim == Claim::Approve ? PostingKind::Approve
                                                           : (claim == Claim::UnApprove ? PostingKind::UnApprove : PostingKind::RedCopy),
                                   m_userName,
                                   m_options.MinusStorage,
                                   m_options.StorageCountType,
                                   m_kind.headerTable,
                                   orderNo,
                                   currentText(postedHeader, QStringLiteral("StoreNo")),
                                   QString(),
                                   serverDate,
                                   &m_options};
            try {
                if (claim != Claim::Red) {
                    postings(context, postedHeader, postedLines);
                    result.orderNo = orderNo;
                    return;
                }
                RedCopy copy = MakeRedCopy(connection, m_options,
                                           RedCopyRequest{m_kind.headerTable, m_kind.lineTable, m_kind.counterKey, m_kind.redCopy,
                                                          m_userName, serverDate},
                                           postedHeader, postedLines);
                context.orderNo = copy.orderNo;
                context.reversedOrderNo = orderNo;
                postings(context, *copy.header, *copy.lines);
                result.orderNo = copy.orderNo;
            } catch (...) {
                // The refusals of the state (and of a generated document) come before whatever the
                // postings found without them.
                if (!answer.answered) {
                    try {
                        connection.sendPending();
                    } catch (const DocumentRefused&) {
                        throw;
                    } catch (...) {
                        if (answer.refused)
                            throw;
                    }
                }
                throw;
            }
        });
        result.done = true;
    } catch (const db::ConcurrentChange& change) {
        if (!answer.refused) {
            fail(change);
            return result;
        }
        try {
            refuse(stateRefusal(claim, orderNo));
        } catch (const std::exception& error) {
            fail(error);
        }
    } catch (const DocumentRefused& refused) {
        refuse(refused);
    } catch (const std::exception& error) {
        fail(error);
    }
    return result;
}

namespace {

// The state columns of a header: what the steps write, never an edit.
const QStringList kStateColumns{QStringLiteral("CheckFlag"), QStringLiteral("CheckMan"), QStringLiteral("CheckDate"),
                                QStringLiteral("RedFlag"),   QStringLiteral("RedMan"),   QStringLiteral("RedDate"),
                                QStringLiteral("HasRed")};

// The rows of `rows` as they were read, each as one text of the values of `columns` (those it has):
// a row changed since holds its values as read, a row added since is none of them; with `orderNo`
// only the row of that document. Every row counts, whatever the filter shows; sorted, so that two
// readings compare whatever their order.
QStringList rowsAsRead(data::DataSet& rows, const QStringList& columns, const QString& orderNo = {})
{
    QList<int> fields;
    for (const QString& column : columns)
        if (const int index = rows.fieldIndex(column); index >= 0)
            fields << index;
    const int number = rows.fieldIndex(QStringLiteral("OrderNo"));
    const QString filter = rows.filter();
    rows.setFilter(QString());
    QStringList read;
    for (int position = 0; position < rows.recordCount(); ++position) {
        const data::RowStatus status = rows.rowStatusAt(position);
        if (status == data::RowStatus::Inserted)
            continue;
        const auto value = [&](int field) {
            return status == data::RowStatus::Modified ? rows.originalValueAt(position, field) : rows.valueAt(position, field);
        };
        if (!orderNo.isEmpty() && (number < 0 || value(number).toString() != orderNo))
            continue;
        QStringList values;
        for (const int field : std::as_const(fields)) {
            const QVariant v = value(field);
            values << (v.isNull() ? QStringLiteral("<null>") : data::coerceValue(data::FieldType::Text, v).toString());
        }
        read << values.join(QChar(0x1f));
    }
    rows.setFilter(filter);
    read.sort();
    return read;
}

} // namespace

DocumentStep::StoredDocument DocumentStep::readStored(const QString& orderNo, data::DataSet& header, data::DataSet& lines)
{
    StoredDocument stored;
    // A document the caller made up in memory has no statement to read it again with.
    if (!header.isActive() || header.sql().isEmpty())
        return stored;
    const bool readLines = lines.isActive() && !lines.sql().isEmpty();
    // Lines the caller changed or added to since it read them, among those it gives to be posted
    // (a count completed by its uncounted goods; not the blank rows a window pads its grid with,
    // which the lines' filter leaves out), are posted as given, once the stored document is found
    // as the caller read it.
    bool linesGiven = false;
    for (int position = 0; readLines && !linesGiven && position < lines.recordCount(); ++position)
        linesGiven = lines.rowStatusAt(position) != data::RowStatus::Unchanged;
    // The reads go with the claim, in one round trip.
    QList<QVariantList> headerRows;
    m_connection.executeLater(header.sql(), header.sqlValues(), [&headerRows](const db::StatementRows& read) { headerRows = read.rows; });
    QHash<QString, QStringList> tableColumns;
    if (linesGiven)
        db::ReadInsertColumnsLater(m_connection, {m_kind.headerTable, m_kind.lineTable},
                                   [&tableColumns](const QHash<QString, QStringList>& read) { tableColumns = read; });
    QList<QVariantList> lineRows;
    if (readLines)
        lineRows = m_connection.rows(lines.sql(), lines.sqlValues()).rows;
    else
        m_connection.sendPending();

    stored.header = header.withReadRows(headerRows);
    // The claimed row is there (the claim changed it); the header is posted positioned on it.
    if (!orderNo.isEmpty() && !stored.header->locate(QStringLiteral("OrderNo"), orderNo))
        throw DocumentRefused(ChangedMeanwhileText());
    if (!readLines)
        return stored;
    stored.lines = lines.withReadRows(lineRows);
    stored.lines->setSort(lines.sort());
    stored.lines->setFilter(lines.filter());
    if (!linesGiven)
        return stored;
    // What the document's own steps and other documents' steps write under their locks (its state,
    // progress and settled money) is no edit: a stale value of it in what was given is not a change.
    const QStringList ignored = kStateColumns + m_kind.redCopy.resetHeader + m_kind.redCopy.settledHeader + m_kind.redCopy.resetLines;
    const auto compared = [&](const QString& table) {
        QStringList columns = tableColumns.value(table);
        columns.removeIf([&](const QString& column) { return ignored.contains(column, Qt::CaseInsensitive); });
        return columns;
    };
    const QStringList headerColumns = compared(m_kind.headerTable);
    const QStringList lineColumns = compared(m_kind.lineTable);
    if (rowsAsRead(header, headerColumns, orderNo) != rowsAsRead(*stored.header, headerColumns, orderNo)
        || rowsAsRead(lines, lineColumns) != rowsAsRead(*stored.lines, lineColumns))
        throw DocumentRefused(ChangedMeanwhileText());
    stored.lines.reset();
    return stored;
}

void DocumentStep::claimState(Claim claim, const QString& orderNo, ClaimAnswer& answer)
{
    const QString& table = m_kind.headerTable;
    // The claim returns the server's date (the approval's CheckDate, the red copy's RedDate).
    const QString today = QStringLiteral("SUBSTR(%1,1,10)").arg(m_connection.dialect().nowExpression());
    const QString returning =
        QStringLiteral(" RETURNING %1").arg(claim == Claim::Approve ? QStringLiteral("CheckDate") : today);
    QString sql;
    QVariantList values{orderNo};
    switch (claim) {
    case Claim::Approve:
        sql = QStringLiteral("UPDATE %1 SET CheckFlag=1, CheckMan=?, CheckDate=%2 WHERE OrderNo=? AND COALESCE(CheckFlag,0)<>1")
                  .arg(table, today);
        values.prepend(m_userName);
        break;
    case Claim::UnApprove:
        sql = QStringLiteral("UPDATE %1 SET CheckFlag=0, CheckMan='', CheckDate=NULL WHERE OrderNo=? AND CheckFlag=1 "
                             "AND COALESCE(RedFlag,0)<>1 AND COALESCE(HasRed,0)<>1")
                  .arg(table);
        break;
    case Claim::Red:
        sql = QStringLiteral("UPDATE %1 SET HasRed=1 WHERE OrderNo=? AND CheckFlag=1 AND COALESCE(RedFlag,0)<>1 AND COALESCE(HasRed,0)<>1")
                  .arg(table);
        break;
    }
    sql += returning;
    m_connection.executeLater(sql, values, [&answer, sql](const db::StatementRows& claimed) {
        answer.answered = true;
        if (claimed.rows.size() != 1) {
            answer.refused = true;
            throw db::ConcurrentChange(sql, static_cast<int>(claimed.rows.size()));
        }
        answer.row = claimed.rows.first();
    });
    // A generated document is refused after its state, with the claim's answer.
    if (claim != Claim::Approve && !m_kind.generatedBy.isEmpty())
        refuseGenerated(orderNo);
}

DocumentRefused DocumentStep::stateRefusal(Claim claim, const QString& orderNo)
{
    QSqlQuery state =
        m_connection.exec(QStringLiteral("SELECT CheckFlag, RedFlag, HasRed FROM %1 WHERE OrderNo=?").arg(m_kind.headerTable), {orderNo});
    const bool found = state.next();
    const bool approved = found && IsFlagSet(state.value(0));
    const bool reversed = found && (IsFlagSet(state.value(1)) || IsFlagSet(state.value(2)));
    // A shown number whose row is gone, or whose row is not approved although the approval's claim
    // found none to change, was deleted or replaced by an edit while the step waited.
    if (!found && !orderNo.isEmpty())
        return DocumentRefused(ChangedMeanwhileText());
    switch (claim) {
    case Claim::Approve:
        if (!found)
            return DocumentRefused(QStringLiteral("空单不能审核！"));
        return DocumentRefused(approved ? QStringLiteral("该单已审核，不能再次审核。") : ChangedMeanwhileText());
    case Claim::UnApprove:
        return DocumentRefused(approved && reversed ? QStringLiteral("该单已冲红，不能反审核。") : QStringLiteral("该单未审核，不能反审核。"));
    case Claim::Red:
        break;
    }
    return DocumentRefused(approved && reversed ? QStringLiteral("该单已冲红，不能再次冲红。") : QStringLiteral("该单未审核，不能冲红。"));
}

void DocumentStep::refuseGenerated(const QString& orderNo)
{
    // The generating document of each link that names this one back, read through the claimed row.
    QStringList selects;
    QVariantList values;
    for (const GeneratorLink& link : m_kind.generatedBy) {
        selects << QStringLiteral("SELECT d.BillOrderNo FROM %1 d JOIN %2 g ON g.OrderNo=d.BillOrderNo WHERE d.OrderNo=? "
                                  "AND d.BillOrderNo<>'' AND g.%3=?")
                       .arg(m_kind.headerTable, link.table, link.linkColumn);
        values << orderNo << orderNo;
    }
    m_connection.executeLater(selects.join(QStringLiteral(" UNION ALL ")), values, [](const db::StatementRows& linked) {
        if (linked.rows.isEmpty())
            return;
        const QString billOrderNo = linked.rows.first().value(0).toString();
        throw DocumentRefused(
            JoinPhrases({Translate("该单由单据"), Translate("【"), billOrderNo, Translate("】"), Translate("生成，不能单独反审核或冲红。")}));
    });
}

void DeleteGeneratedDocuments(const PostingContext& context, const QList<GeneratedLink>& links)
{
    db::Connection& connection = context.connection;
    connection.requireTransaction();
    db::Dialect::requireSafeIdentifier(context.documentTable);
    // Each generated number is read by the statements themselves from the generating document as
    // stored (an empty link names nothing), so that the deletions need no answer.
    const auto generated = [&](const QString& linkColumn) {
        return QStringLiteral("(SELECT x.%1 FROM %2 x WHERE x.OrderNo=?)").arg(linkColumn, context.documentTable);
    };
    QStringList generatedPayments;
    for (const GeneratedLink& link : links) {
        db::Dialect::requireSafeIdentifier(link.linkColumn);
        db::Dialect::requireSafeIdentifier(link.table);
        db::Dialect::requireSafeIdentifier(link.lineTable);
        if (!link.settledBy)
            generatedPayments << link.linkColumn;
    }
    // Every settlement is looked at, by one statement, before anything is deleted: the refusal
    // leaves nothing of the call behind.
    QStringList settlements;
    QVariantList values;
    for (const GeneratedLink& link : links) {
        if (!link.settledBy)
            continue;
        db::Dialect::requireSafeIdentifier(link.settledBy->payTable);
        db::Dialect::requireSafeIdentifier(link.settledBy->payLineTable);
        QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 d JOIN %2 p ON p.OrderNo=d.OrderNo WHERE d.PayOrderNo=%3 AND d.PayOrderNo<>'' "
                                     "AND d.TableType=? AND p.CheckFlag=1")
                          .arg(link.settledBy->payLineTable, link.settledBy->payTable, generated(link.linkColumn));
        values << context.orderNo << static_cast<int>(link.paidTable);
        // The payments the generator made are its own to take back.
        for (const QString& payment : generatedPayments) {
            sql += QStringLiteral(" AND p.OrderNo NOT IN (SELECT y.%1 FROM %2 y WHERE y.OrderNo=? AND y.%1<>'')")
                       .arg(payment, context.documentTable);
            values << context.orderNo;
        }
        settlements << sql;
    }
    if (!settlements.isEmpty()) {
        for (const QVariantList& settled : connection.rows(settlements.join(QStringLiteral(" UNION ALL ")), values).rows)
            if (settled.value(0).toInt() > 0)
                throw DocumentRefused(QStringLiteral("该单已结款，不能反审核。"));
    }
    for (const GeneratedLink& link : links) {
        const QString number = generated(link.linkColumn);
        connection.executeLater(QStringLiteral("DELETE FROM %1 WHERE OrderNo=%2 AND OrderNo<>''").arg(link.lineTable, number),
                                {context.orderNo});
        connection.executeLater(QStringLiteral("DELETE FROM %1 WHERE OrderNo=%2 AND OrderNo<>''").arg(link.table, number),
                                {context.orderNo});
        connection.executeLater(QStringLiteral("UPDATE %1 SET %2='' WHERE OrderNo=? AND %2<>''").arg(context.documentTable, link.linkColumn),
                                {context.orderNo});
    }
}

} // namespace lumora::documents
