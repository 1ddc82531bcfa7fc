#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace lumora::db {
class Connection;
}

// Notices, memos and internal messages: the rules behind their windows, on the account connection.
namespace lumora::messaging {

// The operator who edits or deletes a notice.
struct NoticeEditor {
    QString userNo;
    QString userName;
    bool isAdmin = false;
};

// Whose a notice is: the operator number stored with it, and the name it shows as its poster.
// Notices posted before the number was kept carry the name only.
struct NoticePoster {
    QString userNo;
    QString name;
};

// An administrator may change every notice, anyone else only his own: by number, or by name where
// the notice has no number (two operators may share a name; the number tells them apart).
bool MayChangeNotice(const NoticeEditor& editor, const NoticePoster& poster);

enum class DeleteOutcome {
    Deleted,
    Gone,    // no such row (another workstation deleted it)
    Refused, // the row is not the operator's
};

// Deletes a notice in one transaction, only while it is still one the editor may change (read and
// deleted under the same condition, so a notice changed meanwhile is not taken).
DeleteOutcome DeleteNotice(db::Connection& connection, const QString& afficheNo, const NoticeEditor& editor);
// Deletes one of the operator's own memos in one transaction.
DeleteOutcome DeleteMemo(db::Connection& connection, const QString& memoNo, const QString& userNo);

// Sends one message to every recipient in one transaction: a row each, or none when one of them
// fails. All rows carry one send time, the server's clock at the send, which is returned. Database
// errors propagate after the rollback.
QDateTime SendMessage(db::Connection& connection, const QString& senderNo, const QStringList& recipientNos,
                      const QString& subject, const QString& text);

} // namespace lumora::messaging
