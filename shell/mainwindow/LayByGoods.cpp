#include "shell/mainwindow/LayByGoods.h"

#include "platform/db/Connection.h"

namespace lumora::shell {

bool EnsureLayByGoods(db::Connection& connection, const std::function<QString()>& newKey)
{
    // An account set whose schema holds no goods table has nothing to add the row to.
    if (!connection.scalar(connection.dialect().objectExistsSql(), {QStringLiteral("JBGoods")}).isValid())
        return false;
    const QString name = QStringLiteral("LayBy");
    const QString existsSql = QStringLiteral("SELECT COUNT(*) FROM JBGoods WHERE GoodsName = ?");
    if (connection.scalar(existsSql, {name}).toInt() > 0)
        return false;

    db::Transaction transaction(connection);
    // Asked again inside the transaction: another workstation may have created it meanwhile.
    if (connection.scalar(existsSql, {name}).toInt() > 0)
        return false;
    const qint64 downLogNo =
        connection.scalar(QStringLiteral("SELECT COALESCE(MAX(DownLogNo), 0) FROM JBGoods")).toLongLong() + 1;
    connection.execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName, BarCode, SalesType, StopFlag, "
                                      "DiscountFlag, CombineFlag, StoreFlag, NewFlag, DownLogNo) "
                                      "VALUES (?, ?, ?, ?, 0, 0, 0, 0, 1, 0, ?)"),
                       {newKey(), QStringLiteral("LayBy001"), name, QStringLiteral("LayBy001"), downLogNo});
    transaction.commit();
    return true;
}

} // namespace lumora::shell
