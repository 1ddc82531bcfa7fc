#pragma once

#include <QList>
#include <QString>

#include "framework/session/LoginContext.h"
#include "platform/db/Connection.h"
#include "documents/service/DocumentService.h"
#include "trade/returns/ReturnOrderKind.h"

// The masters and orders the return-order suites load from: warehouse "W1", supplier "S1",
// client "C1", goods "G1" (cost 5) and "G2" (cost 2) with 100 of each in stock, and an approved
// order of each side ("PO1" purchase, "SO1" sales) with three lines:
//   1  G1  ordered 10, received (delivered) 6, returned 2 before, price 8, tax 13 %
//   2  G2  ordered 5, nothing received
//   7  G2  ordered 4, received 4, price 2.5, no tax, a package of UnitRate 0.5
namespace lumora::test {

void CreateReturnFixture(db::Connection& connection);

// The order of the side: "PO1" or "SO1".
QString SourceOrderOf(const trade::ReturnOrderKind& kind);

TAccountOptions ReturnOptions();

// A return order as the suites state it: loaded from an order, or typed lines when none is named.
struct ReturnDraftLine {
    QString goodsNo;
    double quantity = 0;
    double price = 0;
    double taxRate = 0;
};
struct ReturnDraft {
    QString partnerNo;
    QString storeNo;
    int settleType = 0;
    double preAmount = 0;
    QString rePayType;
    QString sourceOrderNo;
    QList<ReturnDraftLine> lines;
};

// Stores the draft through documents::DocumentService::Save: lines loaded (LoadSourceOrder) or
// completed by the kind, a sales line at its goods' suggested cost.
documents::SaveResult SaveReturnOrder(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                      const trade::ReturnOrderKind& kind, const ReturnDraft& draft);

} // namespace lumora::test
