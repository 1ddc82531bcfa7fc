/*
 * Exports grids and record sets to a file, from asking for its name to reporting a failure. Each
 * export path ends in ExportGridToExcel, which runs a fresh exporter and returns its code, error
 * text and cause. The functions around it differ in who names the file, how an empty source is
 * treated, and whether a failure is shown to the operator or only returned.
 */
#include "framework/export/ExportToExcel.h"

#include <QDir>

#include "framework/export/TDBGrid2Excel.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"

namespace lumora::gridexport {

namespace {

// The endings of the save dialog's filter: the writer chooses the file's kind by them.
qsizetype exportEndingLength(const QString& fileName)
{
    // The whole ending is compared, so Stock.xlsx does not match .xls and the order of the list
    // does not matter. The length includes the dot: 5 for that name.
    for (const char* ending : {".xls", ".xlsx", ".html", ".htm", ".rtf"})
        if (fileName.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            return qsizetype(qstrlen(ending));
    return 0;
}

} // namespace

QString WithExportEnding(const QString& fileName)
{
    if (fileName.isEmpty() || exportEndingLength(fileName) > 0)
        return fileName;
    // A dot elsewhere in the name is not taken for an ending: "Sales 1.5" becomes "Sales
    // 1.5.xlsx".
    return fileName + QStringLiteral(".xlsx");
}

QString AskExcelFileName(DialogService& dialogs, QWidget* owner, const QString& proposedName)
{
    // The ending is completed on the proposal and again on the answer, since the operator may
    // change the name. The empty name of a cancelled dialog passes through unchanged.
    return WithExportEnding(dialogs.saveFileName(owner, Translate(QStringLiteral("导出")), kExcelFileFilter,
                                                 WithExportEnding(proposedName), QStringLiteral("xlsx")));
}

QString opgImport(DialogService& dialogs, QWidget* owner)
{
    return dialogs.openFileName(owner, Translate(QStringLiteral("导入")), kImportWorkbookFilter);
}

ExportOutcome ExportGridToExcel(const ExportSource& grid, const QString& fileName, const QString& sheetName)
{
    // The default outcome has code 0, so ok() is true although no file was written; callers that
    // need to know must test the name themselves.
    if (fileName.isEmpty())
        return {};
    TDBGrid2Excel exporter;
    exporter.DBGrid = &grid;
    exporter.WorksheetName = sheetName;
    const int code = exporter.SaveDBGridAs(fileName);
    return {code, exporter.lastError(), exporter.lastCause()};
}

QString ExportFailureTitle(const ExportOutcome& outcome, const QString& fileName)
{
    using Cause = workbook::SaveResult::Cause;
    const QString shown = QDir::toNativeSeparators(fileName);
    switch (outcome.cause) {
    case Cause::DiskFull:
        return Translate(QStringLiteral("磁盘已满，未能导出：%1")).arg(shown);
    case Cause::FolderNotWritable:
        return Translate(QStringLiteral("无法写入该文件夹，未能导出：%1")).arg(shown);
    default:
        return Translate(QStringLiteral("未能导出：%1")).arg(shown);
    }
}

namespace {

bool exportAndReport(const ExportSource& grid, const QString& fileName, const QString& sheetName)
{
    const ExportOutcome outcome = ExportGridToExcel(grid, fileName, sheetName);
    if (!outcome.ok())
        ShowWarning(ExportFailureTitle(outcome, fileName), outcome.error);
    return outcome.ok();
}

} // namespace

bool ExportGridAsk(DialogService& dialogs, QWidget* owner, const ExportSource& grid, const QString& title)
{
    // Every "/" goes: in a file name it would name a folder.
    const QString proposed = QString(title).replace(QLatin1Char('/'), QLatin1Char('-'));
    // The sheet is named after the proposal, not the file chosen: the title "A/B.xlsx" proposes
    // "A-B.xlsx" and names the sheet "A-B".
    const QString fileName = AskExcelFileName(dialogs, owner, proposed);
    // A title that proposes a file with its ending names the sheet without it.
    if (!fileName.isEmpty())
        exportAndReport(grid, fileName, proposed.chopped(exportEndingLength(proposed)));
    return false;
}

bool ExportDataSetToExcel(const ExportSource& records, const QString& fileName)
{
    if (records.rowCount() == 0 || fileName.isEmpty())
        return false;
    // The error text and cause are dropped here, so telling the operator about a failure is left
    // to the caller.
    return ExportGridToExcel(records, fileName, QString()).ok();
}

bool ExportDataSetAsk(DialogService& dialogs, QWidget* owner, const ExportSource& records, const QString& proposedName)
{
    if (records.rowCount() == 0)
        return false;
    const QString fileName = AskExcelFileName(dialogs, owner, proposedName);
    // A cancelled dialog has to stop here, because exportAndReport would return true for an empty
    // name.
    if (fileName.isEmpty())
        return false;
    return exportAndReport(records, fileName, QString());
}

bool ExportGridChecked(const ExportSource& grid, const QString& fileName)
{
    // The rows are tested before the name, so an empty grid brings the message even when no file
    // was named.
    if (grid.rowCount() == 0) {
        ShowInfo(Translate(QStringLiteral("没有可导出的数据")));
        return false;
    }
    return !fileName.isEmpty() && ExportGridToExcel(grid, fileName, QString()).ok();
}

} // namespace lumora::gridexport
