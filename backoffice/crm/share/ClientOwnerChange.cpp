/*
 * Lists the clients that can be shared or moved, and carries out the change of their visibility
 * tokens. RunOwnerChange opens the transaction and calls ChangeClientOwner for each pair of
 * destination and client; that sets the tokens and writes a log row. For a move it then overwrites
 * the tokens of each client with those of the destinations. A client whose OperatorRight is empty
 * is visible to every operator, and both steps take care not to alter that meaning by accident.
 */
#include "backoffice/crm/share/ClientOwnerChange.h"

#include "framework/dbhelpers/DbHelpers.h"
#include "framework/keys/Keys.h"
#include "framework/rights/Rights.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/Dialect.h"

namespace lumora::crm {

namespace {

// The mark on both ends keeps one number from matching inside another: user 1 is "P1P", which does
// not occur in "P12P".
QString token(const QString& userNo)
{
    return QStringLiteral("P") + userNo + QStringLiteral("P");
}

} // namespace

void P_MoveShareClient(data::DataSet& clients, db::Connection& connection, const ClientFilter& filter,
                       const QString& rightFilter)
{
    const db::Dialect& dialect = connection.dialect();
    // An always true first condition keeps the WHERE clause valid when no filter is set.
    QStringList conditions{QStringLiteral("1=1")};
    QVariantList values;
    // Condition and value are added together, so the placeholders and the bound values stay in the
    // same order. The typed text is escaped before the wildcards go round it; the other way round
    // they would be escaped as well.
    const auto contains = [&](const QString& column, const QString& text) {
        if (text.isEmpty())
            return;
        conditions << dialect.caseInsensitiveLike(column);
        values << QLatin1Char('%') + db::Dialect::escapeLike(text) + QLatin1Char('%');
    };
    const auto equals = [&](const QString& column, const QString& text) {
        if (text.isEmpty())
            return;
        conditions << column + QStringLiteral("=?");
        values << text;
    };
    contains(QStringLiteral("a.ClientCode"), filter.clientCode);
    contains(QStringLiteral("a.ClientName"), filter.clientName);
    equals(QStringLiteral("b.TypeName"), filter.typeName);
    equals(QStringLiteral("d.LevelName"), filter.levelName);
    equals(QStringLiteral("e.KHSoureceName"), filter.sourceName);
    equals(QStringLiteral("f.KHStatusNAme"), filter.statusName);
    // The parentheses keep an OR inside the operator's condition from loosening the filters joined
    // to it by AND. It brings text only and no bound value.
    if (!rightFilter.trimmed().isEmpty())
        conditions << QLatin1Char('(') + rightFilter + QLatin1Char(')');
    clients.open(connection,
                 QStringLiteral("SELECT 0 AS SelectFlag, a.ClientNo, a.ClientCode, a.ClientName, b.TypeName, d.LevelName, "
                                "k.ClientKindName, e.KHSoureceName, f.KHStatusNAme, c.CreaditNAme, i.IndustryName, a.Demand "
                                "FROM JBClient a LEFT JOIN JBClientType b ON a.TypeNo=b.TypeNo "
                                "LEFT JOIN JBClientLevel d ON a.ClientLevelNo=d.ClientLevelNo "
                                "LEFT JOIN KHBSourece e ON a.KHSoureceNo=e.KHSoureceNo "
                                "LEFT JOIN KHBStatus f ON a.KHStatusNo=f.KHStatusNo "
                                "LEFT JOIN KHBClientKind k ON a.ClientKindNo=k.ClientKindNo "
                                "LEFT JOIN KHBCreditLevel c ON a.CreditNo=c.CreditNo "
                                "LEFT JOIN KHBIndustry i ON a.IndustryNo=i.IndustryNo "
                                "WHERE %1 ORDER BY a.ClientCode")
                     .arg(conditions.join(QStringLiteral(" AND "))),
                 values);
    clients.fetchAll();
}

QString ChangeTypeText(OwnerChangeKind kind)
{
    return kind == OwnerChangeKind::Share ? QString::fromUtf8("共享") : QString::fromUtf8("转移");
}

void ChangeClientOwner(db::Connection& connection, const TAccountOptions& options, const QString& clientNo,
                       const OwnerChange& change, const OperatorRef& destination, const QDateTime& changeDate)
{
    connection.requireTransaction();
    if (change.kind == OwnerChangeKind::Move) {
        // Taking off comes before adding, so that an operator who is both source and destination
        // still holds a token after this call.
        SetClientOperator(connection, clientNo, change.source.UserNo, 1);
        SetClientOperator(connection, clientNo, destination.UserNo, 0);
    } else {
        // A client every operator sees already stays so: a token would hide it from the others.
        const QString rights = connection.scalar(QStringLiteral("SELECT OperatorRight FROM JBClient WHERE ClientNo=?"), {clientNo}).toString();
        if (!rights.isEmpty())
            SetClientOperator(connection, clientNo, destination.UserNo, 0);
    }
    // A log row is written even when a share left the tokens alone. It keeps the operators' names,
    // not their numbers.
    connection.execute(QStringLiteral("INSERT INTO KHOPChange (KHOPChangeNo, ChangeDate, ClientNo, OldOpName, NewOpName, Reasons, ChangeType) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       {NextTableSerial(connection, options, QStringLiteral("KHOPChange"), QStringLiteral("KHOPChangeNo"), 6),
                        changeDate, clientNo, change.source.UserName, destination.UserName, change.reason,
                        ChangeTypeText(change.kind)});
}

// Two destinations and three clients make six calls and six log rows. The time is read once, so
// all rows of a run carry the same ChangeDate.
void RunOwnerChange(db::Connection& connection, const TAccountOptions& options, const OwnerChange& change)
{
    db::Transaction transaction(connection);
    const QDateTime now = GetServerTime(connection);
    for (const OperatorRef& destination : change.destinations)
        for (const QString& clientNo : change.clientNos)
            ChangeClientOwner(connection, options, clientNo, change, destination, now);
    // Without destinations the text would be empty, which opens the client to every operator. The
    // overwrite also settles a move whose source is among several destinations: a later call takes
    // that token off again, and here it returns.
    if (change.kind == OwnerChangeKind::Move && !change.destinations.isEmpty()) {
        // Tokens of operators the client was shared with before go too: a moved client belongs to
        // its destinations alone.
        QString rights;
        // Builds for example "P12PP7P" from the numbers 12 and 7; a destination listed twice adds
        // its token once.
        for (const OperatorRef& destination : change.destinations)
            if (!rights.contains(token(destination.UserNo)))
                rights += token(destination.UserNo);
        for (const QString& clientNo : change.clientNos)
            connection.execute(QStringLiteral("UPDATE JBClient SET OperatorRight=? WHERE ClientNo=?"), {rights, clientNo});
    }
    transaction.commit();
}

} // namespace lumora::crm
