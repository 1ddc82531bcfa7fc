#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace lumora::db {
class Connection;
}

namespace lumora::masterdata {

// One row of a bill: a component of a product, its quantity per unit of the product and its loss
// rate in per cent.
struct BomComponent {
    QString goodsNo;
    double quantity = 0;
    double loseRate = 0;
};

// The bills of materials of an account set (JBGoodsCombine), every level held in memory: read once,
// then walked as deep as the bills go without a query per level.
class BillOfMaterials {
public:
    // Every row, components of one product in the order of their goods keys.
    static BillOfMaterials Read(db::Connection& connection);

    void add(const QString& product, const BomComponent& component);
    // The direct components of a goods; empty for a goods without a bill.
    QList<BomComponent> componentsOf(const QString& product) const { return m_components.value(product); }
    bool hasComponents(const QString& product) const { return m_components.contains(product); }
    // The goods that have components, in key order.
    QStringList products() const;

    // Whether giving `product` these direct components would make it a component of itself, at
    // any level (the product's present components are replaced, not kept).
    bool closesCycle(const QString& product, const QStringList& components) const;

private:
    QHash<QString, QList<BomComponent>> m_components;
};

// The refusal of a bill that contains its own product, shown translated.
QString BomCycleMessage();

} // namespace lumora::masterdata
