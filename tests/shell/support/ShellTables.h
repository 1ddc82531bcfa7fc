#pragma once

#include "accountdb/AccountDatabase.h"
#include "platform/db/Connection.h"

namespace lumora::test {

// The goods table the main window writes its "LayBy" row into, while the schema does not declare
// it yet.
inline void CreateGoodsTable(db::Connection& connection)
{
    if (!connection.scalar(connection.dialect().objectExistsSql(), {QStringLiteral("JBGoods")}).isValid())
        connection.execute(QStringLiteral("CREATE TABLE JBGoods (GoodsNo VARCHAR(20) NOT NULL PRIMARY KEY, "
                                          "GoodsCode VARCHAR(30) NOT NULL UNIQUE, GoodsName VARCHAR(100), BarCode VARCHAR(50), "
                                          "SalesType INTEGER, StopFlag INTEGER, DiscountFlag INTEGER, CombineFlag INTEGER, "
                                          "StoreFlag INTEGER, NewFlag INTEGER, DownLogNo INTEGER)"));
}

// The account database the main window works on: the real schema and seed rows (operator "001"
// is the administrator), plus the goods table.
inline void CreateShellTables(db::Connection& connection)
{
    accountdb::CreateAccountDatabase(connection);
    CreateGoodsTable(connection);
}

} // namespace lumora::test
