#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include "documents/postings/step/DocumentStep.h"
#include "platform/dataset/DataSet.h"
#include "trade/checks/CheckKind.h"

namespace lumora::db {
class Connection;
}

// The business rules of purchase receipts and sales deliveries, written once for both sides and
// callable without a window: the import of a source order or return order, the save, and the
// postings of approval, un-approval and red reversal.
namespace lumora::trade {

// InOutTypeNo: goods received from the supplier or delivered to the client, or sent back.
inline constexpr int kCheckForward = 1;
inline constexpr int kCheckReturn = 2;

// The stock type of a combo item (0, 1) and back; 0 and -1 for anything else.
int CheckTypeOfItem(int item);
int CheckItemOfType(const QVariant& type);

// "请选择【入库类型】" (出库类型 on the sales side), translated.
QString CheckTypeRequiredMessage(const CheckKind& kind);

// The header's stock type: 1 or 2, 0 for anything else (a document stored without one).
int CheckTypeOf(const data::DataSet& header);

// The pick-list condition of an import: approved, unfinished, unstopped sources of the partner and
// warehouse (each when given) that are neither red copies nor reversed.
QString ImportSourceCondition(const CheckKind& kind, const QString& partnerNo, const QString& storeNo);

// Fills the document from the source of the stock type (1: an order, 2: a return order): the
// header's partner, warehouse, department and salesman with their names, BillOrderNo and Memo; the
// lines replaced by the source lines still open (quantity less what was received or delivered),
// numbered from 1 and linked to their source line. Only the fields the datasets have are written;
// the header must be in edit. False (nothing changed) when the source does not exist.
bool ImportCheckSource(db::Connection& connection, const CheckKind& kind, int type, const QString& sourceNo, data::DataSet& header,
                       data::DataSet& lines);
// The same import as columns by name for documents::DocumentService::Save: the values written
// (Null ones left out) added to `header`, the source lines appended to `lines`.
bool ImportCheckSource(db::Connection& connection, const CheckKind& kind, int type, const QString& sourceNo, QVariantMap& header,
                       QList<QVariantMap>& lines);

// The postings of all three steps of the kind (told apart by the context's kind; the account
// set's options from the context): stock and cost, the partner's balance or the payment generated
// by settling at once with the settlement account, the source's progress and the last purchase
// price. Approval is refused without a stock type, on the sales side unless allowed for a price
// below cost, and for a source that is gone, not approved, reversed, finished or stopped (read
// under the source's locks, RefuseClosedSourcesLater);
// un-approval of a document that a payment settled.
void PostCheck(const CheckKind& kind, const documents::PostingContext& context, data::DataSet& header, data::DataSet& lines);

// The deliveries the retail day-end stores approved, each with the receipt generated with it: their
// remark (not translated) and maker. Such a delivery stands for tickets that stay settled, so its
// un-approval and red reversal are refused ("该单由零售日结生成，不能反审核或冲红。"): the sale would
// vanish from stock and account while its tickets could not be settled again.
QString RetailSettlementMemo();
QString RetailSettlementOperator();
// Refuses the step when the stored delivery `orderNo` is one of them: a statement of the open
// transaction whose check raises the refusal when its answer comes back (Connection::executeLater).
void RefuseRetailSettlementLater(db::Connection& connection, const QString& orderNo);

} // namespace lumora::trade
