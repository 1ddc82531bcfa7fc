#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

#include "documents/kind/LookupTag.h"
#include "documents/postings/step/DocumentStep.h"
#include "documents/state/DocumentNames.h"
#include "platform/dataset/DataSet.h"

// Every business document lives one life: new, save, validate, approve, un-approve, red reversal,
// delete and query. What one kind differs in is data: its declared names (window, tables, counter,
// statements, pick list, traits), its header edits, checks, totals, line predicate, the columns its
// red copy negates, the documents that generate it and its postings. DocumentType holds that data;
// DocumentService (without a window) and TfrmRootOrder (the window) run every kind from it.
namespace lumora::documents {

// The first failed check of a document about to be saved: the message shown (translated) and the
// object name of the control to focus; an empty message when the document passes.
struct DocumentValidation {
    QString message;
    QString control;
    bool failed() const { return !message.isEmpty(); }
};

// One check of a document, run in the order of the kind's list after the date and before the
// lines; returns the failure or an empty validation.
using DocumentCheck = std::function<DocumentValidation(const data::DataSet& header, const data::DataSet& lines)>;

// A check of the header alone: `failure` returns the message in untranslated parts (each Chinese
// part translated on its own when shown), or an empty list when the header passes.
DocumentCheck HeaderCheck(const QString& control, std::function<QStringList(const data::DataSet& header)> failure);

// The check of a required header field: empty (Null or blank text) fails with
// "【" + caption + "】" + "不能为空" + "！", each Chinese part translated.
DocumentCheck RequiredField(const QString& field, const QString& caption, const QString& control);

// A header column that a save fills with the sum of a line column, rounded to money.
struct HeaderTotal {
    QString headerField;
    QString lineField;
};

// A line amount: result = Quantity × factor (a windowless save fills it for lines that do not give
// it; the window's line arithmetic keeps it).
struct LineProduct {
    QString result; // CKAmount, Amount
    QString factor; // CKPrice, Price
};

// The control a header edit is shown in: a line of text, a date (without time), or a check box.
enum class HeaderControl { Text, Date, Check };

// An edit of the header: a caption and a control bound to nameField; with a lookup Tag also a "..."
// button ("<objectName>Button"), both answered by the window's lookups. A read-only edit shows a
// value the document sets itself (times of a count, a total). A check box stores checkedValue when
// ticked and uncheckedValue when not.
struct HeaderEdit {
    QString objectName; // suidbStoreName
    QString caption;    // 仓   库
    QString nameField;  // StoreName
    LookupTag tag = LookupTag::None;
    bool readOnly = false;
    HeaderControl control = HeaderControl::Text;
    QVariant checkedValue = 1;
    QVariant uncheckedValue = 0;
};

// The edits every kind's header has after its own (department, employee, memo), as the kind
// captions them: the employee edit looks up salesmen unless the kind names other staff (Tag 60,
// the production workers).
struct CommonEdits {
    QString departmentCaption = QStringLiteral("部门");
    QString employeeCaption = QStringLiteral("业务员");
    LookupTag employeeTag = LookupTag::Salesman;
};

// The postings of a kind, run inside the step's transaction (see Postings): on approval, on
// un-approval, and over the red copy's lines on a red reversal. An empty one posts nothing.
struct KindPostings {
    Postings approve;
    Postings unApprove;
    Postings red;
};

// A kind: its declared names and the rest of its description.
struct DocumentType : DocumentNames {
    // The kind whose window is `className`, with the names declared for it.
    explicit DocumentType(const QString& className);
    // A kind with names of its own (a kind declared outside the table, by a test).
    explicit DocumentType(const DocumentNames& names);

    // The line predicate: a line with any of these columns Null or empty does not count; it is
    // never stored nor posted (the first is the column of a blank grid row).
    QStringList lineKeys{QStringLiteral("GoodsNo")};
    // The footer: the first column shows "合计", the others their sums.
    QStringList footer;
    // The footer sums written into the header on save.
    QList<HeaderTotal> totals;
    QList<LineProduct> lineProducts;
    // A windowless save gives a goods line that names no CKPrice its goods' cost price
    // (JBGoods.CostPrice), as the window's goods entry does; a line product then gives CKAmount.
    bool costFromGoods = false;
    QList<HeaderEdit> headerEdits;
    // Captions of header columns the metadata gives none (column in lower case, Chinese): what a
    // refusal names them by.
    QHash<QString, QString> headerCaptions;
    CommonEdits commonEdits;
    // The checks after the date; the lines are checked last unless headerOnly.
    QList<DocumentCheck> checks;
    // What a save without a window does to the entered document before its checks, as the kind's
    // window does before its save (a payment keeps only the lines and account its pay type keeps).
    std::function<void(data::DataSet& header, data::DataSet& lines)> normalise;
    // What the red copy negates.
    RedCopyColumns redCopy;
    // The links through which documents of this kind are generated by others (see DocumentKind).
    QList<GeneratorLink> generatedBy;
    KindPostings postings;
    bool redOffered = true;
    // What a red reversal of a kind without one answers.
    QString redRefusal = QStringLiteral("该单不能冲红。");
    // The header alone makes a document: the lines check is skipped, so a save may store none. A
    // kind without a line table (lineTable empty) is a header alone as well.
    bool headerOnly = false;
    // The base's line arithmetic is bound to the lines (quantities, prices and amounts follow
    // each other); false where every figure of a line is typed (money lines).
    bool calculatedLines = true;
    // The tool bar offers "拷贝单" (the shown document copied into a new one).
    bool copyOffered = false;
    // The documents are written elsewhere (the point-of-sale front end's tickets) and only shown:
    // the window offers no new document, edit, line delete, cancel, save, approval, un-approval,
    // red reversal or copy, neither by button nor by shortcut, and no approver; a deletion stays
    // the window's own.
    bool readOnly = false;

    // The step runner's view of the kind.
    DocumentKind kind() const;
    // The dataset filter of the counting lines ("GoodsNo<>Null").
    QString lineFilter() const;
};

// Whether the current line of `lines` counts under the kind's line predicate.
bool LineCounts(const DocumentType& type, const data::DataSet& lines);
// Whether a line given as columns by name counts (names matched without regard to case, as the
// tables match them: rows read from PostgreSQL name their columns in lower case).
bool LineCounts(const DocumentType& type, const QVariantMap& line);
// Whether some visible line counts.
bool HasCountingLine(const DocumentType& type, const data::DataSet& lines);

// The check that some visible line counts under the line keys ("单据明细不能为空！", focus on the
// lines): the last check of every kind, and where a kind asks for its lines among its other checks
// (headerOnly set, so that it is not asked twice), one of them.
DocumentCheck LinesRequired(const QStringList& lineKeys);
// Removes the lines that do not count (the current row posted first), so that only counting
// lines are totalled and stored.
void DropUncountedLines(const DocumentType& type, data::DataSet& lines);

// The captions of a kind's columns by column name in lower case, as its grids show them (untranslated):
// what a message names a column by.
using ColumnCaptions = QHash<QString, QString>;

// The largest magnitude a quantity, price or amount of a document may take: beyond it a double no
// longer holds the four decimals of a money column exactly, and what is posted would disagree with
// the document.
inline constexpr double kLargestFigure = 1e11;

// A figure rounded to money (4 decimals); one beyond what money holds is kept as it is, for the
// document's checks (CheckFigures) to refuse with its column's name rather than fail on it.
double RoundedFigure(double value);

// The first figure (a column of numbers) of the header or of a counting line that is not a finite
// number within kLargestFigure: "【" + caption + "】" + "数值超出范围" + "！", translated, focusing the
// lines (dbgDetail) for a line's figure.
DocumentValidation CheckFigures(const DocumentType& type, const data::DataSet& header, const data::DataSet& lines,
                                const ColumnCaptions& captions);

// The checks of a document in their order: OrderDate ("开单日期不能为空！", focus dbOrderDate), the
// figures (CheckFigures), the kind's checks, then the lines ("单据明细不能为空！": no counting line
// among the visible lines) of a kind that has lines and asks for them.
DocumentValidation ValidateDocument(const DocumentType& type, const data::DataSet& header, const data::DataSet& lines,
                                    const ColumnCaptions& captions = {});

} // namespace lumora::documents
