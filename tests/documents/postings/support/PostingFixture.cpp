/*
 * Puts master rows into an account database and reads back what a posting left there, so a test
 * can set up, post and compare in a few lines. The add functions insert one row and hand back its
 * key, ready to be used in a document or a later query. Nothing here opens or commits a
 * transaction; the caller's connection carries that state throughout.
 */
#include "tests/documents/postings/support/PostingFixture.h"
#include "tests/support/DeclaredTraits.h"

#include "platform/db/Posting.h"

namespace lumora::test {

QString addGoods(db::Connection& connection, const QString& goodsNo, double costPrice)
{
    // The code differs from the key: goods "G1" gets code "CG1" and name "Goods G1", so a mix-up
    // of the two columns shows.
    connection.execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName, BaseUnit, CostPrice) VALUES (?, ?, ?, ?, ?)"),
                       {goodsNo, QStringLiteral("C") + goodsNo, QStringLiteral("Goods ") + goodsNo, QStringLiteral("pcs"), costPrice});
    return goodsNo;
}

QString addStore(db::Connection& connection, const QString& storeNo)
{
    connection.execute(QStringLiteral("INSERT INTO JBStore (StoreNo, StoreCode, StoreName) VALUES (?, ?, ?)"),
                       {storeNo, storeNo, QStringLiteral("Store ") + storeNo});
    return storeNo;
}

QString addSupplier(db::Connection& connection, const QString& supplierNo)
{
    connection.execute(QStringLiteral("INSERT INTO JBSupplier (SupplierNo, SupplierCode, SupplierName) VALUES (?, ?, ?)"),
                       {supplierNo, supplierNo, QStringLiteral("Supplier ") + supplierNo});
    return supplierNo;
}

QString addClient(db::Connection& connection, const QString& clientNo)
{
    connection.execute(QStringLiteral("INSERT INTO JBClient (ClientNo, ClientCode, ClientName) VALUES (?, ?, ?)"),
                       {clientNo, clientNo, QStringLiteral("Client ") + clientNo});
    return clientNo;
}

std::unique_ptr<data::DataSet> openRows(db::Connection& connection, const QString& table, const QString& orderNo)
{
    // The table name is spliced into the SQL text and cannot be bound, so it is checked first; the
    // order number is bound.
    db::Dialect::requireSafeIdentifier(table);
    auto rows = std::make_unique<data::DataSet>();
    // CKJHCheckDetail is sorted by SerialNo, CKJHCheck is not. The suffix match is case-sensitive.
    const bool lines = table.endsWith(QStringLiteral("Detail"));
    rows->open(connection,
               QStringLiteral("SELECT * FROM %1 WHERE OrderNo=?%2").arg(table, lines ? QStringLiteral(" ORDER BY SerialNo") : QString()),
               {orderNo});
    return rows;
}

documents::PostingContext postingContext(db::Connection& connection, const QString& moduleNo)
{
    // The values are positional and must follow PostingContext's order. The fixed date keeps runs
    // independent of the day.
    return documents::PostingContext{connection,
                                     test::DeclaredTraits(moduleNo),
                                     documents::PostingKind::Approve,
                                     QStringLiteral("Checker"),
                                     false,
                                     0,
                                     QString(),
                                     QString(),
                                     QString(),
                                     QString(),
                                     documents::KnownServerDate(QStringLiteral("2026-12-13"))};
}

QString moneyText(db::Connection& connection, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(connection.database());
    // Set before the query runs, so that decimals arrive as text and are not rounded through a
    // double.
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    query.prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    // A failed statement and an empty result give the same marker, so a comparison fails visibly
    // without an exception.
    if (!query.exec() || !query.next())
        return QStringLiteral("<no row>");
    return db::moneyFromDatabase(query.value(0)).toString(4);
}

TAccountOptions sequentialNumbers()
{
    TAccountOptions options;
    options.GetBillType = 1;
    options.OrderNoLength = 4;
    return options;
}

} // namespace lumora::test
