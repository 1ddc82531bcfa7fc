/*
 * Reads and writes the bills of materials for the bill windows. A listing finds the matching
 * products, explodes each one against bills held in memory and adds the names from a goods table
 * that was read once. Saving replaces a product's components as a whole, after a check that no
 * cycle would arise.
 */
#include "stock/production/bom/BomStructure.h"

#include <QSqlQuery>

#include "documents/state/DocumentState.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "stock/production/BomExplosion.h"

namespace lumora::stock::production {

namespace {

// For a key that was not read, the names stay empty and the cost 0, but the goods number is still
// filled in, so the row can be identified.
BomGoods goodsOf(const QHash<QString, BomGoods>& goods, const QString& goodsNo)
{
    BomGoods found = goods.value(goodsNo);
    found.goodsNo = goodsNo;
    return found;
}

} // namespace

QStringList FindBomProducts(db::Connection& connection, const QString& code, const QString& name)
{
    const db::Dialect& dialect = connection.dialect();
    QString sql = QStringLiteral("SELECT DISTINCT a.GoodsNo FROM JBGoodsCombine a LEFT JOIN JBGoods b ON a.GoodsNo=b.GoodsNo WHERE 1=1");
    QVariantList values;
    // Each text that is given adds one condition and one value in the same step, which keeps the
    // placeholders and values in the same order. With both texts empty, the WHERE 1=1 stands alone
    // and all products are returned.
    for (const auto& [column, text] : {std::pair{QStringLiteral("b.GoodsCode"), code}, std::pair{QStringLiteral("b.GoodsName"), name}}) {
        if (text.isEmpty())
            continue;
        sql += QStringLiteral(" AND ") + dialect.caseInsensitiveLike(column);
        // The user's text is escaped before the wildcards go around it, so a typed % is searched
        // for as a character.
        values << QLatin1Char('%') + db::Dialect::escapeLike(text) + QLatin1Char('%');
    }
    QSqlQuery rows = connection.exec(sql + QStringLiteral(" ORDER BY a.GoodsNo"), values);
    QStringList products;
    while (rows.next())
        products << rows.value(0).toString();
    return products;
}

QHash<QString, BomGoods> ReadBomGoods(db::Connection& connection)
{
    QHash<QString, BomGoods> goods;
    QSqlQuery rows = connection.exec(
        QStringLiteral("SELECT GoodsNo, GoodsCode, GoodsName, Model, BaseUnit, CostPrice FROM JBGoods g WHERE EXISTS "
                       "(SELECT 1 FROM JBGoodsCombine c WHERE c.GoodsNo=g.GoodsNo OR c.CGoodsNo=g.GoodsNo)"));
    while (rows.next()) {
        const QString key = rows.value(0).toString();
        goods.insert(key, {key, rows.value(1).toString(), rows.value(2).toString(), rows.value(3).toString(), rows.value(4).toString(),
                           rows.value(5).toDouble()});
    }
    return goods;
}

QList<ExpandRow> Expand(db::Connection& connection, const QString& code, const QString& name)
{
    // Bills and goods are read once, before the loop, so the number of queries does not grow with
    // the products or the depth of their bills.
    const masterdata::BillOfMaterials bill = masterdata::BillOfMaterials::Read(connection);
    const QHash<QString, BomGoods> goods = ReadBomGoods(connection);
    QList<ExpandRow> rows;
    for (const QString& product : FindBomProducts(connection, code, name)) {
        const BomGoods root = goodsOf(goods, product);
        // The default options apply: a cycle throws out of the whole listing, and perRoot leaves
        // the loss out, with loseRate only reported beside it.
        for (const BomRow& node : ExplodeBom(bill, product)) {
            ExpandRow row;
            row.rootNo = product;
            row.rootCode = root.goodsCode;
            row.rootName = root.goodsName;
            row.level = node.level;
            row.parentNo = node.parentNo;
            row.goods = goodsOf(goods, node.goodsNo);
            row.quantity = node.quantity;
            row.perRoot = node.perRoot;
            row.loseRate = node.loseRate;
            rows.append(row);
        }
    }
    return rows;
}

std::optional<BomNodeFigures> ReadBomNodeFigures(db::Connection& connection, const QString& goodsNo)
{
    QSqlQuery row = connection.exec(
        QStringLiteral("SELECT a.GoodsCode, a.GoodsName, a.Model, a.BaseUnit, c.GoodsTypeName, a.CostPrice, "
                       "(SELECT SUM(s.Quantity) FROM CKCurrStore s WHERE s.GoodsNo=a.GoodsNo) "
                       "FROM JBGoods a LEFT JOIN JBGoodsType c ON a.GoodsTypeNo=c.GoodsTypeNo WHERE a.GoodsNo=?"),
        {goodsNo});
    if (!row.next())
        return std::nullopt;
    return BomNodeFigures{row.value(0).toString(), row.value(1).toString(), row.value(2).toString(), row.value(3).toString(),
                          row.value(4).toString(), row.value(5).toDouble(), row.value(6).toDouble()};
}

void ReplaceBomComponents(db::Connection& connection, const QString& product, const QList<masterdata::BomComponent>& components)
{
    db::Transaction transaction(connection);
    QStringList keys;
    for (const masterdata::BomComponent& component : components)
        keys << component.goodsNo;
    // Read inside the transaction, so that the bills another workstation saved count.
    if (masterdata::BillOfMaterials::Read(connection).closesCycle(product, keys))
        throw documents::DocumentRefused(masterdata::BomCycleMessage());
    // The old lines go first, so components dropped from the list disappear and the rest are
    // written anew. An empty list leaves the product without a bill, and FindBomProducts then no
    // longer returns it.
    connection.execute(QStringLiteral("DELETE FROM JBGoodsCombine WHERE GoodsNo=?"), {product});
    for (const masterdata::BomComponent& component : components)
        connection.execute(QStringLiteral("INSERT INTO JBGoodsCombine (GoodsNo, CGoodsNo, Quantity, LoseRate) VALUES (?, ?, ?, ?)"),
                           {product, component.goodsNo, component.quantity, component.loseRate});
    // Only here do the delete and the inserts take effect together; an exception on the way leaves
    // without the commit.
    transaction.commit();
}

} // namespace lumora::stock::production
