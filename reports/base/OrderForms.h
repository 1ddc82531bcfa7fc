#pragma once

#include <QString>
#include <QStringList>

namespace lumora::reports {

// The document window of a document-type name as the all-documents query shows it ("调拨单" →
// "TfrmCKMove"); empty for any other text, a name differing by a space or a bracket included.
QString DocumentWindowOfTypeName(const QString& typeName);
// Every document-type name that opens a window, in the table's order.
QStringList DocumentTypeNames();

} // namespace lumora::reports
