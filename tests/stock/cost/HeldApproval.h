#pragma once

#include <QString>

#include "documents/kind/DocumentType.h"
#include "documents/postings/step/DocumentStep.h"
#include "framework/session/LoginContext.h"
#include "platform/db/Connection.h"
#include "tests/support/Workstations.h"

namespace lumora::test {

// A fixed interleaving of two workstations: approves the stored document `orderNo` of `type` with
// the kind's own postings and keeps the step's transaction open after them, their locks held. Once
// the postings have reached the database it meets `posted` (where the other workstation waits to
// start its step); it commits when another connection waits for one of its locks (PostgreSQL) or
// after a moment (SQLite, whose writers wait in BEGIN for the whole transaction).
documents::StepResult ApproveHolding(db::Connection& connection, const TAccountOptions& options, const documents::DocumentType& type,
                                     const QString& orderNo, Meeting& posted);

} // namespace lumora::test
