#pragma once

#include <QString>

#include "framework/session/LoginContext.h"

namespace lumora::db {
class Connection;
}

namespace lumora::documents {

// The next number of a document counter (its JBBill.BillName), taken inside the caller's step and
// its transaction. A counter that is missing or gives no number refuses the step
// (DocumentRefused with CounterFailedText()) instead of the message the numbering would show: no
// message may be shown while the step's transaction is open.
// The number is never one already stored in the header table of a kind the counter numbers (the
// declared kinds', and `headerTable` when given): the counter moves past such numbers in the
// statement that draws, so the step's rollback cannot leave a counter that draws the stored number
// again on every try.
QString TakeNumberInStep(db::Connection& connection, const TAccountOptions& options, const QString& counter,
                         const QString& headerTable = {});

} // namespace lumora::documents
