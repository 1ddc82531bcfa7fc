#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace lumora::db {
class Connection;
}

namespace lumora::shell {

// One unread internal message as its pop-up shows it.
struct ReceivedMessage {
    QVariant key; // OAInfoNo
    QString senderName;
    QDateTime sendTime;
    QString subject;
    QString text;
};

// Reads the unread messages addressed to an operator, in the order the table returns them.
std::vector<ReceivedMessage> ReadUnreadMessages(db::Connection& connection, const QString& userNo);

// Marks one message received at the given time. Only a row still unread is changed, so two
// sessions of one operator cannot both take it; returns false when another session was first.
bool MarkMessageReceived(db::Connection& connection, const QVariant& key, const QDateTime& receivedAt);

// One polling step: each unread message is first marked received, at the server's time unless `now`
// is given, and handed to show (which creates its pop-up) only when this session's mark took it;
// so two workstations of one operator polling together show each message once. Database errors
// are thrown to the caller. Returns the number shown.
int PollMessages(db::Connection& connection, const QString& userNo,
                 const std::function<void(const ReceivedMessage&)>& show,
                 const std::function<QDateTime()>& now = {});

} // namespace lumora::shell
