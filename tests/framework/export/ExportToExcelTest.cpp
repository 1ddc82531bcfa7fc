#include <gtest/gtest.h>

#include "tests/framework/export/TableSource.h"

#include "framework/export/ExportToExcel.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/SessionLanguage.h"
#include "platform/ui/ScriptedMessageService.h"
#include "platform/workbook/WorkbookReader.h"
#include "tests/support/ScriptedDialogService.h"

#include <QFile>
#include <QTemporaryDir>

using namespace lumora::gridexport;
using namespace lumora::gridexport::testing;

namespace {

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
    lumora::test::ScriptedDialogService dialogs;
    lumora::ui::ScriptedMessageService messages;
    lumora::ScopedMessageService scoped(messages);
    const QString chosen = dir.filePath(QStringLiteral("chosen"));
    dialogs.answerFile(chosen);
    const TableSource grid = goods();
    EXPECT_FALSE(ExportGridAsk(dialogs, nullptr, grid, QStringLiteral("进货/退货/明细")));
    EXPECT_EQ(dialogs.proposedNames, QStringList{QStringLiteral("进货-退货-明细.xlsx")});
    ASSERT_EQ(dialogs.filters.size(), 1);
    EXPECT_TRUE(dialogs.filters[0].startsWith(QStringLiteral("Excel files (*.xlsx")));
    EXPECT_EQ(dialogs.suffixes, QStringList{QStringLiteral("xlsx")});
    EXPECT_EQ(messages.count(), 0);

    const lumora::workbook::ReadResult read = lumora::workbook::readWorkbook(chosen + QStringLiteral(".xlsx"));
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.workbook.worksheetNames(), QStringList{QStringLiteral("进货-退货-明细")});
    EXPECT_EQ(read.workbook.worksheet(0).value(2, 2), lumora::workbook::CellValue::number(2));
}

TEST(ExportToExcel, CancelWritesNothingAndFailuresAreShown)
{
    QTemporaryDir dir;
    lumora::test::ScriptedDialogService dialogs;
    lumora::ui::ScriptedMessageService messages;
    lumora::ScopedMessageService scoped(messages);
    const TableSource grid = goods();
    dialogs.answerFile(QString());
    EXPECT_FALSE(ExportGridAsk(dialogs, nullptr, grid, QStringLiteral("x")));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_EQ(messages.count(), 0);

    dialogs.answerFile(dir.filePath(QStringLiteral("missing/x.xlsx")));
    EXPECT_FALSE(ExportGridAsk(dialogs, nullptr, grid, QStringLiteral("x")));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().kind, lumora::ui::MessageWarning);
    EXPECT_FALSE(messages.last().title.isEmpty());
    dialogs.answerFile(dir.filePath(QStringLiteral("missing/x.xlsx")));
    EXPECT_FALSE(ExportDataSetAsk(dialogs, nullptr, grid, QStringLiteral("x")));
    EXPECT_EQ(messages.count(), 2);
}

TEST(ExportToExcel, RecordSetsExportOnlyWithRowsAndAName)
{
    QTemporaryDir dir;
    lumora::test::ScriptedDialogService dialogs;
    TableSource grid = goods();
    const QString path = dir.filePath(QStringLiteral("barcodes.xlsx"));
    EXPECT_FALSE(ExportDataSetToExcel(grid, QString()));
    EXPECT_TRUE(ExportDataSetToExcel(grid, path));
    const lumora::workbook::ReadResult read = lumora::workbook::readWorkbook(path);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.workbook.worksheetNames(), QStringList{QStringLiteral("Sheet1")});

    const QString asked = dir.filePath(QStringLiteral("asked"));
    dialogs.answerFile(asked);
    EXPECT_TRUE(ExportDataSetAsk(dialogs, nullptr, grid, QStringLiteral("辅助条码")));
    EXPECT_EQ(dialogs.proposedNames, QStringList{QStringLiteral("辅助条码.xlsx")});
    EXPECT_TRUE(QFile::exists(asked + QStringLiteral(".xlsx")));

    grid.rows.clear();
    dialogs.asked.clear();
    EXPECT_FALSE(ExportDataSetAsk(dialogs, nullptr, grid, QStringLiteral("辅助条码")));
    EXPECT_TRUE(dialogs.asked.isEmpty()) << "no dialog for an empty record set";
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
