/*
 * Decides who may change a notice, and runs the deletes and the message send as SQL on the
 * caller's connection, each in a transaction of its own. A delete that removes no row is answered
 * with an outcome, not an exception, so the caller can tell a vanished row from one that belongs
 * to someone else. For notices that answer comes from reading the poster first, for memos from the
 * delete's own condition and a second look. Database exceptions are not caught here and reach the
 * caller.
 */
#include "backoffice/messaging/Messaging.h"

#include <QSqlQuery>

#include "framework/dbhelpers/DbHelpers.h"
#include "platform/db/Connection.h"

namespace lumora::messaging {

bool MayChangeNotice(const NoticeEditor& editor, const NoticePoster& poster)
{
    if (editor.isAdmin)
        return true;
    // A stored number settles it alone: a notice with number 7 is refused to editor 9 even when
    // both names are equal.
    if (!poster.userNo.isEmpty())
        return poster.userNo == editor.userNo;
    // Without the empty check, a notice with neither number nor name would match an editor whose
    // name is empty.
    return !poster.name.isEmpty() && poster.name == editor.userName;
}

DeleteOutcome DeleteNotice(db::Connection& connection, const QString& afficheNo, const NoticeEditor& editor)
{
    db::Transaction transaction(connection);
    // NULLs are read as '', the same form the delete compares, because in SQL a NULL column never
    // equals a bound value.
    QSqlQuery row = connection.exec(QStringLiteral("SELECT COALESCE(AfficheUserNo, ''), COALESCE(AfficheMan, '') FROM FZAffiche "
                                                   "WHERE AfficheNo = ?"),
                                    {afficheNo});
    if (!row.next())
        return DeleteOutcome::Gone;
    const NoticePoster poster{row.value(0).toString(), row.value(1).toString()};
    // Lets go of the SELECT's result before the same connection runs the delete; poster already
    // holds both values.
    row = QSqlQuery();
    if (!MayChangeNotice(editor, poster))
        return DeleteOutcome::Refused;
    // The row as it was read: a notice given to someone else meanwhile stays.
    const int deleted = connection.execute(QStringLiteral("DELETE FROM FZAffiche WHERE AfficheNo = ? AND COALESCE(AfficheUserNo, '') = ? "
                                                          "AND COALESCE(AfficheMan, '') = ?"),
                                           {afficheNo, poster.userNo, poster.name});
    transaction.commit();
    // Zero rows means the notice vanished or changed its poster after the read; both are reported
    // as Gone.
    return deleted == 1 ? DeleteOutcome::Deleted : DeleteOutcome::Gone;
}

DeleteOutcome DeleteMemo(db::Connection& connection, const QString& memoNo, const QString& userNo)
{
    db::Transaction transaction(connection);
    const int deleted = connection.execute(QStringLiteral("DELETE FROM FZMemory WHERE FZMemoryNo = ? AND UserNo = ?"), {memoNo, userNo});
    // Looked up without the owner only when nothing was deleted: a memo of operator 3 asked for by
    // operator 5 deletes 0 rows but is found here, which gives Refused instead of Gone.
    const bool exists = deleted == 1 || connection.scalar(QStringLiteral("SELECT 1 FROM FZMemory WHERE FZMemoryNo = ?"), {memoNo}).isValid();
    transaction.commit();
    if (deleted == 1)
        return DeleteOutcome::Deleted;
    return exists ? DeleteOutcome::Refused : DeleteOutcome::Gone;
}

QDateTime SendMessage(db::Connection& connection, const QString& senderNo, const QStringList& recipientNos,
                      const QString& subject, const QString& text)
{
    db::Transaction transaction(connection);
    // Read once, before the loop; an empty recipient list writes no row and still returns this
    // time.
    const QDateTime sendTime = GetServerTime(connection);
    for (const QString& recipientNo : recipientNos) {
        connection.execute(QStringLiteral("INSERT INTO FZOAInfo (SendOperaterID, ReceiveOperaterID, SendTime, SendSubject, SendMsg, Flag) "
                                          "VALUES (?, ?, ?, ?, ?, 0)"),
                           {senderNo, recipientNo, sendTime, subject, text});
    }
    transaction.commit();
    return sendTime;
}

} // namespace lumora::messaging
