#pragma once

#include <QString>

#include "documents/postings/step/DocumentStep.h"
#include "framework/session/LoginContext.h"
#include "platform/dataset/DataSet.h"

namespace lumora::db {
class Connection;
}

// What the money documents of trade (expenses, payments, receipts) do to a stored document
// without a window: open it through its module statements, store a new one, run one of its
// steps. The windows go through the document bases instead; both end in the same postings.
namespace lumora::trade {

// The statements of a document kind: the header's and the lines' data numbers.
struct DocumentStatements {
    QString headerDataNo;
    QString lineDataNo;
};

// Opens the header (a.OrderNo bound) and the lines of one document through the module statements;
// an empty number opens both empty, shaped as the statements give them. A missing statement
// throws DocumentRefused("SQL语句存在语法错误").
void OpenDocument(db::Connection& connection, const DocumentStatements& statements, const QString& orderNo, data::DataSet& header,
                  data::DataSet& lines);

// Stores a new document entered into `header` (one row) and `lines`: the number is taken from
// the counter at once (typed into the header's OrderNo in numbering mode 2), written into the
// header and every line, and both are inserted in one transaction. Returns the number; throws on
// any failure with nothing stored.
QString StoreNewDocument(db::Connection& connection, const TAccountOptions& options, const QString& headerTable,
                         const QString& lineTable, const QString& counterKey, data::DataSet& header, data::DataSet& lines);

enum class StepKind { Approve, UnApprove, Red };

// Runs one step of a stored document through the document step, as its window does: the document
// opened by its statements, the lines narrowed to `lineFilter` (a dataset filter such as
// "PayOrderNo<>Null"; empty keeps them all).
documents::StepResult RunDocumentStep(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                      const documents::DocumentKind& kind, const DocumentStatements& statements,
                                      const QString& orderNo, StepKind step, const documents::Postings& postings,
                                      const QString& lineFilter = {});

} // namespace lumora::trade
