#include "trade/side/TradeDocument.h"

#include "documents/lines/LineCalc.h"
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

QVariantMap PricedLine(const SideDescription& side, QVariantMap line)
{
    const auto number = [&line](const QString& column) { return line.value(column).toDouble(); };
    const QString disCount = QStringLiteral("DisCount");
    const QString price = QStringLiteral("Price");
    if (!line.contains(disCount))
        line.insert(disCount, 100.0);
    if (!line.contains(price))
        line.insert(price, documents::lines::RoundPrice(number(QStringLiteral("OrigPrice")) * number(disCount) / 100));
    if (!line.contains(QStringLiteral("UnitPrice")))
        line.insert(QStringLiteral("UnitPrice"), line.value(price));
    // Figures beyond money stay as they are, for the save's checks to refuse.
    const double beforeTax = documents::RoundedFigure(number(QStringLiteral("Quantity")) * number(price));
    const double tax = documents::RoundedFigure(beforeTax * number(QStringLiteral("TaxRate")) / 100);
    line.insert(side.amountColumn, beforeTax);
    line.insert(QStringLiteral("TaxAmount"), tax);
    line.insert(QStringLiteral("Amount"), documents::RoundedFigure(beforeTax + tax));
    return line;
}

QVariantMap NewOrderHeader(const SideDescription& side)
{
    QVariantMap header;
    for (const char* flag : {"CheckFlag", "RedFlag", "HasRed", "FinishFlag", "StopFlag", "RecordCount"})
        header.insert(QLatin1String(flag), 0);
    header.insert(QStringLiteral("Discount"), 100.0);
    header.insert(QStringLiteral("TaxRate"), 0.0);
    header.insert(side.stockLinkColumn, QString());
    header.insert(side.payLinkColumn, QString());
    return header;
}

} // namespace lumora::trade
