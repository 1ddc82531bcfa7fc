#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

#include "documents/postings/step/DocumentStep.h"
#include "documents/state/DocumentNames.h"
#include "platform/dataset/DataSet.h"

// The warehouse, finance and production documents share one life: new, save, validate, approve,
// un-approve, red reversal, delete and query. What one kind of them differs in is data: its
// tables, counter, statements, pick list, header edits, checks, totals, the columns its red copy
// negates and its postings. StockDocumentType holds that data; StockDocumentService (without a
// window) and TfrmStockDocument (the window) run every kind from it.
namespace lumora::stock {

// One check of a document's header, run in the order of the list after the date and before the
// lines. failure returns the untranslated message parts (see RequiredField) or an empty list.
struct StockCheck {
    QString control; // object name of the edit that takes the focus
    std::function<QStringList(const data::DataSet& header)> failure;
};

// The check of a required header field: empty (Null or blank text) fails with
// "【" + caption + "】" + "不能为空" + "！", each Chinese part translated.
StockCheck RequiredField(const QString& field, const QString& caption, const QString& control);

// A header column that a save fills with the sum of a line column, rounded to money.
struct HeaderSum {
    QString headerField;
    QString lineField;
};

// A line amount: result = Quantity × factor (the service fills it for lines that do not give it;
// the window's line arithmetic keeps it).
struct LineProduct {
    QString result; // CKAmount, Amount
    QString factor; // CKPrice, Price
};

// An edit of the header: a caption and an edit bound to nameField; with a lookup Tag of the
// document base (3 warehouse, 5 department, 6 salesman, 7 issuing warehouse, 8 receiving
// warehouse, ...) also a "..." button ("<objectName>Button"), both answered by the lookups.
// A read-only edit shows a value the document sets itself (times of a count, a total).
struct StockHeaderEdit {
    QString objectName; // suidbStoreName
    QString caption;    // 仓   库
    QString nameField;  // StoreName
    int tag = 0;
    bool readOnly = false;
};

// The postings of a kind, run inside the step's transaction (see documents::Postings): on
// approval, on un-approval, and over the red copy's lines on a red reversal.
struct StockPostings {
    documents::Postings approve;
    documents::Postings unApprove;
    documents::Postings red;
};

// A kind: its declared names (window, tables, counter, statements, pick list) and the rest of its
// description.
struct StockDocumentType : documents::DocumentNames {
    // The kind whose window is `className`, with the names declared for it.
    explicit StockDocumentType(const QString& className);

    // The line predicate: a line with any of these columns Null or empty does not count; it is
    // never stored nor posted (the first is the column of a blank grid row).
    QStringList lineKeys{QStringLiteral("GoodsNo")};
    // The footer: the first column shows "合计", the others their sums.
    QStringList footer;
    // The footer sums written into the header on save.
    QList<HeaderSum> totals;
    QList<LineProduct> lineProducts;
    QList<StockHeaderEdit> headerEdits;
    // The header checks after the date; the lines are checked last unless headerOnly.
    QList<StockCheck> checks;
    // What the red copy negates.
    documents::RedCopyColumns redCopy;
    StockPostings postings;
    bool redOffered = true;
    // What a red reversal of a kind without one answers.
    QString redRefusal = QStringLiteral("该单不能冲红。");
    // The header alone makes a document: the lines check is skipped, so a save may store none.
    bool headerOnly = false;
    // The base's line arithmetic is bound to the lines (quantities, prices and amounts follow
    // each other); false where every figure of a line is typed (money lines).
    bool calculatedLines = true;
    // The tool bar offers "拷贝单" (the shown document copied into a new one).
    bool copyOffered = false;

    // The step runner's view of the kind.
    documents::DocumentKind kind() const;
    // The dataset filter of the counting lines ("GoodsNo<>Null").
    QString lineFilter() const;
};

// Whether the current line of `lines` counts under the kind's line predicate.
bool LineCounts(const StockDocumentType& type, const data::DataSet& lines);
// Whether a line given as columns by name counts (names matched without regard to case, as the
// tables match them: rows read from PostgreSQL name their columns in lower case).
bool LineCounts(const StockDocumentType& type, const QVariantMap& line);
// Removes the lines that do not count (the current row posted first), so that only counting
// lines are totalled and stored.
void DropUncountedLines(const StockDocumentType& type, data::DataSet& lines);

// The first failed check of a document about to be saved: the message shown (translated) and the
// object name of the control to focus; an empty message when the document passes.
struct StockValidation {
    QString message;
    QString control;
    bool failed() const { return !message.isEmpty(); }
};

// The checks of the common pattern in their order: OrderDate ("开单日期不能为空！", focus
// dbOrderDate), the kind's checks, then the lines ("单据明细不能为空！": no counting line among the
// visible lines).
StockValidation ValidateStockDocument(const StockDocumentType& type, const data::DataSet& header, const data::DataSet& lines);

// The transfer's lookup Tags (issuing and receiving warehouse) and the warehouse's.
inline constexpr int kStoreTag = 3;
inline constexpr int kOutStoreTag = 7;
inline constexpr int kInStoreTag = 8;

} // namespace lumora::stock
