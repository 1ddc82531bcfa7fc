#pragma once

#include <QString>

#include "documents/kind/DocumentType.h"
#include "documents/service/DocumentService.h"
#include "framework/session/LoginContext.h"
#include "platform/dataset/DataSet.h"

namespace lumora::db {
class Connection;
}

// What the descriptions and services of the receipts, deliveries, expenses and payments share.
namespace lumora::trade {

// The check of a document settled at once (CollateType 1) without its settlement account:
// `message`, focus on the account's edit.
documents::DocumentCheck SettleAccountRequired(const QString& message);

// The options a document made without a window is numbered under: from the kind's counter in
// every numbering mode, nobody typing a number there.
TAccountOptions CounterNumbering(const TAccountOptions& options);

// Refuses the un-approval of a stored document that a payment document has paid or written off
// part of (PayAmount or AdjustAmount other than 0): DocumentRefused("该单已结款，不能反审核。"). The
// check goes with the posting's next statement that needs an answer (db::Connection::executeLater),
// which raises the refusal, before COMMIT at the latest.
void RefuseSettled(db::Connection& connection, const QString& headerTable, const QString& orderNo);

// Stores a new document entered without a window into `header` (one row) and `lines`, as its
// window's save does: the kind's totals written, the document validated and stored through
// documents::StoreDocument, numbered from the kind's counter whatever the numbering mode (nobody
// types a number here). Returns the number or the refusal; a database failure throws with
// nothing stored.
documents::SaveResult StoreEnteredDocument(db::Connection& connection, const TAccountOptions& options, const documents::DocumentType& type,
                                           data::DataSet& header, data::DataSet& lines);

} // namespace lumora::trade
