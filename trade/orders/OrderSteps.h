#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "documents/postings/step/DocumentStep.h"
#include "framework/session/LoginContext.h"
#include "trade/orders/OrderKind.h"

namespace lumora::db {
class Connection;
}

// The life of a stored purchase or sales order as plain services: approval, un-approval and red
// reversal through the document step with the order's postings, the checks of a save, and the
// creation of a whole order without a window. The order windows call these; so may any other code.
namespace lumora::trade {

// The step runner's description of the order kind.
documents::DocumentKind OrderDocumentKind(const OrderKind& kind);

// The order's postings by its stored settle type (SettleTypeFlag), run by the document step inside
// its transaction:
// - approval (and, on the negated red copy, red reversal): "清货" stores the receipt or delivery
//   approved and posts its stock, the partner's balance, the order's progress and the last purchase
//   prices; "预付"/"预收" stores the advance payment or receipt and posts the settlement account and
//   the partner's advance; "货款结清" stores both, the payment settling the stock document. A red
//   reversal marks the generated documents reversed and stores their red counterparts, linked from
//   the red copy; one already reversed is passed over, the progress is taken back in any case.
// - un-approval: deletes the generated documents (approved as they are: their postings are the
//   order's) and takes back every posting of the approval. An order without settle type whose
//   lines have been received or delivered is refused (kind.stockedRefusal); a generated stock
//   document settled by another approved payment is refused ("该单已结款，不能反审核。").
documents::Postings OrderApprovePostings(const OrderKind& kind, const TAccountOptions& options);
documents::Postings OrderUnApprovePostings(const OrderKind& kind);

// True when a line of the stored order has received or delivered quantities.
bool HasStockedLines(db::Connection& connection, const OrderKind& kind, const QString& orderNo);

// The stored order's header and its goods lines, opened for a step.
struct OrderRows {
    data::DataSet header;
    data::DataSet lines;
};
void OpenOrderRows(db::Connection& connection, const OrderKind& kind, const QString& orderNo, OrderRows& rows);

// One step on a stored order, in a transaction of its own. A sales approval is refused first with
// "不允许单价低于成本销售" (refusal and error text; `belowCost` receives the per-goods message) when the
// account set does not allow sales below cost and a line is priced below it.
documents::StepResult ApproveOrder(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                   const OrderKind& kind, const QString& orderNo, QString* belowCost = nullptr);
documents::StepResult UnApproveOrder(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                     const OrderKind& kind, const QString& orderNo);
documents::StepResult RedReverseOrder(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                      const OrderKind& kind, const QString& orderNo);

// The checks of a save, in their order; the first failure's message (translated) and the header
// field to focus (empty: none). `prepaidText` is what the prepaid-amount edit shows.
struct OrderCheck {
    QString message;
    QString focusField;
    explicit operator bool() const { return message.isEmpty(); }
};
OrderCheck CheckOrderInput(const OrderKind& kind, const data::DataSet& header, const data::DataSet& lines, const QString& prepaidText);

// An order as code states it: the header's keys and settlement, goods lines priced before discount.
struct OrderDraftLine {
    QString goodsNo;
    double quantity = 0;
    double origPrice = 0;
    double discount = 100; // per cent charged
    double taxRate = 0;    // per cent
};
struct OrderDraft {
    QString partnerNo;
    QString storeNo;
    QDate orderDate;
    int settleType = kSettleNone;
    double preAmount = 0;
    QString rePayType;
    QString departmentNo;
    QString employeeNo;
    QString memo;
    QList<OrderDraftLine> lines;
};

// Stores a new order (not approved) under a number of the kind's counter, lines computed by the line
// arithmetic and totalled into the header, after the checks of a save; returns its number. Throws
// documents::DocumentRefused with the failed check's message; database failures propagate. One
// transaction of its own.
QString CreateOrder(db::Connection& connection, const TAccountOptions& options, const QString& userName, const OrderKind& kind,
                    const OrderDraft& draft);

// Creates, saves and approves an order (the demonstration account set is built through this); the
// step's result, its orderNo the new order's number. Throws as CreateOrder.
documents::StepResult CreateAndApproveOrder(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                            const OrderKind& kind, const OrderDraft& draft);

} // namespace lumora::trade
