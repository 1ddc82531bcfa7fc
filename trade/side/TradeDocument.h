#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "documents/kind/DocumentType.h"
#include "platform/dataset/DataSet.h"
#include "trade/side/SideDescription.h"

namespace lumora::db {
class Connection;
}

// What the descriptions and services of the receipts, deliveries, expenses and payments share.
namespace lumora::trade {

// The check of a document settled at once (CollateType 1) without its settlement account:
// `message`, focus on the account's edit.
documents::DocumentCheck SettleAccountRequired(const QString& message);

// Refuses the un-approval of a stored document that a payment document has paid or written off
// part of (PayAmount or AdjustAmount other than 0): DocumentRefused("该单已结款，不能反审核。"). The
// check goes with the posting's next statement that needs an answer (db::Connection::executeLater),
// which raises the refusal, before COMMIT at the latest.
void RefuseSettled(db::Connection& connection, const QString& headerTable, const QString& orderNo);

// An order line an approval draws on.
struct SourceLineDraw {
    QString orderNo;
    int serialNo = 0;
};

// What an approval draws on from orders or return orders, its sources: their tables, the sources
// it names and the source lines its lines take.
struct SourceDraw {
    QString table;          // JHOrder / JHReOrder / XSOrder / XSReOrder
    QString lineTable;      // their lines
    QStringList orders;     // the sources named, the header's first
    QList<SourceLineDraw> lines;
    QString finishedMessage; // the refusal of a finished source (untranslated); empty: not refused
    QString stoppedMessage;  // likewise of a stopped one
};

// Refuses the approval that draws on a source which another workstation (or a step of this one since
// the document was saved) has closed: a source that is gone ("该单引用的单据【n】不存在，不能审核。"),
// not approved, a red copy or reversed, finished, stopped, in this order. Read under the sources' locks at the order lines' turn of the lock order
// (documents::DocumentStep): their lines locked and read first, in ascending order as the progress
// posting takes them, then their headers. The statements go with the posting's next one that needs
// an answer (db::Connection::executeLater), which raises the refusal.
void RefuseClosedSourcesLater(db::Connection& connection, const SourceDraw& draw);

// A goods line given as columns by name (for documents::DocumentService::Save), priced as the line
// arithmetic prices one entered in a window: DisCount 100, Price = OrigPrice × DisCount / 100 (to
// the price decimals) and UnitPrice = Price where the line gives none; the side's amount before tax (BuyAmount /
// SaleAmount) = Quantity × Price, TaxAmount = that × TaxRate / 100 and Amount their sum, each
// rounded to money.
QVariantMap PricedLine(const SideDescription& side, QVariantMap line);

// The header columns a new order or return order takes before its own: not approved, reversed,
// finished nor stopped, no discount or tax on the whole, no generated document linked yet.
QVariantMap NewOrderHeader(const SideDescription& side);

} // namespace lumora::trade
