/*
 * Answers two questions of a sale from the database: what a client owes and may owe, and whether a
 * line is priced below its goods' cost. The credit figures are read afresh from JBClient on each
 * call, one column at a time. The cost check walks the lines, stops at the first that fails and
 * returns it as a BelowCostLine, which BelowCostSaleMessage turns into the text to show.
 */
#include "trade/side/SalesChecks.h"

#include <QHash>
#include <QSqlQuery>

#include "framework/translation/Translate.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/Connection.h"
#include "platform/db/Posting.h"

namespace lumora::trade {

namespace {

QVariant clientColumn(db::Connection& connection, const QString& column, const QString& clientNo)
{
    // The column name becomes part of the SQL text, so it must be a plain identifier; the client
    // number is bound as a parameter.
    db::Dialect::requireSafeIdentifier(column);
    return connection.scalar(QStringLiteral("SELECT %1 FROM JBClient WHERE ClientNo=?").arg(column), {clientNo});
}

// An amount to 2 decimals, half away from zero, as numeric(18,2) rounds it.
double hundredths(Currency amount)
{
    const std::int64_t units = amount.units();
    // Units are ten-thousandths: 12350 gives (12350 + 50) / 100 = 124, so 1.24, and 12349 gives
    // 1.23. Rounding the magnitude makes -12350 come out as -1.24.
    const std::int64_t magnitude = ((units < 0 ? -units : units) + 50) / 100;
    return static_cast<double>(units < 0 ? -magnitude : magnitude) / 100.0;
}

} // namespace

double GetClientCreditValue(db::Connection& connection, const QString& clientNo, int kind)
{
    switch (kind) {
    case kClientReceivable:
        return hundredths(db::moneyFromDatabase(clientColumn(connection, QStringLiteral("NeedRecive"), clientNo)));
    case kClientCreditDays:
        return clientColumn(connection, QStringLiteral("SDayMax"), clientNo).toDouble();
    case kClientCreditAmount:
        return hundredths(db::moneyFromDatabase(clientColumn(connection, QStringLiteral("SAmountMax"), clientNo)));
    default:
        return 0;
    }
}

std::optional<BelowCostLine> CheckBelowCostSale(db::Connection& connection, bool allowed, const data::DataSet& lines)
{
    if (allowed || lines.recordCount() == 0)
        return std::nullopt;
    lines.field(QStringLiteral("GoodsNo"));
    lines.field(QStringLiteral("Price"));
    const int goods = lines.fieldIndex(QStringLiteral("GoodsNo"));
    const int price = lines.fieldIndex(QStringLiteral("Price"));
    const int name = lines.fieldIndex(QStringLiteral("GoodsName"));
    db::CachedQuery readCost = connection.cached(QStringLiteral("SELECT CostPrice FROM JBGoods WHERE GoodsNo=?"));
    // Goods that stand on several lines have their cost read once.
    QHash<QString, double> costs;
    for (int row = 0; row < lines.recordCount(); ++row) {
        const QString goodsNo = lines.valueAt(row, goods).toString();
        if (goodsNo.isEmpty())
            continue;
        auto cost = costs.constFind(goodsNo);
        if (cost == costs.cend()) {
            QSqlQuery& read = readCost.run({goodsNo});
            // Goods without a row, or with a null cost, count as cost 0, so only a negative price
            // falls below it.
            cost = costs.insert(goodsNo, read.next() ? read.value(0).toDouble() : 0.0);
        }
        const double linePrice = lines.valueAt(row, price).toDouble();
        if (linePrice < *cost)
            return BelowCostLine{row, goodsNo, name < 0 ? QString() : lines.valueAt(row, name).toString(), linePrice, *cost};
    }
    return std::nullopt;
}

QString BelowCostSaleMessage(const BelowCostLine& line)
{
    // The name goes in after translation, so that the text is looked up with its %s still in
    // place.
    return Translate("商品【%s】的销售价低于成本价！").replace(QLatin1String("%s"), line.goodsName) + QLatin1Char('\n')
           + Translate("本帐套不允许低于成本销售,若允许低于成本销售请在帐套选项设置.");
}

} // namespace lumora::trade
