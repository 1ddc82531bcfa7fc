#pragma once

#include <QString>

#include <stdexcept>

namespace lumora::db {
class Connection;
}
namespace lumora::data {
class DataSet;
}

namespace lumora::documents {

// A change the document's state does not allow (approving an approved document, deleting an
// approved one). text() is the system's sentence, untranslated: the caller shows it translated.
class DocumentRefused : public std::runtime_error {
public:
    explicit DocumentRefused(QString text);
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// The state changes of a stored document. They run inside the caller's transaction; table and
// column names come from the document's window (checked against the safe-name pattern), every
// value is bound.

// Deletes a document's lines (none for a kind without a line table) and then its header. An approved document is refused with
// DocumentRefused("该单已审核，不能修改或者删除。") where the header has a CheckFlag column.
void DeleteOrderRows(db::Connection& connection, const QString& headerTable, const QString& lineTable, const QString& orderNo,
                     const QString& keyColumn = QStringLiteral("OrderNo"));

// Writes the state of a new document into the header row being entered: not approved, no red
// copy, not reversed — 0, not Null, so that a plain comparison finds it. Columns the header lacks
// are passed over.
void SetNewDocumentState(data::DataSet& header);

// Marks the document approved by checkMan on checkDate.
void SetChecked(db::Connection& connection, const QString& table, const QString& orderNo, const QString& checkDate,
                const QString& checkMan);
// Marks the document not approved: CheckMan an empty text, CheckDate Null.
void SetUnChecked(db::Connection& connection, const QString& table, const QString& orderNo);
// Marks the document reversed.
void SetHasRed(db::Connection& connection, const QString& table, const QString& orderNo);

// Reads and writes of one column of one stored document. Table and column names come from the
// document's kind (checked against the safe-name pattern); every value is bound. A document that
// does not exist reads as false or empty text.

// True when the column of the document is 1.
bool GetOrderFlag(db::Connection& connection, const QString& table, const QString& column, const QString& orderNo);

// True when the column is 1 in the first row (by OrderNo) generated from the document billOrderNo.
bool IsFlagSetByBillOrderNo(db::Connection& connection, const QString& table, const QString& column,
                            const QString& billOrderNo);

// The column of the document as text.
QString GetOrderFieldText(db::Connection& connection, const QString& table, const QString& column, const QString& orderNo);

// Writes one text column of one document inside the caller's transaction, sent with its next
// statement that needs an answer (Connection::executeLater); an empty value stores an empty text,
// not Null (how an un-approval unlinks a deleted generated document).
void SetOrderField(db::Connection& connection, const QString& table, const QString& orderNo, const QString& value,
                   const QString& column);

} // namespace lumora::documents
