#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/report/DefaultTemplate.h"

namespace lumora::reports {

// How a document window's system default print template is laid out: the window's module number
// and caption (the template's name), the header fields printed as "caption: value" pairs, the
// data number of its lines (whose grid columns become the table), the summed line columns and
// the amount printed in words: a header column, or "Lines.<column>" for the total of a line column
// (a cost, whose words are then masked with the column).
struct DocumentPrintLayout {
    QString moduleNo;
    QString caption;
    QString lineDataNo;
    QStringList sumFields;
    QString amountField;
    std::vector<std::pair<QString, QString>> headerFields; // field, Chinese caption
    bool partnerCopy = false; // handed to a customer or supplier: no cost or margin column
};

// A column of what the goods cost or earned (cost price, cost amount, gross profit), by its field
// or its Chinese caption.
bool IsCostOrMarginColumn(const QString& field, const QString& chineseCaption);

// Reads the layouts file: tab-separated, a heading line, then ModuleNo, Caption, LineDataNo,
// SumFields (comma-separated), AmountField, HeaderFields ("Field=caption" joined by ";") and, when
// given, Partner ("customer" or "supplier" for a copy handed over, "-" for none). Throws
// std::runtime_error naming the line of a fault.
std::vector<DocumentPrintLayout> ParseDocumentPrintLayouts(const QString& text);

// Whether a line field holds numbers, by its name (the metadata gives no types): quantities,
// amounts, prices, rates, counts and line numbers.
bool IsNumericLineField(const QString& field);
// The print format of a line field: quantities to six decimals without trailing zeros, amounts
// "#,##0.00", others none.
QString LineFieldFormat(const QString& field);

// The line grid's columns as the account set's metadata gives them (client captions, widths and
// visibility, in column order), the summed ones, the numeric ones with their formats and the row's
// keys marked. Throws when the data number has no columns.
std::vector<report::GridColumnInfo> DocumentLineColumns(db::Connection& connection, const QString& dataNo, const QStringList& sumFields);

// The default template of a document in a language (0 Chinese, 1 English): the title, the header
// pairs, the line table with its sums, the total in words ("ChangeToCh", in English "ChangeToEn"
// with the unit words "Yuan" and "Fen") and the approver. Every caption is given in the language; an English template throws when a
// caption has no English row, so no Chinese reaches an English printout.
report::ReportTemplate DocumentDefaultTemplate(const DocumentPrintLayout& layout, const std::vector<report::GridColumnInfo>& lineColumns,
                                               int language);

// The template's name in a language: the caption, or its English row.
QString DocumentTemplateName(const DocumentPrintLayout& layout, int language);

// The default template of a query window in a language: the title, the result's columns with
// their footer sums, the query's condition (variable 查询条件) under the title and the operator
// who printed it (打印员). Captions as DocumentDefaultTemplate gives them.
report::ReportTemplate QueryDefaultTemplate(const std::vector<report::GridColumnInfo>& columns, int language);

} // namespace lumora::reports
