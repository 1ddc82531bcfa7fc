/*
 * Drives a report query window from opening to printing, against a four-row table in a scratch
 * account database. The fixture's setup creates the table and registers its statement and fields,
 * then fills a context whose printing, picking, window opening and messages are answered by fakes
 * that the tests read back. A probe subclass of the window lets a test put its own edits on the
 * query panel and read the resulting rows as a list of codes. The usual path is to build the
 * window, show it, which already runs a first query, fill the edits, query, and compare codes,
 * explanation and messages. Expected codes therefore depend on the fixture's four rows, and
 * changing a row shifts results in many tests.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/TfrmFilterCondition.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "framework/windows/Pickers.h"
#include "framework/windows/WindowLauncher.h"
#include "platform/grid/DateEdit.h"
#include "platform/report/ReportTemplate.h"
#include "platform/ui/ScriptedMessageService.h"
#include "reports/base/OrderForms.h"
#include "reports/base/TfrmRootReport.h"
#include "reports/templates/ReportTemplateStore.h"
#include "tests/framework/forms/FakeServices.h"
#include "tests/support/AccountDatabaseTest.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/Utf8.h"
#include "tests/support/VisibleTexts.h"

using namespace lumora;
using reports::SetPanelCondition;

namespace {

using test::u;

// A query window over a small table of its own, its panel built by the test.
class QryProbe : public reports::TfrmRootReport {
public:
    explicit QryProbe(const forms::FormContext& context)
        : TfrmRootReport(context)
    {
        // The object name doubles as the module key. The date field rows in XTFCondition, the
        // stored print templates and the owner name recorded by the launcher are all matched on
        // "frmQryProbe", so a rename has to reach those places too.
        setObjectName(QStringLiteral("frmQryProbe"));
        // Tests create this window as a local variable. With delete-on-close set, Qt would call
        // delete on an object that lives on the stack.
        setAttribute(Qt::WA_DeleteOnClose, false);
        // This is the DataNo under which SetUp stores the statement in XTSqlData and its five
        // fields in XTSqlField.
        strMDataSQL = QStringLiteral("SQLQryProbe");
        slstSumFields << QStringLiteral("Code") << QStringLiteral("Qty");
    }
    // The hint is passed as both column name and caption. A test that needs a different caption
    // calls SetPanelCondition a second time on the returned edit, which replaces the first
    // setting. The panel is the edit's parent and so deletes it.
    QLineEdit* addEdit(const char* name, const QString& hint, int tag, int lookupKind = 0)
    {
        auto* edit = new QLineEdit(pnlSimpleQuery);
        edit->setObjectName(QString::fromLatin1(name));
        SetPanelCondition(edit, hint, hint, tag, lookupKind);
        pnlSimpleQuery->layout()->addWidget(edit);
        return edit;
    }
    // Rows are read by index in the data set's present order, so comparing this list checks
    // sorting as well as filtering. An empty result gives an empty list.
    QStringList codes()
    {
        QStringList out;
        const int code = dtsReport.fieldIndex(QStringLiteral("Code"));
        for (int row = 0; row < dtsReport.recordCount(); ++row)
            out << dtsReport.valueAt(row, code).toString();
        return out;
    }
    QStringList drilled;
    // Each drill-down is kept as kind and Code of the current record, such as "1:A2", so a test
    // sees which row was current when the call came.
    void ViewDetail(int kind) override { drilled << QString::number(kind) + QLatin1Char(':') + dtsReport.value(QStringLiteral("Code")).toString(); }
};

// Answers every pick with the value queued for its kind; nothing queued is a cancelled pick.
class QueuedPickers : public windows::PickerService {
public:
    QHash<int, windows::PickedValue> answers;
    QList<int> asked;
    bool hasPicker(windows::PickerKind) const override { return true; }
    // An answer stays queued after it is given, so repeated picks of one kind return the same
    // value until the test clears the table. The kind is noted before the lookup, which means
    // cancelled picks are recorded as well.
    std::optional<windows::PickedValue> pick(windows::PickerKind kind, QWidget*, const QString&, const QString&) override
    {
        asked << static_cast<int>(kind);
        if (!answers.contains(static_cast<int>(kind)))
            return std::nullopt;
        return answers.value(static_cast<int>(kind));
    }
};

// Records the windows a query asks to open for itself.
class OwnedLauncher : public windows::WindowLauncher {
public:
    QStringList opened;
    // Nothing is recorded here, so a document opened by this route instead of openOwned would
    // leave the list empty and fail the comparison.
    QWidget* openWindow(const QString&, const windows::WindowRequest&) override { return nullptr; }
    // An entry reads class, order number and owner name, such as "TfrmCKMove/DB0001/frmQryProbe".
    // Returning the owner gives the caller a non-null window without creating a real one.
    QWidget* openOwned(const QString& className, const windows::WindowRequest& request, QWidget* owner) override
    {
        opened << className + QLatin1Char('/') + request.orderNo + QLatin1Char('/') + owner->objectName();
        return owner;
    }
    QWidget* findOpenWindow(const QString&) const override { return nullptr; }
};

// Holds what a window borrows through its context. The context stores plain pointers to the fakes
// beside it, and the windows are locals of the test bodies, so they are gone before these members
// are destroyed.
class TfrmRootReportTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        // A skip or fatal failure in the base setup returns only from that function. Without this
        // check the code below would go on to use a connection that may not have been set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        // BillDate is text in year-first form with fixed widths, so comparing it as text gives the
        // same order as comparing the times.
        conn().execute(QStringLiteral("CREATE TABLE QryProbeRows (Code VARCHAR(10), Name VARCHAR(40), Qty DOUBLE PRECISION, "
                                      "BillDate VARCHAR(19), TypeCode VARCHAR(20))"));
        // The values sit on edges. A2 is the last second of November and A3 the first of December,
        // so an end date must cover its whole day and no more. The names hold a quote, a percent
        // sign and two spellings of o'hara that differ in case. "50x off" would match "50_" if the
        // underscore acted as a wildcard. The type codes of A2 and A4 both begin with A1's "0001",
        // while A3's does not.
        const QVariantList rows[] = {
            {"A1", "O'Hara 50%", 5.0, "2026-11-01 08:00:00", "0001"},
            {"A2", "plain", 12.5, "2026-11-30 23:59:59", "00010002"},
            {"A3", "50x off", 3.0, "2026-12-01 00:00:00", "0002"},
            {"A4", "o'hara", 7.0, "2026-10-31 10:00:00", "0001X"},
        };
        for (const QVariantList& row : rows)
            conn().execute(QStringLiteral("INSERT INTO QryProbeRows VALUES (?,?,?,?,?)"), row);
        // The window's conditions take the place of %s. ORDER BY Code fixes the row order that the
        // expected lists rely on while no sort is set.
        conn().execute(QStringLiteral("INSERT INTO XTSqlData (DataNo, Name, DataType, DataSql) VALUES ('SQLQryProbe', ?, ?, ?)"),
                       {u("探针"), u("报表"), QStringLiteral("SELECT Code, Name, Qty, BillDate, TypeCode FROM QryProbeRows WHERE %s ORDER BY Code")});
        int serial = 0;
        // The serial numbers run from 1 to 5 in this order, which makes Code grid column 0 and Qty
        // column 2, the two indexes used for footers and sort clicks.
        for (const char* field : {"Code", "Name", "Qty", "BillDate", "TypeCode"})
            conn().execute(QStringLiteral("INSERT INTO XTSqlField (DataNo, SerialNo, SqFieldName, SqCFieldName, CClientName, ClientWidth, "
                                          "ClientVisibleFlag) VALUES ('SQLQryProbe', ?, ?, ?, ?, 80, 1)"),
                           {++serial, QString::fromLatin1(field), QString::fromLatin1(field), QString::fromLatin1(field)});
        context.connection = &conn();
        context.SessionUser = {QStringLiteral("001"), QStringLiteral("system"), u("系统管理员"), true};
        context.services = &services;
        context.pickers = &pickers;
        context.launcher = &launcher;
    }

    test::FakeServices services;
    QueuedPickers pickers;
    OwnedLauncher launcher;
    forms::FormContext context;
    ui::ScriptedMessageService messages;
    // Declared after the message service it is given, so it is destroyed first, while that service
    // still exists.
    ScopedMessageService scoped{messages};
};

TEST_P(TfrmRootReportTest, OpensTheStatementWithItsConditionsAndSums)
{
    QryProbe window(context);
    // With 2 this test expects tbB hidden and tbC shown. The drill-down test sets 1 and expects
    // tbB shown.
    window.intViewFormType = 2;
    // Leaves out A4, so the footer sums 5 + 12.5 + 3 = 20.5 rather than 27.5.
    window.strFixQueryStr = QStringLiteral(" Code<>'A4' ");
    QLineEdit* name = window.addEdit("edtName", QStringLiteral("Name"), reports::TagTextContains);
    window.show();
    // No query was asked for yet: showing the window ran one by itself. With an empty panel the
    // condition is the neutral " 1=1 ", so the rows are those of the fixed condition.
    EXPECT_EQ(window.strQuerystr, QStringLiteral(" 1=1 "));
    // Expected in lower case although the registered statement spells it QryProbeRows.
    EXPECT_EQ(window.strMTableName, QStringLiteral("qryproberows"));
    EXPECT_EQ(window.codes(), (QStringList{"A1", "A2", "A3"}));
    EXPECT_EQ(window.dbgReportModel->columns().size(), 5);
    EXPECT_FALSE(window.tbB->isVisibleTo(&window));
    EXPECT_TRUE(window.tbC->isVisibleTo(&window));
    // The first entry labels the footer, the others are summed, again after every query.
    EXPECT_EQ(window.dbgReportModel->footerText(0), u("合计"));
    EXPECT_EQ(window.dbgReportModel->footerText(2).toDouble(), 20.5);
    EXPECT_EQ(window.dbgReport->frozenColumns(), 2);
    // Typed in lower case to show that the match ignores case, with quote and percent sign taken
    // literally. A4 is "o'hara" without the " 50%", and the fixed condition excludes it anyway, so
    // A1 is left with a sum of 5.
    name->setText(u("o'hara 50%"));
    window.suiBtQueryClick();
    EXPECT_EQ(window.codes(), (QStringList{"A1"}));
    EXPECT_EQ(window.dbgReportModel->footerText(2).toDouble(), 5.0);

    // Printing without a template lays out the grid's columns, with the condition and the printer;
    // the condition heads the first page.
    QStringList firstPage;
    // Lays out the printed template again with the same input to get at the text of its first
    // page. An ASSERT inside a lambda leaves only the lambda; if the bytes are not a template,
    // firstPage stays empty and the check after the click fails.
    services.print.onPrint = [&](const report::ReportInput& input) {
        const auto layout = report::ReportTemplate::fromBytes(services.print.printedBytes);
        ASSERT_TRUE(layout.has_value());
        firstPage = report::ReportEngine().prepare(*layout, input).pages.front().texts();
    };
    window.suitbPrint->click();
    EXPECT_TRUE(firstPage.contains(u("查询条件: ") + window.strQueryExplain)) << firstPage.join('|').toStdString();
    EXPECT_EQ(services.print.prints, 1);
    EXPECT_EQ(services.print.printedRows, 1);
    EXPECT_EQ(services.print.printedVariables.value(u("查询条件")).toString(), window.strQueryExplain);
    EXPECT_EQ(services.print.printedVariables.value(u("打印员")).toString(), u("系统管理员"));
    EXPECT_EQ(messages.count(), 0);

    // Nothing to print: refused with a message.
    name->setText(QStringLiteral("nobody"));
    // No name contains "nobody", so the result is empty. The print count must stay at 1 from the
    // print before.
    window.suiBtQueryClick();
    window.suitbPrint->click();
    EXPECT_EQ(services.print.prints, 1);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().title, u("没有可打印的数据"));
}

// Either condition may hold an "Or"; each stays inside its own brackets, so the operator's
// condition only narrows the window's own.
TEST_P(TfrmRootReportTest, AnOrInEitherConditionDoesNotWidenTheOther)
{
    // And binds tighter than Or, so the brackets decide the result. In the first case, without
    // them, Code<>'A4' And Code='A1' Or Code='A4' would let A4 back in. In the second, A3 would
    // come in through the operator's Or and A1 through the fixed one, where only A2 meets both
    // conditions.
    const struct {
        const char* fixed;
        const char* query;
        QStringList codes;
    } cases[] = {
        {" Code<>'A4' ", "Code='A1' Or Code='A4'", {QStringLiteral("A1")}},
        {"Code='A1' Or Code='A2'", "Name='plain' Or Code='A3'", {QStringLiteral("A2")}},
        {"Code='A1' Or Code='A4'", "Qty>6 Or Code='A1'", {QStringLiteral("A1"), QStringLiteral("A4")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        QryProbe window(context);
        window.strFixQueryStr = QString::fromLatin1(c.fixed);
        window.show();
        // Set after show, because the opening query writes its own condition here. Calling
        // QueryData directly then runs this text without reading the panel.
        window.strQuerystr = QString::fromLatin1(c.query);
        window.QueryData();
        EXPECT_EQ(window.codes(), c.codes);
    }
    // This window is not shown and its statement is not run: A to D are not columns of the table.
    // Only the assembled text is compared, to pin the placement of brackets and And.
    QryProbe window(context);
    window.strReportSQL = QStringLiteral("SELECT * FROM QryProbeRows WHERE %s ORDER BY Code");
    window.strFixQueryStr = QStringLiteral("A=1 Or B=2");
    window.strQuerystr = QStringLiteral("C=3 Or D=4");
    EXPECT_EQ(window.QuerySql(), QStringLiteral("SELECT * FROM QryProbeRows WHERE (A=1 Or B=2) And (C=3 Or D=4) ORDER BY Code"));
    EXPECT_EQ(messages.count(), 0);
}

// One control of the panel, filled with a value: the rows it selects and the explanation, or the
// message that refuses it (the rows of the query before stay then).
TEST_P(TfrmRootReportTest, EachPanelControlBecomesItsCondition)
{
    // Tags 21 to 26 compare text and 11 to 16 compare numbers; 99 stands for a tag without a
    // condition. " 7 " must be accepted despite its spaces, and it selects A4, whose quantity is
    // exactly 7, along with A2. "Does not contain hara" drops both A1 and A4, so it ignores case
    // too. The "begins with _" case also expects no rows, but as a valid query with an empty
    // result, which is why refusal has its own flag.
    const struct Case {
        const char* name;
        const char* hint;
        int tag;
        const char* value;
        QStringList codes;
        const char* explain; // a part of the explanation; the refusal's message when codes is empty and it is set
        bool refused = false;
    } cases[] = {
        {"text equal, quote and %", "Name", 21, "O'Hara 50%", {"A1"}, "Name = O'Hara 50%"},
        {"text not equal", "Name", 22, "plain", {"A1", "A3", "A4"}, "Name <> plain"},
        {"contains a quote", "Name", 23, "'", {"A1", "A4"}, "Name"},
        {"contains % literally", "Name", 23, "%", {"A1"}, "%"},
        {"does not contain", "Name", 24, "hara", {"A2", "A3"}, "hara"},
        {"ends with", "Name", 25, "off", {"A3"}, "off"},
        {"begins with _ literally", "Name", 26, "50_", {}, "50_"},
        {"number equal", "Qty", 11, "12.5", {"A2"}, "Qty = 12.5"},
        {"number not equal", "Qty", 12, "5", {"A2", "A3", "A4"}, "Qty <> 5"},
        {"number greater", "Qty", 13, "5", {"A2", "A4"}, "Qty > 5"},
        {"number less", "Qty", 14, "5", {"A3"}, "Qty < 5"},
        {"number at least", "Qty", 15, " 7 ", {"A2", "A4"}, "Qty >= "},
        {"number at most", "Qty", 16, "5", {"A1", "A3"}, "Qty <= 5"},
        {"number refuses text", "Qty", 11, "5 or 1=1", {}, "您输入的不是数字", true},
        {"number refuses a quote", "Qty", 16, "1'", {}, "您输入的不是数字", true},
        {"other tag: no condition", "Name", 99, "plain", {"A1", "A2", "A3", "A4"}, ""},
        {"no column: no condition", "", 21, "plain", {"A1", "A2", "A3", "A4"}, ""},
        {"a column that is not a name", "Name) or (1=1", 21, "x", {}, "条件字段不正确：Name) or (1=1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before the window is built, so the later counts include messages raised while it
        // opens. A faulty column name with an empty edit must therefore raise nothing at that
        // point.
        messages.clear();
        QryProbe window(context);
        QLineEdit* edit = window.addEdit("edtProbe", QString::fromUtf8(c.hint), c.tag);
        window.show();
        // An earlier query narrowed to one row first.
        SetPanelCondition(edit, QStringLiteral("Code"), QStringLiteral("Code"), reports::TagTextEqual);
        // Leaves A2 as the only row. A refused query can then be told from one that ran, since the
        // refused cases check that A2 and its explanation are still there.
        edit->setText(QStringLiteral("A2"));
        window.suiBtQueryClick();
        ASSERT_EQ(window.codes(), (QStringList{"A2"}));
        // Gives the same edit the condition under test, replacing the one on Code, so the panel
        // still holds a single condition.
        SetPanelCondition(edit, QString::fromUtf8(c.hint), QString::fromUtf8(c.hint), c.tag);
        edit->setText(QString::fromUtf8(c.value));
        window.suiBtQueryClick();
        if (c.refused) {
            ASSERT_EQ(messages.count(), 1);
            EXPECT_EQ(messages.last().title, u(c.explain));
            EXPECT_EQ(window.codes(), (QStringList{"A2"}));
            EXPECT_TRUE(window.lblExplain->text().contains(QStringLiteral("A2")));
            continue;
        }
        EXPECT_EQ(messages.count(), 0);
        EXPECT_EQ(window.codes(), c.codes);
        EXPECT_TRUE(window.lblExplain->text().contains(u(c.explain))) << window.lblExplain->text().toStdString();
        // Every string contains the empty string, so the check above proves nothing for the two
        // cases without a condition. This one requires their explanation to be empty, and the
        // others not to be.
        EXPECT_EQ(window.strQueryExplain.isEmpty(), QString::fromUtf8(c.explain).isEmpty());
    }
}

// The two date ends of one column make one range whichever is filled first; an end that is not a
// date leaves that side of the range open.
TEST_P(TfrmRootReportTest, DateEditsMakeOneRangeInEitherOrder)
{
    // The end date includes its whole day: up to 2026-11-30 keeps A2 at 23:59:59 and drops A3 at
    // midnight after it. With an unreadable end, from 2026-11-30 on gives A2 and A3. With an
    // unreadable start, up to 2026-11-01 gives A1 and A4.
    const struct {
        const char* name;
        bool endFirst;
        const char* from;
        const char* to;
        QStringList codes;
        const char* explain;
    } cases[] = {
        {"start edit first", false, "2026-11-01", "2026-11-30", {"A1", "A2"}, "2026-11-01 - 2026-11-30"},
        {"end edit first", true, "2026-11-01", "2026-11-30", {"A1", "A2"}, "2026-11-01 - 2026-11-30"},
        {"unreadable end", false, "2026-11-30", "30.11.2026", {"A2", "A3"}, "2026-11-30 - "},
        {"unreadable start", true, "soon", "2026-11-01", {"A1", "A4"}, " - 2026-11-01"},
        {"neither", false, "", "x", {"A1", "A2", "A3", "A4"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QryProbe window(context);
        // endFirst swaps which end is added to the panel first. The values are swapped along with
        // it below, so each date still lands in the edit with its own tag.
        QLineEdit* first = window.addEdit("edtFirst", QStringLiteral("BillDate"), c.endFirst ? reports::TagDateTo : reports::TagDateFrom);
        QLineEdit* second = window.addEdit("edtSecond", QStringLiteral("BillDate"), c.endFirst ? reports::TagDateFrom : reports::TagDateTo);
        window.show();
        (c.endFirst ? second : first)->setText(QString::fromUtf8(c.from));
        (c.endFirst ? first : second)->setText(QString::fromUtf8(c.to));
        window.suiBtQueryClick();
        EXPECT_EQ(window.codes(), c.codes);
        EXPECT_TRUE(window.strQueryExplain.contains(QString::fromUtf8(c.explain))) << window.strQueryExplain.toStdString();
        // One opening bracket means that both edits became a single condition; two separate
        // conditions would show two. With neither date readable there is none.
        EXPECT_EQ(window.strQueryExplain.count(u("【")), QString::fromUtf8(c.explain).isEmpty() ? 0 : 1);
    }
    EXPECT_EQ(messages.count(), 0);
}

// The advanced query keeps the panel: the filter dialog starts from the panel's conditions, shown
// with their captions and comparators in the screen's language, and a simple query runs the panel
// again afterwards.
TEST_P(TfrmRootReportTest, TheAdvancedQueryKeepsThePanelAndShowsItsConditions)
{
    // Set before the window is built and released after it is gone, so its captions are made and
    // shown in one language.
    ScopedSessionLanguage english(LanguageEnglish);
    QryProbe window(context);
    QLineEdit* name = window.addEdit("edtName", QStringLiteral("Name"), reports::TagTextContains);
    // Called again to replace the column name with a Chinese caption. With a plain "Name" the
    // later check for leftover Chinese would have nothing to find.
    SetPanelCondition(name, QStringLiteral("Name"), u("客户名称"), reports::TagTextContains);
    QLineEdit* from = window.addEdit("edtFrom", QStringLiteral("BillDate"), reports::TagDateFrom);
    SetPanelCondition(from, QStringLiteral("BillDate"), u("开始日期"), reports::TagDateFrom);
    QLineEdit* to = window.addEdit("edtTo", QStringLiteral("BillDate"), reports::TagDateTo);
    SetPanelCondition(to, QStringLiteral("BillDate"), u("结束日期"), reports::TagDateTo);
    window.show();
    name->setText(QStringLiteral("hara"));
    from->setText(QStringLiteral("2026-11-01"));
    to->setText(QStringLiteral("2026-11-30"));
    window.suiBtQueryClick();
    // Both A1 and A4 contain "hara", but A4 is dated 31 October and falls outside the range.
    ASSERT_EQ(window.codes(), QStringList{QStringLiteral("A1")});

    QStringList shown;
    // Runs while the advanced query has its filter open, and notes caption and comparator of each
    // condition passed in. The three edits should give two rows, because the two date ends count
    // as one period.
    services.onFilter = [&](data::DataSet&, data::DataSet& conditions) {
        for (conditions.first(); !conditions.eof(); conditions.next())
            shown << conditions.value(QStringLiteral("CFieldName")).toString() + QLatin1Char('|') + conditions.value(QStringLiteral("OperatorC")).toString();
    };
    services.filterSql = QStringLiteral(" and Code='A2'");
    services.filterAccepted = true;
    window.N9Click();
    // A2's name is "plain", so it does not meet the panel's "hara". Getting it shows that the
    // advanced condition takes the place of the panel's instead of narrowing it.
    EXPECT_EQ(window.codes(), QStringList{QStringLiteral("A2")});
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown, (QStringList{Translate(u("客户名称")) + QLatin1Char('|') + Translate(u("包含")),
                                  Translate(u("时间段")) + QLatin1Char('|') + Translate(u("属于"))}));
    for (const QString& row : shown) {
        // The comparison above builds its expected text with Translate and would still pass if
        // that returned the Chinese unchanged. This check catches a missing translation.
        EXPECT_FALSE(test::HasChinese(row)) << row.toStdString();
        EXPECT_FALSE(row.endsWith(QLatin1Char('|'))) << "the comparator is shown: " << row.toStdString();
    }
    EXPECT_TRUE(window.pnlSimpleQuery->isVisibleTo(&window));
    EXPECT_EQ(name->text(), QStringLiteral("hara"));
    window.suiBtQueryClick();
    EXPECT_EQ(window.codes(), QStringList{QStringLiteral("A1")});
}

TEST_P(TfrmRootReportTest, AHandedOverConditionRunsOnceWithinTheFixedOne)
{
    QryProbe window(context);
    window.strFixQueryStr = QStringLiteral(" Code<>'A4' ");
    QLineEdit* name = window.addEdit("edtName", QStringLiteral("Name"), reports::TagTextContains);
    window.show();

    // An empty panel: every row of the fixed condition, no explanation, a condition that can be
    // handed on with " And …".
    window.suiBtQueryClick();
    EXPECT_EQ(window.codes(), (QStringList{"A1", "A2", "A3"}));
    EXPECT_EQ(window.strQuerystr, QStringLiteral(" 1=1 "));
    EXPECT_TRUE(window.strQueryExplain.isEmpty());

    // Built as a calling window would, by appending to the neutral condition. It names A4 and A3,
    // and the fixed condition must still remove A4, which leaves A3.
    window.strPendingQuery = window.strQuerystr + QStringLiteral(" And (Code='A4' Or Code='A3')");
    window.strPendingExplain = u("【Code = A3】");
    // The panel now asks for A2. The next query must ignore it in favour of the pending condition,
    // and the one after that must read it.
    name->setText(QStringLiteral("plain"));
    window.suiBtQueryClick();
    EXPECT_EQ(window.codes(), (QStringList{"A3"}));
    EXPECT_EQ(window.lblExplain->text(), u("【Code = A3】"));
    // Pending texts are used up by the query that runs them. If they stayed set, every later query
    // would repeat them and the panel would have no effect.
    EXPECT_TRUE(window.strPendingQuery.isEmpty());
    EXPECT_TRUE(window.strPendingExplain.isEmpty());

    // The next query reads the panel again.
    window.suiBtQueryClick();
    EXPECT_EQ(window.codes(), (QStringList{"A2"}));
    EXPECT_EQ(messages.count(), 0);
}

TEST_P(TfrmRootReportTest, ARejectedStatementIsShownAndTheRowsStay)
{
    QryProbe window(context);
    QLineEdit* name = window.addEdit("edtName", QStringLiteral("Name"), reports::TagTextEqual);
    window.show();
    name->setText(QStringLiteral("plain"));
    window.suiBtQueryClick();
    ASSERT_EQ(window.codes(), (QStringList{"A2"}));
    const QString shown = window.strQueryExplain;

    // NoSuchColumn is well formed as a name, so it is not refused like "Name) or (1=1" in the
    // panel test. The statement goes to the database and fails there, with a different message.
    SetPanelCondition(name, QStringLiteral("NoSuchColumn"), QStringLiteral("NoSuchColumn"), reports::TagTextEqual);
    window.suiBtQueryClick();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().title, u("SQL语句存在语法错误"));
    EXPECT_EQ(window.codes(), (QStringList{"A2"}));
    // Explanation, label, rows and footer have to stay together: if one of them changed on a
    // failed query, the window would describe rows it does not show.
    EXPECT_EQ(window.strQueryExplain, shown);
    EXPECT_EQ(window.lblExplain->text(), shown);
    EXPECT_EQ(window.dbgReportModel->footerText(2).toDouble(), 12.5);

    // Refresh runs the statement of the rows shown.
    conn().execute(QStringLiteral("UPDATE QryProbeRows SET Qty=13 WHERE Code='A2'"));
    window.bbtBB->click();
    // The panel still names the missing column. A new sum of 13 with no second message shows that
    // refreshing reads neither the panel nor the statement that failed.
    EXPECT_EQ(window.dbgReportModel->footerText(2).toDouble(), 13.0);
    EXPECT_EQ(messages.count(), 1);
}

// The date menu fills the panel's date edits and queries; with the panel hidden it filters by the
// module's date fields alone, dropping the advanced condition.
TEST_P(TfrmRootReportTest, TheDateMenuUsesThePanelOrTheModulesDateFields)
{
    // Tells the window its date field when there are no panel edits to ask. ModuleNo has to equal
    // the probe's object name.
    conn().execute(QStringLiteral("INSERT INTO XTFCondition (ModuleNo, FieldsName, CFieldName, DataType, TypeValue) VALUES "
                                  "('frmQryProbe', 'BillDate', 'BillDate', 3, 2)"));
    // 15 November 2026 is a Sunday. This week is expected to run from the 15th to the 21st and
    // last week from the 8th to the 14th, so weeks start on Sunday here.
    const QDateTime day(QDate(2026, 11, 15), QTime(10, 0));
    const struct {
        // A pointer to member lets the table name a menu item before a window exists. It is
        // applied to two windows per case, one with a panel and one without.
        QAction* reports::TfrmRootReport::*item;
        const char* from;
        const char* to;
        const char* period;
        QStringList codes;
    } cases[] = {
        {&reports::TfrmRootReport::N1, "2026-11-15", "2026-11-15", "今天", {}},
        {&reports::TfrmRootReport::N2, "2026-11-15", "2026-11-21", "本周", {}},
        {&reports::TfrmRootReport::N3, "2026-11-08", "2026-11-14", "上周", {}},
        {&reports::TfrmRootReport::N6, "2026-11-01", "2026-11-30", "本月", {"A1", "A2"}},
        {&reports::TfrmRootReport::N7, "2026-10-01", "2026-10-31", "上月", {"A4"}},
        {&reports::TfrmRootReport::N4, "2026-01-01", "2026-12-31", "本年", {"A1", "A2", "A3", "A4"}},
        {&reports::TfrmRootReport::N5, "2025-01-01", "2025-12-31", "上年", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.period);
        QryProbe window(context);
        // Replaces the clock the periods are worked out from, so the expected dates do not depend
        // on the day the test is run.
        window.serverTime = [day] { return day; };
        QLineEdit* from = window.addEdit("edtFrom", QStringLiteral("BillDate"), reports::TagDateFrom);
        QLineEdit* to = window.addEdit("edtTo", QStringLiteral("BillDate"), reports::TagDateTo);
        window.show();
        (window.*c.item)->trigger();
        EXPECT_EQ(from->text(), QString::fromUtf8(c.from));
        EXPECT_EQ(to->text(), QString::fromUtf8(c.to));
        EXPECT_EQ(window.codes(), c.codes);

        QryProbe hidden(context);
        hidden.serverTime = [day] { return day; };
        hidden.show();
        // Leaves a condition behind that the menu has to drop. If it were kept, the whole of 2026
        // would give A3 alone instead of all four rows.
        hidden.strQuerystr = QStringLiteral("Code='A3'");
        hidden.QueryData();
        hidden.pnlSimpleQuery->hide();
        (hidden.*c.item)->trigger();
        EXPECT_EQ(hidden.codes(), c.codes);
        EXPECT_EQ(hidden.lblExplain->text(), u("【时间段：") + QString::fromUtf8(c.period) + u("】"));
    }
    EXPECT_EQ(messages.count(), 0);
}

// On an English screen the condition line reads in square brackets and ASCII colons, whether the
// panel, the date menu or the advanced query made it; the Chinese screen keeps its own marks. A
// period of the date menu reads as the panel's date range reads, its name in place of the dates. A
// date range added in the advanced query is named as the dialog names its field.
TEST_P(TfrmRootReportTest, TheConditionLineReadsInTheScreensMarks)
{
    // Here the field has a Chinese caption, so the English run can check that the advanced query's
    // line shows it translated as "Document Date".
    conn().execute(QStringLiteral("INSERT INTO XTFCondition (ModuleNo, FieldsName, CFieldName, DataType, TypeValue) VALUES "
                                  "('frmQryProbe', 'BillDate', ?, 3, 2)"),
                   {u("单据日期")});
    // The lines are compared whole, so the double space before the joining word and the space at
    // the end of the panel and advanced lines count. The menu line has no space at the end.
    const struct {
        int language;
        const char* panelLine;
        const char* menuLine;
        const char* advancedLine;
    } cases[] = {
        {LanguageChinese, "【客户名称 包含 hara】  并且 【时间段：2026-11-01 - 2026-12-31】 ", "【时间段：本月】",
         "【单据日期：2026-11-01 - 2026-11-30】 "},
        {LanguageEnglish, "[Customer Name containing hara]  and [Period: 2026-11-01 - 2026-12-31] ", "[Period: This Month]",
         "[Document Date: 2026-11-01 - 2026-11-30] "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        ScopedSessionLanguage session(c.language);
        QryProbe window(context);
        window.serverTime = [] { return QDateTime(QDate(2026, 11, 15), QTime(10, 0)); };
        QLineEdit* name = window.addEdit("edtName", QStringLiteral("Name"), reports::TagTextContains);
        SetPanelCondition(name, QStringLiteral("Name"), u("客户名称"), reports::TagTextContains);
        QLineEdit* from = window.addEdit("edtFrom", QStringLiteral("BillDate"), reports::TagDateFrom);
        SetPanelCondition(from, QStringLiteral("BillDate"), u("开始日期"), reports::TagDateFrom);
        QLineEdit* to = window.addEdit("edtTo", QStringLiteral("BillDate"), reports::TagDateTo);
        SetPanelCondition(to, QStringLiteral("BillDate"), u("结束日期"), reports::TagDateTo);
        window.show();
        name->setText(QStringLiteral("hara"));
        from->setText(QStringLiteral("2026-11-01"));
        to->setText(QStringLiteral("2026-12-31"));
        window.suiBtQueryClick();
        ASSERT_EQ(window.codes(), QStringList{QStringLiteral("A1")});
        EXPECT_EQ(window.lblExplain->text(), u(c.panelLine));

        window.pnlSimpleQuery->hide();
        window.N6->trigger();
        // A2 comes back because the hidden panel's name condition no longer applies; only the
        // dates of November do.
        EXPECT_EQ(window.codes(), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
        EXPECT_EQ(window.lblExplain->text(), u(c.menuLine));
        // Putting the period's name where the panel line has its dates must produce the menu line
        // exactly, so "[Period: 2026-11-01 - 2026-12-31]" becomes "[Period: This Month]".
        EXPECT_TRUE(u(c.panelLine).replace(QStringLiteral("2026-11-01 - 2026-12-31"), Translate("本月")).contains(u(c.menuLine)));

        // Works the real filter dialog inside the callback instead of returning fixed text.
        // Clearing comes first, since the dialog starts with the conditions it was handed. The
        // field is found by its column name because its caption differs between the two languages.
        // What the dialog saved is then copied to the fake service, which passes it back to the
        // window.
        services.onFilter = [&](data::DataSet& fields, data::DataSet& conditions) {
            metadata::TfrmFilterCondition dialog(context, fields, conditions);
            dialog.show();
            dialog.suibtClearClick();
            dialog.cmbFieldName->setCurrentIndex(dialog.cmbFieldName->findData(QStringLiteral("BillDate")));
            dialog.cmbFieldNameClick();
            dialog.dteStart->setDate(QDate(2026, 11, 1));
            dialog.dteEnd->setDate(QDate(2026, 11, 30));
            dialog.suitbAddClick();
            dialog.suitbSaveClick();
            ASSERT_TRUE(dialog.blnIsOK);
            services.filterSql = dialog.strFilterString;
            services.filterExplain = dialog.strFilterExplain;
            services.filterAccepted = true;
        };
        window.N9Click();
        EXPECT_EQ(window.codes(), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
        EXPECT_EQ(window.lblExplain->text(), u(c.advancedLine));
        if (c.language == LanguageEnglish)
            EXPECT_TRUE(test::VisibleChineseTexts(window).isEmpty()) << test::VisibleChineseTexts(window).join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(messages.count(), 0);
}

TEST_P(TfrmRootReportTest, LookupsFillEveryEditOfTheirKind)
{
    QryProbe window(context);
    // Two edits of one lookup kind: a pick started from either of them has to fill both.
    QLineEdit* store1 = window.addEdit("edtStore1", QStringLiteral("Name"), reports::TagTextEqual, reports::LookupKindStore);
    QLineEdit* store2 = window.addEdit("edtStore2", QStringLiteral("Name"), reports::TagTextEqual, reports::LookupKindStore);
    QLineEdit* account = window.addEdit("edtAccount", QStringLiteral("Name"), reports::TagTextEqual, reports::LookupKindAccSubject);
    // Starts with tag 0. The lookup itself has to change it to a text comparison, which is checked
    // after the pick below.
    QLineEdit* accountCode = window.addEdit("edtAccountCode", QStringLiteral("AccSubjectCode"), 0, reports::LookupKindAccSubject);
    QLineEdit* category = window.addEdit("edtType", QStringLiteral("TypeCode"), reports::TagTextEqual, reports::LookupKindGoodsType);
    window.show();

    pickers.answers.insert(int(windows::PickerKind::Warehouse), {QStringLiteral("S1"), u("总仓"), QStringLiteral("01")});
    QTest::mouseDClick(store1, Qt::LeftButton);
    EXPECT_EQ(store1->text(), u("总仓"));
    EXPECT_EQ(store2->text(), u("总仓"));
    // An empty table makes the next pick count as cancelled. Cancelling clears the edits of that
    // kind rather than keeping the earlier choice.
    pickers.answers.clear();
    QTest::keyClick(store2, Qt::Key_Return);
    EXPECT_TRUE(store1->text().isEmpty());
    EXPECT_TRUE(store2->text().isEmpty());

    // The account: its name into the kind's edits, then its code into the code edit, which
    // compares as text.
    pickers.answers.insert(int(windows::PickerKind::Account), {QStringLiteral("K1"), u("现金"), QStringLiteral("1001")});
    window.LookupAccSubject();
    EXPECT_EQ(account->text(), u("现金"));
    EXPECT_EQ(accountCode->text(), QStringLiteral("1001"));
    EXPECT_EQ(reports::PanelTag(accountCode), reports::TagTextEqual);
    pickers.answers.clear();
    window.LookupAccSubject();
    EXPECT_TRUE(account->text().isEmpty());
    EXPECT_TRUE(accountCode->text().isEmpty());

    // A category: typed text alone adds nothing; once picked, its key and those below it.
    category->setText(u("饮料"));
    window.suiBtQueryClick();
    EXPECT_EQ(window.codes(), (QStringList{"A1", "A2", "A3", "A4"}));
    pickers.answers.insert(int(windows::PickerKind::GoodsCategory), {QStringLiteral("G1"), u("饮料"), QStringLiteral("0001")});
    window.LookupGoodsType();
    EXPECT_EQ(window.strGoodsTypeNo, QStringLiteral("0001"));
    // The edit's text is only for show. The query goes by strGoodsTypeNo, which is still "0001"
    // from the pick, and matches codes that begin with it: "0001", "00010002" and "0001X", but not
    // "0002".
    category->setText(u("typed over"));
    window.suiBtQueryClick();
    EXPECT_EQ(window.codes(), (QStringList{"A1", "A2", "A4"}));
    EXPECT_TRUE(window.strQueryExplain.contains(QStringLiteral("0001")));
    pickers.answers.clear();
    window.LookupGoodsType();
    EXPECT_TRUE(window.strGoodsTypeNo.isEmpty());
    EXPECT_TRUE(category->text().isEmpty());
    EXPECT_EQ(messages.count(), 0);
}

TEST_P(TfrmRootReportTest, SortsByTheMarkedTitlesAndF5Queries)
{
    QryProbe window(context);
    QLineEdit* name = window.addEdit("edtName", QStringLiteral("Name"), reports::TagTextContains);
    window.show();
    // The second argument adds a column to the sort instead of starting a new one, and clicking
    // the same column again reverses it. Qty followed by Code twice gives "Qty ASC,Code DESC".
    window.dbgReportModel->clickSortColumn(2, false);
    window.dbgReportModel->clickSortColumn(0, true);
    window.dbgReportModel->clickSortColumn(0, true);
    EXPECT_EQ(window.dtsReport.sort(), QStringLiteral("Qty ASC,Code DESC"));
    // Makes A1 tie with A4 at 7, so the second sort column has to decide: Code descending puts A4
    // before A1. The refresh must also keep the sort that was set.
    conn().execute(QStringLiteral("UPDATE QryProbeRows SET Qty=7 WHERE Code='A1'"));
    window.bbtBB->click();
    EXPECT_EQ(window.codes(), (QStringList{"A3", "A4", "A1", "A2"}));
    window.dbgReportModel->clearSort();
    EXPECT_EQ(window.codes(), (QStringList{"A1", "A2", "A3", "A4"}));

    name->setText(QStringLiteral("plain"));
    QTest::keyClick(name, Qt::Key_F5);
    EXPECT_EQ(window.codes(), (QStringList{"A2"}));
    name->setText(QString());
    // With the query button disabled F5 must do nothing either. The emptied edit would bring back
    // four rows, so a remaining A2 shows that no query ran.
    window.suiBtQuery->setEnabled(false);
    QTest::keyClick(name, Qt::Key_F5);
    EXPECT_EQ(window.codes(), (QStringList{"A2"}));
    EXPECT_EQ(messages.count(), 0);
}

// The date edits of the documents in a panel: while they hold no date the period is open at that
// end; a date typed in any usual form runs the query on it; one they cannot read is refused with its
// message and runs no query, by F5 and by the query button.
TEST_P(TfrmRootReportTest, ThePanelsDateEditsTakeTheDateTyped)
{
    QryProbe window(context);
    auto* from = new grid::DateEdit(window.pnlSimpleQuery);
    SetPanelCondition(from, QStringLiteral("BillDate"), u("开始日期"), reports::TagDateFrom);
    auto* to = new grid::DateEdit(window.pnlSimpleQuery);
    SetPanelCondition(to, QStringLiteral("BillDate"), u("结束日期"), reports::TagDateTo);
    for (QWidget* edit : {static_cast<QWidget*>(from), static_cast<QWidget*>(to)})
        window.pnlSimpleQuery->layout()->addWidget(edit);
    // Both edits have to start without a date, so that the first query is open at both ends and
    // returns four rows.
    from->clear();
    to->clear();
    window.show();
    window.activateWindow();
    // A widget gets the keyboard focus only in an active window, and the check further down that a
    // refused edit still has the focus depends on it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.suiBtQueryClick();
    EXPECT_EQ(window.codes(), (QStringList{"A1", "A2", "A3", "A4"}));
    EXPECT_TRUE(window.strQueryExplain.isEmpty());

    // The cases build on each other in one window. The first sets the start to 30 November and
    // gives A2 and A3; the second adds the end and leaves A2. Two refusals follow, one for text
    // and one for a day that does not exist. The last moves the start to 1 November, and its
    // explanation shows that the refused 31 November left the end at the 30th.
    const struct {
        grid::DateEdit* edit;
        const char* typed;
        bool click;
        QStringList codes;
        const char* explained; // null: refused
    } cases[] = {
        {from, "2026/11/30", false, {"A2", "A3"}, "2026-11-30 - "},
        {to, "20261130", false, {"A2"}, "2026-11-30 - 2026-11-30"},
        {from, "zz", false, {"A2"}, nullptr},
        {to, "2026-11-31", true, {"A2"}, nullptr},
        {from, "2026-11-01", true, {"A1", "A2"}, "2026-11-01 - 2026-11-30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        c.edit->setFocus();
        // Selecting the old content makes the typed characters replace it instead of being added
        // to it.
        c.edit->selectAll();
        QTest::keyClicks(c.edit, QString::fromLatin1(c.typed));
        messages.clear();
        const QString explained = window.strQueryExplain;
        // Counts resets of the data set from here on. The rows alone could not show whether a
        // refused date still ran a query, because the same rows would come back.
        QSignalSpy opened(&window.dtsReport, &data::DataSet::layoutReset);
        if (c.click)
            QTest::mouseClick(window.suiBtQuery, Qt::LeftButton);
        else
            QTest::keyClick(c.edit, Qt::Key_F5);
        EXPECT_EQ(window.codes(), c.codes);
        if (c.explained) {
            EXPECT_EQ(messages.count(), 0);
            EXPECT_TRUE(window.strQueryExplain.contains(QString::fromLatin1(c.explained))) << window.strQueryExplain.toStdString();
        } else {
            EXPECT_EQ(messages.titles(), QStringList{u("日期格式不正确：") + QString::fromLatin1(c.typed)});
            EXPECT_EQ(opened.count(), 0) << "no query ran";
            EXPECT_EQ(window.strQueryExplain, explained);
            EXPECT_EQ(QApplication::focusWidget(), c.edit);
        }
    }
}

// A template's StortStr orders the rows it prints; the grid keeps its order, and a template whose
// StortStr is empty prints in the grid's order.
TEST_P(TfrmRootReportTest, ATemplatesSortOrdersThePrintOnly)
{
    reports::ReportTemplateStore store(conn());
    QStringList printed;
    // Collects the codes in the order the print receives them. The list is emptied first, as both
    // cases share it.
    services.print.onPrint = [&printed](const report::ReportInput& input) {
        printed.clear();
        for (int row = 0; row < input.lines->rowCount(); ++row)
            printed << input.lines->value(row, QStringLiteral("Code")).toString();
    };
    // The sort text carries its own single quotes, and the empty one is a quoted empty text. By
    // quantity downwards the rows are A2 with 12.5, A4 with 7, A1 with 5 and A3 with 3.
    const struct {
        const char* name;
        const char* sort;
        QStringList printed;
    } cases[] = {
        {"by quantity", "'Qty DESC'", {"A2", "A4", "A1", "A3"}},
        {"empty", "''", {}}, // the grid's order
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const reports::StoreResult added = store.add(QStringLiteral("frmQryProbe"), QString::fromLatin1(c.name));
        ASSERT_TRUE(added.ok());
        report::ReportTemplate layout;
        layout.setVariable(QStringLiteral("StortStr"), QString::fromLatin1(c.sort));
        ASSERT_TRUE(store.saveDesign(added.newReportNo, layout.toBytes()).ok());
        // The template goes to the fake print service as well as into the database. This happens
        // before the window is built, and its print menu is then expected to hold an item named
        // "Pm" plus the report number.
        services.print.rows.push_back({QStringLiteral("frmQryProbe"), {added.newReportNo, QString::fromLatin1(c.name)}, layout.toBytes()});

        QryProbe window(context);
        window.show();
        window.dtsReport.setSort(QStringLiteral("Name ASC"));
        // The order by name is taken from the window instead of being written out, since it
        // depends on how upper and lower case compare.
        const QStringList shown = window.codes();
        QAction* item = window.suiPrintMenu->findChild<QAction*>(QStringLiteral("Pm") + added.newReportNo);
        ASSERT_NE(item, nullptr);
        window.PrintMenuClick(item);
        EXPECT_EQ(printed, c.printed.isEmpty() ? shown : c.printed);
        EXPECT_EQ(window.codes(), shown);
        // Printing must not leave the template's order behind in the data set, which the grid
        // shares.
        EXPECT_EQ(window.dtsReport.sort(), QStringLiteral("Name ASC"));
    }
    EXPECT_EQ(messages.count(), 0);
}

TEST_P(TfrmRootReportTest, DrillsThroughViewDetailAndOpensDocumentsByExactTypeName)
{
    QryProbe window(context);
    window.intViewFormType = 1;
    window.show();
    EXPECT_TRUE(window.tbB->isVisibleTo(&window));
    // Record numbers start at 0 here, so 1 is A2, the code expected in the first recorded
    // drill-down.
    window.dtsReport.setRecNo(1);
    window.tbB->click();
    emit window.dbgReport->doubleClicked(window.dbgReportModel->index(0, 0));
    EXPECT_EQ(window.drilled.size(), 2);
    EXPECT_EQ(window.drilled.first(), QStringLiteral("1:A2"));

    // Type names are matched character by character. The same name with a space at the end, or
    // with ASCII brackets in place of the full-width ones, opens nothing.
    const struct {
        const char* name;
        const char* window;
    } cases[] = {
        {"调拨单", "TfrmCKMove"},
        {"采购退货出库单", "TfrmCKJHOrder"},
        {"盘点单（方法一）", "TfrmCKCheck"},
        {"生产验收入库单", "TfrmSCInStoreOrder"},
        {"调拨单 ", nullptr},
        {"盘点单(方法一)", nullptr},
        {"进货单", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        launcher.opened.clear();
        EXPECT_EQ(window.OpenOrderForm(u(c.name), QStringLiteral("DB0001")), c.window != nullptr);
        // For a null window name fromLatin1 gives an empty string, so the rejected names are
        // expected to map to an empty class name.
        EXPECT_EQ(reports::DocumentWindowOfTypeName(u(c.name)), QString::fromLatin1(c.window));
        EXPECT_EQ(launcher.opened,
                  c.window ? QStringList{QString::fromLatin1(c.window) + QStringLiteral("/DB0001/frmQryProbe")} : QStringList{});
    }
    // Pins the number of known type names, so adding or removing one needs this figure changed as
    // well.
    EXPECT_EQ(reports::DocumentTypeNames().size(), 29);
}

// Parameterised tests run only when they are instantiated. Without this line none of the bodies
// above would be run.
LUMORA_INSTANTIATE_BACKENDS(TfrmRootReportTest);

} // namespace
