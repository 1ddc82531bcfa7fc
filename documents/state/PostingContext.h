#pragma once

#include <QString>

#include <functional>

#include "documents/state/DocumentTraits.h"
#include "framework/session/LoginContext.h"

namespace lumora::db {
class Connection;
}

namespace lumora::documents {

// Which step a posting belongs to. An un-approval and a red copy take back what the approval of
// the document did; the cost steps are undone from their log rather than computed backwards.
enum class PostingKind { Approve, UnApprove, RedCopy };

// What every posting operation needs besides its lines: the connection whose open transaction it
// joins, the rules of the account set, and the document being posted.
struct PostingContext {
    db::Connection& connection;
    DocumentTraits traits;
    PostingKind kind = PostingKind::Approve;
    QString userName;          // CheckMan and RedMan of the rows the posting writes
    bool minusStorage = false; // the account set allows negative stock
    int storageCountType = 0;  // the account set's costing method
    QString documentTable;     // header table of the document posted
    QString orderNo;           // its number: its cost steps are logged under it
    QString storeNo;           // its warehouse: every line is posted to it
    QString reversedOrderNo;   // on a red copy, the number of the document it reverses
    // The server's date, "YYYY-MM-DD": CheckDate and RedDate of the rows written. A function, so
    // that a step may read it from an answer still on its way (the state claim's) when a posting
    // first asks for it.
    std::function<QString()> serverDate;
    // Every option of the account set, for postings that follow one beyond the two above (the
    // step's own, valid while it runs; null where a posting is called outside a step).
    const TAccountOptions* options = nullptr;
};

// A server date already known (read by the caller before its postings run).
inline std::function<QString()> KnownServerDate(QString date)
{
    return [date = std::move(date)] { return date; };
}

} // namespace lumora::documents
