#pragma once

#include <QString>

#include "documents/postings/ledger/LedgerSide.h"

namespace lumora::data {
class DataSet;
}

namespace lumora::documents {

struct PostingContext;

// Documents an approval generates: stored already approved (CheckFlag 1, CheckMan the context's
// user, CheckDate its server date), BillOrderNo the generating document's number. They carry none
// of their own postings: the generating document posts them. The caller takes their numbers
// (NewOrderNo with the generated kind's counter) and stores the links. Every value is bound;
// master keys left empty are stored Null. They join the caller's transaction.
//
// `source` is positioned on the generating document's header; `sourceLines` is walked from its
// first visible row, lines without GoodsNo passed over.

// A receipt (CKJHCheck) or delivery (CKXSCheck) made from an order or a return order: stock type
// (InOutTypeNo) 2 for a return order (context.traits.returnOrder), else 1; settled on approval
// (CollateType 1) when the source's SettleTypeFlag is 3.
void InsertStockDocument(const LedgerSide& side, const PostingContext& context, const data::DataSet& source, const QString& orderNo,
                         const QString& memo);

// Its lines, linked to the source lines (RelatedOrderNo, OrderSerialNo), then the header's Amount
// and CKAmount totalled from them. Stock price: a purchase order's line Price (CKAmount its
// BuyAmount); a return order's, and every sales line's, the goods' cost (CKAmount cost ×
// Quantity).
void InsertStockDocumentLines(const LedgerSide& side, const PostingContext& context, const data::DataSet& sourceLines,
                              const QString& orderNo);

// A supplier payment (JHPay) or customer receipt (XSReceive) of the pay type: Amount the source's
// PreAmount for a prepayment (pay type 2), else its Amount; negated when not positive.
void InsertPayment(const LedgerSide& side, const PostingContext& context, const data::DataSet& source, const QString& orderNo,
                   bool positive, int payType, const QString& memo);

// Its one line settling paidOrderNo, of the table `paidTable` (TableType; a value outside
// PaidTable throws DocumentRefused): NowCollated = Amount = the source's Amount (negated when not
// positive), Adjust 0.
void InsertPaymentLine(const LedgerSide& side, const PostingContext& context, const data::DataSet& source, const QString& payOrderNo,
                       bool positive, const QString& memo, const QString& paidOrderNo, PaidTable paidTable);

} // namespace lumora::documents
