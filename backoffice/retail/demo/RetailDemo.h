#pragma once

#include <QString>

#include "framework/session/LoginContext.h"

namespace lumora::db {
class Connection;
}

namespace lumora::retail {

// Stores a week of the demonstration set's counters, 23 to 29 November 2026, as the front end
// writes it: both shops' tickets (with and without a shop assistant, a return, payments by a
// stored-value card) and their cashiers' shifts; each day but the last is settled by the day-end
// that evening, so the last day's tickets wait for the back office. The goods sold are those the
// shop's warehouse holds most of once the trade documents are stored. Throws std::runtime_error
// with the day-end's message when a settlement is refused.
void AddDemoRetailWeek(db::Connection& connection, const TAccountOptions& options, const QString& userName);

} // namespace lumora::retail
