#include "framework/export/ExportToExcel.h"

#include "framework/export/TDBGrid2Excel.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"

#include <QFileDialog>
#include <QMessageBox>

namespace lumora::gridexport {

QString QtExportDialogs::askSaveFileName(const QString& proposedName, const QString& filter, const QString& defaultSuffix)
{
    QFileDialog dialog(m_parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.selectFile(proposedName);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().constFirst()
                                                                                   : QString();
}

void QtExportDialogs::showExportError(const QString& message)
{
    QMessageBox::warning(m_parent, QString(), message);
}

QString WithExcelEnding(const QString& fileName)
{
    if (fileName.isEmpty())
        return fileName;
    const QString lower = fileName.toLower();
    if (lower.endsWith(QLatin1String(".xls")) || lower.endsWith(QLatin1String(".xlsx")))
        return fileName;
    return fileName + QStringLiteral(".xlsx");
}

QString AskExcelFileName(ExportDialogs& dialogs, const QString& proposedName)
{
    return WithExcelEnding(
        dialogs.askSaveFileName(WithExcelEnding(proposedName), kExcelFileFilter, QStringLiteral("xlsx")));
}

ExportOutcome ExportGridToExcel(const ExportSource& grid, const QString& fileName, const QString& sheetName)
{
    if (fileName.isEmpty())
        return {};
    TDBGrid2Excel exporter;
    exporter.DBGrid = &grid;
    exporter.WorksheetName = sheetName;
    const int code = exporter.SaveDBGridAs(fileName);
    return {code, exporter.lastError()};
}

namespace {

bool exportAndReport(ExportDialogs& dialogs, const ExportSource& grid, const QString& fileName, const QString& sheetName)
{
    const ExportOutcome outcome = ExportGridToExcel(grid, fileName, sheetName);
    if (!outcome.ok())
        dialogs.showExportError(outcome.error);
    return outcome.ok();
}

} // namespace

bool ExportGridAsk(ExportDialogs& dialogs, const ExportSource& grid, const QString& title)
{
    // Every "/" goes: in a file name it would name a folder.
    const QString proposed = QString(title).replace(QLatin1Char('/'), QLatin1Char('-'));
    const QString fileName = AskExcelFileName(dialogs, proposed);
    if (!fileName.isEmpty())
        exportAndReport(dialogs, grid, fileName, proposed);
    return false;
}

bool ExportDataSetToExcel(const ExportSource& records, const QString& fileName)
{
    if (records.rowCount() == 0 || fileName.isEmpty())
        return false;
    return ExportGridToExcel(records, fileName, QString()).ok();
}

bool ExportDataSetAsk(ExportDialogs& dialogs, const ExportSource& records, const QString& proposedName)
{
    if (records.rowCount() == 0)
        return false;
    const QString fileName = AskExcelFileName(dialogs, proposedName);
    if (fileName.isEmpty())
        return false;
    return exportAndReport(dialogs, records, fileName, QString());
}

bool ExportGridChecked(const ExportSource& grid, const QString& fileName)
{
    if (grid.rowCount() == 0) {
        ShowInfo(Translate(QStringLiteral("没有可导出的数据")));
        return false;
    }
    return !fileName.isEmpty() && ExportGridToExcel(grid, fileName, QString()).ok();
}

} // namespace lumora::gridexport
