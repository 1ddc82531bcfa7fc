#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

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
        int row = -1;
        for (int r = 0; r < TfrmMainDock::lineCount(notices); ++r)
            if (TfrmMainDock::cellText(notices, r, 2) == QLatin1String("N-1"))
                row = r;
        ASSERT_GE(row, 0) << "the notice is listed";
        EXPECT_EQ(TfrmMainDock::cellText(notices, row, 0), QString::fromUtf8("系统管理员"));
        EXPECT_EQ(TfrmMainDock::cellText(notices, row, 1), QString::fromUtf8("周五下午盘点"));
        const QModelIndex line = notices->model()->index(row, 0);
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

LUMORA_INSTANTIATE_BACKENDS(DesktopRoad);

} // namespace
