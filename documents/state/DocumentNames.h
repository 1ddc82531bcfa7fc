#pragma once

#include <QList>
#include <QString>

#include "documents/state/DocumentTraits.h"

namespace lumora::documents {

// What names a kind of document: its window (class, form name, which is also its module number,
// and caption), its header and line tables, its counter row (JBBill.BillName), the statements of
// its window (XTSqlData numbers, header aliased a), its pick list, and the traits the bases and
// the postings switch on. Every kind is declared once, a row of data/documents/DocumentKinds.tsv.
struct DocumentNames {
    QString className;    // TfrmCKMove
    QString moduleNo;     // frmCKMove
    QString caption;      // 仓库调拨单
    QString headerTable;
    QString lineTable;    // empty for a document without lines
    QString counterKey;
    QString headerDataNo;
    QString lineDataNo;
    QString selectClass;  // TfrmSelectCKMove
    DocumentTraits traits;
};

// The declared names of the kind whose window class is `className`; throws std::out_of_range for a
// class no row declares.
const DocumentNames& DeclaredDocument(const QString& className);
// Every declared kind, in the order of the declarations.
const QList<DocumentNames>& DeclaredDocuments();
// One declaration written as a row of the table (its cells separated by TABs); throws
// std::invalid_argument for a row of another width or an unknown side or trait. A kind declared
// by a program of its own (a test's) reads its row through this.
DocumentNames ParseDocumentRow(const QString& row);

} // namespace lumora::documents
