#pragma once

#include <QString>

#include "framework/session/LoginContext.h"

namespace lumora::db {
class Connection;
}

namespace lumora::stock::production {

// Stores the demonstration set's manufacture order: on 29 November 2026 the storage department
// takes 200 office sets of the consolidation's approved plan into production, the materials those
// of the set's bill at their cost, and approves it, which books the 200 against the plan. Runs after
// the planning; throws std::runtime_error with the step's message when one fails.
void AddDemoManufactureOrder(db::Connection& connection, const TAccountOptions& options, const QString& userName);

} // namespace lumora::stock::production
