#pragma once

#include <QList>
#include <QString>

#include "documents/postings/step/DocumentStep.h"
#include "documents/state/PostingContext.h"
#include "framework/session/LoginContext.h"

namespace lumora::db {
class Connection;
}
namespace lumora::data {
class DataSet;
}

// Cost price adjustments as plain functions: the line arithmetic, the postings and the document's
// life without a window.
namespace lumora::stock {

inline constexpr char kCostAdjustmentModule[] = "frmCKAdjPrice";

// The line arithmetic of the current row after one of its fields changed: a new CkNPrice gives
// Price = CkNPrice − CKOPrice, a new Price gives CkNPrice = CKOPrice + Price, and either gives
// Amount = Price × Quantity (money, 4 decimals). Other fields change nothing.
void CalcAdjustmentLine(data::DataSet& lines, const QString& changedField);

// Writes one cost per line into every warehouse's stock row of its goods (Amount = Quantity ×
// cost) and into the goods record: the line's CkNPrice when newPrice is set, else its CKOPrice.
// When a goods stands on several lines the last one wins. Joins the caller's transaction.
void ApplyCostPrice(db::Connection& connection, const data::DataSet& lines, bool newPrice);

// The postings of a step. Approval first takes each goods' current cost as the line's CKOPrice
// (Price, Amount and the header Amount follow), so that un-approval writes back the cost the
// approval replaced; then the new costs. Un-approval writes the stored CKOPrice back. Both read
// the lines as stored. A red reversal is refused: an adjustment has no red copy.
void PostCostAdjustment(const documents::PostingContext& context, data::DataSet& header, data::DataSet& lines);

// The refusal of a red reversal.
QString CostAdjustmentRedRefusal();

documents::DocumentKind CostAdjustmentKind();

struct CostAdjustmentLine {
    QString goodsNo;
    double newPrice = 0;
};
struct CostAdjustmentDocument {
    QList<CostAdjustmentLine> lines;
    QString orderDate; // "YYYY-MM-DD HH:MM:SS"; empty: the server's time
    QString departmentNo;
    QString employeeNo;
    QString memo;
};

// Stores a new adjustment: each line takes the goods' stock in all warehouses as Quantity and its
// cost as CKOPrice, Price and Amount follow, the header Amount is their sum. Returns its number;
// a document without lines is refused (DocumentRefused) and nothing is stored.
QString SaveCostAdjustment(db::Connection& connection, const TAccountOptions& options, const QString& operatorName,
                           const CostAdjustmentDocument& document);

documents::StepResult ApproveCostAdjustment(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                            const QString& orderNo);
documents::StepResult UnApproveCostAdjustment(db::Connection& connection, const TAccountOptions& options,
                                              const QString& userName, const QString& orderNo);

} // namespace lumora::stock
