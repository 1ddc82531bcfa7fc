#pragma once

#include "platform/db/Connection.h"

namespace lumora::test {

// The receipt and delivery tables with the columns the price helpers read (their full schema
// belongs to the document tables).
inline void CreateHelperTables(db::Connection& c)
{
    const char* const statements[] = {
        "CREATE TABLE CKJHCheck (OrderNo VARCHAR(30) PRIMARY KEY, SupplierNo VARCHAR(20), OrderDate VARCHAR(19))",
        "CREATE TABLE CKJHCheckDetail (OrderNo VARCHAR(30), SerialNo INTEGER, GoodsNo VARCHAR(20), Price DOUBLE PRECISION)",
        "CREATE TABLE CKXSCheck (OrderNo VARCHAR(30) PRIMARY KEY, ClientNo VARCHAR(20), OrderDate VARCHAR(19))",
        "CREATE TABLE CKXSCheckDetail (OrderNo VARCHAR(30), SerialNo INTEGER, GoodsNo VARCHAR(20), Price DOUBLE PRECISION)",
    };
    for (const char* sql : statements)
        c.execute(QString::fromLatin1(sql));
}

} // namespace lumora::test
