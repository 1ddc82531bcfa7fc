#include "trade/side/TradeDocument.h"

#include "documents/state/DocumentMessages.h"
#include "documents/state/DocumentState.h"
#include "platform/db/Connection.h"

namespace lumora::trade {

namespace {

QString text(const data::DataSet& header, const QString& name)
{
    const data::Field* field = header.findField(name);
    return field && !header.isEmpty() ? field->asString().trimmed() : QString();
}

} // namespace

documents::DocumentCheck SettleAccountRequired(const QString& message)
{
    return documents::HeaderCheck(QStringLiteral("suidbRePayType"), [message](const data::DataSet& header) -> QStringList {
        const data::Field* collate = header.findField(QStringLiteral("CollateType"));
        if (collate && !header.isEmpty() && collate->value().toInt() == 1 && text(header, QStringLiteral("RePayType")).isEmpty())
            return {message};
        return {};
    });
}

void RefuseSettled(db::Connection& connection, const QString& headerTable, const QString& orderNo)
{
    db::Dialect::requireSafeIdentifier(headerTable);
    connection.executeLater(
        QStringLiteral("SELECT OrderNo FROM %1 WHERE OrderNo=? AND (COALESCE(PayAmount,0)<>0 OR COALESCE(AdjustAmount,0)<>0)").arg(headerTable),
        {orderNo}, [](const db::StatementRows& settled) {
            if (!settled.rows.isEmpty())
                throw documents::DocumentRefused(QStringLiteral("该单已结款，不能反审核。"));
        });
}

TAccountOptions CounterNumbering(const TAccountOptions& options)
{
    TAccountOptions numbering = options;
    if (numbering.GetBillType == 2)
        numbering.GetBillType = 1;
    return numbering;
}

documents::SaveResult StoreEnteredDocument(db::Connection& connection, const TAccountOptions& options, const documents::DocumentType& type,
                                           data::DataSet& header, data::DataSet& lines)
{
    return documents::ValidateAndStoreDocument(connection, CounterNumbering(options), type, header, lines);
}

} // namespace lumora::trade
