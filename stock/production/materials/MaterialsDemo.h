#pragma once

#include <QString>

#include "framework/session/LoginContext.h"

namespace lumora::db {
class Connection;
}

namespace lumora::stock::production {

// Stores the demonstration set's production of its manufacture order: on 29 November 2026 the
// purchase of the materials the warehouse holding most of the first material lacks, and on 30
// November the issue of the whole bill, the return of what two sets would have taken (whole units),
// the order's completion and the receipt of the sets made at the cost of the materials they
// consumed, the bill's quantity of each per set; each document approved. Runs after the
// manufacture order; throws std::runtime_error with the step's message when one fails.
void AddDemoProductionMaterials(db::Connection& connection, const TAccountOptions& options, const QString& userName);

} // namespace lumora::stock::production
