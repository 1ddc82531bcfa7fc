#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "framework/session/LoginContext.h"
#include "platform/dataset/DataSet.h"

namespace lumora::db {
class Connection;
}

namespace lumora::documents {

// How a document kind's red copy differs from the document it reverses. The progress columns
// (reset) are the kind's progress: a copy and every new document start them at 0 as well.
struct RedCopyColumns {
    QStringList negatedHeader; // header amounts negated (Amount, CKAmount, PayAmount, ...)
    QStringList resetHeader;   // header progress columns set to 0 (FinishFlag, ...)
    QStringList negatedLines;  // line quantities and amounts negated (Quantity, Amount, ...)
    QStringList resetLines;    // line progress quantities set to 0 (InStoreQty, ReturnQty, ...)
    // Header money that the kind's steps and the payments settle (PayAmount, AdjustAmount), never
    // the entry: a new document or a copy starts it at 0, an edited one keeps its stored value.
    QStringList settledHeader;
    // Lines whose column is Null or empty are dropped; empty keeps every line (money documents).
    QString goodsColumn = QStringLiteral("GoodsNo");
};

// What the red copy is stored as.
struct RedCopyRequest {
    QString headerTable;
    QString lineTable;
    QString counterKey;     // JBBill.BillName of the kind: the copy's number
    RedCopyColumns columns;
    QString redMan;         // the operator's user name
    // "YYYY-MM-DD": RedDate, asked for once the copy's number is drawn (the step's date comes
    // with the state claim's answer, which travels with the number).
    std::function<QString()> serverDate;
};

// The stored red copy: its number and its rows, which the reversal posts.
struct RedCopy {
    QString orderNo;
    std::unique_ptr<data::DataSet> header;
    std::unique_ptr<data::DataSet> lines;
};

// Stores the red copy of the shown document (header positioned on it, its lines) and returns it:
// both are copied in memory (DataSet::clone), the copy takes a new number from the
// kind's counter (taken at once, whatever the numbering mode), RedFlag 1, RedMan, RedDate, Memo
// "冲红单据[" + reversed number + "]", HasRed 0, the columns negated and reset as described, and
// is stored by the one store of a document's rows (StoreDocumentRows, sent with the posting's next
// statement that needs an answer). Every other column keeps the reversed document's value, its
// approval included. Joins the caller's transaction; a counter that is
// missing throws DocumentRefused("取单号失败！", translated) without showing a message.
RedCopy MakeRedCopy(db::Connection& connection, const TAccountOptions& options, const RedCopyRequest& request,
                    const data::DataSet& header, const data::DataSet& lines);

} // namespace lumora::documents
