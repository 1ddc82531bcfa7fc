#pragma once

#include "framework/export/ExportSource.h"
#include "framework/windows/DialogService.h"
#include "platform/workbook/WorkbookWriter.h"

#include <QString>

class QWidget;

namespace lumora::gridexport {

using windows::DialogService;

// The Open XML workbook comes first: it is the workbook format written.
inline const QString kExcelFileFilter =
    QStringLiteral("Excel files (*.xlsx *.xls);;HTML files (*.html *.htm);;RTF files (*.rtf)");

// ".xlsx" appended unless the name ends (in any case) with an ending the export writes: ".xls",
// ".xlsx", ".html", ".htm" or ".rtf"; empty stays empty.
QString WithExportEnding(const QString& fileName);

// Asks for the file to export to, proposing the given name; empty when cancelled.
QString AskExcelFileName(DialogService& dialogs, QWidget* owner, const QString& proposedName);

// The workbooks that are read: the Open XML and the classic binary format.
inline const QString kImportWorkbookFilter = QStringLiteral("Excel files (*.xlsx *.xls)");

// The open dialog of an import ("导入"): the workbook chosen; empty when cancelled.
QString opgImport(DialogService& dialogs, QWidget* owner);

// The outcome of writing a grid to a file: 0 when written (or nothing to do for an empty name),
// otherwise the exporter's code and the reason.
struct ExportOutcome {
    int code = 0;
    QString error;
    workbook::SaveResult::Cause cause = workbook::SaveResult::Cause::None;
    bool ok() const { return code == 0; }
};

// What a person reads when an export failed, in the screen's language: why (the disk is full, the
// folder cannot be written) and the file; the writer's own text belongs in the detail.
QString ExportFailureTitle(const ExportOutcome& outcome, const QString& fileName);

// Writes the grid with the grid exporter under the sheet name; nothing for an empty file name.
ExportOutcome ExportGridToExcel(const ExportSource& grid, const QString& fileName, const QString& sheetName);

// Proposes the title (each "/" made "-") as file and sheet name (the sheet without an export
// ending the title may carry), asks, and exports; a failure is
// shown to the operator in a warning box. Always false, as callers expect.
bool ExportGridAsk(DialogService& dialogs, QWidget* owner, const ExportSource& grid, const QString& title);

// Exports a record set without its own grid: true when it had rows, a file name was given and
// the file was written.
bool ExportDataSetToExcel(const ExportSource& records, const QString& fileName);

// False for an empty record set; else asks for the file and exports (failures shown).
bool ExportDataSetAsk(DialogService& dialogs, QWidget* owner, const ExportSource& records, const QString& proposedName);

// Every row of the grid into the file, for callers that only want to know whether it worked: true
// when written, false when it failed or no file was named. An empty grid tells the operator there
// is nothing to export and gives false.
bool ExportGridChecked(const ExportSource& grid, const QString& fileName);

} // namespace lumora::gridexport
