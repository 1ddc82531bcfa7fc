#include <gtest/gtest.h>

#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPieSeries>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>

#include "backoffice/retail/tickets/TicketWindows.h"
#include "framework/export/ExportSource.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPainter.h"
#include "platform/workbook/WorkbookReader.h"
#include "reports/queries/TfrmDeclaredQuery.h"
#include "shell/startup/AccountCatalogue.h"
#include "stock/move/TfrmCKMove.h"
#include "stock/production/orders/TfrmSCManuOrder.h"
#include "tests/support/Pictures.h"
#include "tests/support/RoadHarness.h"
#include "tests/support/VisibleTexts.h"
#include "trade/checks/TfrmCheckBill.h"

using namespace lumora;
using namespace lumora::shell;

namespace {

const QString kSummary = QStringLiteral("TfrmQryCKMoveTotal");
const QString kDetail = QStringLiteral("TfrmQryCKMoveDetail");
const QString kFirst = QStringLiteral("2026-11-01");
const QString kLast = QStringLiteral("2026-11-30");

// The open windows of a kind in the main window (those closed are gone once their deletion ran).
template <class W>
QList<W*> openWindows(TfrmMain& main)
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    QList<W*> open;
    for (W* window : main.findChildren<W*>())
        if (window->isVisible())
            open << window;
    return open;
}

QList<reports::TfrmDeclaredQuery*> queryWindows(TfrmMain& main, const QString& className)
{
    QList<reports::TfrmDeclaredQuery*> found;
    for (reports::TfrmDeclaredQuery* query : openWindows<reports::TfrmDeclaredQuery>(main))
        if (query->declaration().className == className)
            found << query;
    return found;
}

QStringList column(data::DataSet& rows, const QString& field)
{
    QStringList values;
    const int at = rows.fieldIndex(field);
    for (int row = 0; row < rows.recordCount(); ++row)
        values << rows.valueAt(row, at).toString();
    return values;
}

// A double click on a row of the grid, where the operator clicks: on the frozen columns when the
// grid has them (they lie over the grid's own).
void doubleClickRow(grid::DataGridView& grid, int row)
{
    QTableView* view = grid.frozenView() ? grid.frozenView() : &grid;
    const QModelIndex cell = view->model()->index(row, grid.frozenView() ? 0 : grid.horizontalHeader()->logicalIndex(0));
    const QPoint at = view->visualRect(cell).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
}

int rowOf(data::DataSet& rows, const QString& orderNo)
{
    return static_cast<int>(column(rows, QStringLiteral("OrderNo")).indexOf(orderNo));
}

// The program on the demonstration account set (an approved and an unapproved transfer of November
// 2026), the administrator logged in through the wizard; prints go into PDF files, exports are
// answered with a file of the test's folder.
class TransferQueryRoad : public test::RoadHarness {
protected:
    // `retailSet`: the demonstration set comes as the server's retail account set, as the wizard
    // creates it, so its retail menu shows.
    void run(int language, const std::function<void(TfrmMain&, LumoraMainWindow&)>& drive, bool retailSet = false)
    {
        chooseLanguage(language);
        // Named as people name it on the screen (an English screen shows the name as stored).
        loginToDemoSet(language == LanguageEnglish ? "YsztEn" : "Yszt",
                       language == LanguageEnglish ? QStringLiteral("Demo") : QString::fromUtf8("演示帐套"),
                       [retailSet](TStartup& s, const QString& demoSet) {
                           if (retailSet) {
                               EXPECT_TRUE(MarkRetailAccountSet(s.catalogue(), AccountSetRowByDbName(s.catalogue(), demoSet).AccountNo));
                           }
                       });
        printer = [this](const QByteArray& bytes, const report::ReportInput& input, bool, QWidget*, QString* error) {
            const std::optional<report::ReportTemplate> layout = report::ReportTemplate::fromBytes(bytes, error);
            if (!layout)
                return false;
            const report::PreparedReport prepared = report::ReportEngine().prepare(*layout, input);
            printedPages = prepared.pageCount();
            printedTexts.clear();
            for (const report::PreparedPage& page : prepared.pages)
                printedTexts << page.texts();
            return report::writePdf(prepared, pdfPath(), error);
        };
        RoadHarness::run(drive);
    }

    // The query window a menu item opens (one of its class), run over `from`–`to` when given.
    reports::TfrmDeclaredQuery* openQuery(TfrmMain& main, const char* menuItem, const QString& className, const QString& from = {},
                                          const QString& to = {})
    {
        main.clickMenuItem(QString::fromLatin1(menuItem));
        const QList<reports::TfrmDeclaredQuery*> windows = queryWindows(main, className);
        if (windows.size() != 1) {
            ADD_FAILURE() << menuItem << " opens one " << className.toStdString();
            return nullptr;
        }
        reports::TfrmDeclaredQuery* window = windows.first();
        if (!from.isEmpty()) {
            window->dtBeginDate->setDate(QDate::fromString(from, Qt::ISODate));
            window->dtEndDate->setDate(QDate::fromString(to, Qt::ISODate));
            window->suiBtQuery->click();
        }
        return window;
    }
    // The transfer summary from its menu item, over November 2026.
    reports::TfrmDeclaredQuery* openSummary(TfrmMain& main) { return openQuery(main, "N122", kSummary, kFirst, kLast); }

    QString pdfPath() const { return output.filePath(QStringLiteral("summary.pdf")); }

    QTemporaryDir output;
    int printedPages = 0;
    QStringList printedTexts;
};

// From the menu to the document: N122 shows the month's transfers; printed to PDF and exported to a
// workbook they hold what the grid shows; a double click opens the detail of the row's transfer
// (one detail however often the operator drills), and a double click there the transfer itself, apart
// from the transfer window the menu opened on another number; closing the summary closes what it
// opened.
TEST_P(TransferQueryRoad, FromTheMenuToTheTransfer)
{
    ScopedSessionLanguage restore(LanguageChinese);
    run(LanguageChinese, [&](TfrmMain& main, LumoraMainWindow& assembly) {
        db::Connection& account = startup->PADOConnetion1();
        const QStringList transfers = [&] {
            QStringList numbers;
            QSqlQuery rows = account.exec(QStringLiteral("SELECT OrderNo FROM CKMove WHERE SUBSTR(OrderDate,1,10) BETWEEN ? AND ? ORDER BY OrderNo"),
                                          {QStringLiteral("2026-11-01"), QStringLiteral("2026-11-30")});
            while (rows.next())
                numbers << rows.value(0).toString();
            return numbers;
        }();
        ASSERT_GE(transfers.size(), 2) << "the demonstration set holds an approved and an unapproved transfer";
        const QString first = transfers.first();
        const QString second = transfers.last();
        const auto linesOf = [&](const QString& orderNo) {
            return account.scalar(QStringLiteral("SELECT COUNT(*) FROM CKMoveDetail WHERE OrderNo=?"), {orderNo}).toInt();
        };

        // The transfer window of the menu, moved on to the second transfer.
        main.clickMenuItem(QStringLiteral("NCKMove"));
        windows::WindowRequest request;
        request.orderNo = second;
        QWidget* fromMenu = assembly.session()->formContext().launcher->openWindow(QStringLiteral("TfrmCKMove"), request);
        auto* menuMove = qobject_cast<stock::TfrmCKMove*>(fromMenu);
        ASSERT_NE(menuMove, nullptr);
        ASSERT_EQ(menuMove->dtsMain.value(QStringLiteral("OrderNo")).toString(), second);

        reports::TfrmDeclaredQuery* summary = openSummary(main);
        ASSERT_NE(summary, nullptr);
        QStringList shown = column(summary->dtsReport, QStringLiteral("OrderNo"));
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, transfers);

        // Printed with the window's default template into a PDF holding every number.
        summary->suitbPrint->click();
        ASSERT_TRUE(QFile::exists(pdfPath()));
        EXPECT_GT(printedPages, 0);
        const QString printed = printedTexts.join(QLatin1Char('|'));
        for (const QString& number : transfers)
            EXPECT_TRUE(printed.contains(number)) << number.toStdString() << " printed";
        if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
            QProcess pdftotext;
            pdftotext.start(QStringLiteral("pdftotext"), {pdfPath(), QStringLiteral("-")});
            ASSERT_TRUE(pdftotext.waitForFinished(60000));
            const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
            for (const QString& number : transfers)
                EXPECT_TRUE(text.contains(number)) << number.toStdString() << " in the PDF's text";
        }

        // Exported, the workbook holds the grid's titles, values and sums.
        const QString workbookPath = output.filePath(QStringLiteral("summary.xlsx"));
        dialogs.answerFile(workbookPath);
        summary->suitbExcel->click();
        const workbook::ReadResult read = workbook::readWorkbook(workbookPath);
        ASSERT_TRUE(read.ok()) << read.error.toStdString();
        const workbook::SheetTable sheet = workbook::sheetTable(read.workbook.worksheet(0));
        const grid::DataSetModel& model = *summary->dbgReportModel;
        ASSERT_EQ(sheet.rows.size(), std::size_t(model.rowCount() + 1)) << "the rows and the footer";
        int checked = 0;
        for (int c = 0; c < model.columnCount(); ++c) {
            if (summary->dbgReport->isColumnHidden(c))
                continue;
            const QString title = model.columnTitle(c);
            ASSERT_GE(sheet.column(title), 0) << title.toStdString();
            for (int row = 0; row < model.rowCount(); ++row) {
                const workbook::CellValue cell = sheet.value(std::size_t(row), title);
                const QVariant value = model.data(model.index(row, c), Qt::EditRole);
                SCOPED_TRACE(title.toStdString() + " row " + std::to_string(row));
                switch (cell.type()) {
                case workbook::CellValue::Type::Number:
                    EXPECT_NEAR(cell.asNumber(), value.toDouble(), 1e-9);
                    break;
                case workbook::CellValue::Type::DateTime:
                    EXPECT_EQ(cell.asDateTime().date(), gridexport::DateOfText(value.toString()).date());
                    break;
                default:
                    EXPECT_EQ(cell.toString(), model.data(model.index(row, c), Qt::DisplayRole).toString());
                }
                ++checked;
            }
        }
        EXPECT_GE(checked, 2 * model.rowCount());
        EXPECT_NEAR(sheet.value(sheet.rows.size() - 1, model.columnTitle(model.columnOfField(QStringLiteral("Quantity")))).asNumber(),
                    summary->dtsReport.sum(QStringLiteral("Quantity")), 1e-9);

        // Summary → detail of the first transfer → the transfer itself.
        doubleClickRow(*summary->dbgReport, rowOf(summary->dtsReport, first));
        QList<reports::TfrmDeclaredQuery*> details = queryWindows(main, kDetail);
        ASSERT_EQ(details.size(), 1);
        reports::TfrmDeclaredQuery* detail = details.first();
        EXPECT_EQ(detail->dtBeginDate->text(), QStringLiteral("2026-11-01"));
        EXPECT_EQ(column(detail->dtsReport, QStringLiteral("OrderNo")), QStringList(linesOf(first), first));
        doubleClickRow(*detail->dbgReport, 0);
        QList<stock::TfrmCKMove*> moves = openWindows<stock::TfrmCKMove>(main);
        ASSERT_EQ(moves.size(), 2) << "the menu's and the drilled one";
        moves.removeAll(menuMove);
        stock::TfrmCKMove* drilled = moves.first();
        EXPECT_EQ(drilled->dtsMain.value(QStringLiteral("OrderNo")).toString(), first);
        EXPECT_EQ(menuMove->dtsMain.value(QStringLiteral("OrderNo")).toString(), second) << "the menu's window keeps its transfer";
        ASSERT_NE(main.workArea()->activeSubWindow(), nullptr);
        EXPECT_EQ(main.workArea()->activeSubWindow()->widget(), drilled);

        // A second drill from the summary replaces the detail, and with it the transfer it opened.
        doubleClickRow(*summary->dbgReport, rowOf(summary->dtsReport, second));
        details = queryWindows(main, kDetail);
        ASSERT_EQ(details.size(), 1);
        EXPECT_EQ(column(details.first()->dtsReport, QStringLiteral("OrderNo")), QStringList(linesOf(second), second));
        EXPECT_EQ(openWindows<stock::TfrmCKMove>(main), QList<stock::TfrmCKMove*>{menuMove});
        doubleClickRow(*details.first()->dbgReport, 0);
        EXPECT_EQ(openWindows<stock::TfrmCKMove>(main).size(), 2);

        // Closing the summary closes the detail and the transfer opened from it; the menu's stays.
        summary->parentWidget()->close();
        EXPECT_TRUE(queryWindows(main, kSummary).isEmpty());
        EXPECT_TRUE(queryWindows(main, kDetail).isEmpty());
        EXPECT_EQ(openWindows<stock::TfrmCKMove>(main), QList<stock::TfrmCKMove*>{menuMove});
        EXPECT_EQ(messages.titles(), QStringList());
    });
    EXPECT_EQ(messages.pendingAnswers(), 0);
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
}

// From the menu to a stock movement: N199 shows the stock summary of November; printed to PDF and
// exported it holds its goods; a double click on a goods moved by a transfer opens its ledger, and a
// double click on the transfer's row there opens the transfer.
TEST_P(TransferQueryRoad, FromTheStockSummaryThroughTheLedgerToTheTransfer)
{
    ScopedSessionLanguage restore(LanguageChinese);
    run(LanguageChinese, [&](TfrmMain& main, LumoraMainWindow&) {
        db::Connection& account = startup->PADOConnetion1();
        const QString transfer = account.scalar(QStringLiteral("SELECT MIN(OrderNo) FROM CKMove WHERE CheckFlag=1")).toString();
        const QString goods = account.scalar(QStringLiteral("SELECT MIN(g.GoodsCode) FROM CKMoveDetail b JOIN JBGoods g ON g.GoodsNo=b.GoodsNo "
                                                            "WHERE b.OrderNo=?"),
                                             {transfer})
                                  .toString();
        ASSERT_FALSE(goods.isEmpty()) << "the demonstration set holds an approved transfer";

        reports::TfrmDeclaredQuery* summary = openQuery(main, "N199", QStringLiteral("TfrmQryCKTotal"), kFirst, kLast);
        ASSERT_NE(summary, nullptr);
        const QStringList codes = column(summary->dtsReport, QStringLiteral("GoodsCode"));
        ASSERT_TRUE(codes.contains(goods));

        summary->suitbPrint->click();
        ASSERT_TRUE(QFile::exists(pdfPath()));
        EXPECT_GT(printedPages, 0);
        EXPECT_TRUE(printedTexts.contains(goods));
        const QString workbookPath = output.filePath(QStringLiteral("stock.xlsx"));
        dialogs.answerFile(workbookPath);
        summary->suitbExcel->click();
        const workbook::ReadResult read = workbook::readWorkbook(workbookPath);
        ASSERT_TRUE(read.ok()) << read.error.toStdString();
        const workbook::SheetTable sheet = workbook::sheetTable(read.workbook.worksheet(0));
        const grid::DataSetModel& model = *summary->dbgReportModel;
        ASSERT_EQ(sheet.rows.size(), std::size_t(model.rowCount() + 1)) << "the rows and the footer";
        const QString endTitle = model.columnTitle(model.columnOfField(QStringLiteral("EndQuantity")));
        EXPECT_NEAR(sheet.value(sheet.rows.size() - 1, endTitle).asNumber(), summary->dtsReport.sum(QStringLiteral("EndQuantity")), 1e-9);

        doubleClickRow(*summary->dbgReport, static_cast<int>(codes.indexOf(goods)));
        const QList<reports::TfrmDeclaredQuery*> ledgers = queryWindows(main, QStringLiteral("TfrmQryCKDetail"));
        ASSERT_EQ(ledgers.size(), 1);
        reports::TfrmDeclaredQuery* ledger = ledgers.first();
        const QStringList numbers = column(ledger->dtsReport, QStringLiteral("OrderNo"));
        EXPECT_EQ(column(ledger->dtsReport, QStringLiteral("GoodsCode")).removeDuplicates(), numbers.size() - 1);
        ASSERT_TRUE(numbers.contains(transfer));

        doubleClickRow(*ledger->dbgReport, static_cast<int>(numbers.indexOf(transfer)));
        const QList<stock::TfrmCKMove*> moves = openWindows<stock::TfrmCKMove>(main);
        ASSERT_EQ(moves.size(), 1);
        EXPECT_EQ(moves.first()->dtsMain.value(QStringLiteral("OrderNo")).toString(), transfer);

        summary->parentWidget()->close();
        EXPECT_TRUE(queryWindows(main, QStringLiteral("TfrmQryCKDetail")).isEmpty());
        EXPECT_TRUE(openWindows<stock::TfrmCKMove>(main).isEmpty());
        EXPECT_EQ(messages.titles(), QStringList());
    });
    EXPECT_EQ(messages.pendingAnswers(), 0);
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
}

// From the payables menu item to a receipt: N206 shows each supplier's payables over November; a
// double click opens the detail of the row's supplier, its rows alone with their running balance,
// and a double click on a receipt there the receipt itself.
TEST_P(TransferQueryRoad, PayablesFromTheMenuToTheReceipt)
{
    ScopedSessionLanguage restore(LanguageChinese);
    run(LanguageChinese, [&](TfrmMain& main, LumoraMainWindow&) {
        reports::TfrmDeclaredQuery* summary = openQuery(main, "N206", QStringLiteral("TfrmQryPayTotal"), kFirst, kLast);
        ASSERT_NE(summary, nullptr);
        const int supplierRow = static_cast<int>(column(summary->dtsReport, QStringLiteral("SupplierCode")).indexOf(QStringLiteral("0001")));
        ASSERT_GE(supplierRow, 0);

        doubleClickRow(*summary->dbgReport, supplierRow);
        const QList<reports::TfrmDeclaredQuery*> details = queryWindows(main, QStringLiteral("TfrmQryPayDetail"));
        ASSERT_EQ(details.size(), 1);
        data::DataSet& rows = details.first()->dtsReport;
        ASSERT_GT(rows.recordCount(), 1);
        EXPECT_EQ(column(rows, QStringLiteral("SupplierCode")), QStringList(rows.recordCount(), QStringLiteral("0001")));
        EXPECT_NEAR(rows.valueAt(rows.recordCount() - 1, rows.fieldIndex(QStringLiteral("EnAmount"))).toDouble(),
                    summary->dtsReport.valueAt(supplierRow, summary->dtsReport.fieldIndex(QStringLiteral("EnAmount"))).toDouble(), 1e-9);

        const int receiptRow = static_cast<int>(column(rows, QStringLiteral("Type")).indexOf(QString::fromUtf8("进货收货")));
        ASSERT_GE(receiptRow, 0);
        const QString receipt = rows.valueAt(receiptRow, rows.fieldIndex(QStringLiteral("OrderNo"))).toString();
        doubleClickRow(*details.first()->dbgReport, receiptRow);
        const QList<trade::TfrmCKJHOrder*> receipts = openWindows<trade::TfrmCKJHOrder>(main);
        ASSERT_EQ(receipts.size(), 1);
        EXPECT_EQ(receipts.first()->dtsMain.value(QStringLiteral("OrderNo")).toString(), receipt);
        EXPECT_EQ(messages.titles(), QStringList());
    });
    EXPECT_EQ(messages.pendingAnswers(), 0);
}

// From the menu, the ledgers name the period their first rows cover: the receivables open on this
// month (their date edits), read as the line a query over them leaves; the payables open with empty
// dates on every period and say so. Both screens' languages.
TEST_P(TransferQueryRoad, LedgersOpenNamingTheirPeriod)
{
    for (const int language : {LanguageChinese, LanguageEnglish}) {
        SCOPED_TRACE(language == LanguageEnglish ? "English" : "Chinese");
        ScopedSessionLanguage restore(LanguageChinese);
        run(language, [&](TfrmMain& main, LumoraMainWindow&) {
            const auto period = [](const char* name) {
                return Translate("【") + Translate("时间段") + Translate("：") + Translate(QString::fromUtf8(name)) + Translate("】");
            };
            const qsizetype shownBefore = messages.titles().size();
            QStringList dates;
            for (const auto& [item, className] : {std::pair{"N206", "TfrmQryPayTotal"}, std::pair{"N207", "TfrmQryPayDetail"}}) {
                SCOPED_TRACE(className);
                reports::TfrmDeclaredQuery* window = openQuery(main, item, QLatin1String(className));
                ASSERT_NE(window, nullptr);
                EXPECT_EQ(window->lblExplain->text(), period("全部"));
                EXPECT_EQ(window->dtBeginDate->text().trimmed() + QLatin1Char('|') + window->dtEndDate->text().trimmed(), QStringLiteral("|"));
                if (language == LanguageEnglish) {
                    EXPECT_FALSE(test::HasChinese(window->lblExplain->text())) << window->lblExplain->text().toStdString();
                }
            }
            for (const auto& [item, className] : {std::pair{"N208", "TfrmQryRecTotal"}, std::pair{"N209", "TfrmQryRecDetail"}}) {
                SCOPED_TRACE(className);
                reports::TfrmDeclaredQuery* window = openQuery(main, item, QLatin1String(className));
                ASSERT_NE(window, nullptr);
                EXPECT_EQ(window->lblExplain->text(), period("本月"));
                dates << window->dtBeginDate->text() + QLatin1Char('|') + window->dtEndDate->text();
                window->suiBtQuery->click();
                const QString queried = window->lblExplain->text();
                EXPECT_EQ(queried.trimmed(), Translate("【") + Translate("时间段") + Translate("：") + window->dtBeginDate->text()
                                                 + QStringLiteral(" - ") + window->dtEndDate->text() + Translate("】"));
                if (language == LanguageEnglish) {
                    EXPECT_FALSE(test::HasChinese(period("本月") + queried)) << queried.toStdString();
                }
            }
            EXPECT_EQ(dates.size(), 2);
            EXPECT_EQ(dates.value(0), dates.value(1));
            EXPECT_FALSE(dates.value(0).startsWith(QLatin1Char('|'))) << "the month's days";
            EXPECT_EQ(messages.titles().mid(shownBefore), QStringList());
        });
        startup = makeStartup();
    }
}

// From the client sales summary to a delivery: N184 shows each client's sales over November; a
// double click opens the client's sales lines, the client's alone and summing to the row, and a
// double click on a line there the delivery itself; closing the summary closes both.
TEST_P(TransferQueryRoad, ClientSalesFromTheMenuToTheDelivery)
{
    ScopedSessionLanguage restore(LanguageChinese);
    run(LanguageChinese, [&](TfrmMain& main, LumoraMainWindow&) {
        reports::TfrmDeclaredQuery* summary = openQuery(main, "N184", QStringLiteral("TfrmQryCKXSClientTotal"), kFirst, kLast);
        ASSERT_NE(summary, nullptr);
        ASSERT_GT(summary->dtsReport.recordCount(), 0);
        const QString client = summary->dtsReport.valueAt(0, summary->dtsReport.fieldIndex(QStringLiteral("ClientName"))).toString();

        doubleClickRow(*summary->dbgReport, 0);
        const QList<reports::TfrmDeclaredQuery*> details = queryWindows(main, QStringLiteral("TfrmQryCKXSClientDetail"));
        ASSERT_EQ(details.size(), 1);
        data::DataSet& lines = details.first()->dtsReport;
        ASSERT_GT(lines.recordCount(), 0);
        EXPECT_EQ(column(lines, QStringLiteral("ClientName")), QStringList(lines.recordCount(), client));
        EXPECT_NEAR(lines.sum(QStringLiteral("Amount")),
                    summary->dtsReport.valueAt(0, summary->dtsReport.fieldIndex(QStringLiteral("Amount"))).toDouble(), 1e-4);

        const QString delivery = lines.valueAt(0, lines.fieldIndex(QStringLiteral("OrderNo"))).toString();
        doubleClickRow(*details.first()->dbgReport, 0);
        const QList<trade::TfrmCKXSOrder*> deliveries = openWindows<trade::TfrmCKXSOrder>(main);
        ASSERT_EQ(deliveries.size(), 1);
        EXPECT_EQ(deliveries.first()->dtsMain.value(QStringLiteral("OrderNo")).toString(), delivery);

        summary->parentWidget()->close();
        EXPECT_TRUE(queryWindows(main, QStringLiteral("TfrmQryCKXSClientDetail")).isEmpty());
        EXPECT_TRUE(openWindows<trade::TfrmCKXSOrder>(main).isEmpty());
        EXPECT_EQ(messages.titles(), QStringList());
    });
    EXPECT_EQ(messages.pendingAnswers(), 0);
}

// From the retail goods summary to a ticket: N259 shows what the shops' counters sold over the
// demonstration week per goods and warehouse; a double click opens that goods' ticket lines of that
// warehouse alone, summing to the row, and a double click on a line the ticket itself;
// closing the summary closes both.
TEST_P(TransferQueryRoad, RetailGoodsFromTheMenuToTheTicket)
{
    ScopedSessionLanguage restore(LanguageChinese);
    run(
        LanguageChinese,
        [&](TfrmMain& main, LumoraMainWindow&) {
            reports::TfrmDeclaredQuery* summary =
                openQuery(main, "N259", QStringLiteral("TfrmQryQTXSGoodsTotal"), QStringLiteral("2026-11-23"), QStringLiteral("2026-11-29"));
            ASSERT_NE(summary, nullptr);
            data::DataSet& goods = summary->dtsReport;
            ASSERT_GT(goods.recordCount(), 1);
            const int row = goods.recordCount() - 1;
            const QString goodsName = goods.valueAt(row, goods.fieldIndex(QStringLiteral("GoodsName"))).toString();
            const QString storeName = goods.valueAt(row, goods.fieldIndex(QStringLiteral("StoreName"))).toString();

            doubleClickRow(*summary->dbgReport, row);
            const QList<reports::TfrmDeclaredQuery*> details = queryWindows(main, QStringLiteral("TfrmQryQTXSGoodsDetail"));
            ASSERT_EQ(details.size(), 1);
            data::DataSet& lines = details.first()->dtsReport;
            ASSERT_GT(lines.recordCount(), 0);
            EXPECT_EQ(column(lines, QStringLiteral("GoodsName")), QStringList(lines.recordCount(), goodsName));
            EXPECT_EQ(column(lines, QStringLiteral("StoreName")), QStringList(lines.recordCount(), storeName));
            EXPECT_NEAR(lines.sum(QStringLiteral("AmountIncludeTax")),
                        goods.valueAt(row, goods.fieldIndex(QStringLiteral("AmountIncludeTax"))).toDouble(), 1e-4);

            const QString ticket = lines.valueAt(0, lines.fieldIndex(QStringLiteral("OrderNo"))).toString();
            doubleClickRow(*details.first()->dbgReport, 0);
            const QList<retail::TfrmQTSaleOrder*> tickets = openWindows<retail::TfrmQTSaleOrder>(main);
            ASSERT_EQ(tickets.size(), 1);
            EXPECT_EQ(tickets.first()->dtsMain.value(QStringLiteral("OrderNo")).toString(), ticket);

            summary->parentWidget()->close();
            EXPECT_TRUE(queryWindows(main, QStringLiteral("TfrmQryQTXSGoodsDetail")).isEmpty());
            EXPECT_TRUE(openWindows<retail::TfrmQTSaleOrder>(main).isEmpty());
            EXPECT_EQ(messages.titles(), QStringList());
        },
        true);
    EXPECT_EQ(messages.pendingAnswers(), 0);
}

// From the menu to a saved pie: N280 shows how the clients divide by level, as bars first; with the
// pie chosen, 保存图形 writes the pie as a bitmap file the operator names.
TEST_P(TransferQueryRoad, ClientLevelChartFromTheMenuPieSaved)
{
    ScopedSessionLanguage restore(LanguageChinese);
    run(LanguageChinese, [&](TfrmMain& main, LumoraMainWindow&) {
        reports::TfrmDeclaredQuery* chart = openQuery(main, "N280", QStringLiteral("TfrmQryClientLevel"));
        ASSERT_NE(chart, nullptr);
        data::DataSet& rows = chart->dtsReport;
        ASSERT_GT(rows.recordCount(), 0);
        EXPECT_NEAR(rows.sum(QStringLiteral("Qty")), 10, 1e-9) << "every client of the set has a level";
        ASSERT_NE(chart->Series1, nullptr);
        EXPECT_EQ(chart->Series1->count(), rows.recordCount());
        EXPECT_EQ(chart->PageControl1->currentIndex(), 0);

        chart->cmbChartType->setCurrentIndex(1);
        EXPECT_EQ(chart->PageControl1->currentIndex(), 1);
        const QString file = output.filePath(QStringLiteral("levels.bmp"));
        dialogs.answerFile(file);
        chart->SpeedButton1->click();
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.read(2), QByteArray("BM"));
        EXPECT_EQ(QImage(file).convertToFormat(QImage::Format_RGB32), chart->DBChart1->grab().toImage().convertToFormat(QImage::Format_RGB32));
        EXPECT_EQ(messages.titles(), QStringList());
    });
    EXPECT_EQ(messages.pendingAnswers(), 0);
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
}

// Pictures of the transfer summary over November 2026, Chinese and English.
TEST_P(TransferQueryRoad, Screenshots)
{
    if (backend() != db::Backend::Sqlite)
        GTEST_SKIP() << "one engine is enough for pictures";
    for (const auto& [language, file] : {std::pair{LanguageChinese, "query-transfer-summary-zh.png"},
                                         std::pair{LanguageEnglish, "query-transfer-summary-en.png"}}) {
        ScopedSessionLanguage restore(LanguageChinese);
        run(language, [&](TfrmMain& main, LumoraMainWindow&) {
            main.showNormal();
            main.resize(1280, 800);
            reports::TfrmDeclaredQuery* summary = openSummary(main);
            ASSERT_NE(summary, nullptr);
            EXPECT_GE(summary->dtsReport.recordCount(), 2);
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            if (language == LanguageEnglish) {
                // No Chinese word; the condition strip keeps its full-width brackets in either language.
                const QRegularExpression word(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
                EXPECT_EQ(test::VisibleChineseTexts(*summary).filter(word), QStringList());
            }
            test::TakePicture(*summary, QString::fromLatin1(file));
        });
        startup = makeStartup();
    }
}

// The production chain from its menu item: N288 shows the goods received from manufacture orders
// over November; a double click opens the orders of the row's goods, a double click there the
// order's lines (only its number handed over), and one there the manufacture order itself; each
// level owns the next, so closing the goods summary closes the rest.
TEST_P(TransferQueryRoad, ProductionChainFromTheMenuToTheOrder)
{
    ScopedSessionLanguage restore(LanguageChinese);
    run(LanguageChinese, [&](TfrmMain& main, LumoraMainWindow&) {
        db::Connection& account = startup->PADOConnetion1();
        const QString orderNo = account.scalar(QStringLiteral("SELECT MIN(OrderNo) FROM SCManuOrder WHERE CheckFlag=1")).toString();
        ASSERT_FALSE(orderNo.isEmpty()) << "the demonstration set holds an approved manufacture order";

        reports::TfrmDeclaredQuery* summary = openQuery(main, "N288", QStringLiteral("TfrmQrySCInStoreGoodsTotal"), kFirst, kLast);
        ASSERT_NE(summary, nullptr);
        ASSERT_GT(summary->dtsReport.recordCount(), 0);

        doubleClickRow(*summary->dbgReport, 0);
        const QList<reports::TfrmDeclaredQuery*> orders = queryWindows(main, QStringLiteral("TfrmQrySCManuDetail"));
        ASSERT_EQ(orders.size(), 1);
        const int orderRow = static_cast<int>(column(orders.first()->dtsReport, QStringLiteral("OrderNo")).indexOf(orderNo));
        ASSERT_GE(orderRow, 0);
        doubleClickRow(*orders.first()->dbgReport, orderRow);
        const QList<reports::TfrmDeclaredQuery*> lines = queryWindows(main, QStringLiteral("TfrmQrySCManuDetail_TT"));
        ASSERT_EQ(lines.size(), 1);
        const int lineCount = account.scalar(QStringLiteral("SELECT COUNT(*) FROM SCManuOrderDetail WHERE OrderNo=?"), {orderNo}).toInt();
        EXPECT_EQ(column(lines.first()->dtsReport, QStringLiteral("OrderNo")), QStringList(lineCount, orderNo));

        doubleClickRow(*lines.first()->dbgReport, 0);
        const QList<stock::production::TfrmSCManuOrder*> documents = openWindows<stock::production::TfrmSCManuOrder>(main);
        ASSERT_EQ(documents.size(), 1);
        EXPECT_EQ(documents.first()->dtsMain.value(QStringLiteral("OrderNo")).toString(), orderNo);

        summary->parentWidget()->close();
        EXPECT_TRUE(queryWindows(main, QStringLiteral("TfrmQrySCInStoreGoodsTotal")).isEmpty());
        EXPECT_TRUE(queryWindows(main, QStringLiteral("TfrmQrySCManuDetail")).isEmpty());
        EXPECT_TRUE(queryWindows(main, QStringLiteral("TfrmQrySCManuDetail_TT")).isEmpty());
        EXPECT_TRUE(openWindows<stock::production::TfrmSCManuOrder>(main).isEmpty());
        EXPECT_EQ(messages.titles(), QStringList());
    });
    EXPECT_EQ(messages.pendingAnswers(), 0);
}

LUMORA_INSTANTIATE_BACKENDS(TransferQueryRoad);

} // namespace
