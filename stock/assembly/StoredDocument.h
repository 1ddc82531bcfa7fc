#pragma once

#include <QString>
#include <QVariantList>

#include "documents/postings/step/DocumentStep.h"
#include "framework/session/LoginContext.h"

namespace lumora::db {
class Connection;
}

// Steps of a stored warehouse document run without a window: the document is read as stored and
// handed to its document step, which claims its state and runs the postings in one transaction.
namespace lumora::stock {

enum class StoredStep { Approve, UnApprove, Red };

documents::StepResult RunStoredStep(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                    const documents::DocumentKind& kind, const QString& orderNo, StoredStep step,
                                    const documents::Postings& postings);

// Inserts one row: the columns and their values in the same order (names are plain identifiers).
void InsertRow(db::Connection& connection, const QString& table, const QStringList& columns, const QVariantList& values);

} // namespace lumora::stock
