#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include "documents/kind/DocumentType.h"
#include "documents/service/DocumentService.h"
#include "framework/session/LoginContext.h"

namespace lumora::db {
class Connection;
}
namespace lumora::data {
class DataSet;
}

// The finished-goods receipt: the product of a complete manufacture order into a warehouse at the
// cost of the materials it consumed.
namespace lumora::stock::production {

// The receipt's kind: tables, counter, statements, pick list, warehouse edit, the checks (the
// received quantity above zero first, then warehouse and product; no line is required) and the
// postings of PostManuReceipt.
const documents::DocumentType& ManuReceiptType();

// The unit cost of a receipt: its materials' cost over the received quantity (0 for a quantity
// that is not above zero, which the checks refuse).
double ReceiptUnitCost(double ckAmount, double quantity);

// The step's postings over the receipt `header` (one row) and its lines:
// - approval: refused ("该单没有生产单，不能审核。") before anything is posted for a receipt that
//   names no stored manufacture order, and ("该单的生产单未审核，不能审核。") when the order, read
//   under the lock of its row, is not approved; else the product's cost step at the header CKPrice
//   (logged), the product into the warehouse, the order's InStoreQty raised by the quantity (a
//   fully received order is marked complete) and each order line's UsedQty by the line's
//   quantity, refused (nothing changed) where that would consume more than the line has issued,
//   as when its issue was taken back since;
// - un-approval and red copy: the product's cost step undone from the cost log (in whatever
//   order the documents are taken back), the product out of the warehouse with the account set's
//   negative-stock check, InStoreQty and UsedQty lowered again; the order stays complete.
// The material lines are not posted to stock: they left with the issues.
void PostManuReceipt(const documents::PostingContext& context, const data::DataSet& header, const data::DataSet& lines);

// A receipt of `quantity` of the manufacture order taken as "选生产单" takes it: the order's product
// and department, the order's quantity as ManuQuantity, and its material lines with the quantity
// issued and not consumed, rescaled from what is left to receive to `quantity`. Empty when the
// order does not exist.
struct ReceiptDraft {
    QVariantMap header;
    QList<QVariantMap> lines;
};
ReceiptDraft DraftReceipt(db::Connection& connection, const QString& manuOrderNo, double quantity);

// Stores a new receipt through the document service with CKAmount the lines' cost and CKPrice the
// unit cost; refused as the window refuses, and then nothing is stored.
documents::SaveResult SaveManuReceipt(db::Connection& connection, const TAccountOptions& options, const QString& operatorName,
                                      QVariantMap header, const QList<QVariantMap>& lines);

} // namespace lumora::stock::production
