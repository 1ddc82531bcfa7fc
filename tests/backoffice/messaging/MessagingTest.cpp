/*
 * Exercises the rules for notices, memos and messages directly on the database, without a window.
 * The first two tests set up rows through the fixture, call the delete as different operators and
 * compare the outcome with what is left in the table. The send test reads back the rows of a
 * successful send, then forces a failure and checks that nothing of the second send remains. After
 * the deletes and the failed send the connection must be out of its transaction.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "backoffice/messaging/Messaging.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "platform/db/DbError.h"
#include "tests/backoffice/messaging/MessagingTestSupport.h"

using namespace lumora;
using namespace lumora::messaging;

namespace {

using MessagingRulesTest = test::MessagingTest;

// Pairs the operator who wants the change with the poster stored on the notice; who only labels
// the case in a failure trace.
struct RightCase {
    const char* who;
    NoticeEditor editor;
    NoticePoster poster;
    bool allowed;
};

// Who may change a notice, and the delete that follows the same rule inside its transaction: the
// poster by number, never his namesake or another operator, every notice for an administrator;
// a notice stored without a number belongs to whoever carries the poster's name.
TEST_P(MessagingRulesTest, NoticesAreChangedByTheirPosterOrAnAdministrator)
{
    const NoticeEditor li{QStringLiteral("002"), QStringLiteral("李明"), false};
    // Has the same name as 002, so only the number can tell the two apart.
    const NoticeEditor namesake{QStringLiteral("004"), QStringLiteral("李明"), false};
    const NoticeEditor other{QStringLiteral("003"), QStringLiteral("王芳"), false};
    const NoticeEditor admin{QStringLiteral("001"), QStringLiteral("系统管理员"), true};
    const NoticePoster byNumber{QStringLiteral("002"), QStringLiteral("李明")};
    // With an empty number the name decides, and then 004 passes as well as 002.
    const NoticePoster byName{QString(), QStringLiteral("李明")};
    const RightCase cases[] = {
        {"poster", li, byNumber, true},          {"namesake", namesake, byNumber, false},
        {"other", other, byNumber, false},       {"administrator", admin, byNumber, true},
        {"older row, poster", li, byName, true}, {"older row, namesake", namesake, byName, true},
        {"older row, other", other, byName, false}, {"older row, administrator", admin, byName, true},
    };
    int serial = 0;
    for (const RightCase& c : cases) {
        SCOPED_TRACE(c.who);
        EXPECT_EQ(MayChangeNotice(c.editor, c.poster), c.allowed);
        // The serial is padded to six digits, so the first case gets 1234000001. Refused notices
        // stay in the table, hence a fresh key for each case.
        const QString key = QStringLiteral("1234%1").arg(++serial, 6, 10, QLatin1Char('0'));
        // A null number is stored as SQL NULL, which makes the row one of the older kind.
        notice(key.toLatin1().constData(), c.poster.userNo.isEmpty() ? nullptr : "002", "李明", "盘点");
        EXPECT_EQ(DeleteNotice(conn(), key, c.editor), c.allowed ? DeleteOutcome::Deleted : DeleteOutcome::Refused);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FZAffiche WHERE AfficheNo = ?"), {key}), c.allowed ? 0 : 1);
        EXPECT_FALSE(conn().inTransaction());
    }
    // The serials above end at 1234000008, so this key has no row; even an administrator gets
    // Gone, not Deleted.
    EXPECT_EQ(DeleteNotice(conn(), QStringLiteral("1234999999"), admin), DeleteOutcome::Gone);
    // The key is bound: a crafted one deletes nothing.
    EXPECT_EQ(DeleteNotice(conn(), QStringLiteral("x' OR '1'='1"), admin), DeleteOutcome::Gone);
    // Five of the eight cases are allowed and remove their notice, which leaves three.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FZAffiche")), 3) << "the namesake, the other operator, the other on an older row";
}

TEST_P(MessagingRulesTest, AMemoIsDeletedOnlyByItsOwner)
{
    memo("1234000001", "002", "2026-11-18 09:30:00", "拜访客户");
    // The refusal has to come first, while the memo is still there for its owner to delete. The
    // repeated delete then finds no row and reports Gone rather than Refused.
    EXPECT_EQ(DeleteMemo(conn(), QStringLiteral("1234000001"), QStringLiteral("004")), DeleteOutcome::Refused);
    EXPECT_EQ(DeleteMemo(conn(), QStringLiteral("1234000001"), QStringLiteral("002")), DeleteOutcome::Deleted);
    EXPECT_EQ(DeleteMemo(conn(), QStringLiteral("1234000001"), QStringLiteral("002")), DeleteOutcome::Gone);
    EXPECT_FALSE(conn().inTransaction());
}

// A message to three operators is three unread rows of one send time, the server's; when the
// third row fails, none is written and the error reaches the caller.
TEST_P(MessagingRulesTest, ASendToSeveralRecipientsIsOneTransactionAtTheServersTime)
{
    // Both limits are read from the server, so a test machine whose clock differs does not disturb
    // the comparison. They are inclusive, since the three readings may fall on the same instant.
    const QDateTime before = GetServerTime(conn());
    const QDateTime sent = SendMessage(conn(), QStringLiteral("001"), {QStringLiteral("002"), QStringLiteral("003"), QStringLiteral("004")},
                                       QStringLiteral("周会"), QStringLiteral("九点在 'A' 会议室"));
    EXPECT_GE(sent, before);
    EXPECT_LE(sent, GetServerTime(conn()));
    QSqlQuery rows = conn().exec(QStringLiteral("SELECT SendOperaterID, ReceiveOperaterID, SendTime, SendMsg, Flag FROM FZOAInfo "
                                                "WHERE SendSubject = ? ORDER BY ReceiveOperaterID"),
                                 {QStringLiteral("周会")});
    QStringList written;
    while (rows.next()) {
        written << rows.value(1).toString();
        EXPECT_EQ(rows.value(0).toString(), QStringLiteral("001"));
        // The time may come back with a T or a blank between date and time and with fractions
        // behind it. The first 19 characters reach exactly to the seconds, and the T is replaced
        // before comparing.
        EXPECT_EQ(rows.value(2).toString().left(19).replace(QLatin1Char('T'), QLatin1Char(' ')), sent.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        EXPECT_EQ(rows.value(3).toString(), QStringLiteral("九点在 'A' 会议室"));
        EXPECT_EQ(rows.value(4).toInt(), 0);
    }
    EXPECT_EQ(written, (QStringList{QStringLiteral("002"), QStringLiteral("003"), QStringLiteral("004")}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT SendTime) FROM FZOAInfo WHERE SendSubject = ?"), {QStringLiteral("周会")}), 1);

    // 004 is the last recipient, so the rows for 002 and 003 go in before the index refuses the
    // third. Without a rollback three messages of this subject would remain instead of one.
    failNextSendTo("004", "盘点");
    EXPECT_THROW(SendMessage(conn(), QStringLiteral("001"), {QStringLiteral("002"), QStringLiteral("003"), QStringLiteral("004")},
                             QStringLiteral("盘点"), QStringLiteral("明天盘点")),
                 db::DbException);
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(messagesWith("盘点"), 1) << "only the row that was there before";
}

LUMORA_INSTANTIATE_BACKENDS(MessagingRulesTest);

} // namespace
