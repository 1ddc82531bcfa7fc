#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "platform/report/ReportTemplate.h"

namespace lumora::report {

// A grid column as the window shows it; widths are screen pixels.
struct GridColumnInfo {
    QString field;
    QString caption;
    int width = 80;
    bool visible = true;
    QString displayFormat;
    bool sum = false; // summed in the grid's footer
    bool key = false; // an internal key of the row, which means nothing on paper
    bool numeric = false; // holds numbers: printed to the right
};

// The texts a default template prints besides the data, in the window's language.
struct DefaultTemplateTexts {
    QString totalLabel = QStringLiteral("合计");
    QString pageText = QStringLiteral("第[Page]页 共[TotalPages]页");
    QString printedBy = QStringLiteral("打印员：");
    QString printDate = QStringLiteral("打印日期：");
    // Lines printed once under the title, on the first page (a query's condition); texts with
    // expressions in square brackets.
    QStringList headingLines;
    // Lines printed once under the table (documents: the total in words, the approver); texts with
    // expressions in square brackets.
    QStringList closingLines;
};

// A template every window can print with before anyone designs one: the title, the header
// fields as "caption: value" pairs (documents), the heading lines, a table of the visible line
// columns with their captions, widths and formats (numbers to the right), the footer sums, and
// page numbers. Wide tables turn the page to landscape and are narrowed to fit. Internal keys are
// not printed, nor columns empty on every line; a value too wide for its cell is set smaller, then
// wrapped, and a header pair wraps and pushes the rows under it down.
ReportTemplate defaultTemplate(const std::vector<GridColumnInfo>& lineColumns,
                               const std::vector<GridColumnInfo>& headerColumns = {},
                               const DefaultTemplateTexts& texts = {});

} // namespace lumora::report
