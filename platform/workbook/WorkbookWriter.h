#pragma once

#include "platform/workbook/Workbook.h"

#include <QString>

namespace lumora::workbook {

enum class FileFormat { Xlsx, Html, Rtf };

// The outcome of a save: code 0 when the file was written, otherwise a positive code and a text.
struct SaveResult {
    enum Code { Ok = 0, CannotWrite = 1, InvalidContent = 2 };
    // Why a file could not be written, for the message a person reads.
    enum class Cause { None, DiskFull, FolderNotWritable, Other };
    int code = Ok;
    QString error;
    Cause cause = Cause::None;

    bool ok() const { return code == Ok; }
};

// A failed write, its cause told by the system's error number (errno) of the call that failed;
// the system's text joins the library's.
SaveResult cannotWrite(const QString& error, int systemError);

// Writes the workbook. The Open XML workbook keeps every sheet, value, format, width, outline
// level and merge; HTML and RTF write one table per sheet with the values shown as the number
// formats show them, fonts, fills, borders, alignment, widths and merges.
SaveResult saveWorkbook(const Workbook& book, const QString& path, FileFormat format);

SaveResult saveXlsx(const Workbook& book, const QString& path);
SaveResult saveHtml(const Workbook& book, const QString& path);
SaveResult saveRtf(const Workbook& book, const QString& path);

// The number format a date cell is written with when its format gives none.
QString defaultDateFormat(const CellValue& value);

} // namespace lumora::workbook
