#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "masterdata/goods/BillOfMaterials.h"

namespace lumora::db {
class Connection;
}

namespace lumora::stock::production {

// A goods as the bill windows name it.
struct BomGoods {
    QString goodsNo;
    QString goodsCode;
    QString goodsName;
    QString model;
    QString baseUnit;
    double costPrice = 0;
};

// The products whose code and name contain the texts (an empty text restricts nothing): every goods
// that has components, intermediate products included, in key order.
QStringList FindBomProducts(db::Connection& connection, const QString& code, const QString& name);

// Every goods that is a product or a component of a bill, by key, from one read.
QHash<QString, BomGoods> ReadBomGoods(db::Connection& connection);

// One printed row of a product's structure: the product itself (level 0), then each component
// below it in tree order.
struct ExpandRow {
    QString rootNo;
    QString rootCode;
    QString rootName;
    int level = 0;
    QString parentNo;
    BomGoods goods;
    double quantity = 1; // per unit of the parent
    double perRoot = 1;  // per unit of the product
    double loseRate = 0;
};

// The structure of every product whose code and name contain the texts, read from the bills in
// memory. A bill that contains its own product refuses the whole list (documents::DocumentRefused
// with masterdata::BomCycleMessage).
QList<ExpandRow> Expand(db::Connection& connection, const QString& code, const QString& name);

// What the tree's panel shows of a goods: its cost price from the goods row and its stock summed
// over every warehouse.
struct BomNodeFigures {
    QString goodsCode;
    QString goodsName;
    QString model;
    QString baseUnit;
    QString goodsTypeName;
    double costPrice = 0;
    double stockQuantity = 0;
};
std::optional<BomNodeFigures> ReadBomNodeFigures(db::Connection& connection, const QString& goodsNo);

// Replaces the direct components of a product in one transaction (the caller's, when one is open).
// Components that would make the product part of itself at any level are refused
// (documents::DocumentRefused with masterdata::BomCycleMessage) and the stored bill stays as it was.
void ReplaceBomComponents(db::Connection& connection, const QString& product, const QList<masterdata::BomComponent>& components);

} // namespace lumora::stock::production
