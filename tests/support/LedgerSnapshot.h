#pragma once

#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

#include "platform/db/Connection.h"

namespace lumora::test {

// Every figure the postings move in an account database, one text line per row, so that an
// approval followed by its un-approval or red reversal can be shown to leave them as they were:
//   CKCurrStore      stock per warehouse and goods: Quantity, OccupyQty, LoseQty, CostPrice, Amount
//   JBGoods          the goods' CostPrice
//   CKCostLog        the cost steps, in the order they were taken
//   JBSupplier       NeedPay, AdvanceAmount          JBClient  NeedRecive, AdvanceAmount
//   JBAccountDetail  the settlement accounts' Amount
//   CKJHCheck, CKXSCheck, JHExpense, XSExpense   what is settled on them: PayAmount, AdjustAmount
//   JHOrderDetail, XSOrderDetail, JHReOrderDetail, XSReOrderDetail   the lines' progress
//   JHOrder, XSOrder, JHReOrder, XSReOrder       FinishFlag
//   SCManuOrderDetail TakeQuantity, UsedQty       SCManuOrder  InStoreQty, InAllFlag (Null read as 0)
// A line reads "<table> <key>|<key> <column>=<value> …", rows ordered by their keys. Values carry
// every stored digit: doubles in their shortest exact form, money as the engine stores it, Null
// written "Null". Tables the database lacks are passed over.
//
// Rows that hold nothing are left out, so that a row a posting created and its reversal emptied
// compares equal to no row: stock rows without quantity, loss, occupied quantity and amount (their
// cost price means nothing then), documents with nothing settled, order lines with no progress and
// orders not finished. Red copies are left out everywhere; a reversed document keeps what was
// settled on it (its red copy carries the negation), so its settled amounts are left out too.
// The last purchase price is not a figure here: an approval records it and no reversal takes it
// back.
struct LedgerSnapshot {
    QStringList lines;

    bool operator==(const LedgerSnapshot& other) const = default;
};

LedgerSnapshot TakeLedgerSnapshot(db::Connection& connection);

void PrintTo(const LedgerSnapshot& snapshot, std::ostream* os);

// Success when both snapshots hold the same lines; otherwise the failure lists the lines only
// `before` holds ("- ") and those only `after` holds ("+ ").
::testing::AssertionResult SameFigures(const LedgerSnapshot& before, const LedgerSnapshot& after);

} // namespace lumora::test
