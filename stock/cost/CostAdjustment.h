#pragma once

#include <QString>
#include <QVariantMap>

#include "documents/kind/DocumentType.h"

namespace lumora::db {
class Connection;
}
namespace lumora::data {
class DataSet;
}

namespace lumora::stock {

// The cost price adjustment (CKAdjustPc): its lines set a new unit cost for goods in every
// warehouse. Approval first takes each goods' current cost, under the goods' row lock, as the
// line's CKOPrice (Price, Amount and the header Amount follow), so that un-approval writes back the
// cost the approval replaced; then it writes the new costs. Un-approval writes the stored CKOPrice
// back. Both read the lines as stored. An adjustment has no red copy: a red reversal is refused.
const documents::DocumentType& CostAdjustmentType();

// The line arithmetic of the current row after one of its fields changed: a new CkNPrice gives
// Price = CkNPrice − CKOPrice, a new Price gives CkNPrice = CKOPrice + Price, and either gives
// Amount = Price × Quantity (money, 4 decimals). Other fields change nothing.
void CalcAdjustmentLine(data::DataSet& lines, const QString& changedField);

// Writes one cost per line into every warehouse's stock row of its goods (Amount = Quantity ×
// cost) and into the goods record: the line's CkNPrice when newPrice is set, else its CKOPrice.
// When a goods stands on several lines the last one wins. Joins the caller's transaction.
void ApplyCostPrice(db::Connection& connection, const data::DataSet& lines, bool newPrice);

// A new line setting the goods' cost to newPrice, as the window fills it: Quantity the goods'
// stock in all warehouses, CKOPrice its cost, Price the change (the kind's line product gives
// Amount on save).
QVariantMap CostAdjustmentLine(db::Connection& connection, const QString& goodsNo, double newPrice);

} // namespace lumora::stock
