#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include "documents/postings/step/DocumentStep.h"
#include "framework/session/LoginContext.h"
#include "stock/common/StockDocumentType.h"

namespace lumora::db {
class Connection;
}

namespace lumora::stock {

// How a save ended: the number stored under, or the message of the failure (translated) with the
// control a window would focus.
struct StockSaveResult {
    QString orderNo;
    QString error;
    QString control;
    bool saved() const { return error.isEmpty(); }
};

// One kind of document without a window: what the window's actions do, over a connection, for
// programs that build documents (the demonstration account set, tests, imports). Every step runs
// in one transaction of its own on the given connection.
class StockDocumentService {
public:
    StockDocumentService(db::Connection& connection, const TAccountOptions& options, QString userName,
                         const StockDocumentType& type);

    // Stores a new document: the header's columns and the lines' columns by name (lines that do not
    // count under the kind's line predicate left out, the others' SerialNo numbered 1, 2, ... where
    // a line gives none; OrderDate the server time and Operator the user where the header gives
    // none; the kind's line products computed where a line gives none). The totals are written,
    // the document validated, then numbered:
    // typed (OrderNo, refused when empty) in numbering mode 2, else from the kind's counter. A
    // column the tables lack is refused.
    StockSaveResult Save(const QVariantMap& header, const QList<QVariantMap>& lines);
    // The stored document approved, un-approved, red-reversed (result.orderNo: the red copy) with
    // the kind's postings, each in one transaction; refused as the window refuses.
    documents::StepResult Approve(const QString& orderNo);
    documents::StepResult UnApprove(const QString& orderNo);
    documents::StepResult Red(const QString& orderNo);
    // Deletes a stored document that is not approved; the refusal's or failure's text, empty when
    // done.
    QString Delete(const QString& orderNo);

private:
    documents::StepResult runStep(const QString& orderNo,
                                  documents::StepResult (documents::DocumentStep::*run)(data::DataSet&, data::DataSet&,
                                                                                         const documents::Postings&),
                                  const documents::Postings& postings);

    db::Connection& m_connection;
    TAccountOptions m_options;
    QString m_userName;
    const StockDocumentType& m_type;
};

// Save, then approve: the one call that makes an approved document of a kind. The number of the
// approved document, or the message of the step that failed (the saved document stays stored
// unapproved when its approval fails).
StockSaveResult CreateApprovedStockDocument(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                            const StockDocumentType& type, const QVariantMap& header,
                                            const QList<QVariantMap>& lines);

} // namespace lumora::stock
