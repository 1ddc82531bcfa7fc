#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QHostAddress>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTcpServer>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

#include "framework/translation/SessionLanguage.h"
#include "masterdata/bases/ListDeclarations.h"
#include "masterdata/bases/RootBaseInfo.h"
#include "platform/grid/DataGridView.h"
#include "platform/ini/IniFile.h"
#include "reports/queries/TfrmDeclaredQuery.h"
#include "shell/startup/OperatorLogin.h"
#include "tests/support/RoadHarness.h"
#include "tests/support/VisibleTexts.h"

using namespace lumora;
using namespace lumora::shell;

namespace {

// What opening one window from its menu item showed.
struct Visit {
    QString className;
    QString menuItem;
    QString shownForm; // the object name of the window that came up; empty when none did
    QStringList chinese;
    QStringList cut; // grid titles, dates and stamped names shown narrower than they are
    bool closed = true;
};

// Every registered window opens from its menu item and closes again, on a Chinese and on an
// English screen, with the administrator of a fresh account set logged in, and shows its texts in
// the screen's language and whole. Windows join by being registered.
class EveryWindowRoad : public test::RoadHarness {
protected:
    // Logs the administrator in on the demonstration account set (renamed for the English screen:
    // the names people gave are shown as stored); with operatorName set, that operator (made an
    // ordinary operator without any right) takes over the session as a login of his does.
    void login(const QString& accountName)
    {
        goodsTable = true;
        loginToDefaultSet(
            [this, accountName](TStartup& s) {
                // The point-of-sale account set: its retail menu shows.
                s.catalogue().execute(QStringLiteral("UPDATE AccountInfo SET AccountName=?, PosFlag=1 WHERE DBName=?"),
                                      {accountName, config.demoDatabaseName});
            },
            [this](TStartup& s) {
                if (!operatorName.isEmpty()) {
                    db::Connection& account = s.PADOConnetion1();
                    account.execute(QStringLiteral("INSERT INTO JBUser (UserNo, UserCode, UserName, Password, StopFlag, SystemFlag) "
                                                   "VALUES ('999', 'norights', ?, '', 0, 0)"),
                                    {operatorName});
                    TSessionUser found;
                    EXPECT_EQ(CheckOperator(account, operatorName, QString(), &found), LoginCheck::Ok);
                    CompleteLogin(account, s.context(), found);
                }
            });
    }

    QString operatorName;

    // Clicks the menu item of a modal window, lets `look` read the window once it shows, and
    // closes it.
    static void clickModal(TfrmMain& main, const MenuItemDef& item, const std::function<void(QWidget&)>& look)
    {
        QTimer::singleShot(0, [&look] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            look(*modal);
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        main.clickMenuItem(item.name);
        QApplication::processEvents();
    }

    // Opens the window of the menu item, reads what it shows and closes it.
    static Visit visit(TfrmMain& main, const MenuItemDef& item)
    {
        Visit v{item.target, item.name, {}, {}, {}};
        const auto look = [&v](QWidget& window) {
            QApplication::processEvents();
            v.shownForm = window.objectName();
            v.chinese = test::VisibleChineseTexts(window);
            v.cut = test::CutTexts(window, {QStringLiteral("suidbOperator"), QStringLiteral("suidbCheckMan")});
        };
        if (item.rule == OpenRule::Modal) {
            clickModal(main, item, look);
            return v;
        }
        // The navigation pane is open from the start and opens anew on every click: the window
        // looked at is the one the click brought.
        const QString formName = FormNameOfClass(item.target);
        const QList<QWidget*> before = openForms(main, formName);
        main.clickMenuItem(item.name);
        QWidget* window = nullptr;
        for (QWidget* form : openForms(main, formName))
            if (!before.contains(form))
                window = form;
        if (!window)
            return v;
        look(*window);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
            sub->close();
        else
            window->close();
        QApplication::processEvents();
        v.closed = openForms(main, formName).size() == before.size();
        return v;
    }

    // The open windows of the form name: children of the work area and free-standing windows.
    static QList<QWidget*> openForms(TfrmMain& main, const QString& formName)
    {
        QList<QWidget*> forms;
        for (QMdiSubWindow* sub : main.workArea()->subWindowList())
            if (sub->widget() && sub->widget()->objectName().compare(formName, Qt::CaseInsensitive) == 0)
                forms << sub->widget();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->parentWidget() == &main && top->objectName().compare(formName, Qt::CaseInsensitive) == 0)
                forms << top;
        return forms;
    }

    // Runs the program; `drive` works on the shown main window, then the program ends.
    void run(int language, const QString& accountName, const std::function<void(TfrmMain&, LumoraMainWindow&)>& drive)
    {
        chooseLanguage(language);
        // The handheld print server listens while its window is open, on a port free at the moment.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        IniFile ini(home.filePath(QStringLiteral("ConfigServer.ini")));
        ini.writeString(QStringLiteral("SysSet"), QStringLiteral("IP"), QStringLiteral("127.0.0.1"));
        ini.writeString(QStringLiteral("SysSet"), QStringLiteral("Port"), QString::number(probe.serverPort()));
        probe.close();
        login(accountName);
        RoadHarness::run([&](TfrmMain& main, LumoraMainWindow& assembly) {
            // The windows the login opened (the navigation pane, the desktop) go first, so that
            // each window of the walk is the one its click brings.
            main.workArea()->closeAllSubWindows();
            QApplication::processEvents();
            drive(main, assembly);
        });
        EXPECT_EQ(dialogs.asked, QStringList()) << "no window asks for a file, a text or a colour when it opens";
    }

    void openEveryWindow(bool english)
    {
        ScopedSessionLanguage restore(LanguageChinese);
        run(english ? LanguageEnglish : LanguageChinese, english ? QStringLiteral("Demo") : QStringLiteral("演示帐套"),
            [&](TfrmMain& main, LumoraMainWindow& assembly) {
                ASSERT_EQ(SessionLanguage(), english ? LanguageEnglish : LanguageChinese);
                const QStringList classes = assembly.registry().classNames();
                ASSERT_GE(classes.size(), 12);
                messages.clear();
                for (const QString& className : classes) {
                    SCOPED_TRACE(className.toStdString());
                    const MenuItemDef* item = assembly.registry().itemOfClass(className);
                    ASSERT_NE(item, nullptr) << "every registered window has a menu item";
                    // A hidden item stays out of the menu (a hidden action is a disabled one) but opens by name,
                    // as do the items of a menu the account set hides (the retail menu without a point of sale).
                    const QAction* action = main.menuAction(item->name);
                    EXPECT_TRUE(action->isEnabled() || item->hidden || !action->isVisible());
                    const Visit v = visit(main, *item);
                    EXPECT_EQ(v.shownForm, FormNameOfClass(className)) << "the window of " << item->name.toStdString();
                    // The walk reads the window: on the Chinese screen it finds the Chinese captions.
                    if (english) {
                        EXPECT_TRUE(v.chinese.isEmpty()) << v.chinese.join(QLatin1Char('|')).toStdString();
                    } else {
                        EXPECT_FALSE(v.chinese.isEmpty());
                    }
                    EXPECT_TRUE(v.cut.isEmpty()) << "every title, date and name is read whole: " << v.cut.join(QLatin1Char('|')).toStdString();
                    EXPECT_TRUE(v.closed) << "closed again";
                    for (const ui::MessageRequest& m : messages.requests()) {
                        ADD_FAILURE() << "a message came up: " << m.title.toStdString();
                        if (english) {
                            EXPECT_FALSE(test::HasChinese(m.title)) << m.title.toStdString();
                        }
                    }
                    messages.clear();
                }
            });
        EXPECT_EQ(messages.pendingAnswers(), 0);
    }
};

// What opening a window refused to the operator showed, read before it closes again.
struct RefusedVisit {
    QString shownForm;
    int rowsShown = 0; // rows in the window's grids
    bool closed = true;
};

// The rows of the account set a window shows: in its grids and trees.
int RowsShown(QWidget& window)
{
    int rows = 0;
    for (const grid::DataGridView* view : window.findChildren<grid::DataGridView*>())
        if (view->model())
            rows += view->model()->rowCount();
    // A tree's root is its caption; the rows hang below it.
    for (const QTreeWidget* tree : window.findChildren<QTreeWidget*>())
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            rows += tree->topLevelItem(i)->childCount();
    return rows;
}

class EveryWindowRefused : public EveryWindowRoad {
protected:
    static RefusedVisit visitRefused(TfrmMain& main, const MenuItemDef& item)
    {
        RefusedVisit v;
        if (item.rule == OpenRule::Modal) {
            clickModal(main, item, [&v](QWidget& modal) {
                v.shownForm = modal.objectName();
                v.rowsShown = RowsShown(modal);
            });
            return v;
        }
        const QString formName = FormNameOfClass(item.target);
        const QList<QWidget*> before = openForms(main, formName);
        main.clickMenuItem(item.name);
        for (QWidget* form : openForms(main, formName))
            if (!before.contains(form)) {
                v.shownForm = form->objectName();
                v.rowsShown = RowsShown(*form);
            }
        // The refused window closes itself once it has appeared.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        v.closed = openForms(main, formName).size() == before.size();
        return v;
    }
};

// An operator without any right is refused every window of the menu (which the tiles and the
// navigation pane click too), with the message, before the window opens any rows and without a
// line in the operation log. His own password he may always change; the windows that show nothing
// of the account set (the about box, the screen language, the navigation pane itself) and his
// desktop stay open to everyone.
TEST_P(EveryWindowRefused, ToAnOperatorWithoutRights)
{
    ScopedSessionLanguage restore(LanguageChinese);
    operatorName = QStringLiteral("NoRights");
    const QStringList openToAll = {QStringLiteral("TfrmChangePasswoed"), QStringLiteral("TfrmAbout"), QStringLiteral("TfrmSwitchLanguage"),
                                   QStringLiteral("TfrmGuidForm"), QStringLiteral("TfrmMainDock")};
    const QStringList refusals = {QString::fromUtf8("对不起，您没有权限使用该功能，请与后台管理员联系"),
                                  QString::fromUtf8("对不起，只有系统管理员有该权限！")};
    run(LanguageChinese, QStringLiteral("演示帐套"), [&](TfrmMain& main, LumoraMainWindow& assembly) {
        db::Connection& account = startup->PADOConnetion1();
        ASSERT_EQ(startup->context().SessionUser.UserName, operatorName);
        const auto entries = [&account] {
            return account.scalar(QStringLiteral("SELECT COUNT(*) FROM XTUserLog WHERE ActionContent LIKE ?"), {QString::fromUtf8("进入%")})
                .toInt();
        };
        const QStringList classes = assembly.registry().classNames();
        ASSERT_GE(classes.size(), 12);
        for (const QString& className : classes) {
            SCOPED_TRACE(className.toStdString());
            const MenuItemDef* item = assembly.registry().itemOfClass(className);
            ASSERT_NE(item, nullptr);
            messages.clear();
            const int entriesBefore = entries();
            const RefusedVisit v = visitRefused(main, *item);
            if (openToAll.contains(className)) {
                EXPECT_EQ(v.shownForm, FormNameOfClass(className)) << "open to everyone";
                EXPECT_TRUE(messages.titles().isEmpty()) << messages.titles().join(u'|').toStdString();
                continue;
            }
            EXPECT_EQ(messages.titles().size(), 1) << messages.titles().join(u'|').toStdString();
            if (messages.titles().size() == 1) {
                EXPECT_TRUE(refusals.contains(messages.titles().first())) << messages.titles().first().toStdString();
            }
            EXPECT_EQ(v.rowsShown, 0) << "a refused window opens no rows";
            EXPECT_TRUE(v.closed) << "closed again";
            EXPECT_EQ(entries(), entriesBefore) << "no entry without an exit";
        }
        messages.clear();
    });
}

LUMORA_INSTANTIATE_BACKENDS(EveryWindowRefused);

TEST_P(EveryWindowRoad, OnAChineseScreen)
{
    openEveryWindow(false);
}

TEST_P(EveryWindowRoad, OnAnEnglishScreen)
{
    openEveryWindow(true);
}

// The report items of every master-data list open their query where it is registered and stay
// disabled where it is not; the warehouse list's in-and-out summary opens the stock summary.
TEST_P(EveryWindowRoad, ListReportItemsOpenTheRegisteredQueries)
{
    ScopedSessionLanguage restore(LanguageChinese);
    run(LanguageChinese, QString::fromUtf8("演示帐套"), [&](TfrmMain& main, LumoraMainWindow& assembly) {
        auto& registry = assembly.registry();
        const QString stockSummary = QStringLiteral("TfrmQryCKTotal");
        ASSERT_TRUE(registry.hasFactory(stockSummary));
        int opened = 0;
        bool summaryOpened = false;
        for (const masterdata::ListDeclaration& list : masterdata::MasterDataLists()) {
            if (list.reportItems.isEmpty())
                continue;
            SCOPED_TRACE(list.className.toStdString());
            const MenuItemDef* item = registry.itemOfClass(list.className);
            ASSERT_NE(item, nullptr);
            main.clickMenuItem(item->name);
            const QList<QWidget*> forms = openForms(main, FormNameOfClass(list.className));
            ASSERT_EQ(forms.size(), 1);
            auto* window = qobject_cast<masterdata::TfrmRootBaseInfo*>(forms.first());
            ASSERT_NE(window, nullptr);
            for (QAction* action : window->suipopReport->actions()) {
                if (action->isSeparator())
                    continue;
                const auto declared = std::find_if(list.reportItems.begin(), list.reportItems.end(),
                                                   [&](const masterdata::ReportItem& r) { return r.menuItem == action->objectName(); });
                ASSERT_NE(declared, list.reportItems.end());
                EXPECT_EQ(action->isEnabled(), registry.hasFactory(declared->windowClass)) << declared->windowClass.toStdString();
                if (!action->isEnabled())
                    continue;
                action->trigger();
                QApplication::processEvents();
                EXPECT_EQ(openForms(main, FormNameOfClass(declared->windowClass)).size(), 1) << declared->windowClass.toStdString();
                ++opened;
                summaryOpened = summaryOpened || declared->windowClass == stockSummary;
            }
        }
        EXPECT_TRUE(summaryOpened);
        EXPECT_GT(opened, 1);
        EXPECT_TRUE(messages.requests().empty());
    });
}

LUMORA_INSTANTIATE_BACKENDS(EveryWindowRoad);

} // namespace
