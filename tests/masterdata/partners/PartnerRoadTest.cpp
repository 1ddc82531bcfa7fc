/*
 * Drives the main window from menu to database on each instantiated backend: it adds a client
 * level, an employee, a client and a supplier through their lists and modal dialogs, then reads
 * the saved rows back with SQL. A modal dialog blocks the call that opened it, so onModal starts a
 * timer first and operates the window from the timer's callback; such calls nest where a dialog
 * opens a chooser. Order matters: the client needs the saved level, and both partners need the
 * saved employee.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

#include "framework/translation/SessionLanguage.h"
#include "masterdata/bases/RootBaseInfo.h"
#include "masterdata/categories/CategoryWindows.h"
#include "masterdata/partners/ClientEdit.h"
#include "masterdata/partners/ClientLevelEdit.h"
#include "masterdata/partners/EmployeeEdit.h"
#include "masterdata/partners/SupplierEdit.h"
#include "masterdata/pickers/TfrmSelect.h"
#include "shell/bridge/ShellSession.h"
#include "tests/support/RoadHarness.h"

using namespace lumora;
using namespace lumora::masterdata;
using namespace lumora::shell;

namespace {

// Runs `drive` on the modal window of that class once `open` has brought it up (looked for until it
// is there: a window may run the event loop before it turns modal); `open` returns when the
// window has closed.
template <class Window>
void onModal(const std::function<void()>& open, const std::function<void(Window&)>& drive)
{
    // The timer callback holds these locals by reference, so `open` has to block until the window
    // is gone; they end with this call.
    bool seen = false;
    int looks = 0;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (!window) {
            // At 10 ms a look, 500 looks make about five seconds. A modal window of another class
            // fails the cast and counts as a look too. Testing for equality records the failure
            // once.
            if (++looks == 500) {
                poll.stop();
                ADD_FAILURE() << "no modal " << Window::staticMetaObject.className();
            }
            return;
        }
        // Stopped before driving, because `drive` may run further event loops (a nested onModal
        // does) and another tick would then drive the same window again.
        poll.stop();
        seen = true;
        drive(*window);
    });
    // Started ahead of `open`, which does not come back until the window closes; the ticks arrive
    // in the event loop running inside it.
    poll.start();
    open();
    // Matters when `open` returned without the window ever being found: the timer would otherwise
    // go on ticking during processEvents.
    poll.stop();
    QCoreApplication::processEvents();
    EXPECT_TRUE(seen) << Window::staticMetaObject.className();
}

// The category window in pick mode: a double-click on the category of that name.
void pickCategory(TfrmTypeBase& window, const QString& name)
{
    // Searched recursively because categories sit below a root item. A missing or ambiguous name
    // ends this helper only, not the calling test.
    const QList<QTreeWidgetItem*> found = window.suitreeBase->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    window.suitreeBase->setCurrentItem(found.first());
    // Emitting the signal avoids working out mouse coordinates; the item is made current first, as
    // a real double-click would leave it.
    Q_EMIT window.suitreeBase->itemDoubleClicked(found.first(), 0);
}

// The customers, suppliers, staff and client levels from the main menu through their lists' add
// buttons and the real dialogs, choosers and pickers to the saved rows.
class PartnerRoadTest : public test::RoadHarness {
protected:
    // Set in the constructor, so the value is in place before SetUp and the test body run.
    PartnerRoadTest() { goodsTable = true; }

    // The list window the menu item opened.
    static TfrmRootBaseInfo* openList(TfrmMain& main, const char* item, const char* form)
    {
        main.clickMenuItem(QString::fromLatin1(item));
        QCoreApplication::processEvents();
        // Matched on the object name of the inner widget, not on a title, so the screen language
        // plays no part. A widget of that name but another class comes back as null, hence the
        // callers' ASSERT_NE.
        for (QMdiSubWindow* sub : main.workArea()->subWindowList())
            if (sub->widget() && sub->widget()->objectName() == QLatin1String(form))
                return qobject_cast<TfrmRootBaseInfo*>(sub->widget());
        ADD_FAILURE() << "no list " << form;
        return nullptr;
    }

    // Closes the frame around the list and runs the pending events before the next menu item is
    // clicked. Callers do not use the list pointer after this.
    static void closeList(TfrmRootBaseInfo* list)
    {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(list->parentWidget()))
            sub->close();
        QCoreApplication::processEvents();
    }
};

TEST_P(PartnerRoadTest, CustomersSuppliersStaffAndLevelsFromTheMenu)
{
    // The message titles expected at the end are Chinese, so the language is fixed for the whole
    // run.
    ScopedSessionLanguage chinese(LanguageChinese);
    run([&](TfrmMain& main, LumoraMainWindow& assembly) {
        db::Connection& account = startup->PADOConnetion1();
        const QString userNo = assembly.session()->formContext().SessionUser.UserNo;
        // The three categories are seeded by SQL under the same number, 1111000001, so that one
        // value is expected later for the department and for both partner categories.
        account.execute(QString::fromUtf8("INSERT INTO JBClientType (TypeNo, ParentNo, TypeCode, TypeName, AutoCode) VALUES ('1111000001', '0', '01', '批发客户', '0001')"));
        account.execute(QString::fromUtf8("INSERT INTO JBSupplierType (SupplierTypeNo, ParentNo, SupplierTypeCode, SupplierTypeName, AutoCode) VALUES ('1111000001', '0', '01', '茶农', '0001')"));
        account.execute(QString::fromUtf8("INSERT INTO JBDepartMent (DepartmentNo, ParentNo, DepartmentCode, DepartmentName, AutoCode) VALUES ('1111000001', '0', '01', '销售部', '0001')"));
        const auto scalar = [&account](const char* sql) { return account.scalar(QString::fromUtf8(sql)); };

        // A client level.
        TfrmRootBaseInfo* levels = openList(main, "NJBClientLevel", "frmClientLevelInfo");
        ASSERT_NE(levels, nullptr);
        ASSERT_TRUE(levels->bAdd->isEnabled());
        // The save click has to close the dialog: trigger() is still waiting in it, and the checks
        // below run only after it returns.
        onModal<TfrmClientLevelEdit>([&] { levels->bAdd->trigger(); }, [&](TfrmClientLevelEdit& dialog) {
            type(dialog.suidbLevelCode, QStringLiteral("01"));
            type(dialog.suidbLevelName, QString::fromUtf8("金牌"));
            dialog.suibtSave->click();
        });
        EXPECT_EQ(scalar("SELECT LevelName FROM JBClientLevel WHERE LevelCode='01'").toString(), QString::fromUtf8("金牌"));
        EXPECT_EQ(levels->dtsBaseData.recordCount(), 1) << "the list shows the new level";
        closeList(levels);

        // A salesman of the sales department, through the department window.
        TfrmRootBaseInfo* staff = openList(main, "NJBEmployee", "frmEmployeeInfo");
        ASSERT_NE(staff, nullptr);
        onModal<TfrmEmployeeEdit>([&] { staff->bAdd->trigger(); }, [&](TfrmEmployeeEdit& dialog) {
            type(dialog.suidbEmployeeName, QString::fromUtf8("王芳"));
            // Runs inside the outer callback, whose timer has already stopped; the inner call
            // polls with a timer of its own.
            onModal<TfrmTypeBase>([&] { dialog.btDepartment->click(); },
                                  [](TfrmTypeBase& window) { pickCategory(window, QString::fromUtf8("销售部")); });
            EXPECT_EQ(dialog.suiDepartment->text(), QString::fromUtf8("销售部"));
            dialog.suibtSave->click();
        });
        // Neither the code 001 nor the salesman flag was entered above, so both must come from the
        // dialog.
        EXPECT_EQ(scalar("SELECT EmployeeCode FROM JBEmployee WHERE EmployeeName='王芳'").toString(), QStringLiteral("001"));
        EXPECT_EQ(scalar("SELECT DepartmentNo FROM JBEmployee WHERE EmployeeName='王芳'").toString(), QStringLiteral("1111000001"));
        EXPECT_EQ(scalar("SELECT CountermanFlag FROM JBEmployee WHERE EmployeeName='王芳'").toInt(), 1);
        const QString salesman = scalar("SELECT EmployeeNo FROM JBEmployee WHERE EmployeeName='王芳'").toString();
        EXPECT_TRUE(salesman.startsWith(QStringLiteral("1111")));
        closeList(staff);

        // A client and a supplier: category window, employee picker, opening amount.
        const struct {
            const char* item;
            const char* list;
            const char* category;
            const char* table;
            // Both queries give seven columns in the same order, so the checks can use one set of
            // indexes. The supplier query pads the last three with empty strings, which are
            // checked for the client only.
            const char* sql; // code, category, salesman, balance, token
        } partners[] = {
            {"NJBClient", "frmClientInfo", "批发客户", "JBClient",
             "SELECT ClientCode, TypeNo, EmployeeNo, NeedRecive, OperatorRight, ClientLevelNo, InDate FROM JBClient"},
            {"NJBSupplier", "frmSupplierInfo", "茶农", "JBSupplier",
             "SELECT SupplierCode, SupplierTypeNo, EmployeeNo, NeedPay, '' AS OperatorRight, '' AS ClientLevelNo, '' AS InDate FROM JBSupplier"},
        };
        for (const auto& p : partners) {
            SCOPED_TRACE(p.item);
            TfrmRootBaseInfo* list = openList(main, p.item, p.list);
            ASSERT_NE(list, nullptr);
            QStringList offered;
            // Asking for the common base class lets one callback drive both dialogs, since
            // qobject_cast accepts derived classes.
            onModal<TfrmPartnerEdit>([&] { list->bAdd->trigger(); }, [&](TfrmPartnerEdit& dialog) {
                type(dialog.suidbName, QString::fromUtf8("茗香茶行"));
                type(dialog.suidbPreAmount, QStringLiteral("500"));
                onModal<TfrmTypeBase>([&] { dialog.btType->click(); },
                                      [&](TfrmTypeBase& window) { pickCategory(window, QString::fromUtf8(p.category)); });
                onModal<TfrmSelect>([&] { dialog.btEmployee->click(); }, [&](TfrmSelect& picker) {
                    // Collects the whole list before choosing, so that the check after the dialog
                    // can show the new employee was the only one offered.
                    const int key = picker.dtsSelect.fieldIndex(QStringLiteral("EmployeeNo"));
                    for (int row = 0; row < picker.dtsSelect.recordCount(); ++row)
                        offered << picker.dtsSelect.valueAt(row, key).toString();
                    picker.dtsSelect.locate(QStringLiteral("EmployeeNo"), salesman);
                    picker.dbgSelectDblClick();
                });
                // The cast gives null for the supplier dialog, which skips the level.
                if (auto* client = qobject_cast<TfrmClientEdit*>(&dialog)) {
                    QComboBox* level = client->suicmbClientLevel;
                    level->setCurrentIndex(level->findText(QString::fromUtf8("金牌")));
                    // setCurrentIndex does not emit activated, which Qt reserves for user choices,
                    // so the signal is sent by hand.
                    Q_EMIT level->activated(level->currentIndex());
                }
                EXPECT_EQ(dialog.suiType->text(), QString::fromUtf8(p.category));
                EXPECT_EQ(dialog.suiEmployee->text(), QString::fromUtf8("王芳"));
                dialog.suibtSave->click();
            });
            EXPECT_EQ(offered, QStringList{salesman});
            QSqlQuery row = account.exec(QString::fromUtf8(p.sql));
            // Without a saved row the failure prints the titles of the messages shown, which may
            // tell why the save was refused.
            ASSERT_TRUE(row.next()) << messages.titles().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(row.value(0).toString(), QStringLiteral("0001"));
            EXPECT_EQ(row.value(1).toString(), QStringLiteral("1111000001"));
            EXPECT_EQ(row.value(2).toString(), salesman);
            EXPECT_DOUBLE_EQ(row.value(3).toDouble(), 500);
            if (QLatin1String(p.table) == QLatin1String("JBClient")) {
                // For an operator number 001 the stored text is P001P.
                EXPECT_EQ(row.value(4).toString(), QLatin1Char('P') + userNo + QLatin1Char('P'));
                EXPECT_EQ(row.value(5).toString(),
                          scalar("SELECT ClientLevelNo FROM JBClientLevel WHERE LevelCode='01'").toString());
                EXPECT_FALSE(row.value(6).isNull());
            }
            EXPECT_EQ(list->dtsBaseData.recordCount(), 1) << "the list shows the new row";
            closeList(list);
        }
        // Nothing but the confirmations of the four saves came up.
        EXPECT_EQ(messages.titles(), QStringList(4, QString::fromUtf8("保存成功")));
        // Placed after the title check, so that a message shown while closing does not count among
        // the four.
        messages.answerYes();
        main.close();
    }, test::RoadEnd::Exit);
}

LUMORA_INSTANTIATE_BACKENDS(PartnerRoadTest);

} // namespace
