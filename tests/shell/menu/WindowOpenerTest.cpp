/*
 * Checks how menu entries and class names become windows in the work area. The fixture parses a
 * small menu, registers a factory for most of its window classes and gives both to the opener; the
 * factories count what they create and keep the last request. From there the tests follow the open
 * rules: a single window is reused, a "new" entry creates one per click, a modal dialog runs to
 * its end and an owned window goes with its owner. No event loop runs between steps, so deferred
 * deletions are delivered by hand before the results are checked.
 */
#include "shell/menu/WindowOpener.h"

#include <QDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QCloseEvent>

#include <functional>

#include <gtest/gtest.h>

#include "framework/windows/RequestReceiver.h"
#include "tests/shell/support/SelfClosingDialog.h"

namespace lumora::shell {
namespace {

// One and OneAgain share the class TfrmOne, so they must share a window. TfrmLater gets no
// factory, which leaves its entry without anything to open. The last field of Ask sets the page
// handed over in the request.
const char* const menuText = "M\t\tMenu\tmenu\n"
                             "One\tM\tSingle\tsingle\tTfrmOne\n"
                             "OneAgain\tM\tSame window\tsingle\tTfrmOne\n"
                             "Many\tM\tNew each time\tnew\tTfrmMany\n"
                             "Ask\tM\tModal\tmodal\tTfrmAsk\tpage=2\n"
                             "Later\tM\tNot built yet\tsingle\tTfrmLater\n"
                             "Free\tM\tFree-standing\tsingle\tTfrmFree\n"
                             "Form\tM\tForm in the work area\tsingle\tTfrmForm\n";

using test::SelfClosingDialog;

// A window that keeps the requests handed to it.
class ReceivingWindow : public QWidget, public windows::RequestReceiver {
public:
    using QWidget::QWidget;
    // Joins the menu item and order number with a colon, so the source of a request shows: ":A-2"
    // came by class name without a menu item, "OneAgain:" from the menu without an order.
    void ReceiveRequest(const WindowRequest& request) override { received << request.menuItem + QLatin1Char(':') + request.orderNo; }
    QStringList received;
};

// A window that refuses to close while it holds unsaved input.
class GuardedWindow : public QWidget {
public:
    using QWidget::QWidget;
    // Tests switch this on to block closing and off again before the window has to go.
    bool unsaved = false;

protected:
    // A close event that is not accepted leaves the window open, which is how the opener meets a
    // refusal.
    void closeEvent(QCloseEvent* event) override { event->setAccepted(!unsaved); }
};

class WindowOpenerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry is built from the table and the opener from the registry, so the three are
        // set up in this order.
        table = MenuTable::parse(QString::fromUtf8(menuText));
        registry = std::make_unique<WindowRegistry>(table);
        // The main window is the parent and deletes the area, which is why the fixture keeps a
        // plain pointer.
        area = new QMdiArea(&main);
        main.setCentralWidget(area);
        registry->registerWindow("TfrmOne", [this](QWidget* owner, const WindowRequest& request) {
            ++created;
            lastRequest = request;
            return new ReceivingWindow(owner);
        });
        registry->registerWindow("TfrmMany", [this](QWidget* owner, const WindowRequest& request) {
            ++created;
            lastRequest = request;
            return new ReceivingWindow(owner);
        });
        registry->registerWindow("TfrmAsk", [this](QWidget* owner, const WindowRequest& request) {
            ++created;
            lastRequest = request;
            auto* dialog = new SelfClosingDialog(owner);
            // A guarded pointer turns null when the dialog is deleted, which lets a test see the
            // release after open returns.
            modal = dialog;
            QObject::connect(dialog, &QDialog::finished, [this] { ++modalRuns; });
            return dialog;
        });
        registry->registerWindow("TfrmForm", [this](QWidget* owner, const WindowRequest&) {
            ++created;
            // A form is a dialog shown as a child window of the work area.
            auto* form = new QDialog(owner);
            // Drops the dialog's top-level window type, so that it can sit inside the work area.
            // The TfrmFree factory below leaves the type alone, and its dialog stays a separate
            // window.
            form->setWindowFlags(Qt::Widget);
            return form;
        });
        registry->registerWindow("TfrmFree", [this](QWidget* owner, const WindowRequest&) {
            ++created;
            return new QDialog(owner);
        });
        opener = std::make_unique<WindowOpener>(&main, area, *registry);
        main.show();
    }

    // Members are destroyed in reverse order: the opener goes before the main window and its work
    // area, and the registry and table go last.
    MenuTable table;
    std::unique_ptr<WindowRegistry> registry;
    QMainWindow main;
    QMdiArea* area = nullptr;
    std::unique_ptr<WindowOpener> opener;
    int created = 0;
    int modalRuns = 0;
    WindowRequest lastRequest;
    QPointer<QDialog> modal;
};

TEST_F(WindowOpenerTest, SingleWindowIsCreatedOnceAndBroughtForward)
{
    QWidget* first = opener->open("One");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->objectName(), "frmOne");
    opener->open("Many");
    // Opened in lower case and from behind the "Many" window: the name still matches, and the
    // existing window must come forward.
    EXPECT_EQ(opener->open("one"), first);
    EXPECT_EQ(opener->open("OneAgain"), first); // another entry of the same class shares the window
    EXPECT_EQ(created, 2);
    EXPECT_EQ(area->activeSubWindow()->widget(), first);

    area->activeSubWindow()->close();
    // Closing only schedules the deletion; without this the old window could still exist when the
    // entry is opened again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QWidget* second = opener->open("One");
    EXPECT_NE(second, nullptr);
    // The count proves that a new window was made. Comparing pointers would not, since the new
    // window may get the address of the deleted one.
    EXPECT_EQ(created, 3);
}

// A window that closes itself (its own Exit, Esc answered Yes, a dialog-like window's reject) takes
// its tab with it: the same menu item then opens one window in one tab again.
TEST_F(WindowOpenerTest, WindowClosingItselfTakesItsTab)
{
    // "Form" appears twice because a dialog can leave by close() or by reject(), and both ways
    // must remove the tab.
    const struct {
        const char* item;
        std::function<void(QWidget*)> closeItself;
    } cases[] = {
        {"One", [](QWidget* window) { window->close(); }},
        {"Form", [](QWidget* window) { window->close(); }},
        {"Form", [](QWidget* window) { static_cast<QDialog*>(window)->reject(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        QWidget* window = opener->open(c.item);
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(area->subWindowList().size(), 1);
        c.closeItself(window);
        // Deleting one object may schedule the deletion of another, such as the tab around a
        // window, so several rounds are run. processEvents alone does not deliver deferred
        // deletions outside an event loop, hence the explicit call.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(area->subWindowList().isEmpty()) << "no empty tab is left";
        QWidget* again = opener->open(c.item);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(area->subWindowList().size(), 1);
        EXPECT_EQ(area->subWindowList().first()->widget(), again);
        // Empties the work area, as the next case expects to start with exactly one tab.
        area->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The request a window is created with goes to its factory; an open single window brought forward
// for a later request is handed that request, a window made anew on every click never is.
TEST_F(WindowOpenerTest, OpenSingleWindowTakesTheLaterRequests)
{
    // openClass takes the class name directly, so the request carries no menu item. The cast holds
    // because the TfrmOne factory makes a ReceivingWindow.
    auto* one = static_cast<ReceivingWindow*>(opener->openClass("TfrmOne", {.orderNo = "A-1"}));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(lastRequest.orderNo, "A-1");
    EXPECT_TRUE(one->received.isEmpty());
    opener->open("Many");
    EXPECT_EQ(opener->openClass("TfrmOne", {.orderNo = "A-2"}), one);
    EXPECT_EQ(opener->open("OneAgain"), one);
    // A-1 is missing because it went to the factory; the two later requests arrive in the order
    // they were made.
    EXPECT_EQ(one->received, (QStringList{":A-2", "OneAgain:"}));
    EXPECT_EQ(area->activeSubWindow()->widget(), one);

    // A "Many" window is already open, yet this creates another, so the request goes to the
    // factory and nothing is received.
    auto* many = static_cast<ReceivingWindow*>(opener->openClass("TfrmMany", {.orderNo = "B-1"}));
    ASSERT_NE(many, nullptr);
    EXPECT_EQ(lastRequest.orderNo, "B-1");
    EXPECT_TRUE(many->received.isEmpty());
    // One window of TfrmOne and two of TfrmMany.
    EXPECT_EQ(created, 3);
}

TEST_F(WindowOpenerTest, NewEachTimeCreatesAWindowPerClick)
{
    QWidget* first = opener->open("Many");
    QWidget* second = opener->open("Many");
    EXPECT_NE(first, second);
    EXPECT_EQ(area->subWindowList().size(), 2);
}

TEST_F(WindowOpenerTest, ModalDialogRunsWithItsPageAndIsReleased)
{
    // open returns once the dialog has finished, so there is no window left to hand back and the
    // result is null.
    EXPECT_EQ(opener->open("Ask"), nullptr);
    EXPECT_EQ(modalRuns, 1);
    EXPECT_EQ(lastRequest.menuItem, "Ask");
    EXPECT_EQ(lastRequest.page, 2);
    EXPECT_TRUE(modal.isNull());
    EXPECT_TRUE(area->subWindowList().isEmpty());
}

TEST_F(WindowOpenerTest, FreeStandingWindowsAreFoundByFormName)
{
    QWidget* free = opener->open("Free");
    ASSERT_NE(free, nullptr);
    EXPECT_TRUE(free->isWindow());
    EXPECT_TRUE(area->subWindowList().isEmpty());
    // This window has no tab in the work area, so reuse has to find it by its form name instead.
    EXPECT_EQ(opener->open("Free"), free);
    EXPECT_EQ(created, 1);
    free->close();
}

TEST_F(WindowOpenerTest, EntriesWithoutAWindowOpenNothing)
{
    // "Later" is in the menu but has no factory, "Unknown" is not in the menu; both end in null
    // rather than an error.
    EXPECT_EQ(opener->open("Later"), nullptr);
    EXPECT_EQ(opener->open("Unknown"), nullptr);
    EXPECT_FALSE(registry->isAvailable("Later"));
    EXPECT_TRUE(registry->isAvailable("One"));
    EXPECT_EQ(created, 0);
}

// Windows opened for another one (drill-down targets): one per class and owner, the owner's
// earlier one replaced, a window open from the menu left alone, a refusal to close keeping the
// earlier one, and every target closed with its owner.
TEST_F(WindowOpenerTest, OwnedWindowsAreOnePerClassAndOwnerAndGoWithTheOwner)
{
    // Guarded pointers, one per window made, so the list size tells how often the factory ran,
    // even for windows already gone.
    QList<QPointer<GuardedWindow>> made;
    registry->registerWindow("TfrmGuarded", [&](QWidget* owner, const WindowRequest& request) {
        ++created;
        lastRequest = request;
        auto* window = new GuardedWindow(owner);
        made << window;
        return window;
    });
    QWidget* fromMenu = opener->openClass("TfrmOne", {});
    auto* owner = new QWidget;
    auto* otherOwner = new QWidget;
    WindowRequest request;
    request.orderNo = QStringLiteral("DB001");

    QWidget* first = opener->openOwned("TfrmOne", request, owner);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, fromMenu);
    EXPECT_EQ(lastRequest.orderNo, QStringLiteral("DB001"));
    request.orderNo = QStringLiteral("DB002");
    // Same class and owner as the first, so the earlier window is closed and replaced. The next
    // line lets its deletion happen before the windows are counted.
    QPointer<QWidget> second = opener->openOwned("TfrmOne", request, owner);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QPointer<QWidget> otherOwners = opener->openOwned("TfrmOne", request, otherOwner);
    EXPECT_EQ(lastRequest.orderNo, QStringLiteral("DB002"));
    EXPECT_EQ(opener->findOpenForm("frmOne") != nullptr, true);
    int open = 0;
    // Counts tabs by the form name of their content; the null check comes first because a tab may
    // have no widget.
    for (QMdiSubWindow* sub : area->subWindowList())
        open += sub->widget() && sub->widget()->objectName() == QLatin1String("frmOne") ? 1 : 0;
    EXPECT_EQ(open, 3); // the menu's, the owner's second and the other owner's

    QPointer<QWidget> guarded = opener->openOwned("TfrmGuarded", request, owner);
    ASSERT_TRUE(guarded);
    // With unsaved input the earlier window refuses to close, so openOwned must return null before
    // calling the factory: the window survives and made still holds one entry.
    made.last()->unsaved = true;
    EXPECT_EQ(opener->openOwned("TfrmGuarded", request, owner), nullptr);
    EXPECT_TRUE(guarded);
    EXPECT_EQ(made.size(), 1);
    made.last()->unsaved = false;

    // Both owned windows must go with this owner, which is possible only because the unsaved mark
    // was cleared above.
    delete owner;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(second);
    EXPECT_FALSE(guarded);
    EXPECT_TRUE(otherOwners);
    // The menu's window and the other owner's share the form name, so one is still found.
    EXPECT_EQ(opener->findOpenForm("frmOne") != nullptr, true);
    delete otherOwner;
}

} // namespace
} // namespace lumora::shell
