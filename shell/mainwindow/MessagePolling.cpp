/*
 * Collects an operator's unread rows from FZOAInfo and passes each one to a callback after this
 * session has claimed it. PollMessages reads the whole list first, then for each message obtains a
 * time, runs the conditional update and calls show only if that update changed the row. The Flag
 * column is the only state shared between sessions, so the database decides which of them gets a
 * message.
 */
#include "shell/mainwindow/MessagePolling.h"

#include "platform/db/Connection.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace lumora::shell {

namespace {

// Qt's PostgreSQL driver returns column names in lower case.
QVariant field(const QSqlQuery& query, const QString& name)
{
    // A column the result lacks gives an invalid QVariant, which callers turn into an empty string
    // or an invalid date.
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        if (record.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return query.value(i);
    return {};
}

QDateTime toDateTime(const QVariant& value)
{
    if (value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    // A text value is tried with a space between date and time first: "2024-01-05 08:30:00"
    // matches here, while "2024-01-05T08:30:00" fails and is read as ISO.
    QDateTime parsed = QDateTime::fromString(value.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return parsed.isValid() ? parsed : QDateTime::fromString(value.toString(), Qt::ISODate);
}

QDateTime serverTime(db::Connection& connection)
{
    return toDateTime(connection.scalar(QStringLiteral("SELECT ") + connection.dialect().nowExpression()));
}

} // namespace

std::vector<ReceivedMessage> ReadUnreadMessages(db::Connection& connection, const QString& userNo)
{
    // The left join keeps messages whose sender has no row in JBUser, with an empty name; a NULL
    // Flag counts as unread.
    QSqlQuery query = connection.exec(
        QStringLiteral("SELECT a.OAInfoNo, a.SendTime, a.SendSubject, a.SendMsg, b.UserName AS SenDName "
                       "FROM FZOAInfo a LEFT JOIN JBUser b ON a.SendOperaterID = b.UserNo "
                       "WHERE COALESCE(a.Flag, 0) = 0 AND a.ReceiveOperaterID = ? ORDER BY a.OAInfoNo"),
        {userNo});
    std::vector<ReceivedMessage> messages;
    while (query.next()) {
        messages.push_back(ReceivedMessage{field(query, QStringLiteral("OAInfoNo")),
                                           field(query, QStringLiteral("SenDName")).toString(),
                                           toDateTime(field(query, QStringLiteral("SendTime"))),
                                           field(query, QStringLiteral("SendSubject")).toString(),
                                           field(query, QStringLiteral("SendMsg")).toString()});
    }
    return messages;
}

bool MarkMessageReceived(db::Connection& connection, const QVariant& key, const QDateTime& receivedAt)
{
    // The Flag test is repeated here because the row may have been taken since it was read; the
    // update then changes 0 rows and the result is false.
    return connection.execute(QStringLiteral("UPDATE FZOAInfo SET Flag = 1, ReceiveTime = ? "
                                             "WHERE OAInfoNo = ? AND COALESCE(Flag, 0) = 0"),
                              {receivedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), key}) == 1;
}

int PollMessages(db::Connection& connection, const QString& userNo,
                 const std::function<void(const ReceivedMessage&)>& show, const std::function<QDateTime()>& now)
{
    int shown = 0;
    for (const ReceivedMessage& message : ReadUnreadMessages(connection, userNo)) {
        // Without a clock from the caller, the server is asked again for each message.
        const QDateTime receivedAt = now ? now() : serverTime(connection);
        if (!MarkMessageReceived(connection, message.key, receivedAt))
            continue;
        show(message);
        ++shown;
    }
    return shown;
}

} // namespace lumora::shell
