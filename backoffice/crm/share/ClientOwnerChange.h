#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "framework/session/LoginContext.h"
#include "platform/db/Connection.h"

namespace lumora::data {
class DataSet;
}

// Sharing clients with other operators and moving them to others: the client list the wizards tick
// from, the change of the clients' visibility tokens (JBClient.OperatorRight) and its log in
// KHOPChange. Every value is bound; database errors propagate.
namespace lumora::crm {

// The filters of the wizards' client list; empty ones are left out. Code and name match anywhere
// in the text (a "%" or "_" typed matches itself), the other four the whole name.
struct ClientFilter {
    QString clientCode;
    QString clientName;
    QString typeName;
    QString levelName;
    QString sourceName;
    QString statusName;
};

// Opens the clients that pass the filter and the operator's visibility condition (the text of
// ClientRightFilter, quoting mode 0) with SelectFlag 0 to tick, ClientNo, ClientCode, ClientName,
// TypeName, LevelName, ClientKindName, KHSoureceName, KHStatusNAme, CreaditNAme, IndustryName and
// Demand, in the order of their codes.
void P_MoveShareClient(data::DataSet& clients, db::Connection& connection, const ClientFilter& filter,
                       const QString& rightFilter);

// "共享" gives the clients to further operators; "转移" takes them from their owner.
enum class OwnerChangeKind { Share = 1, Move = 2 };

// The word of the kind stored in KHOPChange.ChangeType (not translated).
QString ChangeTypeText(OwnerChangeKind kind);

struct OperatorRef {
    QString UserNo;
    QString UserName;
};

// One run of a wizard: every ticked client goes to every chosen operator.
struct OwnerChange {
    OwnerChangeKind kind = OwnerChangeKind::Share;
    // The operator the clients come from: for a share the operator of the session, for a move the
    // owner chosen by an administrator or else the operator of the session.
    OperatorRef source;
    QList<OperatorRef> destinations;
    QStringList clientNos;
    QString reason;
};

// One client to one operator, in the caller's transaction: a share adds the destination's token
// unless the client is visible to every operator already (a share never narrows who sees it); a
// move takes the source's token off and adds the destination's. Either way one KHOPChange row is
// written, its key of the organisation code and six digits.
void ChangeClientOwner(db::Connection& connection, const TAccountOptions& options, const QString& clientNo,
                       const OwnerChange& change, const OperatorRef& destination, const QDateTime& changeDate);

// The whole run in one transaction (every token and every log row, or none of them); a moved client
// ends visible to the destinations alone. The log rows carry the server's time.
void RunOwnerChange(db::Connection& connection, const TAccountOptions& options, const OwnerChange& change);

} // namespace lumora::crm
