#pragma once

#include <QList>
#include <QString>

namespace lumora::db {
class Connection;
}

// A product's components as the documents that make or break a product read them (assembly and
// dismantling, manufacture orders, finished-goods receipts).
namespace lumora::stock {

// One component of a product (a JBGoodsCombine row with its goods): quantity per product unit and
// the component's current cost.
struct ComponentRow {
    QString goodsNo;
    QString goodsCode;
    QString goodsName;
    QString barCode;
    QString model;
    QString baseUnit;
    double quantity = 0;
    double costPrice = 0;
};

// The components of a product, one level deep, in the order of their codes.
QList<ComponentRow> ReadComponents(db::Connection& connection, const QString& productNo);

// A line's quantity after the header quantity changed from oldQuantity to newQuantity. A document
// whose quantity was 0 has lost the proportion: its lines are taken again from what one product
// needs, perUnit × newQuantity.
double RescaledQuantity(double lineQuantity, double perUnit, double oldQuantity, double newQuantity);

} // namespace lumora::stock
