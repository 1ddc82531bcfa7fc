/*
 * Drives the desktop's notice list in the running main window, from a stored notice to the window
 * a click on it opens. Each case hands run() a function that sets the date range, clicks cxButton5
 * and then clicks a row. The first checks the request the desktop makes, the second how one board
 * moves between a single notice and all of them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "backoffice/messaging/MessagingLists.h"
#include "framework/translation/SessionLanguage.h"
#include "shell/desktop/TfrmMainDock.h"
#include "tests/support/RoadHarness.h"

using namespace lumora;
using namespace lumora::shell;

namespace {

// The administrator logs in on a fresh account set that holds a notice; the desktop the login
// opens lists it for the fortnight the operator picks and opens the notice list on it.
class DesktopRoad : public test::RoadHarness {
protected:
    // Stores N-1 during the login. Its fixed date, 18 November 2026, lies inside the range of 5 to
    // 20 November that both cases pick, so the outcome doesn't depend on today's date.
    void chooseLogin() override
    {
        goodsTable = true;
        loginToDefaultSet({}, [](TStartup& s) {
            s.PADOConnetion1().execute(QStringLiteral("INSERT INTO FZAffiche (AfficheNo, AfficheDate, AfficheMan, AfficheUserNo, "
                                                      "AfficheSubject, AfficheContent) VALUES ('N-1', '2026-11-18 09:00:00', ?, '001', ?, ?)"),
                                       {QString::fromUtf8("系统管理员"), QString::fromUtf8("周五下午盘点"), QString::fromUtf8("各仓库准备")});
        });
    }
};

TEST_P(DesktopRoad, ListsANoticeAndOpensIt)
{
    ScopedSessionLanguage chinese(LanguageChinese);
    // Until the notice list is built, a stand-in records what the desktop asked of it.
    const QString noticeList = QStringLiteral("TfrmAfficheInfo");
    bool built = false;
    QStringList asked;
    assembled = [&](LumoraMainWindow& assembly) {
        built = assembly.registry().hasFactory(noticeList);
        if (!built)
            assembly.registry().registerWindow(noticeList, [&asked](QWidget* owner, const windows::WindowRequest& request) {
                asked << request.strPendingQuery;
                auto* window = new QWidget(owner);
                window->setObjectName(QStringLiteral("frmAfficheInfo"));
                return window;
            });
    };
    const auto walk = [&](TfrmMain& main) {
        auto* desk = main.workArea()->findChild<TfrmMainDock*>();
        ASSERT_NE(desk, nullptr) << "the login opens the desktop";
        desk->dtBeginDate->setDate(QDate(2026, 11, 5));
        desk->dtEndDate->setDate(QDate(2026, 11, 20));
        QTest::mouseClick(desk->cxButton5, Qt::LeftButton);
        QTreeView* notices = desk->cxListView2;
        // -1 stands for a notice that was not found; the fatal check after the loop stops the walk
        // before it could serve as a row index.
        int row = -1;
        for (int r = 0; r < TfrmMainDock::lineCount(notices); ++r)
            if (TfrmMainDock::cellText(notices, r, 2) == QLatin1String("N-1"))
                row = r;
        ASSERT_GE(row, 0) << "the notice is listed";
        EXPECT_EQ(TfrmMainDock::cellText(notices, row, 0), QString::fromUtf8("系统管理员"));
        EXPECT_EQ(TfrmMainDock::cellText(notices, row, 1), QString::fromUtf8("周五下午盘点"));
        const QModelIndex line = notices->model()->index(row, 0);
        // Scrolling comes first because the mouse can't hit a row that is out of view. visualRect
        // answers in viewport coordinates, so the click goes to the viewport and not to the tree
        // itself.
        notices->scrollTo(line);
        QTest::mouseClick(notices->viewport(), Qt::LeftButton, {}, notices->visualRect(line).center());
        QApplication::processEvents();
        EXPECT_NE(main.opener().findOpenForm(QStringLiteral("frmAfficheInfo")), nullptr);
        if (!built) {
            EXPECT_EQ(asked, QStringList({QStringLiteral("AfficheNo='N-1'")}));
        }
        EXPECT_TRUE(messages.requests().empty());
    };
    run(walk);
}

// The notice board the desktop opened on one notice shows every notice when the operator opens it
// from the menu: the one board, brought forward; a notice clicked on the desktop again opens it on
// that notice.
TEST_P(DesktopRoad, TheMenuOpensTheNoticeBoardOnEveryNotice)
{
    ScopedSessionLanguage chinese(LanguageChinese);
    // Reads the keys from the board's dataset and sorts them, so the comparisons don't depend on
    // row order.
    const auto shownNotices = [](messaging::TfrmAfficheInfo& board) {
        QStringList keys;
        for (int row = 0; row < board.dtsBaseData.recordCount(); ++row)
            keys << board.dtsBaseData.valueAt(row, board.dtsBaseData.fieldIndex(QStringLiteral("AfficheNo"))).toString();
        keys.sort();
        return keys;
    };
    run([&](TfrmMain& main) {
        // N-2 is added while the desktop is already open, so it has to be stored before the click
        // on cxButton5 for the list to pick it up.
        account().execute(QStringLiteral("INSERT INTO FZAffiche (AfficheNo, AfficheDate, AfficheMan, AfficheUserNo, AfficheSubject, "
                                         "AfficheContent) VALUES ('N-2', '2026-11-19 09:00:00', ?, '001', ?, ?)"),
                          {QString::fromUtf8("系统管理员"), QString::fromUtf8("月底结账"), QString::fromUtf8("30日前交单")});
        auto* desk = main.workArea()->findChild<TfrmMainDock*>();
        ASSERT_NE(desk, nullptr) << "the login opens the desktop";
        desk->dtBeginDate->setDate(QDate(2026, 11, 5));
        desk->dtEndDate->setDate(QDate(2026, 11, 20));
        QTest::mouseClick(desk->cxButton5, Qt::LeftButton);
        const auto clickNotice = [&](const char* number) {
            QTreeView* notices = desk->cxListView2;
            for (int row = 0; row < TfrmMainDock::lineCount(notices); ++row) {
                if (TfrmMainDock::cellText(notices, row, 2) != QLatin1String(number))
                    continue;
                const QModelIndex line = notices->model()->index(row, 0);
                notices->scrollTo(line);
                QTest::mouseClick(notices->viewport(), Qt::LeftButton, {}, notices->visualRect(line).center());
                // processEvents can leave widgets queued by deleteLater alive, hence the explicit
                // DeferredDelete pass: without it board() could still count the closed board and
                // find two.
                QApplication::processEvents();
                // The board it closed first goes.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return;
            }
            ADD_FAILURE() << number << " is not listed";
        };
        // Looks the board up anew on each call, since a click may replace it. With no board,
        // value(0) gives null, so callers check the pointer before they dereference it.
        const auto board = [&]() -> messaging::TfrmAfficheInfo* {
            const QList<messaging::TfrmAfficheInfo*> boards = main.workArea()->findChildren<messaging::TfrmAfficheInfo*>();
            EXPECT_EQ(boards.size(), 1);
            return boards.value(0);
        };

        clickNotice("N-1");
        ASSERT_NE(board(), nullptr);
        EXPECT_EQ(shownNotices(*board()), QStringList{QStringLiteral("N-1")});

        main.clickMenuItem(QStringLiteral("NFZAffic"));
        QApplication::processEvents();
        messaging::TfrmAfficheInfo* fromMenu = board();
        ASSERT_NE(fromMenu, nullptr);
        EXPECT_EQ(shownNotices(*fromMenu), (QStringList{QStringLiteral("N-1"), QStringLiteral("N-2")}));
        EXPECT_EQ(main.workArea()->activeSubWindow()->widget(), fromMenu);

        clickNotice("N-2");
        ASSERT_NE(board(), nullptr);
        EXPECT_EQ(shownNotices(*board()), QStringList{QStringLiteral("N-2")});
        EXPECT_TRUE(messages.requests().empty());
    });
}

LUMORA_INSTANTIATE_BACKENDS(DesktopRoad);

} // namespace
