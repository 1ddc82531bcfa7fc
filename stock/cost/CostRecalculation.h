#pragma once

#include <QHash>
#include <QString>

#include <functional>

namespace lumora::db {
class Connection;
}

// The recalculation of every goods' cost from the receipts that set costs, and the rewrite of the
// costs of the sales documents.
namespace lumora::stock {

// What the recalculation finds per goods: the receipts it counted (Σ quantity, Σ quantity ×
// price) and, under the last purchase price, the price of the latest receipt.
struct ReceiptTotals {
    double quantity = 0;
    double amount = 0;
};

// The receipts that set costs, summed per goods: approved purchase receipts at Quantity × Price
// (returns negative), approved opening stock at CKPrice, approved assemblies' products and
// finished-goods receipts at their CKPrice. Red copies are approved too and cancel the documents they reverse.
QHash<QString, ReceiptTotals> ReadReceiptTotals(db::Connection& connection);

// The price of the latest approved, not reversed receipt line with a positive quantity, per goods
// (by date, number and line): the cost under the last purchase price.
QHash<QString, double> ReadLatestReceiptPrices(db::Connection& connection);

// The new cost of each goods the receipts decide; goods left out keep their cost (no receipt, or
// Σ quantity <= 0). Costs are held to 6 decimals.
QHash<QString, double> RecalculatedCosts(db::Connection& connection, int storageCountType);

// The progress steps, adding up to 100.
inline constexpr int kRecalculationSteps[] = {10, 10, 10, 10, 10, 10, 20, 20};

// Recalculates in one transaction of its own: (a) the stock rows' CostPrice, (b) their Amount =
// Quantity × CostPrice, (c) the goods' CostPrice, (d) the point-of-sale lines' CKPrice (where the
// account set has them), (e) the sales delivery lines' CKPrice, (f, g) their CKAmount = CKPrice ×
// Quantity, (h) the delivery headers' CKAmount; `progress` receives each step's share after it.
// Every goods' row is locked before the receipts are read, so that an approval posting costs beside
// it goes wholly before (and is counted) or wholly after.
// Only an administrator (IsSystemAdmin of userCode) may run it: others are refused with
// DocumentRefused("对不起，只有系统管理员有该权限！") before anything is read. Any failure rolls
// everything back and propagates.
void RecalculateCostPrices(db::Connection& connection, const QString& userCode, int storageCountType,
                           const std::function<void(int step)>& progress = {});

} // namespace lumora::stock
