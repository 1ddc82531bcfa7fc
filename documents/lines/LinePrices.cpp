/*
 * Prices a new goods line by running small bound queries and turning the account set's numeric
 * rule into a choice between them. The purchase and sales entry points differ only in the constant
 * record they pass on: it names the tables, columns and option members of one side, so a single
 * routine serves both. That routine may read a goods column, the partner's level or the last
 * traded price. Apart from the goods' units, an absent value ends up as 0, and the fallback chain
 * relies on that.
 */
#include "documents/lines/LinePrices.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace lumora::documents::lines {

namespace {

// Folds SQL NULL into 0, so callers can test a price against 0.0 without a separate null case.
double numberOf(const QVariant& value)
{
    return value.isNull() ? 0.0 : value.toDouble();
}

// The tables and columns of one side of trade; only these fixed names reach the statements.
struct PriceRules {
    // Handed on to LastTradePrice, which picks its own tables by it.
    TradeSide side;
    const char* partnerTable;
    const char* partnerKey;
    const char* refPrice;    // rule 0
    const char* levelPrefix; // rule 2: the goods' price of level L
    // Pointers to members let each record name the option it reads without holding an options
    // object; `options.*rules.rule` resolves it per call.
    int TAccountOptions::*rule;
    double TAccountOptions::*costFactor; // the other rules
};

const PriceRules kBuy{TradeSide::Purchase, "JBSupplier", "SupplierNo", "BRefPrice", "BPriceLevel",
                      &TAccountOptions::BuyPriceType, &TAccountOptions::CPriceX};
const PriceRules kSale{TradeSide::Sales, "JBClient", "ClientNo", "SRefPrice", "SPriceLevel",
                       &TAccountOptions::SGetPriceType, &TAccountOptions::CPriceY};

// The column name is pasted into the text because a placeholder can stand only for a value, so
// callers must pass fixed names; the goods number is bound.
double goodsColumn(db::Connection& connection, const QString& column, const QString& goodsNo)
{
    return numberOf(connection.scalar(QStringLiteral("SELECT %1 FROM JBGoods WHERE GoodsNo=?").arg(column), {goodsNo}));
}

double defaultPrice(db::Connection& connection, const PriceRules& rules, const TAccountOptions& options,
                    const QString& partnerNo, const QString& goodsNo)
{
    // Both are lambdas so that each query runs only when the rule reaches it.
    const auto reference = [&] { return goodsColumn(connection, QLatin1String(rules.refPrice), goodsNo); };
    const auto last = [&] { return LastTradePrice(connection, rules.side, partnerNo, goodsNo); };
    switch (options.*rules.rule) {
    case 0:
        return reference();
    case 1:
        return last();
    case 2: {
        const QVariant stored = connection.scalar(
            QStringLiteral("SELECT PriceLevel FROM %1 WHERE %2=?").arg(QLatin1String(rules.partnerTable), QLatin1String(rules.partnerKey)),
            {partnerNo});
        // NULL becomes level 0, which lies outside 1-4 and so leads to the fallbacks.
        const int level = stored.isNull() ? 0 : stored.toInt();
        // The goods have four price levels; another level has no level price.
        double price = level >= 1 && level <= 4
            ? goodsColumn(connection, QLatin1String(rules.levelPrefix) + QString::number(level), goodsNo)
            : 0.0;
        // Zero means "not set" here. With level 3 on the sales side, SPriceLevel3 = 0 leads to
        // SRefPrice, and if that is 0 too, to the last delivery price.
        if (price == 0.0)
            price = reference();
        if (price == 0.0)
            price = last();
        return price;
    }
    default:
        // With a factor of 1.1 and a cost price of 20 the result is 22; a NULL cost price gives 0.
        return options.*rules.costFactor * goodsColumn(connection, QStringLiteral("CostPrice"), goodsNo);
    }
}

} // namespace

std::optional<GoodsUnits> ReadGoodsUnits(db::Connection& connection, const QString& goodsNo)
{
    // The values are read by position below, so the column order here and the indexes 0 to 8 must
    // change together.
    QSqlQuery query = connection.exec(QStringLiteral("SELECT BaseUnit, SmallUnit, BigUnit, SmallUnitQty, BigUnitQty, SUBRefPrice, "
                                                     "SUSRefPrice, BUBRefPrice, BUSRefPrice FROM JBGoods WHERE GoodsNo=?"),
                                      {goodsNo});
    if (!query.next())
        return std::nullopt;
    GoodsUnits units;
    units.BaseUnit = query.value(0).toString();
    units.SmallUnit = query.value(1).toString();
    units.BigUnit = query.value(2).toString();
    units.SmallUnitQty = numberOf(query.value(3));
    units.BigUnitQty = numberOf(query.value(4));
    units.SUBRefPrice = numberOf(query.value(5));
    units.SUSRefPrice = numberOf(query.value(6));
    units.BUBRefPrice = numberOf(query.value(7));
    units.BUSRefPrice = numberOf(query.value(8));
    return units;
}

double LastTradePrice(db::Connection& connection, TradeSide side, const QString& partnerNo, const QString& goodsNo)
{
    // Without this test TradeSide::None would be taken for the sales side, as only Purchase is
    // compared below.
    if (partnerNo.isEmpty() || side == TradeSide::None)
        return 0.0;
    const bool purchase = side == TradeSide::Purchase;
    // Headers without a date are left out before sorting; the number and line number settle ties
    // within one day, so the same line is picked each time.
    const QString sql = QStringLiteral("SELECT a.Price FROM %1 a JOIN %2 b ON a.OrderNo=b.OrderNo "
                                       "WHERE b.%3=? AND a.GoodsNo=? AND b.OrderDate IS NOT NULL "
                                       "ORDER BY b.OrderDate DESC, a.OrderNo DESC, a.SerialNo DESC LIMIT 1")
                            .arg(purchase ? QStringLiteral("CKJHCheckDetail") : QStringLiteral("CKXSCheckDetail"),
                                 purchase ? QStringLiteral("CKJHCheck") : QStringLiteral("CKXSCheck"),
                                 purchase ? QStringLiteral("SupplierNo") : QStringLiteral("ClientNo"));
    // Bound in the order of the placeholders: partner first, then goods.
    return numberOf(connection.scalar(sql, {partnerNo, goodsNo}));
}

double DefaultBuyPrice(db::Connection& connection, const TAccountOptions& options, const QString& supplierNo,
                       const QString& goodsNo)
{
    return defaultPrice(connection, kBuy, options, supplierNo, goodsNo);
}

double DefaultSalePrice(db::Connection& connection, const TAccountOptions& options, const QString& clientNo,
                        const QString& goodsNo)
{
    return defaultPrice(connection, kSale, options, clientNo, goodsNo);
}

} // namespace lumora::documents::lines
