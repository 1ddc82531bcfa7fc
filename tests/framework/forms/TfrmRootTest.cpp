#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "accountdb/AccountDatabase.h"
#include "framework/forms/ClientStatement.h"
#include "framework/forms/FormRights.h"
#include "framework/forms/TfrmRootBases.h"
#include "framework/forms/Validation.h"
#include "framework/messagebox/MessageBox.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/FieldBinder.h"
#include "platform/ui/ScriptedMessageService.h"
#include "tests/framework/forms/FakeServices.h"
#include "tests/support/ScriptedDialogService.h"
#include "tests/support/ScratchDatabase.h"

using namespace lumora;
using namespace lumora::forms;

namespace {

// A list window of the operator module with a grid over the operators.
class ProbeWindow : public TfrmRootMDI {
public:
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

class TfrmRootTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        test::BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        accountdb::CreateAccountDatabase(conn());
        conn().execute(QStringLiteral("INSERT INTO JBUser (UserNo, UserCode, UserName) VALUES ('002','clerk',?)"), {QString::fromUtf8("张三")});
        conn().execute(QStringLiteral("INSERT INTO JBUser (UserNo, UserCode, UserName) VALUES ('003','guest',?)"), {QString::fromUtf8("李四")});
        // The clerk may open the operator module and add and print in it.
        for (const char* right : {"01", "02", "05", "10"})
            conn().execute(QStringLiteral("INSERT INTO XTOPRight (UserNo, ModuleId, RightTypeNo) VALUES ('002',1,?)"),
                           {QString::fromLatin1(right)});
        // The guest has a right in the module, but not the open right.
        conn().execute(QStringLiteral("INSERT INTO XTOPRight (UserNo, ModuleId, RightTypeNo) VALUES ('003',1,'02')"));
        context.connection = &conn();
        context.computerName = QStringLiteral("ws-01");
        context.services = &services;
    }

    FormContext as(const char* no, const char* code, const QString& name, bool admin)
    {
        FormContext c = context;
        c.SessionUser = {QString::fromLatin1(no), QString::fromLatin1(code), name, admin};
        return c;
    }

    QStringList logLines()
    {
        QStringList out;
        QSqlQuery q = conn().exec(QStringLiteral("SELECT UserNo, Computer, ActionContent FROM XTUserLog ORDER BY LogNo"));
        while (q.next())
            out << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|') + q.value(2).toString();
        return out;
    }

    test::FakeServices services;
    FormContext context;
    ui::ScriptedMessageService messages;
    ScopedMessageService scoped{messages};
};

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
    const QStringList all = RightBearingActions();
    const Case cases[] = {
        {"administrator", "001", "system", true, "frmUserInfo", all, true,
         {QString::fromUtf8("001|ws-01|进入 [操作员及权限]"), QString::fromUtf8("001|ws-01|退出 [操作员及权限]")}},
        {"unregistered window", "002", "clerk", false, "frmProbe", all, true,
         {QString::fromUtf8("002|ws-01|进入 [探针窗口]"), QString::fromUtf8("002|ws-01|退出 [探针窗口]")}},
        {"some rights", "002", "clerk", false, "frmUserInfo", {"bAdd", "bPrint"}, true,
         {QString::fromUtf8("002|ws-01|进入 [操作员及权限]"), QString::fromUtf8("002|ws-01|退出 [操作员及权限]")}},
        {"no open right", "003", "guest", false, "frmUserInfo", {}, false, {QString::fromUtf8("003|ws-01|进入 [操作员及权限]")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        conn().execute(QStringLiteral("DELETE FROM XTUserLog"));
        messages.clear();
        const FormContext ctx = as(c.userNo, c.userCode, QString::fromUtf8("某人"), c.admin);
        ProbeWindow window(ctx, QString::fromLatin1(c.window));
        window.show();
        for (const QString& name : all) {
            SCOPED_TRACE(name.toStdString());
            const bool granted = c.granted.contains(name);
            EXPECT_EQ(TfrmRoot::Tag(window.action(name)), granted ? 1 : 0);
            EXPECT_EQ(window.action(name)->isEnabled(), granted);
        }
        EXPECT_EQ(window.OpNoViewRight, !c.open);
        EXPECT_EQ(messages.count(), c.open ? 0 : 1);
        if (!c.open) {
            EXPECT_EQ(messages.last().title, QString::fromUtf8("对不起，您没有权限使用该功能，请与后台管理员联系"));
        }
        QApplication::processEvents();
        EXPECT_EQ(window.isVisible(), c.open);
        window.close();
        EXPECT_EQ(logLines(), c.log);
    }
}

TEST_P(TfrmRootTest, ShellWindowsAndWindowsBeforeLoginAreLeftAlone)
{
    ProbeWindow login(context, QStringLiteral("frmProbe")); // no operator yet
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

TEST_P(TfrmRootTest, KeysMoveTheFocusCloseAndOpenToolsForAdministratorsOnly)
{
    for (bool admin : {false, true}) {
        SCOPED_TRACE(admin ? "administrator" : "operator");
        services.calls.clear();
        ProbeWindow window(as(admin ? "001" : "002", admin ? "system" : "clerk", QString::fromUtf8("某人"), admin), QStringLiteral("frmProbe"));
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.edit->setFocus();
        QTest::keyClick(window.edit, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), window.memo) << "Enter moves on";
        QTest::keyClick(window.memo, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), window.memo) << "Enter stays in a memo";
        window.second->setFocus();
        QTest::keyClick(window.second, Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), window.memo);
        EXPECT_TRUE(window.UpKey);
        window.grid->setFocus();
        window.grid->setCurrentIndex(window.model->index(1, 1));
        QTest::keyClick(window.grid, Qt::Key_Up);
        EXPECT_EQ(QApplication::focusWidget(), window.grid) << "Up inside the grid moves the row";
        EXPECT_EQ(window.grid->currentIndex().row(), 0);
        QTest::keyClick(window.grid, Qt::Key_Up);
        EXPECT_NE(QApplication::focusWidget(), window.grid) << "Up at the first row leaves the grid";

        window.edit->setFocus();
        QTest::keyClick(window.edit, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        QTest::keyClick(window.edit, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        const QStringList expected = admin ? QStringList{QStringLiteral("sql:frmProbe"), QStringLiteral("upgrade:frmProbe")} : QStringList{};
        EXPECT_EQ(services.calls, expected);

        QTest::keyClick(window.edit, Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
    }
    EXPECT_EQ(logLines().size(), 4) << "one entry and one exit line per window";
}

TEST_P(TfrmRootTest, MovedColumnIsSavedWithEveryRowKept)
{
    // A fifth column row that the grid does not show (a column added after the window was built).
    conn().execute(QStringLiteral("INSERT INTO XTSqlField (DataNo, SerialNo, SqFieldName, SqCFieldName, FieldWidth, CClientName, "
                                  "ClientWidth, ClientVisibleFlag) VALUES ('SQLUser', 9, 'DepartmentNo', ?, 60, ?, 60, 1)"),
                   {QString::fromUtf8("部门"), QString::fromUtf8("部门")});
    const int before = conn().scalar(QStringLiteral("SELECT COUNT(*) FROM XTSqlField WHERE DataNo='SQLUser'")).toInt();
    ProbeWindow window(as("001", "system", QString::fromUtf8("系统管理员"), true), QStringLiteral("frmUserInfo"));
    window.show();
    // Drop the column that was built last, so that the grid lacks it.
    QList<grid::ColumnSpec> columnSpecs = window.model->columns();
    const QString dropped = columnSpecs.takeLast().fieldName;
    QVariantList tags = window.grid->property("lumoraColumnTags").toList();
    tags.removeLast();
    window.model->setColumns(columnSpecs);
    window.grid->applyColumnLayout();
    window.grid->setProperty("lumoraColumnTags", tags);

    const QString third = columnSpecs[2].fieldName;
    window.grid->horizontalHeader()->moveSection(2, 0);
    window.grid->setColumnWidth(2, 150);
    window.SaveGridLayout(window.grid, QStringLiteral("SQLUser"));

    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM XTSqlField WHERE DataNo='SQLUser'")).toInt(), before);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT SqFieldName FROM XTSqlField WHERE DataNo='SQLUser' AND SerialNo=1")).toString(), third);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT ClientWidth FROM XTSqlField WHERE DataNo='SQLUser' AND SerialNo=1")).toInt(), 150);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT SerialNo FROM XTSqlField WHERE DataNo='SQLUser' AND SqFieldName=?"), {dropped}).toInt(),
              before) << "the row the grid lacks follows the others";
    const QList<int> serials = [&] {
        QList<int> out;
        QSqlQuery q = conn().exec(QStringLiteral("SELECT SerialNo FROM XTSqlField WHERE DataNo='SQLUser' ORDER BY SerialNo"));
        while (q.next())
            out << q.value(0).toInt();
        return out;
    }();
    for (int i = 0; i < serials.size(); ++i)
        EXPECT_EQ(serials[i], i + 1);

    ProbeWindow refused(as("002", "clerk", QString::fromUtf8("张三"), false), QStringLiteral("frmUserInfo"));
    refused.show();
    refused.SaveGridLayout(refused.grid, QStringLiteral("SQLUser"));
    EXPECT_EQ(messages.last().title, QString::fromUtf8("对不起，只有系统管理员有该权限！"));
}

TEST_P(TfrmRootTest, PrintMenuFollowsTheTemplatesAndPrintsTheWindowsRows)
{
    test::FakePrintService& print = services.print;
    ProbeWindow window(as("001", "system", QString::fromUtf8("系统管理员"), true), QStringLiteral("frmUserInfo"));
    window.show();
    window.BuildPrintMenu();
    QStringList names;
    for (QAction* a : window.suiPrintMenu->actions())
        names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(names, (QStringList{QStringLiteral("-"), QStringLiteral("Designer")}));

    // Without a template the window prints its grid with a default template.
    window.PrintDefault();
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
    print.rows.clear();
    item = window.suiPrintMenu->findChild<QAction*>(QStringLiteral("Pm7"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_EQ(print.prints, 3);
    EXPECT_EQ(messages.count(), 0);
}

TEST_P(TfrmRootTest, GridExportAsksTheSessionsSaveDialog)
{
    test::ScriptedDialogService dialogs;
    context.dialogs = &dialogs;
    ProbeWindow window(as("001", "system", QString::fromUtf8("系统管理员"), true), QStringLiteral("frmUserInfo"));
    window.show();
    const QString chosen = QDir(scratch().folder()).filePath(QStringLiteral("operators"));
    dialogs.answerFile(chosen);
    window.ExportGrid(window.grid, QString::fromUtf8("操作员/清单"));
    EXPECT_EQ(dialogs.proposedNames, QStringList{QString::fromUtf8("操作员-清单.xlsx")});
    EXPECT_TRUE(QFile::exists(chosen + QStringLiteral(".xlsx")));
    dialogs.answerFile(QString());
    window.ExportGrid(window.grid, QStringLiteral("x"));
    EXPECT_EQ(dialogs.pendingAnswers(), 0);
    EXPECT_EQ(messages.count(), 0);
}

TEST_P(TfrmRootTest, FilterDialogResultLosesItsLeadingConnective)
{
    conn().execute(QStringLiteral("INSERT INTO XTFCondition (ModuleNo, FieldsName, CFieldName, DataType, TypeValue) "
                                  "VALUES ('frmUserInfo','UserName',?,1,1)"),
                   {QString::fromUtf8("操作员名称")});
    ProbeWindow window(as("001", "system", QString::fromUtf8("系统管理员"), true), QStringLiteral("frmUserInfo"));
    window.show();
    int fieldRows = -1;
    services.onFilter = [&](data::DataSet& fields, data::DataSet& conditions) {
        fieldRows = fields.recordCount();
        EXPECT_TRUE(conditions.isActive());
        EXPECT_NE(conditions.findField(QStringLiteral("CValue1")), nullptr);
    };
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

TEST_P(TfrmRootTest, GridOfMoreThanTwoShownColumnsFreezesTheFirstTwo)
{
    // The operator module shows four columns after a hidden key: the key and the next two stay.
    ProbeWindow window(as("001", "system", QString::fromUtf8("系统管理员"), true), QStringLiteral("frmUserInfo"));
    window.show();
    ASSERT_FALSE(window.grid->isColumnHidden(1));
    ASSERT_TRUE(window.grid->isColumnHidden(0));
    EXPECT_EQ(window.grid->frozenColumns(), 3);
    ASSERT_NE(window.grid->frozenView(), nullptr);
    EXPECT_TRUE(window.grid->frozenView()->isVisible());

    // Two shown columns are not frozen.
    conn().execute(QStringLiteral("UPDATE XTSqlField SET ClientVisibleFlag=0 WHERE DataNo='SQLUser' AND SerialNo>3"));
    window.initDbGrid(window.grid, QStringLiteral("SQLUser"));
    EXPECT_EQ(window.grid->frozenColumns(), 0);
    EXPECT_EQ(window.grid->frozenView(), nullptr);
}

LUMORA_INSTANTIATE_BACKENDS(TfrmRootTest);

// A document window in small: a header edit bound to its dataset, a grid of lines and a save action
// on Ctrl+S that takes what the datasets hold.
class EntryWindow : public TfrmRootMDI {
public:
    explicit EntryWindow(const FormContext& context)
        : TfrmRootMDI(context)
    {
        setObjectName(QStringLiteral("frmEntryProbe"));
        setAttribute(Qt::WA_DeleteOnClose, false);
        header.openLocal({{QStringLiteral("Memo")}});
        header.append();
        header.post();
        lines.openLocal({{QStringLiteral("GoodsCode")}, {QStringLiteral("Memo")}});
        data::AppendBlankRows(lines, 3);
        memo = new QLineEdit(this);
        (new grid::FieldBinder(&header, this))->bind(memo, QStringLiteral("Memo"));
        grid = new grid::DataGridView(this);
        model = new grid::DataSetModel(&lines, this);
        model->setColumns({{QStringLiteral("GoodsCode"), QString::fromUtf8("商品编号"), 80, true, {}, grid::FooterKind::None},
                           {QStringLiteral("Memo"), QString::fromUtf8("备注"), 120, true, {}, grid::FooterKind::None}});
        grid->setDataSetModel(model);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(memo);
        layout->addWidget(grid);
        bSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
        connect(bSave, &QAction::triggered, this, [this] {
            saved = {header.value(QStringLiteral("Memo")).toString(), lines.valueAt(0, lines.fieldIndex(QStringLiteral("Memo"))).toString()};
        });
    }

    void typeInHeader(const QString& text)
    {
        memo->setFocus();
        QTest::keyClicks(memo, text);
    }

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
    grid::DataGridView* grid;
    grid::DataSetModel* model;
    QStringList saved;
};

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
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(window.saved, (QStringList{QStringLiteral("header text"), QStringLiteral("line text")}));

        // A click on a tool button takes no focus from the control: the text is written all the same.
        window.saved.clear();
        auto* save = new QToolButton(&window);
        save->setDefaultAction(window.bSave);
        save->show();
        window.typeInHeader(QStringLiteral(" again"));
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_EQ(window.saved, (QStringList{QStringLiteral("header text again"), QStringLiteral("line text")}));
        window.close();
    }
}

TEST(ClientStatement, RunningBalanceRestartsPerCustomerAndAtTheOpeningRow)
{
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
        rows.setValue(QStringLiteral("Type"), QString::fromUtf8(r.type));
        rows.setValue(QStringLiteral("HKAmount"), r.hk);
        rows.setValue(QStringLiteral("FYAmount"), r.fy);
        rows.setValue(QStringLiteral("SKAmount"), r.sk);
        rows.setValue(QStringLiteral("YSAmount"), r.ys);
        rows.setValue(QStringLiteral("AdjustAmount"), r.adjust);
        rows.setValue(QStringLiteral("EndAmount"), r.stored);
        rows.post();
    }
    CalcClientEndAmount(rows);
    EXPECT_EQ(rows.recNo(), 0);
    for (int i = 0; i < int(std::size(table)); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(rows.valueAt(i, rows.fieldIndex(QStringLiteral("EndAmount"))).toDouble(), table[i].expected, 1e-9);
    }
}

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
    checks.require(true, code, QStringLiteral("code"))
        .require([&] { return !name->text().isEmpty(); }, name, QStringLiteral("name"))
        .require([&] { laterEvaluated = true; return false; }, code, QStringLiteral("later"));
    EXPECT_FALSE(checks.check());
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().title, QStringLiteral("name"));
    EXPECT_EQ(QApplication::focusWidget(), name);
    EXPECT_FALSE(laterEvaluated) << "checks after the first failure are not evaluated";
    name->setText(QStringLiteral("x"));
    EXPECT_EQ(checks.firstFailure(), QStringLiteral("later"));
    EXPECT_TRUE(Validation().require(true, code, QStringLiteral("ok")).check());
}

} // namespace
