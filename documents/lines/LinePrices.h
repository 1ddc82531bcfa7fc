#pragma once

#include <QString>

#include <optional>

#include "documents/lines/LineCalc.h"
#include "documents/state/DocumentTraits.h"
#include "framework/session/LoginContext.h"
#include "platform/db/Connection.h"

// What a new goods line reads from the database: the goods' units and the default prices by the
// account set's rules. Every value is bound; a missing row gives 0 (or none); database errors
// propagate.
namespace lumora::documents::lines {

// The goods item's units and package prices; none when there is no such goods item.
std::optional<GoodsUnits> ReadGoodsUnits(db::Connection& connection, const QString& goodsNo);

// The price of the partner's latest receipt (purchase side, CKJHCheck) or delivery (sales side,
// CKXSCheck) line of the goods, approved or not: of the lines on the latest document date, the one
// of the highest document number (and line number). 0 when there is none or no partner is given.
double LastTradePrice(db::Connection& connection, TradeSide side, const QString& partnerNo, const QString& goodsNo);

// The default purchase price of the goods from the supplier by TAccountOptions::BuyPriceType:
// 0 the goods' BRefPrice; 1 LastTradePrice; 2 the supplier's price level L (JBSupplier.PriceLevel)
// giving BPriceLevelL for L 1-4 (any other level has no level price), falling back to rule 0 when
// that is 0 and then to rule 1; any other rule CPriceX × the goods' CostPrice.
double DefaultBuyPrice(db::Connection& connection, const TAccountOptions& options, const QString& supplierNo,
                       const QString& goodsNo);
// The same on the sales side by SGetPriceType: SRefPrice, the last delivery price to the client,
// the client's level (JBClient.PriceLevel, SPriceLevelL), CPriceY × CostPrice.
double DefaultSalePrice(db::Connection& connection, const TAccountOptions& options, const QString& clientNo,
                        const QString& goodsNo);

} // namespace lumora::documents::lines
