#pragma once

#include <QString>
#include <QVariantList>

#include <memory>

#include "documents/state/PostingContext.h"
#include "framework/session/LoginContext.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/Connection.h"

namespace lumora::test {

// The master rows postings write to: goods, warehouses, suppliers, clients (settlement accounts
// come with the account set: "00000001" and "00000002"). Each returns the key it inserted.
QString addGoods(db::Connection& connection, const QString& goodsNo, double costPrice = 0);
QString addStore(db::Connection& connection, const QString& storeNo);
QString addSupplier(db::Connection& connection, const QString& supplierNo);
QString addClient(db::Connection& connection, const QString& clientNo);

// A dataset opened on the rows of one document: "SELECT * FROM table WHERE OrderNo=?" (lines by
// SerialNo).
std::unique_ptr<data::DataSet> openRows(db::Connection& connection, const QString& table, const QString& orderNo);

// A context for postings run straight from a test, inside the caller's transaction.
documents::PostingContext postingContext(db::Connection& connection, const QString& moduleNo = QStringLiteral("frmCKJHOrder"));

// Options numbering documents by type with four digits ("<prefix>0001").
TAccountOptions sequentialNumbers();

// A money column read exactly.
QString moneyText(db::Connection& connection, const QString& sql, const QVariantList& values = {});

} // namespace lumora::test
