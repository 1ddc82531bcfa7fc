#pragma once

#include "platform/db/Connection.h"

namespace lumora::test {

// The operator, goods and internal-message tables the main window reads, as the account
// database declares them. Used until the account database's own schema builder is available here.
inline void CreateShellTables(db::Connection& connection)
{
    const bool postgres = connection.backend() == db::Backend::Postgres;
    const QString dateTime = postgres ? QStringLiteral("TIMESTAMP") : QStringLiteral("TEXT");
    connection.execute(QStringLiteral("CREATE TABLE JBUser (UserNo VARCHAR(20) NOT NULL PRIMARY KEY, "
                                      "UserCode VARCHAR(20) NOT NULL UNIQUE, UserName VARCHAR(50) NOT NULL, "
                                      "Password VARCHAR(50), StopFlag INTEGER DEFAULT 0, SystemFlag INTEGER DEFAULT 0)"));
    connection.execute(QStringLiteral("CREATE TABLE FZOAInfo (OAInfoNo %1, SendOperaterID VARCHAR(20) NOT NULL, "
                                      "ReceiveOperaterID VARCHAR(20) NOT NULL, SendTime %2, SendSubject VARCHAR(200), "
                                      "SendMsg TEXT, Flag INTEGER DEFAULT 0, ReceiveTime %2)")
                           .arg(connection.dialect().identityColumnType(), dateTime));
    connection.execute(QStringLiteral("CREATE TABLE JBGoods (GoodsNo VARCHAR(20) NOT NULL PRIMARY KEY, "
                                      "GoodsCode VARCHAR(30) NOT NULL UNIQUE, GoodsName VARCHAR(100), BarCode VARCHAR(50), "
                                      "SalesType INTEGER, StopFlag INTEGER, DiscountFlag INTEGER, CombineFlag INTEGER, "
                                      "StoreFlag INTEGER, NewFlag INTEGER, DownLogNo INTEGER)"));
}

} // namespace lumora::test
