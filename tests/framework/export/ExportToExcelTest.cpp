/*
 * Exports small grids to real files in temporary folders and reads them back. Scripted services
 * stand in for the operator: the dialog service returns a path set beforehand and records what was
 * proposed, and the message service records what would be shown while its ScopedMessageService
 * lives. Workbooks are read with the workbook reader, while HTML and RTF are both reduced to
 * CellRows so that one expected table serves them. The functions that ask for a file show a
 * failure as a message; ExportGridChecked leaves a failed write to its return value.
 */
#include <gtest/gtest.h>

#include "tests/framework/export/TableSource.h"

#include "framework/export/ExportToExcel.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/SessionLanguage.h"
#include "platform/ui/ScriptedMessageService.h"
#include "platform/workbook/WorkbookReader.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/PermissionsBind.h"
#include "tests/support/ScriptedDialogService.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <optional>
#include <ostream>

using namespace lumora::gridexport;
using namespace lumora::gridexport::testing;

namespace {

// The code 0001 is a text field, so its leading zeros must survive the export, whereas the
// quantity must arrive as a number.
TableSource goods()
{
    TableSource g;
    g.columns = {col("GoodsCode", "商品编号", FieldKind::Text), col("Quantity", "数量", FieldKind::Float)};
    g.rows = {{QStringLiteral("0001"), 2.0}};
    return g;
}

TEST(ExportToExcel, FileNamesGetTheWorkbookEndingUnlessTheyHaveOneTheExportWrites)
{
    // Only the last ending counts, in any case: a.xlsx.bak still gets .xlsx, and so does a.xhtml,
    // because it ends in html but not in .html. An empty name stays empty, so it does not turn
    // into a file called .xlsx.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"进货单", "进货单.xlsx"}, {"a.xls", "a.xls"}, {"a.XLSX", "a.XLSX"}, {"a.html", "a.html"}, {"a.HTM", "a.HTM"},
        {"a.rtf", "a.rtf"}, {"a.xlsx.bak", "a.xlsx.bak.xlsx"}, {"a.html.bak", "a.html.bak.xlsx"}, {"a.xhtml", "a.xhtml.xlsx"},
        {"", ""}};
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(WithExportEnding(QString::fromUtf8(name)).toStdString(), expected) << name;
}

TEST(ExportToExcel, AskProposesTheTitleWritesTheGridAndNamesTheSheet)
{
    QTemporaryDir dir;
    lumora::test::ScriptedDialogService dialogs;
    lumora::ui::ScriptedMessageService messages;
    lumora::ScopedMessageService scoped(messages);
    // The chosen name has no ending, so the export adds one and the file is read back as
    // chosen.xlsx.
    const QString chosen = dir.filePath(QStringLiteral("chosen"));
    dialogs.answerFile(chosen);
    const TableSource grid = goods();
    // The result is false although the file is written, just as it is after a cancel or a failure
    // below. Success therefore has to be judged from the file and from the absence of messages.
    EXPECT_FALSE(ExportGridAsk(dialogs, nullptr, grid, QStringLiteral("进货/退货/明细")));
    // A slash would split the file name into folders and is not allowed in an Excel sheet name
    // either, so both names carry hyphens instead.
    EXPECT_EQ(dialogs.proposedNames, QStringList{QStringLiteral("进货-退货-明细.xlsx")});
    ASSERT_EQ(dialogs.filters.size(), 1);
    EXPECT_TRUE(dialogs.filters[0].startsWith(QStringLiteral("Excel files (*.xlsx")));
    EXPECT_EQ(dialogs.suffixes, QStringList{QStringLiteral("xlsx")});
    EXPECT_EQ(messages.count(), 0);

    const lumora::workbook::ReadResult read = lumora::workbook::readWorkbook(chosen + QStringLiteral(".xlsx"));
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    EXPECT_EQ(read.workbook.worksheetNames(), QStringList{QStringLiteral("进货-退货-明细")});
    // Row 1 holds the captions, so the first record is in row 2; column 2 is Quantity.
    EXPECT_EQ(read.workbook.worksheet(0).value(2, 2), lumora::workbook::CellValue::number(2));
}

// A document proposes its file with the ending ("采购入库单-1111PK000001.xlsx"); its sheet is named
// without it, whichever ending the operator keeps.
TEST(ExportToExcel, TheSheetIsNamedWithoutTheFilesEnding)
{
    // The second name has an ending in its middle as well. Neither affects the sheet, whose name
    // comes from the proposed title and not from the chosen file.
    for (const char* chosenName : {"doc.xlsx", "doc.XLS.xlsx"}) {
        SCOPED_TRACE(chosenName);
        QTemporaryDir dir;
        lumora::test::ScriptedDialogService dialogs;
        lumora::ui::ScriptedMessageService messages;
        lumora::ScopedMessageService scoped(messages);
        const QString chosen = dir.filePath(QString::fromLatin1(chosenName));
        dialogs.answerFile(chosen);
        // This title already ends in .xlsx, and the proposed name must not get the ending a second
        // time.
        ExportGridAsk(dialogs, nullptr, goods(), QStringLiteral("采购入库单-1111PK000001.xlsx"));
        EXPECT_EQ(dialogs.proposedNames, QStringList{QStringLiteral("采购入库单-1111PK000001.xlsx")});
        const lumora::workbook::ReadResult read = lumora::workbook::readWorkbook(chosen);
        ASSERT_TRUE(read.ok()) << read.error.toStdString();
        EXPECT_EQ(read.workbook.worksheetNames(), QStringList{QStringLiteral("采购入库单-1111PK000001")});
    }
}

// A grid with a caption row, two records of a text and a right-aligned amount, and its total.
TableSource pricedGoods()
{
    TableSource g;
    g.columns = {col("GoodsName", "商品名称", FieldKind::Text), col("Amount", "金额", FieldKind::Float, "#,##0.00")};
    g.columns[1].alignment = Qt::AlignRight;
    g.columns[0].footerValue = QStringLiteral("合计");
    // The total is given, not computed from the rows; it is set to 1200 + 50.5 so that the table
    // is consistent.
    g.columns[1].footerValue = 1250.5;
    g.footer = true;
    // The names contain characters with a meaning in HTML (angle brackets) or in RTF (braces and
    // backslash), so they come back intact only if the writer escapes them.
    g.rows = {{QStringLiteral("螺丝 <M3>"), 1200.0}, {QStringLiteral("Nut {x}\\y"), 50.5}};
    return g;
}

// The defaulted comparison lets whole tables be compared with a single EXPECT_EQ.
struct TableCell {
    QString text;
    Qt::Alignment alignment;
    friend bool operator==(const TableCell&, const TableCell&) = default;
};
using CellRows = std::vector<std::vector<TableCell>>;

// GoogleTest finds this by its name and argument type and uses it to show cells in a failed
// comparison; the alignment appears as its Qt flag value.
void PrintTo(const TableCell& c, std::ostream* os)
{
    *os << "'" << c.text.toStdString() << "' " << int(c.alignment);
}

// The first table of an HTML file as a rich-text reader sees it.
CellRows htmlTable(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives no rows, which then fails the comparison with the
    // expected table.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QTextDocument document;
    document.setHtml(QString::fromUtf8(file.readAll()));
    // Text before the table lies in blocks without a current table; these are passed over until
    // the first block inside one.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const auto* table = qobject_cast<QTextTable*>(QTextCursor(block).currentTable());
        if (!table)
            continue;
        CellRows rows(std::size_t(table->rows()));
        for (int r = 0; r < table->rows(); ++r)
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                const QTextCursor first = cell.firstCursorPosition();
                QTextCursor all = first;
                // Moving the position while keeping the anchor selects everything from the cell's
                // first to its last position.
                all.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                // The alignment is that of the cell's first paragraph. The mask removes vertical
                // flags, which would make an otherwise equal alignment compare as different.
                rows[std::size_t(r)].push_back({all.selectedText(), first.blockFormat().alignment() & Qt::AlignHorizontal_Mask});
            }
        return rows;
    }
    return {};
}

// The rows of an RTF file's tables: the text of each cell (escapes decoded) and its paragraph
// alignment, read from the control words that a word processor lays tables out by.
CellRows rtfTable(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // RTF is plain ASCII text that writes other characters as escapes, so reading it as Latin-1
    // loses nothing.
    const QString rtf = QString::fromLatin1(file.readAll());
    CellRows rows;
    std::vector<TableCell> row;
    TableCell cell{{}, Qt::AlignLeft};
    bool inRow = false;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const QChar ch = rtf[i];
        // Bare braces only group and line ends only lay out the file, so neither is cell text.
        // Nesting is not tracked: an alignment set inside a group stays in force after its closing
        // brace.
        if (ch == QLatin1Char('{') || ch == QLatin1Char('}') || ch == QLatin1Char('\n'))
            continue;
        if (ch != QLatin1Char('\\')) {
            // Text outside a row, such as the font names in the file's header, is dropped.
            if (inRow)
                cell.text += ch;
            continue;
        }
        const QChar next = i + 1 < rtf.size() ? rtf[i + 1] : QChar();
        // An escaped brace or backslash stands for the symbol itself. At the end of the input
        // `next` is a null character, which is no letter either, so a trailing backslash also ends
        // up here and the loop stops.
        if (!next.isLetter()) { // an escaped symbol
            if (inRow)
                cell.text += next;
            ++i;
            continue;
        }
        // A control word is a run of letters, optionally followed by a signed number.
        qsizetype end = i + 1;
        while (end < rtf.size() && rtf[end].isLetter())
            ++end;
        const QString word = rtf.mid(i + 1, end - i - 1);
        qsizetype numberEnd = end;
        while (numberEnd < rtf.size() && (rtf[numberEnd].isDigit() || rtf[numberEnd] == QLatin1Char('-')))
            ++numberEnd;
        const int number = rtf.mid(end, numberEnd - end).toInt();
        // One space after a control word belongs to it and is consumed; otherwise i stays on the
        // word's last character, because the loop adds one. In "\qr Nut" i becomes 3, the space,
        // and reading goes on at N; in "\cell\row" it becomes 4, so the next backslash is seen.
        i = numberEnd < rtf.size() && rtf[numberEnd] == QLatin1Char(' ') ? numberEnd : numberEnd - 1;
        // Starts a new row and discards cells left over from an unfinished one.
        if (word == QLatin1String("trowd")) {
            inRow = true;
            row.clear();
        } else if (word == QLatin1String("pard")) {
            // \pard resets the paragraph's formatting, so an alignment counts only if \qr or \qc
            // follows it.
            cell.alignment = Qt::AlignLeft;
        } else if (word == QLatin1String("qr")) {
            cell.alignment = Qt::AlignRight;
        } else if (word == QLatin1String("qc")) {
            cell.alignment = Qt::AlignHCenter;
        } else if (word == QLatin1String("u")) {
            // The number is a signed 16-bit value, so characters above 32767 may be written as
            // negative. The conversion wraps them back: -30790 becomes 34746, the code of 螺.
            if (inRow)
                cell.text += QChar(char16_t(number));
            ++i; // the one fallback character
        } else if (word == QLatin1String("cell")) {
            // The cell is stored when its end mark is reached, by which time its text and
            // alignment are complete. The next one starts empty and aligned left.
            row.push_back(cell);
            cell = {{}, Qt::AlignLeft};
        } else if (word == QLatin1String("row")) {
            rows.push_back(row);
            // Closing the row keeps text between tables out of the next cell.
            inRow = false;
        }
    }
    return rows;
}

// A name ending in .html or .htm gives an HTML table, .rtf an RTF table: the captions, each record
// and the total, with the amounts formatted and aligned right as in the grid.
TEST(ExportToExcel, HtmlAndRtfNamesWriteTablesOfThatKind)
{
    const auto left = Qt::Alignment(Qt::AlignLeft);
    const auto right = Qt::Alignment(Qt::AlignRight);
    // The captions stay left even above the right-aligned amounts. The pattern #,##0.00 turns 1200
    // into 1,200.00 and 50.5 into 50.50, and the total row follows the same format and alignment.
    const CellRows expected = {
        {{QStringLiteral("商品名称"), left}, {QStringLiteral("金额"), left}},
        {{QStringLiteral("螺丝 <M3>"), left}, {QStringLiteral("1,200.00"), right}},
        {{QStringLiteral("Nut {x}\\y"), left}, {QStringLiteral("50.50"), right}},
        {{QStringLiteral("合计"), left}, {QStringLiteral("1,250.50"), right}}};
    // Each name brings the reader for its format, so the loop below is the same for both kinds.
    const struct {
        const char* name;
        CellRows (*read)(const QString&);
    } cases[] = {{"goods.html", htmlTable}, {"goods.HTM", htmlTable}, {"goods.rtf", rtfTable}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        lumora::test::ScriptedDialogService dialogs;
        lumora::ui::ScriptedMessageService messages;
        lumora::ScopedMessageService scoped(messages);
        const QString chosen = dir.filePath(QString::fromLatin1(c.name));
        dialogs.answerFile(chosen);
        const TableSource grid = pricedGoods();
        ExportGridAsk(dialogs, nullptr, grid, QStringLiteral("商品"));
        EXPECT_EQ(messages.count(), 0);
        // The folder must hold exactly the chosen name: no .xlsx added, its case kept and no
        // second file beside it.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QString::fromLatin1(c.name)});
        EXPECT_EQ(c.read(chosen), expected);
    }
}

TEST(ExportToExcel, CancelWritesNothingAndFailuresAreShown)
{
    QTemporaryDir dir;
    lumora::test::ScriptedDialogService dialogs;
    lumora::ui::ScriptedMessageService messages;
    lumora::ScopedMessageService scoped(messages);
    const TableSource grid = goods();
    // An empty path is how the dialog reports a cancel: no file may be written and no message
    // shown.
    dialogs.answerFile(QString());
    EXPECT_FALSE(ExportGridAsk(dialogs, nullptr, grid, QStringLiteral("x")));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_EQ(messages.count(), 0);

    // The folder "missing" is never created, so the write itself fails and must give one warning.
    dialogs.answerFile(dir.filePath(QStringLiteral("missing/x.xlsx")));
    EXPECT_FALSE(ExportGridAsk(dialogs, nullptr, grid, QStringLiteral("x")));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().kind, lumora::ui::MessageWarning);
    EXPECT_FALSE(messages.last().title.isEmpty());
    dialogs.answerFile(dir.filePath(QStringLiteral("missing/x.xlsx")));
    EXPECT_FALSE(ExportDataSetAsk(dialogs, nullptr, grid, QStringLiteral("x")));
    // The count includes the warning from the grid export, so 2 means that this call added one
    // more.
    EXPECT_EQ(messages.count(), 2);
}

// A failed export tells why in the screen's language, with the file it meant to write; the
// writer's own text goes to the detail. A read-only folder and a full disk (files may not grow),
// for each kind of file, on a Chinese and an English screen; nothing is left in the folder.
TEST(ExportToExcel, AFailedExportSaysWhyInTheScreensLanguage)
{
    const struct {
        const char* file;
        bool fullDisk;
        const char* chinese;
        const char* english;
    } cases[] = {
        {"goods.xlsx", false, "无法写入该文件夹，未能导出：", "The folder cannot be written; not exported: "},
        {"goods.html", false, "无法写入该文件夹，未能导出：", "The folder cannot be written; not exported: "},
        {"goods.xlsx", true, "磁盘已满，未能导出：", "The disk is full; not exported: "},
        {"goods.html", true, "磁盘已满，未能导出：", "The disk is full; not exported: "},
        {"goods.rtf", true, "磁盘已满，未能导出：", "The disk is full; not exported: "},
    };
    const TableSource grid = goods();
    for (const auto& c : cases) {
        for (const int language : {lumora::LanguageChinese, lumora::LanguageEnglish}) {
            SCOPED_TRACE(std::string(c.file) + (c.fullDisk ? " full disk " : " read-only folder ") + std::to_string(language));
            lumora::ScopedSessionLanguage screen(language);
            QTemporaryDir dir;
            // The export goes to a subfolder, so taking away its write permission leaves the
            // temporary folder itself unchanged.
            const QString folder = dir.filePath(QStringLiteral("out"));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString file = QDir(folder).filePath(QString::fromLatin1(c.file));
            lumora::test::ScriptedDialogService dialogs;
            lumora::ui::ScriptedMessageService messages;
            lumora::ScopedMessageService scoped(messages);
            dialogs.answerFile(file);
            {
                // Only one of the two restrictions is created in each case. Both end with this
                // block, before the folder is restored and the results are examined.
                std::optional<lumora::test::PermissionsBind> bound;
                std::optional<lumora::test::FileSizeLimit> limit;
                if (c.fullDisk) {
                    // The limit is low enough to make even this one-row grid fail in each of the
                    // formats tried.
                    limit.emplace(64);
                } else {
                    // Read and execute permission remain, so the folder can still be entered and
                    // listed; only creating files in it is refused.
                    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
                    bound.emplace();
                }
                EXPECT_FALSE(ExportGridAsk(dialogs, nullptr, grid, QStringLiteral("goods")));
            }
            // Restores write permission, so that the temporary folder can be removed with its
            // contents.
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            ASSERT_EQ(messages.count(), 1);
            const lumora::ui::MessageRequest& shown = messages.last();
            EXPECT_EQ(shown.kind, lumora::ui::MessageWarning);
            const QString why = QString::fromUtf8(language == lumora::LanguageChinese ? c.chinese : c.english);
            // The title is the translated reason followed directly by the full path with the
            // platform's separators. The detail checked next contains the same English words in
            // both languages.
            EXPECT_EQ(shown.title, why + QDir::toNativeSeparators(file));
            EXPECT_TRUE(shown.detail.contains(QStringLiteral("Cannot write"))) << shown.detail.toStdString();
            EXPECT_TRUE(QDir(folder).isEmpty()) << QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(' ').toStdString();
        }
    }
}

TEST(ExportToExcel, RecordSetsExportOnlyWithRowsAndAName)
{
    QTemporaryDir dir;
    lumora::test::ScriptedDialogService dialogs;
    TableSource grid = goods();
    const QString path = dir.filePath(QStringLiteral("barcodes.xlsx"));
    // Without a name there is nowhere to write, so the result is false even though the grid has a
    // row.
    EXPECT_FALSE(ExportDataSetToExcel(grid, QString()));
    EXPECT_TRUE(ExportDataSetToExcel(grid, path));
    const lumora::workbook::ReadResult read = lumora::workbook::readWorkbook(path);
    ASSERT_TRUE(read.ok());
    // This function takes no title, so the sheet gets the default name.
    EXPECT_EQ(read.workbook.worksheetNames(), QStringList{QStringLiteral("Sheet1")});

    const QString asked = dir.filePath(QStringLiteral("asked"));
    dialogs.answerFile(asked);
    // Unlike ExportGridAsk, this returns true once the file has been written.
    EXPECT_TRUE(ExportDataSetAsk(dialogs, nullptr, grid, QStringLiteral("辅助条码")));
    EXPECT_EQ(dialogs.proposedNames, QStringList{QStringLiteral("辅助条码.xlsx")});
    EXPECT_TRUE(QFile::exists(asked + QStringLiteral(".xlsx")));

    grid.rows.clear();
    // Forgets the earlier dialog, so that the check below sees only what the empty record set
    // causes.
    dialogs.asked.clear();
    EXPECT_FALSE(ExportDataSetAsk(dialogs, nullptr, grid, QStringLiteral("辅助条码")));
    EXPECT_TRUE(dialogs.asked.isEmpty()) << "no dialog for an empty record set";
    // The file from the first export is still at this path, so false here means that nothing was
    // exported, not that the file is absent.
    EXPECT_FALSE(ExportDataSetToExcel(grid, path));
}

TEST(ExportToExcel, CheckedExportSaysWhetherItWrote)
{
    QTemporaryDir dir;
    lumora::ui::ScriptedMessageService messages;
    lumora::ScopedMessageService scoped(messages);
    // Fixes the language, because the message at the end is compared word for word.
    lumora::ScopedSessionLanguage english(lumora::LanguageEnglish);
    TableSource grid = goods();
    const QString path = dir.filePath(QStringLiteral("all.xlsx"));
    EXPECT_TRUE(ExportGridChecked(grid, path));
    const lumora::workbook::ReadResult read = lumora::workbook::readWorkbook(path);
    ASSERT_TRUE(read.ok()) << read.error.toStdString();
    // The code is stored as text; as a number it would have become 1.
    EXPECT_EQ(read.workbook.worksheet(0).value(2, 1), lumora::workbook::CellValue::text(QStringLiteral("0001")));
    // A missing folder and an empty name both fail without a message, which leaves it to the
    // caller to tell the operator.
    EXPECT_FALSE(ExportGridChecked(grid, dir.filePath(QStringLiteral("missing/all.xlsx"))));
    EXPECT_FALSE(ExportGridChecked(grid, QString()));
    EXPECT_EQ(messages.count(), 0) << "a failure is only reported to the caller";

    grid.rows.clear();
    const QString emptyPath = dir.filePath(QStringLiteral("empty.xlsx"));
    // An empty grid is the exception to that silence: it creates no file and returns false, but it
    // shows an information message of its own.
    EXPECT_FALSE(ExportGridChecked(grid, emptyPath));
    EXPECT_FALSE(QFile::exists(emptyPath));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.requests()[0].kind, lumora::ui::MessageInformation);
    EXPECT_EQ(messages.requests()[0].title, QStringLiteral("No data to export"));
}

} // namespace
