#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

#include "framework/messagebox/MessageBox.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/windows/Pickers.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"
#include "platform/report/ReportPainter.h"
#include "platform/ui/ScriptedMessageService.h"
#include "platform/workbook/WorkbookReader.h"
#include "reports/labels/TfrmOutChengType.h"
#include "reports/labels/TfrmPrintBarcode.h"
#include "reports/templates/ReportPrintService.h"
#include "tests/framework/forms/FakeServices.h"
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/OnModal.h"
#include "tests/support/DemoSetTest.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/PermissionsBind.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/ScriptedDialogService.h"
#include "tests/support/VisibleTexts.h"

using namespace lumora;
using namespace lumora::reports;

namespace {

const QByteArray kGoodsNameGbk = QByteArray::fromHex("bde0d2cbcffbb6bed2ba"); // 洁宜消毒液

// Form services whose print menu prints the account set's templates with the report engine into
// a PDF file.
class PdfPrintServices : public test::FakeServices {
public:
    QString pdfPath;
    int prints = 0;
    int pages = 0;
    QStringList warnings;
    reports::ReportPrintService print{[this](const QByteArray& bytes, const report::ReportInput& input, bool, QWidget*, QString* error) {
        ++prints;
        const std::optional<report::ReportTemplate> layout = report::ReportTemplate::fromBytes(bytes, error);
        if (!layout)
            return false;
        const report::PreparedReport prepared = report::ReportEngine().prepare(*layout, input);
        pages = prepared.pageCount();
        warnings = prepared.warnings;
        return report::writePdf(prepared, pdfPath, error);
    }};
    forms::PrintService* printService() override { return &print; }
};

// The barcode dialog on the demonstration account set, restored onto the engine, with the
// administrator logged in.
class PrintBarcodeTest : public test::DemoSetTest {
protected:
    void SetUp() override
    {
        test::DemoSetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        form.services = &services;
        form.dialogs = &dialogs;
        form.pickers = &pickers;
        ASSERT_TRUE(folder.isValid());
        services.pdfPath = folder.filePath(QStringLiteral("labels.pdf"));
    }
    QString path(const QString& name) const { return folder.filePath(name); }

    // Types the code into the goods edit and presses Enter, as the operator does.
    static void typeGoods(TfrmPrintBarcode& window, const QString& code)
    {
        window.suiEdtGoods->setFocus();
        window.suiEdtGoods->setText(code);
        QTest::keyClick(window.suiEdtGoods, Qt::Key_Return);
    }

    // The number of labels of a list row, typed into the grid's cell.
    static void setNum(TfrmPrintBarcode& window, int row, int num)
    {
        grid::DataSetModel* model = window.DBGridEh1->dataSetModel();
        ASSERT_TRUE(model->setData(model->index(row, model->columnOfField(QStringLiteral("Num"))), num, Qt::EditRole));
    }

    // Clicks the button; the case fails when a modal window over the dialog (the maker's) comes up.
    static void clickWithoutModal(QPushButton* button)
    {
        QTimer::singleShot(0, [button] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != button->window()) {
                ADD_FAILURE() << "a modal window came up: " << modal->objectName().toStdString();
                modal->close();
            }
        });
        button->click();
        QCoreApplication::processEvents();
    }

    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    PdfPrintServices services;
    test::ScriptedDialogService dialogs;
    windows::PickerRegistry pickers;
    ui::ScriptedMessageService messages;
    ScopedMessageService scopedMessages{messages};
    ScopedSessionLanguage chinese{LanguageChinese};
    QTemporaryDir folder;
};

// Three labels of one goods: three workbook rows, three lines in each text file, one scale record;
// then, with a goods without barcode added, the printed labels carry barcodes a scanner reads, the
// goods code standing in for the missing barcode, in barcode order.
TEST_P(PrintBarcodeTest, ThreeLabelsOfAGoodsReachEveryOutput)
{
    TfrmPrintBarcode window(form);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    typeGoods(window, QStringLiteral("00027"));
    ASSERT_EQ(window.QryShow.recordCount(), 1);
    EXPECT_EQ(window.QryShow.value(QStringLiteral("GoodsName")).toString(), QString::fromUtf8("洁宜消毒液"));
    EXPECT_EQ(window.QryShow.value(QStringLiteral("SRefPrice")).toDouble(), 12.5);
    EXPECT_EQ(window.QryShow.value(QStringLiteral("Num")).toInt(), 1);
    EXPECT_TRUE(window.suiEdtGoods->text().isEmpty());
    setNum(window, 0, 3);

    dialogs.answerFile(folder.path());
    window.suiButton5->click();
    EXPECT_EQ(readAll(path(QStringLiteral("Style.txt"))), QByteArray("00027\r\n00027\r\n00027\r\n"));
    EXPECT_EQ(readAll(path(QStringLiteral("Price.txt"))), QByteArray("12.5\r\n12.5\r\n12.5\r\n"));
    EXPECT_EQ(readAll(path(QStringLiteral("BarCode.txt"))), QByteArray("2001090000275\r\n2001090000275\r\n2001090000275\r\n"));
    EXPECT_EQ(messages.last().title, QString::fromUtf8("已导出的数量：3"));

    dialogs.answerFile(path(QStringLiteral("labels")));
    window.suiButton1->click();
    const workbook::ReadResult book = workbook::readWorkbook(path(QStringLiteral("labels.xlsx")));
    ASSERT_TRUE(book.ok()) << book.error.toStdString();
    const workbook::SheetTable sheet = workbook::sheetTable(book.workbook.worksheet(0));
    EXPECT_EQ(sheet.captions,
              (QStringList{QString::fromUtf8("条形码"), QString::fromUtf8("商品编号"), QString::fromUtf8("规格"),
                           QString::fromUtf8("基本单位"), QString::fromUtf8("商品名称"), QString::fromUtf8("参考进价"),
                           QString::fromUtf8("参考销价")}));
    ASSERT_EQ(sheet.rows.size(), 3u);
    for (std::size_t row = 0; row < sheet.rows.size(); ++row) {
        EXPECT_EQ(sheet.value(row, QString::fromUtf8("商品编号")).toString(), QStringLiteral("00027"));
        EXPECT_EQ(sheet.value(row, QString::fromUtf8("参考销价")).asNumber(), 12.5);
    }

    dialogs.answerFile(path(QStringLiteral("scale.txt")));
    test::onModal<TfrmOutChengType>(
        [](TfrmOutChengType& choice) {
            EXPECT_EQ(choice.suiComboBox1->count(), 6);
            EXPECT_EQ(choice.suiComboBox1->currentText(), QString::fromUtf8("托利多"));
            choice.suiComboBox1->setCurrentIndex(choice.suiComboBox1->findText(QString::fromUtf8("石田")));
            choice.suiButton1->click();
        },
        [&] { window.suiButton6->click(); });
    EXPECT_EQ(dialogs.asked.last(), QString::fromUtf8("save:保存导出文件"));
    EXPECT_EQ(dialogs.filters.last(), QStringLiteral("Text files (*.txt)"));
    EXPECT_EQ(readAll(path(QStringLiteral("scale.txt"))), QByteArray("00027,0,39,1250,0,00027,2,") + kGoodsNameGbk + "\r\r\n");
    EXPECT_EQ(messages.last().title, QString::fromUtf8("【电子秤数据】导出成功！"));

    demo->execute(QStringLiteral("UPDATE JBGoods SET BarCode=NULL WHERE GoodsCode='00005'"));
    window.suiEdtGoods->setText(QStringLiteral("00005"));
    window.suiButton4->click();
    ASSERT_EQ(window.QryShow.recordCount(), 2);
    EXPECT_EQ(window.QryShow.value(QStringLiteral("i")).toInt(), 3) << "the second addition since the dialog opened";
    QAction* label = nullptr;
    for (QAction* item : window.suiPrintMenu->actions())
        if (item->data().toString() == QString::fromUtf8("标准条码标签"))
            label = item;
    ASSERT_NE(label, nullptr) << "the default label template ships with the account set";
    label->trigger();
    ASSERT_EQ(services.prints, 1);
    EXPECT_EQ(services.pages, 4);
    EXPECT_TRUE(services.warnings.isEmpty()) << services.warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(messages.count(), 2);

    if (!test::runTool(QStringLiteral("pdftoppm"),
                       {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), services.pdfPath,
                        path(QStringLiteral("page"))}))
        GTEST_SKIP() << "pdftoppm is not installed";
    QStringList pictures;
    for (const QString& name : QDir(folder.path()).entryList({QStringLiteral("page-*.png")}, QDir::Files, QDir::Name))
        pictures << path(name);
    ASSERT_EQ(pictures.size(), 4);
    QStringList decoded;
    for (const QString& picture : pictures) {
        const std::optional<QString> read = test::runTool(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), picture});
        if (!read)
            GTEST_SKIP() << "zbarimg is not installed";
        decoded << read->trimmed();
    }
    EXPECT_EQ(decoded,
              (QStringList{QStringLiteral("CODE-128:00005"), QStringLiteral("CODE-128:2001090000275"),
                           QStringLiteral("CODE-128:2001090000275"), QStringLiteral("CODE-128:2001090000275")}));
}

// A code a scale cannot take stops the export before the maker is asked; a maker without format
// stops it before a file is asked; an empty list has nothing to export, print or weigh.
TEST_P(PrintBarcodeTest, ExportsStopBeforeTheyAskWhenTheyCannotWrite)
{
    const struct {
        const char* code;
        QString message;
    } codes[] = {
        {"0027", QString::fromUtf8("0027 长度不为5位，不能导出！")},
        {"0002A", QString::fromUtf8("0002A 必须是数字")},
    };
    for (const auto& c : codes) {
        SCOPED_TRACE(c.code);
        TfrmPrintBarcode window(form);
        window.show();
        window.suiEdtGoods->setText(QStringLiteral("00027"));
        window.suiButton4->click();
        ASSERT_EQ(window.QryShow.recordCount(), 1);
        window.QryShow.setValue(QStringLiteral("GoodsCode"), QString::fromLatin1(c.code));
        window.QryShow.post();
        messages.clear();
        clickWithoutModal(window.suiButton6);
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.last().title, c.message);
    }

    TfrmPrintBarcode window(form);
    window.show();
    window.suiEdtGoods->setText(QStringLiteral("00027"));
    window.suiButton4->click();
    messages.clear();
    test::onModal<TfrmOutChengType>(
        [](TfrmOutChengType& choice) {
            choice.suiComboBox1->setCurrentIndex(choice.suiComboBox1->findText(QString::fromUtf8("大华")));
            choice.suiButton2->click();
        },
        [&] { window.suiButton6->click(); });
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().title, QString::fromUtf8("导出失败！"));
    EXPECT_EQ(messages.last().detail, QString::fromUtf8("【大华】没有电子秤导出格式"));

    window.suiButton2->click();
    EXPECT_TRUE(window.QryShow.isEmpty());
    messages.clear();
    window.suiButton1->click();
    clickWithoutModal(window.suiButton6);
    for (QAction* item : window.suiPrintMenu->actions())
        if (item->objectName().startsWith(QLatin1String("Pm")))
            item->trigger();
    EXPECT_EQ(messages.titles(), QStringList{QString::fromUtf8("没有可导出的数据")});
    EXPECT_EQ(services.prints, 0);
    EXPECT_EQ(dialogs.asked, QStringList());
}

// A workbook export into a folder it cannot write, or onto a full disk (files may not grow), says
// why in the screen's language and names the file, the writer's own words in the detail; nothing
// is left in the folder.
TEST_P(PrintBarcodeTest, AFailedExportSaysWhyInTheScreensLanguage)
{
    const struct {
        bool fullDisk;
        const char* chinese;
        const char* english;
    } cases[] = {
        {false, "无法写入该文件夹，未能导出：", "The folder cannot be written; not exported: "},
        {true, "磁盘已满，未能导出：", "The disk is full; not exported: "},
    };
    for (const auto& c : cases) {
        for (const int language : {LanguageChinese, LanguageEnglish}) {
            SCOPED_TRACE(std::string(c.fullDisk ? "full disk " : "read-only folder ") + std::to_string(language));
            ScopedSessionLanguage screen(language);
            TfrmPrintBarcode window(form);
            window.show();
            window.suiEdtGoods->setText(QStringLiteral("00027"));
            window.suiButton4->click();
            ASSERT_EQ(window.QryShow.recordCount(), 1);
            const QString out = path(QStringLiteral("out"));
            ASSERT_TRUE(QDir().mkpath(out));
            const QString file = QDir(out).filePath(QStringLiteral("labels.xlsx"));
            dialogs.answerFile(file);
            messages.clear();
            {
                std::optional<test::PermissionsBind> bound;
                std::optional<test::FileSizeLimit> limit;
                if (c.fullDisk) {
                    limit.emplace(64);
                } else {
                    ASSERT_TRUE(QFile::setPermissions(out, QFile::ReadOwner | QFile::ExeOwner));
                    bound.emplace();
                }
                window.suiButton1->click();
            }
            QFile::setPermissions(out, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            ASSERT_EQ(messages.count(), 1);
            const ui::MessageRequest& shown = messages.last();
            EXPECT_EQ(shown.kind, ui::MessageWarning);
            EXPECT_EQ(shown.title, QString::fromUtf8(language == LanguageChinese ? c.chinese : c.english) + QDir::toNativeSeparators(file));
            EXPECT_TRUE(shown.detail.contains(QStringLiteral("Cannot write"))) << shown.detail.toStdString();
            EXPECT_TRUE(QDir(out).isEmpty())
                << QDir(out).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(' ').toStdString();
        }
    }
}

// The dialog with two goods in the list, on a Chinese and on an English screen.
TEST_P(PrintBarcodeTest, Screenshots)
{
    for (const auto& [language, file] : {std::pair{LanguageChinese, "labels-zh.png"}, std::pair{LanguageEnglish, "labels-en.png"}}) {
        ScopedSessionLanguage session(language);
        TfrmPrintBarcode window(form);
        window.show();
        for (const char* code : {"00027", "00014"}) {
            window.suiEdtGoods->setText(QString::fromLatin1(code));
            window.suiButton4->click();
        }
        setNum(window, 0, 3);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        if (language == LanguageEnglish) {
            EXPECT_TRUE(test::VisibleChineseTexts(window).isEmpty())
                << test::VisibleChineseTexts(window).join(QLatin1Char('|')).toStdString();
        }
        const QPixmap picture = window.grab();
        EXPECT_FALSE(picture.isNull());
        const QString screenshots = qEnvironmentVariable("LUMORA_SCREENSHOT_DIR");
        if (!screenshots.isEmpty() && backend() == db::Backend::Sqlite) {
            EXPECT_TRUE(picture.save(QDir(screenshots).filePath(QString::fromLatin1(file))));
        }
    }
    EXPECT_EQ(messages.count(), 0);
}

LUMORA_INSTANTIATE_BACKENDS(PrintBarcodeTest);

} // namespace
