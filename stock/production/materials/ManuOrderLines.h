#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace lumora::db {
class Connection;
}

// What the production documents take from a manufacture order: its material lines with the
// quantity each document offers, its product and what is left to receive, and the condition of
// the manufacture-order pick list.
namespace lumora::stock::production {

// What an order line offers: to an issue the quantity still to issue (Quantity − TakeQuantity), to
// a return the quantity issued (TakeQuantity), to a finished-goods receipt the quantity issued and
// not yet consumed (TakeQuantity − UsedQty); Null counts as 0. Every line is offered, also with 0
// or less.
enum class ManuOffer { ToIssue, ToReturn, ToReceive };

// One material line of a manufacture order with the goods' current cost.
struct ManuOrderLine {
    int serialNo = 0;
    QString goodsNo;
    QString goodsCode;
    QString goodsName;
    QString barCode;
    QString model;
    QString baseUnit;
    double offered = 0;
    double takeQuantity = 0;
    double usedQty = 0;
    double costPrice = 0;
};

// The order's material lines in line order.
QList<ManuOrderLine> ReadManuOrderLines(db::Connection& connection, const QString& orderNo, ManuOffer offer);

// The order's lines as document lines at the offered quantity: GoodsNo, BarCode, Quantity,
// CKPrice (the goods' cost), CKAmount, the order and line they come from (RelatedOrderNo, or
// RelateOrderNo for a receipt, and OrderSerialNo) and for a receipt TakeQuantity and UsedQty.
QList<QVariantMap> OfferedDocumentLines(db::Connection& connection, const QString& orderNo, ManuOffer offer);

// A manufacture order as a finished-goods receipt takes it.
struct ManuOrderHead {
    QString orderNo;
    QString goodsNo;
    QString goodsCode;
    QString goodsName;
    QString model;
    QString baseUnit;
    QString departmentNo;
    double quantity = 0;   // the order's quantity
    double toReceive = 0;  // Quantity − InStoreQty
};

std::optional<ManuOrderHead> ReadManuOrderHead(db::Connection& connection, const QString& orderNo);

// The manufacture orders a document of the department may take: approved ones, not complete for
// an issue or a return, complete for a receipt (a condition of the condition builder, header
// aliased a).
QString ManuOrderPickCondition(const QString& departmentNo, bool complete);

} // namespace lumora::stock::production
