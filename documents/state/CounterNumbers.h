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
QString TakeNumberInStep(db::Connection& connection, const TAccountOptions& options, const QString& counter);

} // namespace lumora::documents
