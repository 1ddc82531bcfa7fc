#include "framework/messagebox/MessageBox.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "platform/ui/ScriptedMessageService.h"
#include "shell/mainwindow/LayByGoods.h"
#include "shell/mainwindow/MainForm.h"
#include "shell/mainwindow/MessagePolling.h"
#include "shell/mainwindow/OARec.h"
#include "shell/menu/ShellLauncher.h"
#include "tests/shell/support/FakeMainContext.h"
#include "tests/shell/support/ShellTables.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/Workstations.h"

#include <QApplication>
#include <QDialog>
#include <QWindow>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace lumora::shell {
namespace {

class NullLauncher : public ShellLauncher {
public:
    bool openDocument(const QString&) override { return true; }
    bool startProgram(const QString&) override { return true; }
};

class MessagePollingTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        test::CreateShellTables(conn());
        for (const auto& [no, code, name] : {std::tuple{"002", "li", "李明"}, std::tuple{"003", "wang", "王芳"}})
            conn().execute("INSERT INTO JBUser (UserNo, UserCode, UserName) VALUES (?, ?, ?)", {no, code, name});
    }

    void send(const char* from, const char* to, const char* time, const char* subject, const char* text,
              QVariant flag = 0)
    {
        conn().execute("INSERT INTO FZOAInfo (SendOperaterID, ReceiveOperaterID, SendTime, SendSubject, SendMsg, Flag) "
                       "VALUES (?, ?, ?, ?, ?, ?)",
                       {from, to, time, QString::fromUtf8(subject), QString::fromUtf8(text), flag});
    }

    int unreadFor(const char* user)
    {
        return conn()
            .scalar("SELECT COUNT(*) FROM FZOAInfo WHERE COALESCE(Flag, 0) = 0 AND ReceiveOperaterID = ?", {user})
            .toInt();
    }
};

TEST_P(MessagePollingTest, ThreeUnreadMessagesGiveThreePopupsAndAreMarkedReceived)
{
    send("002", "001", "2024-03-01 09:15:00", "周会", "九点开会");
    send("003", "001", "2024-03-01 10:00:05", "报价", "请回电 'ACME' 公司", QVariant());
    send("002", "001", "2024-03-01 11:30:00", "", "午饭？");
    send("002", "003", "2024-03-01 11:31:00", "别人的", "不是给你的");
    send("003", "001", "2024-02-28 08:00:00", "旧的", "已读过", 1);

    test::FakeMainContext context(conn(), scratch().folder());
    WindowRegistry registry;
    test::FakeSessionChanger changer;
    NullLauncher launcher;
    TfrmMain main(context, registry, changer, launcher);
    main.Timer1Timer();

    const QList<TfrmOARec*> popups = main.findChildren<TfrmOARec*>();
    ASSERT_EQ(popups.size(), 3);
    QStringList shown;
    for (TfrmOARec* popup : popups) {
        EXPECT_TRUE(popup->isVisible());
        EXPECT_TRUE(popup->windowFlags() & Qt::WindowStaysOnTopHint);
        shown << popup->SendOperator->text() + "|" + popup->lblSendTime->text() + "|" + popup->lblSubject->text() + "|" +
                     popup->ReceiveMsg->toPlainText();
    }
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"李明|2024-03-01 09:15:00|周会|九点开会", "李明|2024-03-01 11:30:00||午饭？",
                                  "王芳|2024-03-01 10:00:05|报价|请回电 'ACME' 公司"}));
    EXPECT_EQ(unreadFor("001"), 0);
    EXPECT_EQ(unreadFor("003"), 1);
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM FZOAInfo WHERE ReceiveTime IS NOT NULL").toInt(), 3);

    main.Timer1Timer();
    EXPECT_EQ(main.findChildren<TfrmOARec*>().size(), 3);
}

TEST_P(MessagePollingTest, AMessageTakenByAnotherSessionIsNotMarkedTwice)
{
    send("002", "001", "2024-03-01 09:15:00", "周会", "九点开会");
    const std::vector<ReceivedMessage> unread = ReadUnreadMessages(conn(), "001");
    ASSERT_EQ(unread.size(), 1u);
    EXPECT_TRUE(MarkMessageReceived(conn(), unread[0].key, QDateTime(QDate(2024, 3, 1), QTime(9, 16))));
    EXPECT_FALSE(MarkMessageReceived(conn(), unread[0].key, QDateTime(QDate(2024, 3, 1), QTime(9, 17))));
    EXPECT_EQ(conn().scalar("SELECT ReceiveTime FROM FZOAInfo").toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(9, 16)));
    // The operator number is a bound value: a crafted one matches nothing.
    EXPECT_TRUE(ReadUnreadMessages(conn(), "001 OR 1=1").empty());
}

// Two workstations logged in as one operator poll together: the one whose mark takes the message
// shows it, the other shows nothing; the row is shown once, marked at the server's time.
TEST_P(MessagePollingTest, TwoWorkstationsOfOneRecipientShowAMessageOnce)
{
    send("002", "001", "2024-03-01 09:15:00", "周会", "九点开会");
    send("003", "001", "2024-03-01 10:00:05", "报价", "请回电");
    std::atomic<int> shown{0};
    std::atomic<int> counted{0};
    test::Meeting together(2, std::chrono::seconds(5));
    test::RunWorkstations(conn().params(), 2, [&](int, db::Connection& workstation) {
        together.meet();
        counted += PollMessages(workstation, QStringLiteral("001"), [&](const ReceivedMessage&) { ++shown; });
    });
    EXPECT_EQ(shown.load(), 2) << "each message once over both workstations";
    EXPECT_EQ(counted.load(), 2);
    EXPECT_EQ(unreadFor("001"), 0);
    EXPECT_EQ(conn().scalar("SELECT COUNT(*) FROM FZOAInfo WHERE Flag = 1 AND ReceiveTime IS NOT NULL").toInt(), 2);
}

// A message another session has taken between the read and the mark is not shown here.
TEST_P(MessagePollingTest, AMessageIsShownOnlyWhereTheMarkTookIt)
{
    send("002", "001", "2024-03-01 09:15:00", "周会", "九点开会");
    int shown = 0;
    const int count = PollMessages(conn(), "001", [&](const ReceivedMessage&) { ++shown; }, [&] {
        // The other workstation marks the row first.
        conn().execute("UPDATE FZOAInfo SET Flag = 1, ReceiveTime = '2024-03-01 09:15:30'");
        return QDateTime(QDate(2024, 3, 1), QTime(9, 16));
    });
    EXPECT_EQ(count, 0);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(conn().scalar("SELECT ReceiveTime FROM FZOAInfo").toString().left(19).replace('T', ' '), "2024-03-01 09:15:30");
}

TEST_P(MessagePollingTest, PollingErrorStopsTheTimerAndIsReported)
{
    conn().execute("DROP TABLE FZOAInfo");
    ui::ScriptedMessageService messages;
    ScopedMessageService scoped(messages);
    test::FakeMainContext context(conn(), scratch().folder());
    WindowRegistry registry;
    test::FakeSessionChanger changer;
    NullLauncher launcher;
    TfrmMain main(context, registry, changer, launcher);
    main.Timer1->start();
    main.Timer1Timer();
    EXPECT_FALSE(main.Timer1->isActive());
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().kind, ui::MessageError);
    EXPECT_EQ(context.reconnects, 0);
}

TEST_P(MessagePollingTest, LayByGoodsIsCreatedOnce)
{
    conn().execute("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName, DownLogNo) VALUES ('A1', '0001', 'Tea', 41)");
    int keys = 0;
    auto newKey = [&] { return QStringLiteral("ORG%1").arg(++keys, 6, 10, QLatin1Char('0')); };
    EXPECT_TRUE(EnsureLayByGoods(conn(), newKey));
    EXPECT_FALSE(EnsureLayByGoods(conn(), newKey));
    QSqlQuery row = conn().exec("SELECT GoodsNo, GoodsCode, BarCode, StoreFlag, DownLogNo FROM JBGoods WHERE GoodsName = ?",
                                {"LayBy"});
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), "ORG000001");
    EXPECT_EQ(row.value(1).toString(), "LayBy001");
    EXPECT_EQ(row.value(2).toString(), "LayBy001");
    EXPECT_EQ(row.value(3).toInt(), 1);
    EXPECT_EQ(row.value(4).toInt(), 42);
    EXPECT_FALSE(row.next());
    EXPECT_EQ(keys, 1);

    // An account set without a goods table is left alone and spends no key.
    row = QSqlQuery();
    conn().execute("DROP VIEW V_CheckUsedFlag");
    // PostgreSQL keeps the documents' keys to the goods; SQLite drops a referenced table as it is.
    const QString cascade = conn().backend() == db::Backend::Postgres ? QStringLiteral(" CASCADE") : QString();
    for (const char* table : {"CKCurrStore", "JBGoodsBarCode", "JBGoodsCombine", "JBGoodsPicture", "JBGoods"})
        conn().execute(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)) + cascade);
    EXPECT_FALSE(EnsureLayByGoods(conn(), newKey));
    EXPECT_EQ(keys, 1);
}

LUMORA_INSTANTIATE_BACKENDS(MessagePollingTest);

struct RestingCase {
    QRect available;
    int frameHeight;
    int top;
};

// The pop-up rises from the bottom of the available area in 60-pixel steps and rests at the first
// step that shows its whole frame: 468 on a 768-pixel screen, on a 600-pixel one no longer partly
// below the edge, and low on a tall screen; a task bar at the bottom moves it up with the edge.
TEST(OARecRestingTopTest, RestsAtTheFirstStepThatShowsTheWholeFrame)
{
    const RestingCase cases[] = {
        {QRect(0, 0, 1366, 768), 243, 468},  {QRect(0, 0, 1366, 768), 270, 468}, {QRect(0, 0, 800, 600), 243, 300},
        {QRect(0, 0, 800, 600), 270, 300},   {QRect(0, 0, 2560, 1440), 243, 1140}, {QRect(0, 0, 1366, 728), 243, 428},
        {QRect(0, 24, 1920, 1056), 270, 780},
    };
    for (const RestingCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2+%3, frame %4").arg(c.available.width()).arg(c.available.height()).arg(c.available.y()).arg(c.frameHeight).toStdString());
        const int top = OARecRestingTop(c.available, c.frameHeight);
        EXPECT_EQ(top, c.top);
        EXPECT_LE(top + c.frameHeight, c.available.y() + c.available.height()) << "the whole frame shows";
        EXPECT_EQ((c.available.y() + c.available.height() - top) % TfrmOARec::step, 0) << "a step of the rise";
    }
}

struct ClearCase {
    const char* name;
    QList<QRect> buttons;
    int top;
};

// A 299 x 243 frame 310 pixels from the right of an 800 x 600 screen first rests at 300; it rises
// on past each step where it would cover a button of the window below, and rests at the first step
// when no step that shows its whole frame is clear.
TEST(OARecRestingTopTest, RisesPastTheButtonsOfTheWindowBelow)
{
    const QRect available(0, 0, 800, 600);
    const QRect frame(490, 600, 299, 243);
    const ClearCase cases[] = {
        {"no buttons", {}, 300},
        {"a button left of the frame", {QRect(300, 520, 80, 24)}, 300},
        {"a button under the frame's bottom edge", {QRect(600, 520, 80, 24)}, 240},
        {"a row of buttons under its bottom", {QRect(500, 530, 80, 24), QRect(690, 530, 80, 24)}, 240},
        {"a button across its top edge", {QRect(600, 290, 80, 20)}, 0},
        {"a button just above its top edge", {QRect(600, 276, 80, 24)}, 300},
        {"buttons at the bottom and above them", {QRect(600, 520, 80, 24), QRect(600, 440, 80, 24)}, 180},
        {"buttons on every step", {QRect(600, 0, 80, 600)}, 300},
    };
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OARecRestingTop(available, frame, c.buttons), c.top);
    }
}

// A pop-up shown before a modal dialog opens, and one the poll raises while it is open: neither is
// blocked by the dialog. Each takes the click on its close button and Esc, as the window system
// delivers them, and rises clear of the dialog's buttons; the dialog stays open.
TEST(OARecModalTest, TakesItsClicksAndEscWhileADialogIsOpen)
{
    const auto message = [](const char* subject) {
        return ReceivedMessage{QVariant(1), QStringLiteral("李明"), QDateTime(QDate(2026, 12, 13), QTime(9, 0)),
                               QString::fromUtf8(subject), QStringLiteral("九点开会")};
    };
    const auto raise = [&](QWidget* owner, const char* subject) {
        QPointer<TfrmOARec> popup = new TfrmOARec(owner);
        popup->placeBelowDesktop();
        popup->setMessage(message(subject));
        popup->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->Timer1->isActive(); }, 10000));
        return popup;
    };
    const auto closes = [](QPointer<TfrmOARec> popup, const std::function<void(TfrmOARec&)>& how) {
        how(*popup);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return popup.isNull();
    };
    const auto clickClose = [](TfrmOARec& popup) {
        QTest::mouseClick(popup.windowHandle(), Qt::LeftButton, {}, popup.btnClose->mapTo(&popup, popup.btnClose->rect().center()));
    };
    const auto pressEsc = [](TfrmOARec& popup) {
        popup.activateWindow();
        QTest::keyClick(popup.windowHandle(), Qt::Key_Escape);
    };

    QWidget owner;
    owner.show();
    QPointer<TfrmOARec> before = raise(&owner, "早会");
    QPointer<TfrmOARec> beforeToo = raise(&owner, "午会");
    QDialog dialog(&owner);
    // The buttons where the pop-ups come to rest.
    dialog.setGeometry(dialog.screen()->availableGeometry());
    auto* button = new QPushButton(QStringLiteral("退 出"), &dialog);
    button->setGeometry(QRect(dialog.mapFromGlobal(before->frameGeometry().center()), QSize(80, 24)));
    bool checked = false;
    QTimer::singleShot(0, [&] {
        checked = true;
        const QRect shown(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !before->Timer1->isActive(); }, 10000));
        EXPECT_FALSE(before->frameGeometry().intersects(shown)) << "shown before the dialog, it rises past its button";
        EXPECT_TRUE(closes(before, clickClose)) << "shown before the dialog: its close button";
        EXPECT_TRUE(closes(beforeToo, pressEsc)) << "shown before the dialog: Esc";
        QPointer<TfrmOARec> during = raise(&owner, "晚会");
        EXPECT_FALSE(during->frameGeometry().intersects(shown)) << "raised during the dialog";
        EXPECT_TRUE(closes(during, clickClose)) << "raised during the dialog: its close button";
        during = raise(&owner, "夜会");
        EXPECT_TRUE(closes(during, pressEsc)) << "raised during the dialog: Esc";
        EXPECT_TRUE(dialog.isVisible());
        dialog.reject();
    });
    dialog.exec();
    EXPECT_TRUE(checked);
}

// On the screen the tests run on, the pop-up starts below the available area and rises to its
// resting top, where its timer stops.
TEST(OARecRestingTopTest, ThePopupRisesToItsRestingTop)
{
    TfrmOARec popup;
    popup.placeBelowDesktop();
    const QRect available = popup.screen()->availableGeometry();
    EXPECT_EQ(popup.y(), available.y() + available.height());
    popup.show();
    for (int i = 0; i < 100 && popup.Timer1->isActive(); ++i)
        QTest::qWait(50);
    EXPECT_FALSE(popup.Timer1->isActive());
    EXPECT_EQ(popup.y(), popup.restingTop());
    EXPECT_LE(popup.frameGeometry().bottom(), available.y() + available.height());
}

// The built-in administrator is named in the screen's language; an operator by the name stored.
TEST(OARecSenderTest, TheAdministratorIsNamedInTheScreensLanguage)
{
    const struct {
        int language;
        const char* stored;
        const char* shown;
    } cases[] = {{LanguageEnglish, "系统管理员", "System Administrator"},
                 {LanguageChinese, "系统管理员", "系统管理员"},
                 {LanguageEnglish, "张三", "张三"}};
    for (const auto& c : cases) {
        ScopedSessionLanguage language(c.language);
        TfrmOARec popup;
        popup.setMessage(ReceivedMessage{QVariant(1), QString::fromUtf8(c.stored), QDateTime(QDate(2026, 12, 13), QTime(9, 0)),
                                         QStringLiteral("Stock"), QStringLiteral("Count")});
        EXPECT_EQ(popup.SendOperator->text(), QString::fromUtf8(c.shown)) << c.stored;
    }
}

// With no title bar to close it by, the pop-up closes by its own button, captioned in the screen's
// language, and by Esc wherever its focus is; another key leaves it open.
TEST(OARecCloseTest, ItsButtonAndEscCloseIt)
{
    const struct {
        const char* how;
        int language;
        std::function<void(TfrmOARec&, QPushButton*)> close;
        bool closes;
    } cases[] = {
        {"close button", LanguageChinese, [](TfrmOARec&, QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }, true},
        {"close button, English", LanguageEnglish, [](TfrmOARec&, QPushButton* button) { button->click(); }, true},
        {"Esc in the message", LanguageChinese, [](TfrmOARec& popup, QPushButton*) { QTest::keyClick(popup.ReceiveMsg, Qt::Key_Escape); }, true},
        {"Esc on the button", LanguageChinese, [](TfrmOARec&, QPushButton* button) { QTest::keyClick(button, Qt::Key_Escape); }, true},
        {"another key", LanguageChinese, [](TfrmOARec& popup, QPushButton*) { QTest::keyClick(popup.ReceiveMsg, Qt::Key_A); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ScopedSessionLanguage language(c.language);
        QPointer<TfrmOARec> popup = new TfrmOARec;
        popup->setMessage(ReceivedMessage{QVariant(1), QStringLiteral("李明"), QDateTime(QDate(2026, 12, 13), QTime(9, 0)),
                                          QStringLiteral("周会"), QStringLiteral("九点开会")});
        popup->show();
        auto* button = popup->findChild<QPushButton*>(QStringLiteral("btnClose"));
        if (!button) {
            ADD_FAILURE() << "no close button";
            delete popup.data();
            continue;
        }
        EXPECT_TRUE(button->isVisible());
        EXPECT_EQ(button->text(), c.language == LanguageEnglish ? QStringLiteral("Close") : QStringLiteral("关闭"));
        c.close(*popup, button);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(popup.isNull(), c.closes);
        delete popup.data();
    }
}

} // namespace
} // namespace lumora::shell
