/*
 * Draws the next document number from a counter, handing the numbering the header tables that must
 * not hold that number yet, and turns an empty result into a DocumentRefused.
 */
#include "documents/state/CounterNumbers.h"

#include <QStringList>

#include "documents/state/DocumentMessages.h"
#include "documents/state/DocumentNames.h"
#include "documents/state/DocumentState.h"
#include "framework/keys/Keys.h"

namespace lumora::documents {

namespace {

// The header tables of the kinds numbered by the counter.
QStringList numberedTables(const QString& counter, const QString& headerTable)
{
    QStringList tables;
    const auto add = [&](const QString& table) {
        if (!table.isEmpty() && !tables.contains(table, Qt::CaseInsensitive))
            tables << table;
    };
    for (const DocumentNames& kind : DeclaredDocuments()) {
        if (kind.counterKey.compare(counter, Qt::CaseInsensitive) == 0)
            add(kind.headerTable);
    }
    // Added last and through the same test, so an empty name, or one the declared kinds already
    // gave in another case, changes nothing.
    add(headerTable);
    return tables;
}

} // namespace

QString TakeNumberInStep(db::Connection& connection, const TAccountOptions& options, const QString& counter, const QString& headerTable)
{
    const QString number = NewOrderNo(connection, options, counter, 1, UnknownCounter::Silent, numberedTables(counter, headerTable));
    if (number.isEmpty())
        throw DocumentRefused(CounterFailedText());
    return number;
}

} // namespace lumora::documents
