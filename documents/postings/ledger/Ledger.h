#pragma once

#include <QString>

#include "documents/postings/ledger/LedgerSide.h"
#include "documents/postings/procedures/Procedures.h"
#include "platform/core/Currency.h"

namespace lumora::db {
class Connection;
}
namespace lumora::data {
class DataSet;
}

// Balances and settlement amounts written by approvals, reversals and un-approvals. Every
// operation joins the caller's open transaction (it throws without one) and lets every failure
// propagate. Amounts change only by adding within one statement, exact to 4 decimals, so two
// workstations keep each other's amounts and a posting and its reversal cancel. `positive` adds
// the amount as given, false its negation. A key that names no row changes nothing.
namespace lumora::documents {

// Adds to the supplier's payable (NeedPay), or to its prepayment (AdvanceAmount) when toAdvance.
void UpdateSupplierAmount(db::Connection& connection, const QString& supplierNo, bool toAdvance, bool positive, Currency amount);
// Adds to the client's receivable (NeedRecive), or to its advance (AdvanceAmount) when toAdvance.
void UpdateClientAmount(db::Connection& connection, const QString& clientNo, bool toAdvance, bool positive, Currency amount);
// The side's partner: UpdateSupplierAmount or UpdateClientAmount.
void UpdatePartnerAmount(const LedgerSide& side, db::Connection& connection, const QString& partnerNo, bool toAdvance, bool positive,
                         Currency amount);
// Adds to the balance of the settlement account (JBAccountDetail.Amount by AccSubjectNo).
void UpdateAccountAmount(db::Connection& connection, const QString& accSubjectNo, bool positive, Currency amount);

// The last purchase prices of the lines' goods: the line's Price (a goods on several lines keeps
// the last line's price), bought on purchaseDate; lines without GoodsNo are passed over.
LastPurchasePrices LastPurchasePricesOf(const data::DataSet& lines, const QString& purchaseDate);
// Writes LastBuyDate and LastBuyPrice of every line's goods (LastPurchasePricesOf). One statement
// per db::kKeySlice goods.
void UpdateLastBuyPrice(db::Connection& connection, const data::DataSet& lines, const QString& purchaseDate);

// Adds the payment and the adjustment to PayAmount and AdjustAmount of a receipt (CKJHCheck) or a
// delivery (CKXSCheck); the caller passes signed amounts.
void AddCKJHCheckPayment(db::Connection& connection, const QString& orderNo, Currency adjustment, Currency payment);
void AddCKXSCheckPayment(db::Connection& connection, const QString& orderNo, Currency adjustment, Currency payment);
void AddStockDocumentPayment(const LedgerSide& side, db::Connection& connection, const QString& orderNo, Currency adjustment,
                             Currency payment);

// Adds each settlement line's NowCollated and Adjust to PayAmount and AdjustAmount of the
// document it settles (PayOrderNo): TableType 1 a stock document, 2 an expense. Any other type
// throws DocumentRefused before anything is written. The documents are locked in ascending order
// of table and number, so two payments settling the same documents never deadlock; each table's
// documents are then updated by one statement, the lines of one document added up.
void ApplyJHPayLines(db::Connection& connection, const data::DataSet& lines, bool positive);
void ApplyXSReceiveLines(db::Connection& connection, const data::DataSet& lines, bool positive);
void ApplyPaymentLines(const LedgerSide& side, db::Connection& connection, const data::DataSet& lines, bool positive);

// Sets PayAmount of one document of the table (an expense settled on approval) and clears its
// AdjustAmount.
void SetDocPayAmount(db::Connection& connection, const QString& table, const QString& orderNo, bool positive, Currency amount);

} // namespace lumora::documents
