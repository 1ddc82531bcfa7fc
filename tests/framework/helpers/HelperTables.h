#pragma once

#include "platform/db/Connection.h"

namespace lumora::test {

// The goods, customer, stock and receipt/delivery tables with the columns the price, stock and
// visibility helpers read (their full schema belongs to the master-data and document tables).
inline void CreateHelperTables(db::Connection& c)
{
    const char* const statements[] = {
        "CREATE TABLE JBGoods (GoodsNo VARCHAR(20) PRIMARY KEY, GoodsCode VARCHAR(20), CostPrice DOUBLE PRECISION, "
        "MaxBPrice DOUBLE PRECISION, MinSPrice DOUBLE PRECISION, StopFlag INTEGER, DiscountFlag INTEGER, StoreFlag INTEGER, "
        "CombineFlag INTEGER, NewFlag INTEGER)",
        "CREATE TABLE JBClient (ClientNo VARCHAR(20) PRIMARY KEY, OperatorRight VARCHAR(200))",
        "CREATE TABLE CKCurrStore (StoreNo VARCHAR(20), GoodsNo VARCHAR(20), Quantity DOUBLE PRECISION)",
        "CREATE TABLE CKJHCheck (OrderNo VARCHAR(30) PRIMARY KEY, SupplierNo VARCHAR(20), OrderDate VARCHAR(19))",
        "CREATE TABLE CKJHCheckDetail (OrderNo VARCHAR(30), SerialNo INTEGER, GoodsNo VARCHAR(20), Price DOUBLE PRECISION)",
        "CREATE TABLE CKXSCheck (OrderNo VARCHAR(30) PRIMARY KEY, ClientNo VARCHAR(20), OrderDate VARCHAR(19))",
        "CREATE TABLE CKXSCheckDetail (OrderNo VARCHAR(30), SerialNo INTEGER, GoodsNo VARCHAR(20), Price DOUBLE PRECISION)",
    };
    for (const char* sql : statements)
        c.execute(QString::fromLatin1(sql));
}

} // namespace lumora::test
