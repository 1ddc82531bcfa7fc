#pragma once

#include <QString>

#include "framework/session/LoginContext.h"

namespace lumora::db {
class Connection;
}

namespace lumora::stock::production {

// Stores the demonstration set's production of its manufacture order on 30 November 2026: an
// issue of what is still to issue (as far as the warehouse holding most of the first material
// has it), a return of a tenth of the first material issued, the order's completion and the
// receipt of all it makes at the cost of the materials consumed, each approved. Runs after the
// manufacture order; throws std::runtime_error with the step's message when one fails.
void AddDemoProductionMaterials(db::Connection& connection, const TAccountOptions& options, const QString& userName);

} // namespace lumora::stock::production
