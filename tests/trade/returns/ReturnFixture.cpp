#include "tests/trade/returns/ReturnFixture.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace lumora::test {

void CreateReturnFixture(db::Connection& c)
{
    c.execute(QStringLiteral("INSERT INTO JBStore (StoreNo, StoreCode, StoreName) VALUES ('W1', 'W1', 'Store W1')"));
    c.execute(QStringLiteral("INSERT INTO JBSupplier (SupplierNo, SupplierCode, SupplierName) VALUES ('S1', 'S1', 'Supplier S1')"));
    c.execute(QStringLiteral("INSERT INTO JBClient (ClientNo, ClientCode, ClientName) VALUES ('C1', 'C1', 'Client C1')"));
    for (const auto& [goods, cost] : {std::pair{"G1", 5.0}, std::pair{"G2", 2.0}}) {
        c.execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName, BaseUnit, CostPrice) VALUES (?, ?, ?, 'pcs', ?)"),
                  {QLatin1String(goods), QStringLiteral("C") + QLatin1String(goods), QStringLiteral("Goods ") + QLatin1String(goods), cost});
        c.execute(QStringLiteral("INSERT INTO CKCurrStore (StoreNo, GoodsNo, Quantity, CostPrice, Amount) VALUES ('W1', ?, 100, ?, ?)"),
                  {QLatin1String(goods), cost, cost * 100});
    }
    struct Order {
        const char* header;
        const char* lines;
        const char* number;
        const char* partnerColumn;
        const char* partner;
        const char* amountColumn;
        const char* progressColumn;
    };
    for (const Order& o : {Order{"JHOrder", "JHOrderDetail", "PO1", "SupplierNo", "S1", "BuyAmount", "InStoreQty"},
                           Order{"XSOrder", "XSOrderDetail", "SO1", "ClientNo", "C1", "SaleAmount", "OutStoreQty"}}) {
        c.execute(QStringLiteral("INSERT INTO %1 (OrderNo, OrderDate, %2, StoreNo, Discount, TaxRate, CheckFlag, CheckMan) "
                                 "VALUES (?, '2026-12-01 09:00:00', ?, 'W1', 95, 13, 1, 'boss')")
                      .arg(QLatin1String(o.header), QLatin1String(o.partnerColumn)),
                  {QLatin1String(o.number), QLatin1String(o.partner)});
        const QString insert = QStringLiteral("INSERT INTO %1 (OrderNo, SerialNo, GoodsNo, Quantity, Unit, UnitRate, UnitQuantity, OrigPrice, "
                                              "Price, UnitPrice, DisCount, TaxRate, %2, Amount, %3, ReturnQty) "
                                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 100, ?, ?, ?, ?, ?)")
                                   .arg(QLatin1String(o.lines), QLatin1String(o.amountColumn), QLatin1String(o.progressColumn));
        const QString number = QLatin1String(o.number);
        c.execute(insert, {number, 1, QStringLiteral("G1"), 10.0, QStringLiteral("pcs"), 1.0, 10.0, 8.0, 8.0, 8.0, 13.0, 80.0, 90.4, 6.0, 2.0});
        c.execute(insert, {number, 2, QStringLiteral("G2"), 5.0, QStringLiteral("pcs"), 1.0, 5.0, 3.0, 3.0, 3.0, 0.0, 15.0, 15.0, 0.0, 0.0});
        c.execute(insert, {number, 7, QStringLiteral("G2"), 4.0, QStringLiteral("box"), 0.5, 2.0, 2.5, 2.5, 5.0, 0.0, 10.0, 10.0, 4.0, 0.0});
    }
}

QString SourceOrderOf(const trade::ReturnOrderKind& kind)
{
    return kind.trade->purchase() ? QStringLiteral("PO1") : QStringLiteral("SO1");
}

TAccountOptions ReturnOptions()
{
    TAccountOptions options;
    options.GetBillType = 1;
    options.OrderNoLength = 6;
    options.MinusStorage = false;
    options.StorageCountType = 0;
    return options;
}

QStringList ReturnSnapshot(db::Connection& connection, const QString& returnNo)
{
    const QList<std::pair<QString, QVariantList>> queries{
        {QStringLiteral("SELECT StoreNo, GoodsNo, Quantity, CostPrice, Amount FROM CKCurrStore ORDER BY StoreNo, GoodsNo"), {}},
        {QStringLiteral("SELECT GoodsNo, CostPrice FROM JBGoods ORDER BY GoodsNo"), {}},
        {QStringLiteral("SELECT SupplierNo, NeedPay, AdvanceAmount FROM JBSupplier ORDER BY SupplierNo"), {}},
        {QStringLiteral("SELECT ClientNo, NeedRecive, AdvanceAmount FROM JBClient ORDER BY ClientNo"), {}},
        {QStringLiteral("SELECT AccSubjectNo, Amount FROM JBAccountDetail ORDER BY AccSubjectNo"), {}},
        {QStringLiteral("SELECT SerialNo, InStoreQty, ReturnQty FROM JHOrderDetail ORDER BY SerialNo"), {}},
        {QStringLiteral("SELECT SerialNo, OutStoreQty, ReturnQty FROM XSOrderDetail ORDER BY SerialNo"), {}},
        {QStringLiteral("SELECT OrderNo, FinishFlag FROM JHOrder UNION ALL SELECT OrderNo, FinishFlag FROM XSOrder ORDER BY 1"), {}},
        {QStringLiteral("SELECT SerialNo, InStoreQty FROM JHReOrderDetail WHERE OrderNo=? UNION ALL "
                        "SELECT SerialNo, OutStoreQty FROM XSReOrderDetail WHERE OrderNo=? ORDER BY 1"),
         {returnNo, returnNo}},
    };
    QStringList rows;
    for (const auto& [sql, values] : queries) {
        QSqlQuery query(connection.database());
        query.setNumericalPrecisionPolicy(QSql::HighPrecision);
        query.prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values[i]);
        if (!query.exec())
            return {QStringLiteral("failed: ") + sql};
        while (query.next()) {
            QStringList row;
            for (int i = 0; i < query.record().count(); ++i) {
                const QVariant value = query.value(i);
                bool number = false;
                const double d = value.toDouble(&number);
                row << (value.isNull() ? QStringLiteral("null") : (number && i > 0 ? QString::number(d, 'f', 4) : value.toString()));
            }
            rows << row.join(QLatin1Char('|'));
        }
    }
    return rows;
}

} // namespace lumora::test
