#include <gtest/gtest.h>

#include "tests/framework/export/TableSource.h"

#include "framework/export/ExportToExcel.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/SessionLanguage.h"
#include "platform/ui/ScriptedMessageService.h"
#include "platform/workbook/WorkbookReader.h"

#include <QFile>
#include <QTemporaryDir>

using namespace lumora::gridexport;
using namespace lumora::gridexport::testing;

namespace {

// Answers the save dialog from a script and records what was asked and shown.
struct ScriptedDialogs : ExportDialogs {
    QString answer;
    QStringList proposed;
    QStringList errors;
    QString filter;
    QString suffix;

    QString askSaveFileName(const QString& proposedName, const QString& f, const QString& s) override
    {
        proposed << proposedName;
        filter = f;
        suffix = s;
        return answer;
    }
    void showExportError(const QString& message) override { errors << message; }
};

TableSource goods()
{
    TableSource g;
    g.columns = {col("GoodsCode", "商品编号", FieldKind::Text), col("Quantity", "数量", FieldKind::Float)};
    g.rows = {{QStringLiteral("0001"), 2.0}};
    return g;
}

TEST(ExportToExcel, FileNamesGetTheWorkbookEndingUnlessTheyHaveOne)
{
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"进货单", "进货单.xlsx"}, {"a.xls", "a.xls"}, {"a.XLSX", "a.XLSX"}, {"a.html", "a.html.xlsx"},
        {"a.xlsx.bak", "a.xlsx.bak.xlsx"}, {"", ""}};
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(WithExcelEnding(QString::fromUtf8(name)).toStdString(), expected) << name;
}

TEST(ExportToExcel, AskProposesTheTitleWritesTheGridAndNamesTheSheet)
{
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    dialogs.answer = dir.filePath(QStringLiteral("chosen"));
    const TableSource grid = goods();
    EXPECT_FALSE(ExportGridAsk(dialogs, grid, QStringLiteral("进货/退货/明细")));
    EXPECT_EQ(dialogs.proposed, QStringList{QStringLiteral("进货-退货-明细.xlsx")});
    EXPECT_TRUE(dialogs.filter.startsWith(QStringLiteral("Excel files (*.xlsx")));
    EXPECT_EQ(dialogs.suffix, QStringLiteral("xlsx"));
    EXPECT_TRUE(dialogs.errors.isEmpty());

    const lumora::workbook::ReadResult read = lumora::workbook::readWorkbook(dialogs.answer + QStringLiteral(".xlsx"));
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.workbook.worksheetNames(), QStringList{QStringLiteral("进货-退货-明细")});
    EXPECT_EQ(read.workbook.worksheet(0).value(2, 2), lumora::workbook::CellValue::number(2));
}

TEST(ExportToExcel, CancelWritesNothingAndFailuresAreShown)
{
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    const TableSource grid = goods();
    EXPECT_FALSE(ExportGridAsk(dialogs, grid, QStringLiteral("x")));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_TRUE(dialogs.errors.isEmpty());

    dialogs.answer = dir.filePath(QStringLiteral("missing/x.xlsx"));
    EXPECT_FALSE(ExportGridAsk(dialogs, grid, QStringLiteral("x")));
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_FALSE(dialogs.errors.front().isEmpty());
    EXPECT_FALSE(ExportDataSetAsk(dialogs, grid, QStringLiteral("x")));
    EXPECT_EQ(dialogs.errors.size(), 2);
}

TEST(ExportToExcel, RecordSetsExportOnlyWithRowsAndAName)
{
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    TableSource grid = goods();
    const QString path = dir.filePath(QStringLiteral("barcodes.xlsx"));
    EXPECT_FALSE(ExportDataSetToExcel(grid, QString()));
    EXPECT_TRUE(ExportDataSetToExcel(grid, path));
    const lumora::workbook::ReadResult read = lumora::workbook::readWorkbook(path);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.workbook.worksheetNames(), QStringList{QStringLiteral("Sheet1")});

    dialogs.answer = dir.filePath(QStringLiteral("asked"));
    EXPECT_TRUE(ExportDataSetAsk(dialogs, grid, QStringLiteral("辅助条码")));
    EXPECT_EQ(dialogs.proposed, QStringList{QStringLiteral("辅助条码.xlsx")});
    EXPECT_TRUE(QFile::exists(dialogs.answer + QStringLiteral(".xlsx")));

    grid.rows.clear();
    dialogs.proposed.clear();
    EXPECT_FALSE(ExportDataSetAsk(dialogs, grid, QStringLiteral("辅助条码")));
    EXPECT_TRUE(dialogs.proposed.isEmpty()) << "no dialog for an empty record set";
    EXPECT_FALSE(ExportDataSetToExcel(grid, path));
}

TEST(ExportToExcel, CheckedExportSaysWhetherItWrote)
{
    QTemporaryDir dir;
    lumora::ui::ScriptedMessageService messages;
    lumora::ScopedMessageService scoped(messages);
    lumora::ScopedSessionLanguage english(lumora::LanguageEnglish);
    TableSource grid = goods();
    const QString path = dir.filePath(QStringLiteral("all.xlsx"));
    EXPECT_TRUE(ExportGridChecked(grid, path));
    const lumora::workbook::ReadResult read = lumora::workbook::readWorkbook(path);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.workbook.worksheet(0).value(2, 1), lumora::workbook::CellValue::text(QStringLiteral("0001")));
    EXPECT_FALSE(ExportGridChecked(grid, dir.filePath(QStringLiteral("missing/all.xlsx"))));
    EXPECT_FALSE(ExportGridChecked(grid, QString()));
    EXPECT_EQ(messages.count(), 0) << "a failure is only reported to the caller";

    grid.rows.clear();
    const QString emptyPath = dir.filePath(QStringLiteral("empty.xlsx"));
    EXPECT_FALSE(ExportGridChecked(grid, emptyPath));
    EXPECT_FALSE(QFile::exists(emptyPath));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.requests()[0].kind, lumora::ui::MessageInformation);
    EXPECT_EQ(messages.requests()[0].title, QStringLiteral("No data to export"));
}

} // namespace
