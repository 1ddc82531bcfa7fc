#pragma once

#include <QString>

#include "framework/session/LoginContext.h"

namespace lumora::db {
class Connection;
}

namespace lumora::trade {

// Stores the demonstration set's purchasing and sales documents through the document service of
// each kind, so stock, costs and balances are posted as an operator's work would post them: for
// each side (purchase first, so the sales find stock) orders of every settle type, a receipt or
// delivery imported from an approved order and partly settled by a payment, return orders,
// expenses of every expense type and payments of every pay type, each kind with an approved and an
// unapproved document, dated in November 2026 so the set is the same on every build. Prices are
// the goods' reference prices. Runs on a set holding the master data; throws std::runtime_error
// with the refusing service's message when a document cannot be stored or approved.
void AddDemoTradeDocuments(db::Connection& connection, const TAccountOptions& options, const QString& userName);

// The operator name the mobile-phone client writes into the documents it sends.
QString MobileClientOperator();
// The receipts and deliveries of the mobile client, stored as its operator after the other trade
// documents: per side one approved and one unapproved, late in November 2026.
void AddDemoMobileDocuments(db::Connection& connection, const TAccountOptions& options);

} // namespace lumora::trade
