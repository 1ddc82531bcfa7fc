#pragma once

#include <QString>

#include "platform/core/Currency.h"
#include "platform/db/Connection.h"

namespace lumora::masterdata {

// Where a partner or a settlement account keeps its opening amount and the current balance that
// the opening amount starts.
struct OpeningBalanceColumns {
    QString table;
    QString key;
    QString opening;
    QString balance;
};

const OpeningBalanceColumns& ClientOpeningBalance();   // JBClient: PreAmount → NeedRecive
const OpeningBalanceColumns& SupplierOpeningBalance(); // JBSupplier: PreAmount → NeedPay
const OpeningBalanceColumns& AccountOpeningBalance();  // JBAccountDetail: BeginAmount → Amount

// The current balance moves with the postings of other workstations while a dialog is open, so a
// save never writes the balance it read: it moves the stored balance by the change of the opening
// amount against the opening amount stored at the time of the save. A new row starts at its
// opening amount.
//
// Used inside the save's transaction: before() ahead of writing the row, after() once it is
// written. The dialog itself never writes the balance column.
class OpeningBalanceRule {
public:
    explicit OpeningBalanceRule(OpeningBalanceColumns columns);

    // Locks the stored row of `key` and remembers its opening amount; a key without a stored row
    // is a new row.
    void before(db::Connection& connection, const QString& key);
    // Moves the balance of `key` by the opening amount now stored minus the one remembered, in one
    // additive UPDATE; a new row's balance becomes its opening amount.
    void after(db::Connection& connection, const QString& key);

private:
    OpeningBalanceColumns m_columns;
    bool m_stored = false;
    Currency m_openingBefore;
};

} // namespace lumora::masterdata
