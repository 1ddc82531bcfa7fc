#include "documents/state/CounterNumbers.h"

#include "documents/state/DocumentMessages.h"
#include "documents/state/DocumentState.h"
#include "framework/keys/Keys.h"

namespace lumora::documents {

QString TakeNumberInStep(db::Connection& connection, const TAccountOptions& options, const QString& counter)
{
    const QString number = NewOrderNo(connection, options, counter, 1, UnknownCounter::Silent);
    if (number.isEmpty())
        throw DocumentRefused(CounterFailedText());
    return number;
}

} // namespace lumora::documents
