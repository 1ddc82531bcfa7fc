#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

#include "documents/kind/DocumentType.h"
#include "documents/postings/step/DocumentStep.h"
#include "framework/session/LoginContext.h"
#include "platform/dataset/DataSet.h"

namespace lumora::db {
class Connection;
}

namespace lumora::documents {

// How a save ended: the number stored under, or the message of the failure (translated) with the
// control a window would focus.
struct SaveResult {
    QString orderNo;
    QString error;
    QString control;
    bool saved() const { return error.isEmpty(); }
};

enum class StepKind { Approve, UnApprove, Red };

// Deletes the stored rows of a document inside the caller's transaction (DeleteOrderRows of the
// kind's tables unless a kind deletes more).
using StoredRowsDeleter = std::function<void(const QString& orderNo)>;

// The one store of a document entered into `header` (one row, the totals written) and `lines` (the
// counting lines): a new document (`isNew`) is numbered — typed (the header's OrderNo, refused with
// "【单据编号】不能为空！" when empty) in numbering mode 2, else from the kind's counter (refused with
// "取单号失败！") — and takes the state of a new document whatever the entry held: not approved, not
// red, not reversed (SetNewDocumentState), the kind's progress columns (`progress`: those its red
// copy resets, on the header and the lines) and its settled money at 0. An edited document keeps
// the approval, red state, progress and settled money of its stored row (KeepStoredDocumentState)
// and the progress of its stored lines (KeepStoredLineProgress); one deleted meanwhile is refused
// (DocumentRefused, ChangedMeanwhileText). The number is written into every line, and in one
// transaction the stored rows of an edited document are deleted (deleteStored) and header and
// lines inserted. Returns the number or the refusal with nothing stored; a database failure throws
// with nothing stored.
SaveResult StoreDocument(db::Connection& connection, const TAccountOptions& options, const DocumentNames& names, data::DataSet& header,
                         data::DataSet& lines, bool isNew, const StoredRowsDeleter& deleteStored, const RedCopyColumns& progress = {});

// A document entered into `header` (one row) and `lines` (the counting lines) saved as a save does
// it: the kind's totals written into the header, the document validated (ValidateDocument, the
// columns named by their captions), then stored (StoreDocument). The refusal of a check or of the
// store, or the number; a database failure throws with nothing stored.
SaveResult ValidateAndStoreDocument(db::Connection& connection, const TAccountOptions& options, const DocumentType& type,
                                    data::DataSet& header, data::DataSet& lines, bool isNew = true,
                                    const StoredRowsDeleter& deleteStored = {});

// Replaces the stored lines of the kind's document `orderNo` by `lines` (their OrderNo written, a
// window's after-post handler held back), inside the caller's transaction: for a step that
// completes its lines before it posts them (a count).
void StoreDocumentLines(db::Connection& connection, const DocumentNames& names, const QString& orderNo, data::DataSet& lines);

// The captions of the kind's header and line columns (XTSqlField of its statements).
ColumnCaptions ReadColumnCaptions(db::Connection& connection, const DocumentNames& names);

// The one open of a stored document for a step or a look: the header (a.OrderNo bound) and the
// lines through the kind's statements, as its window shows them; an empty number opens both empty,
// shaped as the statements give them. A missing statement throws DocumentRefused("SQL语句存在语法错误").
void OpenStoredDocument(db::Connection& connection, const DocumentNames& names, const QString& orderNo, data::DataSet& header,
                        data::DataSet& lines);

// One step of the document shown in `header` (positioned on its row) and `lines`: only the lines
// counting under the kind's predicate are posted (the filter is taken off again afterwards), with
// `postings` (an empty one posts nothing), in the step's own transaction.
StepResult RunDocumentStep(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                           const DocumentType& type, StepKind step, data::DataSet& header, data::DataSet& lines,
                           const Postings& postings);
// The kind's own postings of a step.
const Postings& PostingsOfStep(const DocumentType& type, StepKind step);

// One kind of document without a window: what the window's actions do, over a connection, for
// programs that build documents (the demonstration account set, tests, imports, the retail day-end).
// Every action runs in one transaction of its own on the given connection.
class DocumentService {
public:
    DocumentService(db::Connection& connection, const TAccountOptions& options, QString userName, const DocumentType& type);

    // Stores a new document: the header's columns and the lines' columns by name (lines that do not
    // count under the kind's line predicate left out, the others' SerialNo numbered 1, 2, ... where
    // a line gives none; OrderDate the server time and Operator the user where the header gives
    // none; CKPrice the goods' cost price where the kind takes it from the goods and a line gives
    // none; the kind's line products computed where a line gives none). The totals are written,
    // the document validated, then stored (StoreDocument). A column the tables lack is refused.
    SaveResult Save(const QVariantMap& header, const QList<QVariantMap>& lines);
    // Replaces a stored document that is not approved by the one given, under its number; refused
    // as the window refuses ("该单已审核，不能修改或者删除。" for an approved one, ChangedMeanwhileText
    // for one deleted meanwhile).
    SaveResult SaveEdited(const QString& orderNo, const QVariantMap& header, const QList<QVariantMap>& lines);
    // The stored document approved, un-approved, red-reversed (result.orderNo: the red copy) with
    // the kind's postings, each in one transaction; refused as the window refuses.
    StepResult Approve(const QString& orderNo);
    StepResult UnApprove(const QString& orderNo);
    StepResult Red(const QString& orderNo);
    StepResult Run(StepKind step, const QString& orderNo);
    // Deletes a stored document that is not approved; the refusal's or failure's text, empty when
    // done.
    QString Delete(const QString& orderNo);
    // Save, then approve: the number of the approved document, or the message of the step that
    // failed (the saved document stays stored unapproved when its approval fails).
    SaveResult CreateAndApprove(const QVariantMap& header, const QList<QVariantMap>& lines);

    const DocumentType& type() const { return m_type; }

private:
    SaveResult save(const QString& editedOrderNo, const QVariantMap& header, const QList<QVariantMap>& lines);

    db::Connection& m_connection;
    TAccountOptions m_options;
    QString m_userName;
    const DocumentType& m_type;
};

} // namespace lumora::documents
