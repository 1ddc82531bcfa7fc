#include "masterdata/goods/BillOfMaterials.h"

#include <QSet>
#include <QSqlQuery>

#include <algorithm>

#include "platform/db/Connection.h"

namespace lumora::masterdata {

BillOfMaterials BillOfMaterials::Read(db::Connection& connection)
{
    BillOfMaterials bill;
    QSqlQuery rows = connection.exec(
        QStringLiteral("SELECT GoodsNo, CGoodsNo, Quantity, LoseRate FROM JBGoodsCombine ORDER BY GoodsNo, CGoodsNo"));
    while (rows.next())
        bill.add(rows.value(0).toString(), {rows.value(1).toString(), rows.value(2).toDouble(), rows.value(3).toDouble()});
    return bill;
}

void BillOfMaterials::add(const QString& product, const BomComponent& component)
{
    m_components[product].append(component);
}

QStringList BillOfMaterials::products() const
{
    QStringList keys = m_components.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool BillOfMaterials::closesCycle(const QString& product, const QStringList& components) const
{
    // The product is part of itself when it can be reached from one of its new components; its own
    // present rows are never followed, since the walk stops on reaching it.
    QSet<QString> seen;
    QStringList pending = components;
    while (!pending.isEmpty()) {
        const QString goods = pending.takeLast();
        if (goods == product)
            return true;
        if (seen.contains(goods))
            continue;
        seen.insert(goods);
        for (const BomComponent& component : m_components.value(goods))
            pending.append(component.goodsNo);
    }
    return false;
}

QString BomCycleMessage()
{
    return QStringLiteral("物料清单存在循环引用！");
}

} // namespace lumora::masterdata
