/*
 * Two backend-parameterised suites drive ReportPrintService against a database with its printing
 * step replaced by a lambda, so assertions look at what would be printed and nothing reaches a
 * printer. The first suite records the bytes, titles and preview flags handed over, and opens the
 * template manager with a stub user interface. The second stores a template through
 * ReportTemplateStore, then has the lambda lay it out with a real ReportEngine and collect the
 * page texts. Those texts are compared for two users over the same rows, with ApplyCostMask run on
 * the opened rows before each print.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QRegularExpression>
#include <QTimer>

#include "framework/rights/Rights.h"
#include "platform/dataset/DataSet.h"
#include "platform/report/DataSetReportSource.h"
#include "reports/templates/ReportPrintService.h"
#include "reports/templates/ReportTemplateStore.h"
#include "reports/templates/SystemReportFunctions.h"
#include "tests/reports/templates/XTReportTable.h"
#include "tests/support/AccountDatabaseTest.h"
#include "tests/support/ScratchDatabase.h"

using namespace lumora;

namespace {

// Template-manager dialogs that answer nothing.
class SilentDesignUi : public reports::ReportDesignUi {
public:
    QString askTemplateName() override { return {}; }
    QString chooseModel(const std::vector<reports::TemplateRow>&) override { return {}; }
    QString askNewName(const QString&) override { return {}; }
    // Declines every confirmation, so an action that depends on a yes does not go ahead.
    bool askYesNo(const QString&) override { return false; }
    void showInfo(const QString&) override {}
    QString openFileName(const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&) override { return {}; }
    // Returns without calling the callback, so no edited bytes are handed back through it.
    void design(const QByteArray&, const QString&, const report::ReportInput&, const std::function<bool(const QByteArray&)>&) override {}
};

using ReportPrintServiceTest = test::BackendTest;

// The print menu's service lists a window's templates, prints the stored bytes of one (nothing
// for a template that is gone) and runs the template manager of the module.
TEST_P(ReportPrintServiceTest, ListsPrintsAndManagesTheModulesTemplates)
{
    test::createXTReportTable(conn());
    const QString first = test::insertTemplateRow(conn(), QStringLiteral("frmUserInfo"), QStringLiteral("清单"), "bytes-1", false);
    // A row for another window, which the size check on the frmUserInfo list below proves is
    // filtered out.
    test::insertTemplateRow(conn(), QStringLiteral("frmOther"), QStringLiteral("别的"), "bytes-2", false);

    QList<QByteArray> printed;
    QStringList titles;
    QList<bool> previews;
    int managers = 0;
    // Both callbacks capture the counters and lists above by reference, so those must outlive the
    // service. Returning true reports a successful print, which printTemplate and printLayout are
    // expected to pass on.
    reports::ReportPrintService print(
        [&](const QByteArray& bytes, const report::ReportInput& input, bool preview, QWidget*, QString*) {
            printed << bytes;
            titles << input.title;
            previews << preview;
            return true;
        },
        [&](QWidget*) {
            ++managers;
            return std::make_unique<SilentDesignUi>();
        });

    const std::vector<forms::PrintTemplate> rows = print.templates(conn(), QStringLiteral("frmUserInfo"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].reportNo, first);
    EXPECT_EQ(rows[0].reportName, QStringLiteral("清单"));

    report::ReportInput input;
    input.title = QStringLiteral("清单");
    EXPECT_TRUE(print.printTemplate(conn(), first, input, true, nullptr, nullptr));
    // printLayout takes the bytes directly and needs no connection, unlike printTemplate, which
    // looks them up by report number.
    EXPECT_TRUE(print.printLayout("layout", input, false, nullptr, nullptr));
    // A separate error string distinguishes a silent false from a false with a message. The
    // missing number must also not reach the printing callback, which is why just two entries are
    // expected in the lists below.
    QString error;
    EXPECT_FALSE(print.printTemplate(conn(), QStringLiteral("999"), input, true, nullptr, &error));
    EXPECT_TRUE(error.isEmpty()) << "a template gone meanwhile is no error to show";
    EXPECT_EQ(printed, (QList<QByteArray>{"bytes-1", "layout"}));
    EXPECT_EQ(previews, (QList<bool>{true, false}));

    // Queued before manageTemplates because that call is expected to block in a modal dialog's
    // event loop; the timer fires inside that loop and closes the dialog. Queued afterwards, it
    // would never get to run while the dialog waits.
    QTimer::singleShot(0, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    print.manageTemplates(conn(), QStringLiteral("frmUserInfo"), {}, nullptr);
    EXPECT_EQ(managers, 1);
}

LUMORA_INSTANTIATE_BACKENDS(ReportPrintServiceTest);

using CostRightOnPaperTest = test::AccountDatabaseTest;

// A template an operator designed for the stock loss reads the lines' cost through a variable, an
// aggregate, the amount in words and a condition of printing. Printed from the lines as the window
// opens them (cost price and cost amount masked without the right to see costs), it shows no figure
// of them to an operator without the right, and all of them to one with it, the cost amount in its
// column as money.
TEST_P(CostRightOnPaperTest, TemplatesPrintNoCostWithoutTheRight)
{
    // The number and code must match the clerk session user built below. This row carries
    // SystemFlag 0.
    conn().execute(QStringLiteral("INSERT INTO JBUser (UserNo, UserCode, UserName, Password, SystemFlag) VALUES ('12', 'u12', 'Clerk', '', 0)"));
    conn().execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName) VALUES ('ga', 'ga', 'Goods A'), ('gb', 'gb', 'Goods B')"));
    conn().execute(QStringLiteral("INSERT INTO CKLose (OrderNo, OrderDate, CKAmount) VALUES ('BS-A', '2026-12-10 00:00:00', 115.3)"));
    // Amounts are quantity times price: 3 * 30.1 = 90.3 and 2 * 12.5 = 25, together the header's
    // 115.3. One lies above and one below the 50 used in the print condition.
    conn().execute(QStringLiteral("INSERT INTO CKLoseDetail (OrderNo, SerialNo, GoodsNo, Quantity, CKPrice, CKAmount) VALUES "
                                  "('BS-A', 1, 'ga', 3, 30.1, 90.3), ('BS-A', 2, 'gb', 2, 12.5, 25)"));

    report::ReportTemplate designed;
    // V yields a single line's value and T an aggregate over the lines, so cost is reached by two
    // routes other than a table column.
    designed.setVariable(QStringLiteral("V"), QStringLiteral("CKAmount"));
    designed.setVariable(QStringLiteral("T"), QStringLiteral("Sum(CKPrice)"));
    report::ReportObject table;
    table.kind = report::ObjectKind::Table;
    table.geometry = QRectF(0, 0, 90, 6);
    table.columns = {{QStringLiteral("GoodsName"), QStringLiteral("Goods"), 30, {}, 0x0001, false},
                     {QStringLiteral("CKPrice"), QStringLiteral("Cost"), 30, {}, 0x0002, false},
                     {QStringLiteral("CKAmount"), QStringLiteral("Cost amount"), 30, {}, 0x0002, false}};
    report::ReportObject text;
    text.kind = report::ObjectKind::Text;
    text.geometry = QRectF(95, 0, 40, 6);
    text.text = QStringLiteral("[V]");
    report::ReportObject high = text;
    high.geometry.moveLeft(140);
    high.text = QStringLiteral("[GoodsName] over fifty");
    // Holds for 90.3 and fails for 25, so with costs visible just the first line prints this text.
    // With the amount masked it must print for neither, since its mere presence would reveal
    // something about the cost.
    high.printWhen = QStringLiteral("CKAmount > 50");
    report::ReportBand data;
    data.kind = report::BandKind::MasterData;
    data.height = 6;
    data.objects = {table, text, high};
    report::ReportBand summary;
    summary.kind = report::BandKind::Summary;
    summary.height = 12;
    // The data band already holds its own copies, so text can be reused here. The second summary
    // object is then moved down 6 to fill the lower half of the 12-high band.
    text.geometry = QRectF(0, 0, 190, 6);
    text.text = QStringLiteral("[T]");
    summary.objects = {text, text};
    summary.objects.back().geometry.moveTop(6);
    summary.objects.back().text = QStringLiteral("[ChangeToCh(Sum(CKAmount))]");
    designed.bands = {data, summary};
    reports::ReportTemplateStore store(conn());
    const reports::StoreResult added = store.add(QStringLiteral("frmCKLose"), QStringLiteral("My loss"));
    ASSERT_TRUE(added.ok());
    ASSERT_TRUE(store.saveDesign(added.newReportNo, designed.toBytes()).ok());

    const report::ReportEngine engine(reports::SystemReportFunctions());
    QStringList texts;
    reports::ReportPrintService print([&](const QByteArray& bytes, const report::ReportInput& input, bool, QWidget*, QString*) {
        // Cleared on each print so that a case sees its own texts and not those of the user
        // before.
        texts.clear();
        for (const report::PreparedPage& page : engine.prepare(*report::ReportTemplate::fromBytes(bytes), input).pages)
            texts << page.texts();
        return true;
    });
    // The expected wording comes from the engine's own function applied to 90.3 + 25, so the test
    // does not fix its text.
    const QString words = engine.functions().find(QStringLiteral("ChangeToCh"))->function({115.3}).toString();
    ASSERT_FALSE(words.isEmpty());
    const TSessionUser admin{QStringLiteral("001"), QStringLiteral("system"), QStringLiteral("系统管理员")};
    const TSessionUser clerk{QStringLiteral("12"), QStringLiteral("u12"), QStringLiteral("Clerk")};
    const struct {
        const TSessionUser* user;
        QStringList printed;
    } cases[] = {
        {&admin, {"Goods A", "30.1", "90.30", "90.3", "Goods A over fifty", "Goods B", "12.5", "25.00", "25", "42.6", words}},
        {&clerk, {"Goods A", "******", "******", "******", "Goods B", "******", "******", "******", "******", "******"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user->UserCode.toStdString());
        // Opened anew for each user, so masking done for one cannot carry over to the next.
        data::DataSet lines;
        lines.open(conn(), QStringLiteral("SELECT g.GoodsName, d.Quantity, d.CKPrice, d.CKAmount FROM CKLoseDetail d "
                                          "JOIN JBGoods g ON g.GoodsNo=d.GoodsNo WHERE d.OrderNo=? ORDER BY d.SerialNo"),
                   {QStringLiteral("BS-A")});
        // Must run after open, which loads the rows, and before printing, so that variables, sums
        // and conditions all work on masked values.
        ApplyCostMask(conn(), *c.user, lines);
        const report::DataSetReportSource source(lines);
        report::ReportInput input;
        // Holds a plain pointer, so source and lines have to stay alive until printTemplate
        // returns.
        input.lines = &source;
        ASSERT_TRUE(print.printTemplate(conn(), added.newReportNo, input, false, nullptr, nullptr));
        EXPECT_EQ(texts, c.printed);
        if (c.user == &clerk) {
            const QString page = texts.join(QLatin1Char('|'));
            // Goods names contain no digits and the template does not print the quantity, so any
            // digit on the clerk's page would be a leaked cost. The amount in words is checked
            // separately because a digit search could miss it.
            EXPECT_FALSE(page.contains(QRegularExpression(QStringLiteral("[0-9]")))) << page.toStdString();
            EXPECT_FALSE(page.contains(words));
        }
    }
}

LUMORA_INSTANTIATE_BACKENDS(CostRightOnPaperTest);

} // namespace
