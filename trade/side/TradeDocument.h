#pragma once

#include <QString>
#include <QVariantMap>

#include "documents/kind/DocumentType.h"
#include "platform/dataset/DataSet.h"
#include "trade/side/SideDescription.h"

namespace lumora::db {
class Connection;
}

// What the descriptions and services of the receipts, deliveries, expenses and payments share.
namespace lumora::trade {

// The check of a document settled at once (CollateType 1) without its settlement account:
// `message`, focus on the account's edit.
documents::DocumentCheck SettleAccountRequired(const QString& message);

// Refuses the un-approval of a stored document that a payment document has paid or written off
// part of (PayAmount or AdjustAmount other than 0): DocumentRefused("该单已结款，不能反审核。"). The
// check goes with the posting's next statement that needs an answer (db::Connection::executeLater),
// which raises the refusal, before COMMIT at the latest.
void RefuseSettled(db::Connection& connection, const QString& headerTable, const QString& orderNo);

// A goods line given as columns by name (for documents::DocumentService::Save), priced as the line
// arithmetic prices one entered in a window: DisCount 100, Price = OrigPrice × DisCount / 100 (to
// the price decimals) and UnitPrice = Price where the line gives none; the side's amount before tax (BuyAmount /
// SaleAmount) = Quantity × Price, TaxAmount = that × TaxRate / 100 and Amount their sum, each
// rounded to money.
QVariantMap PricedLine(const SideDescription& side, QVariantMap line);

// The header columns a new order or return order takes before its own: not approved, reversed,
// finished nor stopped, no discount or tax on the whole, no generated document linked yet.
QVariantMap NewOrderHeader(const SideDescription& side);

} // namespace lumora::trade
