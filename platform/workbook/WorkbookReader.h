#pragma once

#include "platform/workbook/Workbook.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace lumora::workbook {

// A workbook read from a file: its sheets in file order with their typed cell values (text,
// number, boolean, date, empty). A formula gives its stored result, or an uncalculated formula
// when the file holds none. Formats are not read. On failure `error` says why and the
// workbook is empty.
struct ReadResult {
    Workbook workbook;
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// Reads an Open XML workbook (.xlsx) or a classic workbook (.xls, BIFF8), told apart by the
// file's content, not its name. Missing, empty, damaged or protected files give an error.
ReadResult readWorkbook(const QString& path);
ReadResult readXlsx(const QString& path);
ReadResult readXls(const QString& path);

// One sheet read as a table: the captions of its first used row and one record per later row
// that holds any value, as a provider reading the sheet as a table gives them.
struct SheetTable {
    QStringList captions;
    std::vector<std::vector<CellValue>> rows;
    // The sheet's row number (from 1) of each record, for messages that point at a row.
    std::vector<int> rowNumbers;

    // Index of the column with this caption (trimmed, case-insensitive), or -1.
    int column(const QString& caption) const;
    // The value of a record under a caption; Empty when the caption or the value is missing.
    CellValue value(std::size_t row, const QString& caption) const;
};

SheetTable sheetTable(const Worksheet& sheet);

} // namespace lumora::workbook
