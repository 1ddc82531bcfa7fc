#pragma once

#include <QString>

#include "framework/session/LoginContext.h"

namespace lumora::db {
class Connection;
}

namespace lumora::stock::production::planning {

// Stores the demonstration set's planning: a customer's order of office sets for December, its
// consolidation on 27 November 2026 (an approved plan for what the planning stock cannot deliver)
// and the requirements run of that plan on 28 November. Runs after the trade documents; throws
// std::runtime_error with the step's message when one fails.
void AddDemoPlanning(db::Connection& connection, const TAccountOptions& options, const QString& userName);

} // namespace lumora::stock::production::planning
