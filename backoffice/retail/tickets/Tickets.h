#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

#include "documents/kind/DocumentType.h"

namespace lumora::db {
class Connection;
}

// What the back office does with the tickets and shifts the front end wrote: the ticket as a kind,
// a pending ticket's delete, and the shift log's condition.
namespace lumora::retail {

// The ticket (TfrmQTSaleOrder) as a kind: written by the front end and settled by the day-end, so
// only shown here (readOnly): its header as the viewer shows it, every edit read-only, the lines
// footed by code, quantity and amount; no postings, no red reversal.
const documents::DocumentType& TicketKind();

// Deletes a pending ticket, lines and header, in one transaction: its settled flag is re-checked
// there by a conditional UPDATE that must touch its row, so a ticket the day-end settles meanwhile
// is never deleted. Returns the refusal, translated ("该单已日结，不允许删除！"), or empty when deleted;
// other failures throw.
QString DeleteTicket(db::Connection& connection, const QString& orderNo);

// The shift log's filter: a range applies only with both its days; texts match any part of the
// shop's and the cashier's names, literally.
struct ShiftLogFilter {
    QDate onBegin;
    QDate onEnd;
    QDate overBegin;
    QDate overEnd;
    QString shop;
    QString cashier;
};

// The shift log's statement: every shift with its shop's name and its cashier's code and name,
// filtered, values bound into `values`.
QString ShiftLogSql(db::Connection& connection, const ShiftLogFilter& filter, QVariantList& values);

} // namespace lumora::retail
