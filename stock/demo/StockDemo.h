#pragma once

#include <QString>

#include "framework/session/LoginContext.h"

namespace lumora::db {
class Connection;
}

namespace lumora::stock {

// Stores the demonstration set's opening stock and warehouse and finance documents through the
// documents' own services: opening stock of every goods in the warehouses first, then of each kind
// an approved document and, where one costs little, an unapproved one, dated in November 2026.
// Runs on a set holding master data only; throws std::runtime_error with the service's message
// when a step fails.
void AddDemoStockDocuments(db::Connection& connection, const TAccountOptions& options, const QString& userName);

} // namespace lumora::stock
