#include "documents/postings/step/DocumentStep.h"

#include <QSqlQuery>

#include "documents/state/DocumentState.h"
#include "documents/state/SaveError.h"
#include "framework/translation/Translate.h"
#include "platform/db/Connection.h"
#include "platform/db/Posting.h"

namespace lumora::documents {

namespace {

bool isOne(const QVariant& value)
{
    return value.isValid() && !value.isNull() && value.toInt() == 1;
}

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
    try {
        db::RunTransactionStep(m_connection, [&](db::Connection& connection) {
            const Claimed claimed = claimState(claim, orderNo);
            const QString& serverDate = claimed.serverDate;
            if (claim != Claim::Approve)
                refuseGenerated(orderNo, claimed.billOrderNo);
            PostingContext context{connection,
                                   m_kind.traits,
                                   claim == Claim::Approve ? PostingKind::Approve
                                                           : (claim == Claim::UnApprove ? PostingKind::UnApprove : PostingKind::RedCopy),
                                   m_userName,
                                   m_options.MinusStorage,
                                   m_options.StorageCountType,
                                   m_kind.headerTable,
                                   orderNo,
                                   currentText(header, QStringLiteral("StoreNo")),
                                   QString(),
                                   serverDate,
                                   &m_options};
            if (claim != Claim::Red) {
                postings(context, header, lines);
                result.orderNo = orderNo;
                return;
            }
            RedCopy copy = MakeRedCopy(connection, m_options,
                                       RedCopyRequest{m_kind.headerTable, m_kind.lineTable, m_kind.counterKey, m_kind.redCopy, m_userName,
                                                      serverDate},
                                       header, lines);
            context.orderNo = copy.orderNo;
            context.reversedOrderNo = orderNo;
            postings(context, *copy.header, *copy.lines);
            result.orderNo = copy.orderNo;
        });
        result.done = true;
    } catch (const DocumentRefused& refused) {
        result.orderNo.clear();
        result.refusal = Translate(refused.text());
        result.errorText = SaveErrorText(refused);
    } catch (const std::exception& error) {
        result.orderNo.clear();
        result.errorText = SaveErrorText(error);
    }
    return result;
}

DocumentStep::Claimed DocumentStep::claimState(Claim claim, const QString& orderNo)
{
    const QString& table = m_kind.headerTable;
    // The claim returns the server's date (the approval's CheckDate, the red copy's RedDate) and,
    // where the kind may be generated, the number of the document that generated it.
    const QString today = QStringLiteral("SUBSTR(%1,1,10)").arg(m_connection.dialect().nowExpression());
    const QString returning = QStringLiteral(" RETURNING %1%2")
                                  .arg(claim == Claim::Approve ? QStringLiteral("CheckDate") : today,
                                       m_kind.generatedBy.isEmpty() ? QString() : QStringLiteral(", BillOrderNo"));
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
    try {
        const QVariantList row = m_connection.claimOne(sql + returning, values);
        return Claimed{row.value(0).toString(), row.value(1).toString()};
    } catch (const db::ConcurrentChange&) {
        // The row as it now stands (after the other workstation's commit) says why.
        QSqlQuery state = m_connection.exec(QStringLiteral("SELECT CheckFlag, RedFlag, HasRed FROM %1 WHERE OrderNo=?").arg(table), {orderNo});
        const bool found = state.next();
        const bool approved = found && isOne(state.value(0));
        const bool reversed = found && (isOne(state.value(1)) || isOne(state.value(2)));
        switch (claim) {
        case Claim::Approve:
            throw DocumentRefused(found ? QStringLiteral("该单已审核，不能再次审核。") : QStringLiteral("空单不能审核！"));
        case Claim::UnApprove:
            throw DocumentRefused(approved && reversed ? QStringLiteral("该单已冲红，不能反审核。") : QStringLiteral("该单未审核，不能反审核。"));
        case Claim::Red:
            throw DocumentRefused(approved && reversed ? QStringLiteral("该单已冲红，不能再次冲红。") : QStringLiteral("该单未审核，不能冲红。"));
        }
        throw;
    }
}

void DocumentStep::refuseGenerated(const QString& orderNo, const QString& billOrderNo)
{
    if (m_kind.generatedBy.isEmpty() || billOrderNo.isEmpty())
        return;
    for (const GeneratorLink& link : m_kind.generatedBy) {
        const QVariant linked = m_connection.scalar(
            QStringLiteral("SELECT OrderNo FROM %1 WHERE OrderNo=? AND %2=?").arg(link.table, link.linkColumn), {billOrderNo, orderNo});
        if (linked.isValid())
            throw DocumentRefused(Translate("该单由单据") + QStringLiteral("【") + billOrderNo + QStringLiteral("】")
                                  + Translate("生成，不能单独反审核或冲红。"));
    }
}

void DeleteGeneratedDocuments(const PostingContext& context, const QList<GeneratedLink>& links)
{
    db::Connection& connection = context.connection;
    connection.requireTransaction();
    db::Dialect::requireSafeIdentifier(context.documentTable);
    // The generated numbers as the generating document stores them.
    QList<QString> numbers;
    QVariantList generatedPayments;
    for (const GeneratedLink& link : links) {
        db::Dialect::requireSafeIdentifier(link.linkColumn);
        db::Dialect::requireSafeIdentifier(link.table);
        db::Dialect::requireSafeIdentifier(link.lineTable);
        const QString number = connection
                                   .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE OrderNo=?").arg(link.linkColumn, context.documentTable),
                                           {context.orderNo})
                                   .toString();
        numbers << number;
        if (!link.settledBy && !number.isEmpty())
            generatedPayments << number;
    }
    for (qsizetype i = 0; i < links.size(); ++i) {
        const GeneratedLink& link = links[i];
        if (!link.settledBy || numbers[i].isEmpty())
            continue;
        db::Dialect::requireSafeIdentifier(link.settledBy->payTable);
        db::Dialect::requireSafeIdentifier(link.settledBy->payLineTable);
        QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 d JOIN %2 p ON p.OrderNo=d.OrderNo WHERE d.PayOrderNo=? AND d.TableType=? "
                                     "AND p.CheckFlag=1")
                          .arg(link.settledBy->payLineTable, link.settledBy->payTable);
        QVariantList values{numbers[i], static_cast<int>(link.paidTable)};
        if (!generatedPayments.isEmpty()) {
            QStringList marks;
            for (const QVariant& payment : generatedPayments) {
                marks << QStringLiteral("?");
                values << payment;
            }
            sql += QStringLiteral(" AND p.OrderNo NOT IN (%1)").arg(marks.join(QLatin1Char(',')));
        }
        if (connection.scalar(sql, values).toInt() > 0)
            throw DocumentRefused(QStringLiteral("该单已结款，不能反审核。"));
    }
    for (qsizetype i = 0; i < links.size(); ++i) {
        if (numbers[i].isEmpty())
            continue;
        const GeneratedLink& link = links[i];
        connection.execute(QStringLiteral("DELETE FROM %1 WHERE OrderNo=?").arg(link.lineTable), {numbers[i]});
        connection.execute(QStringLiteral("DELETE FROM %1 WHERE OrderNo=?").arg(link.table), {numbers[i]});
        connection.execute(QStringLiteral("UPDATE %1 SET %2='' WHERE OrderNo=?").arg(context.documentTable, link.linkColumn),
                           {context.orderNo});
    }
}

} // namespace lumora::documents
