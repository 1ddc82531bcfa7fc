#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include "documents/postings/procedures/Procedures.h"
#include "documents/state/DocumentState.h"
#include "documents/state/PostingContext.h"

namespace lumora::data {
class DataSet;
}

// The stock, cost and progress postings of the goods-and-money documents. They join the caller's
// open transaction (and raise without one), never begin or end one, and let every failure
// propagate so that the caller rolls the whole step back. Lines are a dataset walked over its
// visible rows from the first to the last without moving its cursor; rows without GoodsNo
// (padding rows) post nothing. Each posting makes a number of statements that does not grow with
// the lines (one per slice of db::kKeySlice keys): it ends as the same postings made line by line
// in line order would end.
namespace lumora::documents {

// The refusal of a decrease that would take a goods' stock in a warehouse below zero while the
// account set does not allow negative stock. text() is the system's sentence, shown as it stands.
class NegativeStockRefused : public DocumentRefused {
public:
    NegativeStockRefused(QString goodsNo, const QString& goodsName, double stockBefore);
    const QString& goodsNo() const { return m_goodsNo; }
    double stockBefore() const { return m_stockBefore; }

private:
    QString m_goodsNo;
    double m_stockBefore;
};

// The refusal of a step that would leave a manufacture-order line with less issued (TakeQuantity)
// than approved finished-goods receipts consumed of it (UsedQty): the material would be counted
// back into the warehouse while the product made of it stays received, or counted back twice when
// returns brought it back already. Names the goods and the receipts that consumed it, else the
// returns that brought it back.
class ManuMaterialsConsumedRefused : public DocumentRefused {
public:
    ManuMaterialsConsumedRefused(const QString& goodsName, QStringList receipts, QStringList returns = {});
    const QStringList& receipts() const { return m_receipts; }
    const QStringList& returns() const { return m_returns; }

private:
    QStringList m_receipts;
    QStringList m_returns;
};

// Posts every line's Quantity to the stock of context.storeNo, into the warehouse (inOutFlag 0) or
// out of it (1), the lines of one goods added up. The document's goods rows are locked first,
// once each, by ascending GoodsNo.
// With updateCost, an approval runs the cost step of each line before its stock (price: the line's
// Price, or its CKPrice for opening stock) and logs it under context.documentTable and
// context.orderNo; an un-approval undoes the document's logged cost steps, and a red copy those of
// context.reversedOrderNo, before the stock is taken back. Without context.minusStorage a decrease
// that would end below zero raises NegativeStockRefused naming the stock before the line.
// With lastPrices, the goods' last purchase prices are written too, in the statement that writes
// their new costs.
void PostStock(const PostingContext& context, const data::DataSet& lines, int inOutFlag, bool updateCost,
               const LastPurchasePrices* lastPrices = nullptr);

// Posts one quantity to one warehouse (the goods' row locked first) and returns P_InOutCurrStock's
// ReturnMsg (1 = refused, nothing changed); currentStock receives its ReturnQty.
int InOutCurrStock(const PostingContext& context, const QString& goodsNo, const QString& storeNo, int inOutFlag,
                   int negInFlag, double quantity, double& currentStock);

// Runs the cost step of one quantity at one price (P_UpdateCostPrice under the account set's
// costing method) and logs it under the context's document and the given line. Un-approvals and
// red copies take cost steps back through PostStock, not through this.
void UpdateCostPrice(const PostingContext& context, const QString& goodsNo, int inOutFlag, double quantity, double price,
                     const QVariant& serialNo = {});

// How UpdateOrderFinish finds the order line of a line.
inline constexpr int kKeyByRelatedOrder = 1; // RelatedOrderNo and OrderSerialNo (a stock document made from an order)
inline constexpr int kKeyByOwnLine = 2;      // the line's own OrderNo and SerialNo (the order's own lines)

// P_UpdateJXOrderFinishi for every line, the lines locked in ascending order and moved by one
// statement, then the finish flags of the orders moved: AddFlag 0 on approval and on a red copy (whose
// negated quantities take the progress back), 1 on un-approval. By its own lines, a red copy of
// an order moves the progress of the order it reverses (context.reversedOrderNo). Lines that
// point at no order line change nothing.
void UpdateOrderFinish(const PostingContext& context, const data::DataSet& lines, int addFlag, int jxFlag, int keyMode);

// P_UpdateManuFinishi for every line with a RelatedOrderNo (manufacture order, OrderSerialNo):
// add true adds the issued quantity, false subtracts it. A line whose issued quantity this lowers
// below its consumed quantity (UsedQty) is refused with ManuMaterialsConsumedRefused.
void UpdateManuFinish(const PostingContext& context, const data::DataSet& lines, bool add);

// The consumed quantity (UsedQty) of the manufacture-order line each finished-goods receipt line
// names (RelateOrderNo, OrderSerialNo): add true adds the line's Quantity, false subtracts it. The
// order lines are locked in ascending order and moved by one statement. A line whose consumed
// quantity this raises above its issued quantity (TakeQuantity) is refused, naming the goods.
void AddManuUsedQty(const PostingContext& context, const data::DataSet& receiptLines, bool add);

// Kinds of the return postings: 1 purchase, 2 sales.
inline constexpr int kPurchaseReturn = 1;
inline constexpr int kSalesReturn = 2;

// Adds the Quantity of each return-order line (negated when not positive) to ReturnQty of the
// order line it returns (RelateOrderNo, OrderSerialNo) in JHOrderDetail (kind 1) or
// XSOrderDetail (kind 2); any other kind raises std::invalid_argument.
void AddOrderReturnQty(const PostingContext& context, int kind, const data::DataSet& returnLines, bool positive);

// The same for the lines of a stock document made from a return order (RelatedOrderNo and
// OrderSerialNo name the return-order line): the order line is found through the return-order
// line in the statement itself. Any other kind than 1 or 2 does nothing.
void AddReturnQtyViaReturnOrder(const PostingContext& context, int kind, const data::DataSet& lines, bool positive);

} // namespace lumora::documents
