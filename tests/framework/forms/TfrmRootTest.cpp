/*
 * Drives real windows derived from TfrmRoot through key presses, clicks and direct calls, and
 * checks what they inherit: rights, log lines, focus keys, grid layout, printing, export,
 * filtering and the commit of pending input. The TEST_P cases run on an account database prepared
 * by the fixture, with fake services and scripted messages in place of dialogs. The plain TEST
 * cases below them work on local datasets held by small windows of their own. The last ones check
 * the running balance of a client statement and the validation chain.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>
#include <map>

#include "framework/dbhelpers/DbHelpers.h"
#include "framework/forms/ClientStatement.h"
#include "framework/forms/FormRights.h"
#include "framework/forms/GridSources.h"
#include "framework/forms/TfrmRootBases.h"
#include "framework/forms/Validation.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DateEdit.h"
#include "platform/grid/FieldBinder.h"
#include "platform/ui/ScriptedMessageService.h"
#include "tests/framework/forms/FakeServices.h"
#include "tests/support/AccountDatabaseTest.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/ScriptedDialogService.h"

using namespace lumora;
using namespace lumora::forms;

namespace {

// A list window of the operator module with a grid over the operators.
class ProbeWindow : public TfrmRootMDI {
public:
    // The tab order follows the order in which the controls are created: edit, memo, second, grid.
    // The key test depends on it. The tests keep these windows on the stack, so WA_DeleteOnClose
    // has to be off; otherwise close() would delete an object that was not made with new.
    ProbeWindow(const FormContext& context, const QString& name)
        : TfrmRootMDI(context)
    {
        setObjectName(name);
        setWindowTitle(QString::fromUtf8("探针窗口"));
        setAttribute(Qt::WA_DeleteOnClose, false);
        edit = new QLineEdit(this);
        memo = new QPlainTextEdit(this);
        second = new QLineEdit(this);
        grid = new grid::DataGridView(this);
        model = new grid::DataSetModel(&rows, this);
        frDBDataSet1 = &rows;
        printGrid = grid;
    }
    bool CanPrint() override { return true; }
    // Both effects of this set-up can be seen from outside: iniForms counts the calls and rows
    // becomes active. The rights test uses them to prove that a refused window was never set up.
    // The column layout comes from the XTSqlField rows whose DataNo is SQLUser.
    void IniForm() override
    {
        ++iniForms;
        rows.open(connection(), QStringLiteral("SELECT * FROM JBUser ORDER BY UserNo"));
        grid->setDataSetModel(model);
        initDbGrid(grid, QStringLiteral("SQLUser"));
    }

    QLineEdit* edit;
    QPlainTextEdit* memo;
    QLineEdit* second;
    grid::DataGridView* grid;
    grid::DataSetModel* model;
    data::DataSet rows;
    int iniForms = 0;
};

// The operators of these tests are 001, the administrator, 002, a clerk with some rights, and 003,
// a guest who may not open the module. Windows get a copy of the context made by as(), so one test
// can act as several operators in turn.
class TfrmRootTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        // A skip or a fatal failure in the base set-up only returns from that function, not from
        // this one, so it is asked for here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        conn().execute(QStringLiteral("INSERT INTO JBUser (UserNo, UserCode, UserName) VALUES ('002','clerk',?)"), {QString::fromUtf8("张三")});
        // With these two there are three operators in JBUser, the number of rows the print test
        // expects.
        conn().execute(QStringLiteral("INSERT INTO JBUser (UserNo, UserCode, UserName) VALUES ('003','guest',?)"), {QString::fromUtf8("李四")});
        // The clerk may open the operator module and add and print in it.
        for (const char* right : {"01", "02", "05", "10"})
            conn().execute(QStringLiteral("INSERT INTO XTOPRight (UserNo, ModuleId, RightTypeNo) VALUES ('002',1,?)"),
                           {QString::fromLatin1(right)});
        // The guest has a right in the module, but not the open right.
        conn().execute(QStringLiteral("INSERT INTO XTOPRight (UserNo, ModuleId, RightTypeNo) VALUES ('003',1,'02')"));
        // Set on the shared context, so the copies made by as() carry the connection, the computer
        // name and the services. No operator is set here; a window given this context directly
        // counts as opened before login.
        context.connection = &conn();
        context.computerName = QStringLiteral("ws-01");
        context.services = &services;
    }

    // Returns a copy with the operator filled in and leaves the fixture's own context without one.
    FormContext as(const char* no, const char* code, const QString& name, bool admin)
    {
        FormContext c = context;
        c.SessionUser = {QString::fromLatin1(no), QString::fromLatin1(code), name, admin};
        return c;
    }

    // Gives each log row as operator, computer and text joined by bars, in the order of LogNo, for
    // example 001|ws-01| followed by the entry text. A line written without an operator begins
    // with the bar.
    QStringList logLines()
    {
        QStringList out;
        QSqlQuery q = conn().exec(QStringLiteral("SELECT UserNo, Computer, ActionContent FROM XTUserLog ORDER BY LogNo"));
        while (q.next())
            out << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|') + q.value(2).toString();
        return out;
    }

    // The context holds a pointer to services, and scoped refers to messages. Members are
    // destroyed in reverse order, so each of the two goes before the object it refers to; keep
    // this order of declaration.
    test::FakeServices services;
    FormContext context;
    ui::ScriptedMessageService messages;
    ScopedMessageService scoped{messages};
};

// Each case opens one window as one operator and compares the state of the actions, the set-up,
// the messages and the log. The clerk's four rights rows come out as two granted actions, bAdd and
// bPrint, while the same clerk gets all of them in a window that is not registered as a module.
TEST_P(TfrmRootTest, RightsLogLinesAndClosingFollowTheOperator)
{
    struct Case {
        const char* label;
        const char* userNo;
        const char* userCode;
        bool admin;
        const char* window;
        QStringList granted; // empty with `open` false: the window closes
        bool open;
        QStringList log;
    };
    // The full list serves twice: as the expected grant of the unrestricted cases, and as the list
    // of actions looked at in each case, so that actions which must be off are checked too.
    const QStringList all = RightBearingActions();
    const Case cases[] = {
        {"administrator",
         "001",
         "system",
         true,
         "frmUserInfo",
         all,
         true,
         {QString::fromUtf8("001|ws-01|进入 [操作员及权限]"), QString::fromUtf8("001|ws-01|退出 [操作员及权限]")}},
        {"unregistered window",
         "002",
         "clerk",
         false,
         "frmProbe",
         all,
         true,
         {QString::fromUtf8("002|ws-01|进入 [探针窗口]"), QString::fromUtf8("002|ws-01|退出 [探针窗口]")}},
        {"some rights",
         "002",
         "clerk",
         false,
         "frmUserInfo",
         {"bAdd", "bPrint"},
         true,
         {QString::fromUtf8("002|ws-01|进入 [操作员及权限]"), QString::fromUtf8("002|ws-01|退出 [操作员及权限]")}},
        // Refused: nothing set up, nothing logged (an entry would stand without its exit).
        {"no open right", "003", "guest", false, "frmUserInfo", {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share one database and one message service, so both are emptied before each
        // case; otherwise the counts and lines of the case before would be included.
        conn().execute(QStringLiteral("DELETE FROM XTUserLog"));
        messages.clear();
        const FormContext ctx = as(c.userNo, c.userCode, QString::fromUtf8("某人"), c.admin);
        ProbeWindow window(ctx, QString::fromLatin1(c.window));
        // Showing the window is what triggers the rights check, the set-up and the entry line. No
        // other call is made before the checks.
        window.show();
        for (const QString& name : all) {
            SCOPED_TRACE(name.toStdString());
            const bool granted = c.granted.contains(name);
            // A granted action must carry tag 1 and be enabled; one that is not granted must carry
            // tag 0 and be disabled. The two are checked apart because other code may change the
            // enabled state while the tag keeps the right.
            EXPECT_EQ(TfrmRoot::Tag(window.action(name)), granted ? 1 : 0);
            EXPECT_EQ(window.action(name)->isEnabled(), granted);
        }
        EXPECT_EQ(window.OpNoViewRight, !c.open);
        EXPECT_EQ(window.iniForms, c.open ? 1 : 0);
        EXPECT_EQ(window.rows.isActive(), c.open) << "a refused window opens no rows";
        EXPECT_EQ(messages.count(), c.open ? 0 : 1);
        if (!c.open) {
            EXPECT_EQ(messages.last().title, QString::fromUtf8("对不起，您没有权限使用该功能，请与后台管理员联系"));
        }
        // Pending events are run first, so that a refused window may close itself a little after
        // show() instead of inside it.
        QApplication::processEvents();
        EXPECT_EQ(window.isVisible(), c.open);
        // The exit line is written on closing, so the log is compared only after this call. For
        // the refused window the log must still be empty here.
        window.close();
        EXPECT_EQ(logLines(), c.log);
    }
}

// Covers the two kinds of window that skip the rights step or the log: one opened without an
// operator keeps its actions as they were but is logged, and one named frmMain is not logged at
// all.
TEST_P(TfrmRootTest, ShellWindowsAndWindowsBeforeLoginAreLeftAlone)
{
    ProbeWindow login(context, QStringLiteral("frmProbe")); // no operator yet
    // Switched off by hand before show(), so that a rights step that ran by mistake would be seen.
    // After show() bEdit must still be off, bAdd still on, and its tag still 0 and not 1.
    login.bEdit->setEnabled(false);
    login.show();
    EXPECT_FALSE(login.bEdit->isEnabled());
    EXPECT_TRUE(login.bAdd->isEnabled());
    EXPECT_EQ(TfrmRoot::Tag(login.bAdd), 0);
    login.close();
    ProbeWindow main(as("002", "clerk", QString::fromUtf8("张三"), false), QStringLiteral("frmMain"));
    main.show();
    main.close();
    // The main window writes no lines; the other window writes its entry and exit.
    EXPECT_EQ(logLines(), (QStringList{QString::fromUtf8("|ws-01|进入 [探针窗口]"), QString::fromUtf8("|ws-01|退出 [探针窗口]")}));
}

// Runs the same keys as a clerk and as the administrator. Focus keys and Esc behave alike for
// both; only the administrator's key combinations reach the form services.
TEST_P(TfrmRootTest, KeysMoveTheFocusCloseAndOpenToolsForAdministratorsOnly)
{
    for (bool admin : {false, true}) {
        SCOPED_TRACE(admin ? "administrator" : "operator");
        services.calls.clear();
        ProbeWindow window(as(admin ? "001" : "002", admin ? "system" : "clerk", QString::fromUtf8("某人"), admin), QStringLiteral("frmProbe"));
        window.show();
        window.activateWindow();
        // Key focus is given only in the active window, so the focus checks would fail at random
        // without this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.edit->setFocus();
        QTest::keyClick(window.edit, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), window.memo) << "Enter moves on";
        QTest::keyClick(window.memo, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), window.memo) << "Enter stays in a memo";
        // Enter left the focus in the memo, so the next control is focused by hand. From here Up
        // goes back one step in the tab order, to the memo, and UpKey records that the move was
        // made with that key.
        window.second->setFocus();
        QTest::keyClick(window.second, Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), window.memo);
        EXPECT_TRUE(window.UpKey);
        window.grid->setFocus();
        // Starts in row 1 so that two presses of Up show both behaviours: the first moves to row 0
        // and keeps the focus, the second has no row above it and hands the focus on. Column 1 is
        // used because column 0 is a hidden key.
        window.grid->setCurrentIndex(window.model->index(1, 1));
        QTest::keyClick(window.grid, Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), window.grid) << "Up inside the grid moves the row";
        EXPECT_EQ(window.grid->currentIndex().row(), 0);
        QTest::keyClick(window.grid, Qt::Key_Up);
        EXPECT_NE(QApplication::focusWidget(), window.grid) << "Up at the first row leaves the grid";

        window.edit->setFocus();
        // Ctrl+Alt+Shift with A asks for the SQL editor and with Z for the upgrade builder.
        // FakeServices notes each request with the window's object name, in the order asked, and
        // the clerk's list must stay empty.
        QTest::keyClick(window.edit, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        QTest::keyClick(window.edit, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        const QStringList expected = admin ? QStringList{QStringLiteral("sql:frmProbe"), QStringLiteral("upgrade:frmProbe")} : QStringList{};
        EXPECT_EQ(services.calls, expected);

        QTest::keyClick(window.edit, Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
    }
    // Two windows were opened, one per pass, and each was closed with Esc: two lines each make
    // four. Closing by key therefore has to write the exit line just as close() does.
    EXPECT_EQ(logLines().size(), 4) << "one entry and one exit line per window";
}

// Saving the layout rewrites the order and width of the columns stored in XTSqlField. The rule
// under test is that stored rows which the grid does not show survive the save and are numbered
// after those it does show.
TEST_P(TfrmRootTest, MovedColumnIsSavedWithEveryRowKept)
{
    // A fifth column row that the grid does not show (a column added after the window was built).
    conn().execute(QStringLiteral("INSERT INTO XTSqlField (DataNo, SerialNo, SqFieldName, SqCFieldName, FieldWidth, CClientName, "
                                  "ClientWidth, ClientVisibleFlag) VALUES ('SQLUser', 9, 'DepartmentNo', ?, 60, ?, 60, 1)"),
                   {QString::fromUtf8("部门"), QString::fromUtf8("部门")});
    // Counted after the insert, so the number includes the extra row. It is used twice below: as
    // the row count that must not change and as the serial number of the last row.
    const int before = conn().scalar(QStringLiteral("SELECT COUNT(*) FROM XTSqlField WHERE DataNo='SQLUser'")).toInt();
    ProbeWindow window(as("001", "system", QString::fromUtf8("系统管理员"), true), QStringLiteral("frmUserInfo"));
    window.show();
    // Drop the column that was built last, so that the grid lacks it.
    QList<grid::ColumnSpec> columnSpecs = window.model->columns();
    const QString dropped = columnSpecs.takeLast().fieldName;
    // The grid keeps a second list beside its columns in this property. It is shortened by its
    // last entry as well, so that the two lists stay the same length and entry i of one still
    // belongs to column i of the other.
    QVariantList tags = window.grid->property("lumoraColumnTags").toList();
    tags.removeLast();
    window.model->setColumns(columnSpecs);
    window.grid->applyColumnLayout();
    window.grid->setProperty("lumoraColumnTags", tags);

    // Taken before the move, since this is the field expected in first place afterwards.
    const QString third = columnSpecs[2].fieldName;
    // moveSection takes visual positions, while setColumnWidth takes the logical column. Nothing
    // has been moved yet, so both calls mean the same column: it ends up first on screen with a
    // width of 150, and its stored row must get serial 1 and that width.
    window.grid->horizontalHeader()->moveSection(2, 0);
    window.grid->setColumnWidth(2, 150);
    window.SaveGridLayout(window.grid, QStringLiteral("SQLUser"));

    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM XTSqlField WHERE DataNo='SQLUser'")).toInt(), before);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT SqFieldName FROM XTSqlField WHERE DataNo='SQLUser' AND SerialNo=1")).toString(), third);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT ClientWidth FROM XTSqlField WHERE DataNo='SQLUser' AND SerialNo=1")).toInt(), 150);
    // The row of the dropped column must come last. With the rows numbered from 1, the last serial
    // equals the number of rows, which is why the count is the expected value.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT SerialNo FROM XTSqlField WHERE DataNo='SQLUser' AND SqFieldName=?"), {dropped}).toInt(),
              before) << "the row the grid lacks follows the others";
    const QList<int> serials = [&] {
        QList<int> out;
        QSqlQuery q = conn().exec(QStringLiteral("SELECT SerialNo FROM XTSqlField WHERE DataNo='SQLUser' ORDER BY SerialNo"));
        while (q.next())
            out << q.value(0).toInt();
        return out;
    }();
    // The serials have to run 1, 2, 3 and so on without gaps or duplicates, although the inserted
    // row came in with serial 9.
    for (int i = 0; i < serials.size(); ++i)
        EXPECT_EQ(serials[i], i + 1);

    // The clerk may open this window but is no administrator, so the save must end in the refusal
    // message.
    ProbeWindow refused(as("002", "clerk", QString::fromUtf8("张三"), false), QStringLiteral("frmUserInfo"));
    refused.show();
    refused.SaveGridLayout(refused.grid, QStringLiteral("SQLUser"));
    EXPECT_EQ(messages.last().title, QString::fromUtf8("对不起，只有系统管理员有该权限！"));
}

// Follows one window through its possible states: no template, a template added in the manager,
// and a template removed while the menu still lists it. The print counter goes 1, 2, 3 and then
// stays at 3.
TEST_P(TfrmRootTest, PrintMenuFollowsTheTemplatesAndPrintsTheWindowsRows)
{
    test::FakePrintService& print = services.print;
    ProbeWindow window(as("001", "system", QString::fromUtf8("系统管理员"), true), QStringLiteral("frmUserInfo"));
    window.show();
    // With no templates the menu holds just the separator and the entry for the manager, called
    // Designer.
    window.BuildPrintMenu();
    QStringList names;
    for (QAction* a : window.suiPrintMenu->actions())
        names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(names, (QStringList{QStringLiteral("-"), QStringLiteral("Designer")}));

    // Without a template the window prints its grid with a default template.
    window.PrintDefault();
    // The fake keeps what the last print received: the rows of the window's dataset (001, 002 and
    // 003), the bytes of a generated layout, and the operator's name among the report variables.
    EXPECT_EQ(print.prints, 1);
    EXPECT_EQ(print.printedRows, 3);
    EXPECT_TRUE(print.printedBytes.startsWith("LUMORA-REPORT"));
    EXPECT_EQ(print.printedVariables.value(QString::fromUtf8("操作员")).toString(), QString::fromUtf8("系统管理员"));

    // The menu is rebuilt after the manager, with the template added meanwhile.
    print.onManage = [&](const QString& module) {
        print.rows.push_back({module, {QStringLiteral("7"), QString::fromUtf8("操作员清单")}, QByteArray("bytes of 7")});
    };
    window.PrintMenuClick(window.suiPrintMenu->findChild<QAction*>(QStringLiteral("Designer")));
    EXPECT_EQ(print.calls, QStringList{QStringLiteral("designer:frmUserInfo")});
    // The object name of a template's entry is Pm followed by its report number, so number 7
    // becomes Pm7. The menu code and the test both find the entries by this name.
    QAction* item = window.suiPrintMenu->findChild<QAction*>(QStringLiteral("Pm7"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_EQ(print.prints, 2);
    EXPECT_EQ(print.printedTitle, QString::fromUtf8("操作员清单"));
    EXPECT_EQ(print.printedBytes, QByteArray("bytes of 7"));

    // With a template the default print uses it; a template gone meanwhile prints nothing and
    // shows nothing.
    window.PrintDefault();
    EXPECT_EQ(print.prints, 3);
    // Only the store is emptied; the menu still has its Pm7 entry. Triggering it makes the fake's
    // printTemplate search in vain and return false, so the counter does not move and no message
    // may appear.
    print.rows.clear();
    item = window.suiPrintMenu->findChild<QAction*>(QStringLiteral("Pm7"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_EQ(print.prints, 3);
    EXPECT_EQ(messages.count(), 0);
}

// Without a template a window prints its grid: number columns to the right, the page footer in the
// session's language.
TEST_P(TfrmRootTest, TheDefaultPrintOfTheGridReadsInTheSessionsLanguage)
{
    test::FakePrintService& print = services.print;
    ProbeWindow window(as("001", "system", QString::fromUtf8("系统管理员"), true), QStringLiteral("frmUserInfo"));
    window.show();
    // The rows are opened again with the two integer flags under the field names of two grid
    // columns, so that those columns hold numbers. The three columns of operator data remain text
    // and must not count as numeric.
    window.rows.open(window.connection(), QStringLiteral("SELECT UserNo, UserCode, UserName, StopFlag AS SysTemDeflault, SystemFlag AS StoreopDeflault "
                                                         "FROM JBUser ORDER BY UserNo"));
    std::map<QString, bool> numeric;
    for (const report::GridColumnInfo& c : GridPrintColumns(*window.grid))
        numeric[c.field] = c.numeric;
    EXPECT_EQ(numeric, (std::map<QString, bool>{{"UserNo", false}, {"UserCode", false}, {"UserName", false}, {"SysTemDeflault", true}, {"StoreopDeflault", true}}));

    for (const int language : {0, 1}) {
        SCOPED_TRACE(language);
        ScopedSessionLanguage session(language);
        QStringList printed;
        std::vector<int> alignments;
        // The fake stores printedBytes before it calls onPrint, so the layout of the current print
        // can be read here. The callback fills lists that live for one pass only, which is why it
        // is set anew in each pass.
        print.onPrint = [&](const report::ReportInput& input) {
            const auto layout = report::ReportTemplate::fromBytes(print.printedBytes);
            // An ASSERT leaves only this callback, not the test; the empty lists then fail the
            // checks after the print.
            ASSERT_TRUE(layout.has_value());
            for (const report::PreparedPage& page : report::ReportEngine().prepare(*layout, input).pages)
                printed << page.texts();
            // Looks through the bands for the data row's column of one numeric field. Exactly one
            // match is expected, aligned to the right, so a missing or doubled column fails just
            // as a wrong alignment does.
            for (const report::ReportBand& band : layout->bands)
                for (const report::ReportObject& object : band.objects)
                    for (const report::TableColumn& column : object.columns)
                        if (band.kind == report::BandKind::MasterData && column.field == QLatin1String("SysTemDeflault"))
                            alignments.push_back(column.alignment);
        };
        window.PrintDefault();
        EXPECT_EQ(alignments, std::vector<int>{Qt::AlignRight});
        EXPECT_TRUE(printed.contains(language ? QStringLiteral("Page 1 of 1") : QString::fromUtf8("第1页 共1页"))) << printed.join('|').toStdString();
        EXPECT_TRUE(printed.contains((language ? QStringLiteral("Printed by: ") : QString::fromUtf8("打印员：")) + QString::fromUtf8("系统管理员")))
            << printed.join('|').toStdString();
    }
}

// A window's system templates come as a Chinese and an English twin: the default print takes the
// one of the session's language.
TEST_P(TfrmRootTest, DefaultPrintTakesTheTemplateOfTheSessionsLanguage)
{
    test::FakePrintService& print = services.print;
    print.rows.push_back({QStringLiteral("frmUserInfo"), {QStringLiteral("3"), QString::fromUtf8("采购订单")}, QByteArray("chinese")});
    print.rows.push_back({QStringLiteral("frmUserInfo"), {QStringLiteral("4"), QStringLiteral("Purchase Order")}, QByteArray("english")});
    ProbeWindow window(as("001", "system", QString::fromUtf8("系统管理员"), true), QStringLiteral("frmUserInfo"));
    window.show();
    // Language 0 is Chinese and 1 is English here; the bytes tell which of the two templates was
    // printed.
    for (const int language : {0, 1}) {
        ScopedSessionLanguage session(language);
        window.PrintDefault();
        EXPECT_EQ(print.printedBytes, language == 0 ? QByteArray("chinese") : QByteArray("english"));
    }
}

// The print menu of twins: each language's screen lists its own templates first, every name can
// be told apart, and each item prints the template it names.
TEST_P(TfrmRootTest, PrintMenuNamesTwinsApartAndPrintsTheOneNamed)
{
    test::FakePrintService& print = services.print;
    print.rows.push_back({QStringLiteral("frmUserInfo"), {QStringLiteral("3"), QString::fromUtf8("采购订单")}, QByteArray("chinese")});
    print.rows.push_back({QStringLiteral("frmUserInfo"), {QStringLiteral("4"), QStringLiteral("Purchase Order")}, QByteArray("english")});
    print.rows.push_back({QStringLiteral("frmUserInfo"), {QStringLiteral("5"), QString::fromUtf8("我的订单")}, QByteArray("own")});
    ProbeWindow window(as("001", "system", QString::fromUtf8("系统管理员"), true), QStringLiteral("frmUserInfo"));
    window.show();
    // On the Chinese screen the order is that of the store. On the English screen the English twin
    // comes first, the user's template without a twin keeps its own name, and the Chinese twin
    // moves to the end. Its name in English would equal that of its twin, so it gets the addition
    // (Chinese).
    const struct {
        int language;
        QStringList names;
        QByteArrayList bytes;
    } cases[] = {
        {0, {QString::fromUtf8("采购订单"), QStringLiteral("Purchase Order"), QString::fromUtf8("我的订单")}, {"chinese", "english", "own"}},
        {1, {QStringLiteral("Purchase Order"), QString::fromUtf8("我的订单"), QStringLiteral("Purchase Order (Chinese)")}, {"english", "own", "chinese"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        ScopedSessionLanguage session(c.language);
        // The names depend on the session's language, so the menu is built again in each pass,
        // after the language has been set.
        window.BuildPrintMenu();
        QStringList names;
        QList<QAction*> items;
        // Skips the separator and the manager's entry, whose object names do not begin with Pm.
        for (QAction* a : window.suiPrintMenu->actions())
            if (a->objectName().startsWith(QLatin1String("Pm"))) {
                names << a->text();
                items << a;
            }
        EXPECT_EQ(names, c.names);
        // Bounded by both lists, so that a menu with too few or too many entries fails the
        // comparison above without an index running past the end here.
        for (qsizetype i = 0; i < items.size() && i < c.bytes.size(); ++i) {
            // Prints by the entry itself and compares the bytes, because names in the right order
            // could still be tied to the wrong templates.
            items.at(i)->trigger();
            EXPECT_EQ(print.printedBytes, c.bytes.at(i)) << names.at(i).toStdString();
        }
    }
}

TEST_P(TfrmRootTest, GridExportAsksTheSessionsSaveDialog)
{
    test::ScriptedDialogService dialogs;
    // Has to be set before as() copies the context, or the window would not know the scripted
    // dialogs.
    context.dialogs = &dialogs;
    ProbeWindow window(as("001", "system", QString::fromUtf8("系统管理员"), true), QStringLiteral("frmUserInfo"));
    window.show();
    // Chosen without an extension on purpose: the file that appears must have .xlsx added to it.
    const QString chosen = QDir(scratch().folder()).filePath(QStringLiteral("operators"));
    dialogs.answerFile(chosen);
    // The title contains a slash, which cannot stand in a file name. The proposed name has a
    // hyphen in its place and the extension added.
    window.ExportGrid(window.grid, QString::fromUtf8("操作员/清单"));
    EXPECT_EQ(dialogs.proposedNames, QStringList{QString::fromUtf8("操作员-清单.xlsx")});
    EXPECT_TRUE(QFile::exists(chosen + QStringLiteral(".xlsx")));
    dialogs.answerFile(QString());
    window.ExportGrid(window.grid, QStringLiteral("x"));
    // No answer left over shows that the second export asked the dialog too and took the answer
    // prepared for it, again without a message.
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
    EXPECT_EQ(messages.count(), 0);
}

TEST_P(TfrmRootTest, FilterDialogResultLosesItsLeadingConnective)
{
    // One condition row for the module frmUserInfo, the object name of the window below. The
    // dialog must therefore be handed exactly one field row.
    conn().execute(QStringLiteral("INSERT INTO XTFCondition (ModuleNo, FieldsName, CFieldName, DataType, TypeValue) "
                                  "VALUES ('frmUserInfo','UserName',?,1,1)"),
                   {QString::fromUtf8("操作员名称")});
    ProbeWindow window(as("001", "system", QString::fromUtf8("系统管理员"), true), QStringLiteral("frmUserInfo"));
    window.show();
    // Starts at -1 so that a dialog that was never opened is not mistaken for one opened without
    // field rows.
    int fieldRows = -1;
    // Runs while the fake dialog is open. The condition dataset must already be active and have
    // its value column by then, since a real dialog would write into it.
    services.onFilter = [&](data::DataSet& fields, data::DataSet& conditions) {
        fieldRows = fields.recordCount();
        EXPECT_TRUE(conditions.isActive());
        EXPECT_NE(conditions.findField(QStringLiteral("CValue1")), nullptr);
    };
    // The fragment begins with a connective, as one made for appending to another condition. Only
    // that first word goes: the result starts at UserName, and the Or between the two terms stays.
    // The earlier content of condition is replaced.
    services.filterSql = QStringLiteral(" and UserName='x' Or UserCode='y'");
    services.filterExplain = QString::fromUtf8("【名称 = x】 ");
    QString condition = QStringLiteral("previous");
    QString explain;
    EXPECT_TRUE(window.ShowFilterDialog(condition, explain));
    EXPECT_EQ(fieldRows, 1);
    EXPECT_EQ(condition, QStringLiteral("UserName='x' Or UserCode='y'"));
    EXPECT_EQ(explain, QString::fromUtf8("【名称 = x】 "));

    services.filterAccepted = false;
    EXPECT_FALSE(window.ShowFilterDialog(condition, explain)) << "a cancelled dialog keeps the caller's condition";
}

// A window's date edits speak the screen's language in their calendar, refuse a date they cannot
// read with a message, and open their calendar on the server's day while they hold no date.
TEST_P(TfrmRootTest, DateEditsFollowTheScreenAndTheServer)
{
    ScopedSessionLanguage english(LanguageEnglish);
    ProbeWindow window(as("001", "system", QString::fromUtf8("系统管理员"), true), QStringLiteral("frmUserInfo"));
    // Created after the window's constructor but before show(), so the edit is found and prepared
    // when the window is shown. That step sets its calendar language and its source for the
    // current day.
    auto* date = new grid::DateEdit(&window);
    // The minimum date stands for no date in this edit; isEmpty() at the end of the test relies on
    // that.
    date->setDate(date->minimumDate());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(date->locale().language(), QLocale::English);
    // The function has to be set before it can be called, so the test stops here if it is not.
    ASSERT_TRUE(date->today);
    EXPECT_EQ(date->today(), GetServerTime(conn()).date());

    date->setFocus();
    // There is no month 13, so Enter must lead to exactly one message that quotes the typed text,
    // and the edit must be empty again afterwards.
    QTest::keyClicks(date, QStringLiteral("2026-13-01"));
    QTest::keyClick(date, Qt::Key_Return);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().title, QStringLiteral("The date is not valid: 2026-13-01")) << "no full-width colon on an English screen";
    EXPECT_TRUE(date->isEmpty());
}

TEST_P(TfrmRootTest, GridOfMoreThanTwoShownColumnsFreezesTheFirstTwo)
{
    // The operator module shows four columns after a hidden key: the key and the next two stay.
    ProbeWindow window(as("001", "system", QString::fromUtf8("系统管理员"), true), QStringLiteral("frmUserInfo"));
    window.show();
    ASSERT_FALSE(window.grid->isColumnHidden(1));
    ASSERT_TRUE(window.grid->isColumnHidden(0));
    // The count includes hidden columns: the hidden key plus the first two shown columns make 3.
    EXPECT_EQ(window.grid->frozenColumns(), 3);
    ASSERT_NE(window.grid->frozenView(), nullptr);
    EXPECT_TRUE(window.grid->frozenView()->isVisible());

    // Two shown columns are not frozen.
    conn().execute(QStringLiteral("UPDATE XTSqlField SET ClientVisibleFlag=0 WHERE DataNo='SQLUser' AND SerialNo>3"));
    window.initDbGrid(window.grid, QStringLiteral("SQLUser"));
    EXPECT_EQ(window.grid->frozenColumns(), 0);
    EXPECT_EQ(window.grid->frozenView(), nullptr);

    // A grid set up after the window was shown is titled too.
    auto* later = new grid::DataGridView(&window);
    later->setDataSetModel(new grid::DataSetModel(&window.rows, later));
    window.initDbGrid(later, QStringLiteral("SQLUser"));
    EXPECT_EQ(later->rowNumberTitle(), QString::fromUtf8("序号"));
}

// Supplies the backends on which the TEST_P cases of the fixture run. The tests after this line
// fill local datasets and use a context without a connection, so they need no account database.
LUMORA_INSTANTIATE_BACKENDS(TfrmRootTest);

// A document window in small: header edits (a text and a date) bound to its dataset, a grid of
// lines and a save action on Ctrl+S that takes what the datasets hold.
class EntryWindow : public TfrmRootMDI {
public:
    // The header gets one posted row, so the bound edits have a record to write to, and the lines
    // get three blank rows for the grid. WA_DeleteOnClose is off because the tests keep the window
    // on the stack.
    explicit EntryWindow(const FormContext& context)
        : TfrmRootMDI(context)
    {
        setObjectName(QStringLiteral("frmEntryProbe"));
        setAttribute(Qt::WA_DeleteOnClose, false);
        header.openLocal({{QStringLiteral("Memo")}, {QStringLiteral("Due")}});
        header.append();
        header.post();
        lines.openLocal({{QStringLiteral("GoodsCode")}, {QStringLiteral("Memo")}});
        data::AppendBlankRows(lines, 3);
        memo = new QLineEdit(this);
        due = new grid::DateEdit(this);
        auto* binder = new grid::FieldBinder(&header, this);
        binder->bind(memo, QStringLiteral("Memo"));
        binder->bind(due, QStringLiteral("Due"));
        grid = new grid::DataGridView(this);
        model = new grid::DataSetModel(&lines, this);
        model->setColumns({{QStringLiteral("GoodsCode"), QString::fromUtf8("商品编号"), 80, true, {}, grid::FooterKind::None},
                           {QStringLiteral("Memo"), QString::fromUtf8("备注"), 120, true, {}, grid::FooterKind::None}});
        grid->setDataSetModel(model);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(memo);
        layout->addWidget(due);
        layout->addWidget(grid);
        bSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
        // Notes what the datasets hold at the moment of saving, not what the controls show. Text
        // that is still in an edit or a cell editor and has not been written would therefore be
        // missing from saved.
        connect(bSave, &QAction::triggered, this, [this] {
            saved = {header.value(QStringLiteral("Memo")).toString(), lines.valueAt(0, lines.fieldIndex(QStringLiteral("Memo"))).toString()};
            savedDue = header.value(QStringLiteral("Due")).toString();
        });
    }

    // Adds to the text already there, since setting the focus from code selects nothing. A second
    // call with " again" after "header text" gives "header text again".
    void typeInHeader(const QString& text)
    {
        memo->setFocus();
        QTest::keyClicks(memo, text);
    }

    // Column 1 of the first line is its Memo. F2 opens the cell editor, which takes the focus, so
    // the text is sent to the focused widget and not to the grid. It stays in the editor until
    // something commits it.
    void typeInLine(const QString& text)
    {
        grid->setFocus();
        grid->setCurrentIndex(model->index(0, 1));
        QTest::keyClick(grid, Qt::Key_F2);
        QTest::keyClicks(QApplication::focusWidget(), text);
    }

    data::DataSet header;
    data::DataSet lines;
    QLineEdit* memo;
    grid::DateEdit* due;
    grid::DataGridView* grid;
    grid::DataSetModel* model;
    QStringList saved;
    QString savedDue;
};

// The text typed last sits in a control that still has the focus, so no focus change has written
// it yet. The save itself has to commit it first, once for a bound header edit and once for a cell
// editor.
TEST(TfrmRootInput, SaveByShortcutStoresTheTextStillBeingTyped)
{
    struct Case {
        const char* name;
        bool headerLast; // the other text was left (and so written) before
    };
    for (const Case c : {Case{"typing in the header", true}, Case{"typing in a line", false}}) {
        SCOPED_TRACE(c.name);
        EntryWindow window{FormContext{}};
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        if (c.headerLast) {
            window.typeInLine(QStringLiteral("line text"));
            window.typeInHeader(QStringLiteral("header text"));
        } else {
            window.typeInHeader(QStringLiteral("header text"));
            window.typeInLine(QStringLiteral("line text"));
        }
        // Sent to whatever has the focus, which is the cell editor in one case and the header edit
        // in the other, as a user's key press would be.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(window.saved, (QStringList{QStringLiteral("header text"), QStringLiteral("line text")}));

        // A click on a tool button takes no focus from the control: the text is written all the same.
        window.saved.clear();
        auto* save = new QToolButton(&window);
        save->setDefaultAction(window.bSave);
        // A child added to a window that is already visible stays hidden until it is shown itself,
        // and a hidden button could not be clicked.
        save->show();
        window.typeInHeader(QStringLiteral(" again"));
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_EQ(window.saved, (QStringList{QStringLiteral("header text again"), QStringLiteral("line text")}));
        window.close();
    }
}

// A date its edit refuses stops the save however it is asked for (the shortcut, a tool button, a
// push button that takes the focus, a direct call): nothing saved, the window on the date; the
// date typed right is saved.
TEST(TfrmRootInput, ARefusedDateStopsTheSave)
{
    // The ways to save differ in when the date loses the focus: the shortcut and the tool button
    // leave it there, while the push button takes it before its click arrives. The save must be
    // stopped in either order.
    struct Case {
        const char* name;
        std::function<void(EntryWindow&)> save;
    };
    const Case cases[] = {
        {"Ctrl+S", [](EntryWindow&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier); }},
        {"a tool button", [](EntryWindow& w) { QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("probeTool")), Qt::LeftButton); }},
        {"a push button", [](EntryWindow& w) { QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("probePush")), Qt::LeftButton); }},
        {"a call", [](EntryWindow& w) {
             // Code that saves by itself asks commitPendingInput() first and goes on only if it
             // returns true; it returns false when an edit refuses its text.
             if (w.commitPendingInput())
                 w.bSave->trigger();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntryWindow window{FormContext{}};
        auto* tool = new QToolButton(&window);
        // The functions in the case table find the buttons by these object names, because the
        // buttons do not exist yet when the table is built.
        tool->setObjectName(QStringLiteral("probeTool"));
        tool->setDefaultAction(window.bSave);
        auto* push = new QPushButton(QStringLiteral("save"), &window);
        push->setObjectName(QStringLiteral("probePush"));
        QObject::connect(push, &QPushButton::clicked, window.bSave, &QAction::trigger);
        window.layout()->addWidget(tool);
        window.layout()->addWidget(push);
        QStringList refused;
        // Collects each refusal. The list must hold the text exactly once after the attempt, so a
        // refusal reported both on leaving the edit and on saving would fail.
        window.due->onRefused = [&](const QString& text) { refused << text; };
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        window.due->setFocus();
        // Selects the present text so that the typed date replaces it; the same is done before the
        // second attempt.
        window.due->selectAll();
        QTest::keyClicks(window.due, QStringLiteral("2026-12-32"));
        c.save(window);
        EXPECT_EQ(refused, QStringList{QStringLiteral("2026-12-32")});
        EXPECT_TRUE(window.saved.isEmpty()) << "nothing saved";
        EXPECT_EQ(QApplication::focusWidget(), window.due) << "the window stays on the date";

        window.due->selectAll();
        // The slashes show that the edit accepts another way of writing the date: 2026/12/31 is
        // stored as 2026-12-31 00:00:00. Saving in the same way must work once the date is right,
        // so the refusal may leave nothing behind that blocks it.
        QTest::keyClicks(window.due, QStringLiteral("2026/12/31"));
        c.save(window);
        EXPECT_EQ(window.savedDue, QStringLiteral("2026-12-31 00:00:00"));
        window.close();
    }
}

// One control of every kind the keys treat apart, in tab order between two plain edits.
class KeyWindow : public TfrmRoot {
public:
    // The order of the add() calls is the tab order, and the key test takes its expected
    // neighbours from it. A new control belongs between first and last, so that it has a neighbour
    // on both sides.
    explicit KeyWindow(const FormContext& context)
        : TfrmRoot(context)
    {
        setObjectName(QStringLiteral("frmKeyProbe"));
        setAttribute(Qt::WA_DeleteOnClose, false);
        header.openLocal({{QStringLiteral("Kind")}});
        header.append();
        header.post();
        lines.openLocal({{QStringLiteral("Memo")}});
        data::AppendBlankRows(lines, 3);
        const QStringList items{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        auto* layout = new QVBoxLayout(this);
        first = add(new QLineEdit);
        edit = add(new QLineEdit);
        list = add(new QListWidget);
        list->addItems(items);
        combo = add(new QComboBox);
        combo->addItems(items);
        // Bound to the header's Kind field, unlike the combo box before it. The keys treat the two
        // differently: Down changes the item here but leaves the unbound one.
        boundCombo = add(new QComboBox);
        boundCombo->addItems(items);
        (new grid::FieldBinder(&header, this))->bind(boundCombo, QStringLiteral("Kind"));
        date = add(new QDateEdit(QDate(2026, 11, 28)));
        date->setCalendarPopup(true);
        number = add(new QDoubleSpinBox);
        number->setValue(5);
        memo = add(new QPlainTextEdit);
        tree = add(new QTreeWidget);
        tree->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("root")}));
        grid = add(new grid::DataGridView);
        model = new grid::DataSetModel(&lines, this);
        model->setColumns({{QStringLiteral("Memo"), QString::fromUtf8("备注"), 120, true, {}, grid::FooterKind::None}});
        grid->setDataSetModel(model);
        last = add(new QLineEdit);
        for (QWidget* w : controls)
            layout->addWidget(w);
    }

    // The control before and after one in tab order.
    QWidget* previous(QWidget* control) const { return controls.value(controls.indexOf(control) - 1); }
    // QList::value returns a null pointer for an index outside the list, so the control after
    // last, or before first, is null. A widget that is not in the list has index -1, for which
    // this function would return the first control.
    QWidget* next(QWidget* control) const { return controls.value(controls.indexOf(control) + 1); }

    // Opens the cell editor of a line and types into it; the editor has the focus.
    void typeInCell(int row, const QString& text)
    {
        grid->setFocus();
        grid->setCurrentIndex(model->index(row, 0));
        QTest::keyClick(grid, Qt::Key_F2);
        QTest::keyClicks(QApplication::focusWidget(), text);
    }
    // Reads the dataset and not the cell, so it shows whether the typed text was really written.
    QString lineMemo(int row) const { return lines.valueAt(row, lines.fieldIndex(QStringLiteral("Memo"))).toString(); }

    data::DataSet header;
    data::DataSet lines;
    QLineEdit* first;
    QLineEdit* edit;
    QListWidget* list;
    QComboBox* combo;
    QComboBox* boundCombo;
    QDateEdit* date;
    QDoubleSpinBox* number;
    QPlainTextEdit* memo;
    QTreeWidget* tree;
    grid::DataGridView* grid;
    grid::DataSetModel* model;
    QLineEdit* last;

private:
    // Makes the control a child of the window, puts it at the end of the list and returns it with
    // its own type, so the constructor can assign it directly to the typed member.
    template <class W>
    W* add(W* w)
    {
        w->setParent(this);
        controls.append(w);
        return w;
    }
    QList<QWidget*> controls;
};

// Each case brings one control into a given state in a new window, sends one key and checks where
// the focus went; an optional further check looks at the control's content. The grid is not
// symmetrical: Up in the first row leaves it, while Down in the last row stays.
TEST(TfrmRootKeys, EveryKindOfControlTakesOrPassesTheFocusKeys)
{
    // PopupClosed: the control's pop-up took the key and closed; the window stays.
    enum class Focus { Previous, Stays, Next, PopupClosed };
    struct Case {
        const char* label;
        // Focuses the control (and puts it in the state the case needs); returns it.
        std::function<QWidget*(KeyWindow&)> prepare;
        Qt::Key key;
        Focus expected;
        // May be left empty when the place of the focus says enough; the loop calls it only if it
        // is set.
        std::function<void(KeyWindow&)> check;
    };
    // Takes a pointer to a member of KeyWindow, because the table is built before any window
    // exists. The parameter is auto since the controls have different types.
    const auto focusOn = [](auto member) {
        return [member](KeyWindow& w) -> QWidget* {
            (w.*member)->setFocus();
            return w.*member;
        };
    };
    // The list has three items, so row 0 is the first, row 1 has a neighbour on both sides and row
    // 2 is the last.
    const auto listAt = [](int row) {
        return [row](KeyWindow& w) -> QWidget* {
            w.list->setFocus();
            w.list->setCurrentRow(row);
            return w.list;
        };
    };
    const auto gridAt = [](int row) {
        return [row](KeyWindow& w) -> QWidget* {
            w.grid->setFocus();
            w.grid->setCurrentIndex(w.model->index(row, 0));
            return w.grid;
        };
    };
    // Returns the grid and not the cell editor, because the editor closes on the key. The
    // neighbours are then those of the grid, so Up in the first row is expected to land on the
    // tree.
    const auto cellEditorAt = [](int row) {
        return [row](KeyWindow& w) -> QWidget* {
            w.typeInCell(row, QStringLiteral("typed"));
            return w.grid;
        };
    };
    const auto rowIs = [](int row) { return [row](KeyWindow& w) { EXPECT_EQ(w.grid->currentIndex().row(), row); }; };
    // Item 1 of three is chosen so that Up and Down could both change it; an unchanged index then
    // proves that the key was used for the focus alone.
    const auto comboAt = [](auto member) {
        return [member](KeyWindow& w) -> QWidget* {
            (w.*member)->setFocus();
            (w.*member)->setCurrentIndex(1);
            return w.*member;
        };
    };
    const auto openCalendar = [](KeyWindow& w) -> QWidget* {
        w.date->setFocus();
        // A click on the drop-down arrow at the right edge.
        QTest::mouseClick(w.date, Qt::LeftButton, {}, QPoint(w.date->width() - 4, w.date->height() / 2));
        QWidget* calendar = QApplication::activePopupWidget();
        // Checked with EXPECT, since an ASSERT returns without a value and cannot be used in a
        // function that returns a widget. The condition below keeps a missing calendar from being
        // dereferenced.
        EXPECT_NE(calendar, nullptr) << "the calendar is open";
        if (calendar) {
            EXPECT_TRUE(calendar->isAncestorOf(QApplication::focusWidget()));
        }
        return w.date;
    };
    // The second argument is the row the grid must stand on after the key; -1 leaves that out, for
    // the case where the focus leaves the grid.
    const auto cellWritten = [](int row, int currentRow) {
        return [row, currentRow](KeyWindow& w) {
            EXPECT_EQ(w.lineMemo(row), QStringLiteral("typed")) << "the typed text is written";
            // A view deletes its closed editors later, so one may still be found among the
            // children. Being hidden is what counts here, not being gone.
            for (const QLineEdit* editor : w.grid->viewport()->findChildren<QLineEdit*>())
                EXPECT_FALSE(editor->isVisible()) << "the cell editor is closed";
            if (currentRow >= 0) {
                EXPECT_EQ(w.grid->currentIndex().row(), currentRow);
            }
        };
    };
    const Case cases[] = {
        {"Enter in an edit", focusOn(&KeyWindow::edit), Qt::Key_Return, Focus::Next, {}},
        {"Up in an edit", focusOn(&KeyWindow::edit), Qt::Key_Up, Focus::Previous, {}},
        {"Down in an edit", focusOn(&KeyWindow::edit), Qt::Key_Down, Focus::Next, {}},
        {"Enter in a list box", listAt(1), Qt::Key_Return, Focus::Next, {}},
        {"Up inside a list box", listAt(1), Qt::Key_Up, Focus::Stays,
         [](KeyWindow& w) { EXPECT_EQ(w.list->currentRow(), 0); }},
        {"Up at the first item", listAt(0), Qt::Key_Up, Focus::Previous, {}},
        {"Down inside a list box", listAt(0), Qt::Key_Down, Focus::Stays,
         [](KeyWindow& w) { EXPECT_EQ(w.list->currentRow(), 1); }},
        {"Down at the last item", listAt(2), Qt::Key_Down, Focus::Next, {}},
        {"Enter in a closed combo box", comboAt(&KeyWindow::combo), Qt::Key_Return, Focus::Next, {}},
        {"Up in a closed combo box", comboAt(&KeyWindow::combo), Qt::Key_Up, Focus::Previous,
         [](KeyWindow& w) { EXPECT_EQ(w.combo->currentIndex(), 1) << "the item stays"; }},
        {"Down in a closed combo box", comboAt(&KeyWindow::combo), Qt::Key_Down, Focus::Next,
         [](KeyWindow& w) { EXPECT_EQ(w.combo->currentIndex(), 1) << "the item stays"; }},
        {"Down in a bound combo box", comboAt(&KeyWindow::boundCombo), Qt::Key_Down, Focus::Stays,
         [](KeyWindow& w) {
             // From item 1 Down goes to item 2, whose text is c, and the new item must also have
             // reached the dataset through the binder.
             EXPECT_EQ(w.boundCombo->currentIndex(), 2);
             EXPECT_EQ(w.header.value(QStringLiteral("Kind")).toString(), QStringLiteral("c"));
         }},
        {"Down in an open combo list",
         [](KeyWindow& w) -> QWidget* {
             w.combo->setFocus();
             w.combo->setCurrentIndex(0);
             w.combo->showPopup();
             return w.combo;
         },
         Qt::Key_Down, Focus::Stays,
         [](KeyWindow& w) {
             EXPECT_TRUE(w.combo->view()->isVisible()) << "the list stays open";
             // Down only moves the mark inside the open list. Enter then takes item 1 and closes
             // the list, and the focus must return to the combo box and not go on to the next
             // control.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
             EXPECT_FALSE(w.combo->view()->isVisible());
             EXPECT_EQ(w.combo->currentIndex(), 1) << "Enter in the open list chooses the item";
             EXPECT_EQ(QApplication::focusWidget(), w.combo);
         }},
        // Date and number edits move the focus like any edit; their value stays.
        {"Up in a date edit", focusOn(&KeyWindow::date), Qt::Key_Up, Focus::Previous,
         [](KeyWindow& w) { EXPECT_EQ(w.date->date(), QDate(2026, 11, 28)); }},
        {"Down in a date edit", focusOn(&KeyWindow::date), Qt::Key_Down, Focus::Next,
         [](KeyWindow& w) { EXPECT_EQ(w.date->date(), QDate(2026, 11, 28)); }},
        {"Up in a number edit", focusOn(&KeyWindow::number), Qt::Key_Up, Focus::Previous,
         [](KeyWindow& w) { EXPECT_EQ(w.number->value(), 5.0); }},
        {"Down in a number edit", focusOn(&KeyWindow::number), Qt::Key_Down, Focus::Next,
         [](KeyWindow& w) { EXPECT_EQ(w.number->value(), 5.0); }},
        // The open calendar of a date edit keeps its keys, Esc included (it closes the calendar only).
        {"Down in an open calendar", openCalendar, Qt::Key_Down, Focus::Stays,
         [](KeyWindow& w) {
             // Down in the calendar moves by one week: 28 November plus seven days is 5 December.
             // Enter then takes that day.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
             EXPECT_EQ(w.date->date(), QDate(2026, 12, 5)) << "a week later, chosen in the calendar";
         }},
        {"Esc in an open calendar", openCalendar, Qt::Key_Escape, Focus::PopupClosed,
         [](KeyWindow& w) { EXPECT_EQ(w.date->date(), QDate(2026, 11, 28)); }},
        {"Enter in a memo", focusOn(&KeyWindow::memo), Qt::Key_Return, Focus::Stays, {}},
        {"Up in a memo", focusOn(&KeyWindow::memo), Qt::Key_Up, Focus::Stays, {}},
        {"Enter in a tree", focusOn(&KeyWindow::tree), Qt::Key_Return, Focus::Stays, {}},
        {"Enter in a grid", gridAt(1), Qt::Key_Return, Focus::Stays, rowIs(1)},
        {"Up inside a grid", gridAt(1), Qt::Key_Up, Focus::Stays, rowIs(0)},
        {"Up at the first row", gridAt(0), Qt::Key_Up, Focus::Previous, {}},
        {"Down at the last row", gridAt(2), Qt::Key_Down, Focus::Stays, rowIs(2)},
        {"Enter in an open cell editor", cellEditorAt(1), Qt::Key_Return, Focus::Stays, cellWritten(1, 1)},
        {"Down in an open cell editor", cellEditorAt(0), Qt::Key_Down, Focus::Stays, cellWritten(0, 1)},
        {"Up in an open cell editor at the first row", cellEditorAt(0), Qt::Key_Up, Focus::Previous, cellWritten(0, -1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new window for each case, so that no item, date or open editor of one case affects the
        // next.
        KeyWindow window{FormContext{}};
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QWidget* control = c.prepare(window);
        // Goes to the focused widget and not to the control, because in some cases an open list, a
        // calendar or a cell editor has the focus in its place.
        QTest::keyClick(QApplication::focusWidget(), c.key);
        QApplication::processEvents(); // a cell editor is written and closed after the key
        if (c.expected == Focus::Stays) {
            // The control itself or a part of it (the open list of a combo box).
            bool held = false;
            // Climbs from the focused widget through its parents. If the control is met on the
            // way, the focus is still in it or in one of its parts, such as a cell editor inside
            // the grid.
            for (QWidget* w = QApplication::focusWidget(); w && !held; w = w->parentWidget())
                held = w == control;
            const QWidget* focus = QApplication::focusWidget();
            EXPECT_TRUE(held) << "focus on " << (focus ? focus->metaObject()->className() : "nothing");
        } else if (c.expected == Focus::PopupClosed) {
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        } else {
            EXPECT_EQ(QApplication::focusWidget(), c.expected == Focus::Previous ? window.previous(control) : window.next(control));
        }
        // Holds for all cases, but matters most for Esc in the calendar: had the key gone through
        // to the window, the window would have closed.
        EXPECT_TRUE(window.isVisible());
        if (c.check)
            c.check(window);
        window.close();
    }
}

// A dialog that a window opens (a print preview, a picker of its own) keeps its own keys: the
// window's arrows and Esc act on the window's own controls only.
TEST(TfrmRootKeys, ADialogTheWindowOpenedKeepsItsKeys)
{
    KeyWindow window{FormContext{}};
    window.show();
    // The dialog is a child of the window and is also on the stack. Declared after the window, it
    // is destroyed first and leaves its parent in time; the other way round the window would
    // delete it.
    QDialog dialog(&window);
    auto* page = new QSpinBox(&dialog);
    page->setValue(3);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(page);
    // Gives the dialog a second control that takes the focus, so that an Up wrongly handled as a
    // focus key would have somewhere to go and be noticed.
    layout->addWidget(new QLineEdit(&dialog));
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    page->setFocus();
    // Up has to step the value from 3 to 4. In the number edit of a KeyWindow the same key moves
    // the focus and leaves the value alone, so this shows that the window does not handle the
    // dialog's keys.
    QTest::keyClick(page, Qt::Key_Up);
    EXPECT_EQ(page->value(), 4) << "the dialog's spin box steps";
    EXPECT_EQ(QApplication::focusWidget(), page);
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible()) << "Esc closes the dialog";
    EXPECT_TRUE(window.isVisible()) << "and not the window that opened it";
}

TEST(TfrmRootGrid, RowNumberColumnIsTitledInTheSessionLanguage)
{
    // Black pixels of the corner where the title row meets the row numbers.
    const auto inkOf = [](QWidget* corner) {
        const QImage image = corner->grab().toImage();
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += qGray(image.pixel(x, y)) < 64 ? 1 : 0;
        return ink;
    };
    const struct {
        int language;
        QString title;
    } cases[] = {{LanguageChinese, QString::fromUtf8("序号")}, {LanguageEnglish, QStringLiteral("No.")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        ScopedSessionLanguage language(c.language);
        KeyWindow window{FormContext{}};
        window.show();
        EXPECT_EQ(window.grid->rowNumberTitle(), c.title);
        const QHeaderView* rows = window.grid->verticalHeader();
        // The column has to be as wide as the title in the header's own font, or the longer title
        // would be cut off.
        EXPECT_GE(rows->width(), rows->fontMetrics().horizontalAdvance(c.title)) << "the title is seen whole";
        // The corner of a table view is a button that belongs directly to the view, so only direct
        // children are searched, and by type.
        auto* corner = window.grid->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(corner, nullptr);
        // Measured before the title is removed. The second picture of the same corner without its
        // title must be less dark, so frame and background cancel out and only the drawn text
        // makes the difference.
        const int titled = inkOf(corner);
        window.grid->setRowNumberTitle({});
        EXPECT_GT(titled, inkOf(corner)) << "the title is drawn in the corner";
        window.close();
    }
}

// The caption is written again at each activation, not just once on opening. The test therefore
// sets a different title before each change of window and expects the caption of the session's
// language to replace it.
TEST(TfrmRootActivation, MainWindowTakesTheProductCaptionWheneverAWindowActivates)
{
    const struct {
        int language;
        QString caption;
    } cases[] = {{LanguageChinese, QString::fromUtf8("骁渡中英文版仓库管理软件")},
                 {LanguageEnglish, QStringLiteral("Lumora Warehouse Management (Chinese-English Edition)")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        ScopedSessionLanguage language(c.language);
        QWidget main;
        main.setWindowTitle(QStringLiteral("before"));
        FormContext context;
        // The context holds the Chinese caption in both cases; on the English screen it must
        // arrive translated.
        context.strProductCaption = QString::fromUtf8("骁渡中英文版仓库管理软件");
        // Stands in for the shell, which the windows reach only through this function. It refers
        // to main, so main is declared before the windows that may call it.
        context.setMainCaption = [&main](const QString& caption) { main.setWindowTitle(caption); };

        // A dialog.
        TfrmRootDialog dialog(context);
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        EXPECT_EQ(main.windowTitle(), c.caption);
        dialog.close();

        // Child windows, each time one of them becomes the active one.
        QMdiArea area;
        QMdiSubWindow* frames[2];
        for (QMdiSubWindow*& frame : frames) {
            auto* child = new TfrmRootMDI(context);
            child->setAttribute(Qt::WA_DeleteOnClose, false);
            // Adding wraps the child in a frame owned by the area, so both are deleted with the
            // area and need no delete here.
            frame = area.addSubWindow(child);
        }
        area.show();
        area.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
        for (int i = 0; i < 3; ++i) {
            main.setWindowTitle(QStringLiteral("before"));
            // Switches to the frame that is not active, since activating the active one again
            // would change nothing. The caption is compared right after the call, with no events
            // run in between, so it has to be set during the activation.
            area.setActiveSubWindow(area.activeSubWindow() == frames[0] ? frames[1] : frames[0]);
            EXPECT_EQ(main.windowTitle(), c.caption);
        }
    }
}

// The opening row is known by its type as stored and, on an English screen, also once translated.
TEST(ClientStatement, RunningBalanceRestartsPerCustomerAndAtTheOpeningRow)
{
    for (const auto& [language, translated] : {std::pair{LanguageChinese, false}, std::pair{LanguageEnglish, false}, std::pair{LanguageEnglish, true}}) {
        SCOPED_TRACE(std::string(language == LanguageEnglish ? "English" : "Chinese") + (translated ? ", types translated" : ", types stored"));
        ScopedSessionLanguage session(language);
        data::DataSet rows;
        rows.openLocal({{QStringLiteral("ClientNo")}, {QStringLiteral("Type")},
                        {QStringLiteral("HKAmount"), data::FieldType::Double}, {QStringLiteral("FYAmount"), data::FieldType::Double},
                        {QStringLiteral("SKAmount"), data::FieldType::Double}, {QStringLiteral("YSAmount"), data::FieldType::Double},
                        {QStringLiteral("AdjustAmount"), data::FieldType::Double}, {QStringLiteral("EndAmount"), data::FieldType::Double}});
        struct Row {
            const char* client;
            const char* type;
            double hk, fy, sk, ys, adjust, stored, expected;
        };
        // Worked through: 100 + 50.12345 rounds to 150.1235; then 150.1235 + 10 - 30 - 5 - 0.5 =
        // 124.6235. The first row of C2 keeps its stored 7 and its 20 is not added; 7 - 10 = -3;
        // the opening row sets 40 in the middle of the customer, and 40 + 1 = 41.
        const Row table[] = {
            {"C1", "期初应收", 0, 0, 0, 0, 0, 100, 100},
            {"C1", "销售", 50.12345, 0, 0, 0, 0, 0, 150.1235},
            {"C1", "收款", 0, 10, 30, 5, 0.5, 0, 124.6235},
            {"C2", "销售", 20, 0, 0, 0, 0, 7, 7},    // another customer starts from its stored balance
            {"C2", "收款", 0, 0, 10, 0, 0, 0, -3},
            {"C2", "期初应收", 0, 0, 0, 0, 0, 40, 40},
            {"C2", "销售", 1, 0, 0, 0, 0, 0, 41},
        };
        for (const Row& r : table) {
            rows.append();
            rows.setValue(QStringLiteral("ClientNo"), QString::fromLatin1(r.client));
            // Stores the type either as it stands in the database or as it reads after
            // translation, so that the opening row has to be recognised in both forms.
            rows.setValue(QStringLiteral("Type"), translated ? Translate(QString::fromUtf8(r.type)) : QString::fromUtf8(r.type));
            rows.setValue(QStringLiteral("HKAmount"), r.hk);
            rows.setValue(QStringLiteral("FYAmount"), r.fy);
            rows.setValue(QStringLiteral("SKAmount"), r.sk);
            rows.setValue(QStringLiteral("YSAmount"), r.ys);
            rows.setValue(QStringLiteral("AdjustAmount"), r.adjust);
            rows.setValue(QStringLiteral("EndAmount"), r.stored);
            rows.post();
        }
        CalcClientEndAmount(rows);
        // Appending left the dataset on its last row; after the calculation it must be back at
        // record 0.
        EXPECT_EQ(rows.recNo(), 0);
        for (int i = 0; i < int(std::size(table)); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(rows.valueAt(i, rows.fieldIndex(QStringLiteral("EndAmount"))).toDouble(), table[i].expected, 1e-9);
        }
    }
}

// Both edits are empty. The first check passes, the second fails and the third notes whether it
// was evaluated, so one call of check() shows which failure is reported, where the focus goes and
// that the chain stops there.
TEST(Validation, ReportsTheFirstFailureAndFocusesItsControl)
{
    ui::ScriptedMessageService messages;
    ScopedMessageService scoped(messages);
    QWidget window;
    auto* code = new QLineEdit(&window);
    auto* name = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    bool laterEvaluated = false;
    Validation checks;
    // A check is given either as a finished value or as a function. The function is evaluated only
    // when the chain runs, which lets the same object see a text entered later.
    checks.require(true, code, QStringLiteral("code"))
        .require([&] { return !name->text().isEmpty(); }, name, QStringLiteral("name"))
        .require([&] { laterEvaluated = true; return false; }, code, QStringLiteral("later"));
    EXPECT_FALSE(checks.check());
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().title, QStringLiteral("name"));
    EXPECT_EQ(QApplication::focusWidget(), name);
    EXPECT_FALSE(laterEvaluated) << "checks after the first failure are not evaluated";
    name->setText(QStringLiteral("x"));
    // With the name filled in, the second check now passes and the third is reached. The same
    // chain gives a new answer, so no result is kept from the first run.
    EXPECT_EQ(checks.firstFailure(), QStringLiteral("later"));
    // When no check fails, check() returns true.
    EXPECT_TRUE(Validation().require(true, code, QStringLiteral("ok")).check());
}

} // namespace
