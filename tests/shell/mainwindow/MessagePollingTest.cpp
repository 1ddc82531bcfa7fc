#include "framework/messagebox/MessageBox.h"
#include "platform/ui/ScriptedMessageService.h"
#include "shell/mainwindow/LayByGoods.h"
#include "shell/mainwindow/MainForm.h"
#include "shell/mainwindow/MessagePolling.h"
#include "shell/mainwindow/OARec.h"
#include "shell/menu/ShellLauncher.h"
#include "tests/shell/support/FakeMainContext.h"
#include "tests/shell/support/ShellTables.h"
#include "tests/support/ScratchDatabase.h"

#include <QLabel>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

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

} // namespace
} // namespace lumora::shell
