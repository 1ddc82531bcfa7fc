#pragma once

#include <QString>

#include "platform/db/Connection.h"
#include "tests/documents/postings/support/PostingFixture.h"
#include "trade/orders/OrderSteps.h"

// Masters of the order suites: warehouse "W1", supplier "S1", client "C1", goods "G1"
// and "G2" (cost 50), the settlement account "00000002" of the account set.
namespace lumora::test {

inline void AddOrderMasters(db::Connection& connection)
{
    addStore(connection, QStringLiteral("W1"));
    addSupplier(connection, QStringLiteral("S1"));
    addClient(connection, QStringLiteral("C1"));
    addGoods(connection, QStringLiteral("G1"), 50);
    addGoods(connection, QStringLiteral("G2"), 50);
}

inline const QString kAccount = QStringLiteral("00000002");

// An order of 1,000.00: 10 × G1 at 60 and 5 × G2 at 80, 300 prepaid.
inline trade::OrderDraft OrderOfAThousand(const trade::OrderKind& kind, int settleType)
{
    trade::OrderDraft draft;
    draft.partnerNo = kind.purchase() ? QStringLiteral("S1") : QStringLiteral("C1");
    draft.storeNo = QStringLiteral("W1");
    draft.orderDate = QDate(2026, 12, 1);
    draft.settleType = settleType;
    draft.preAmount = settleType == trade::kSettlePrepay ? 300 : 0;
    draft.rePayType = settleType == trade::kSettlePrepay || settleType == trade::kSettleStockAndPay ? kAccount : QString();
    draft.lines = {{QStringLiteral("G1"), 10, 60}, {QStringLiteral("G2"), 5, 80}};
    return draft;
}

inline TAccountOptions OrderOptions()
{
    TAccountOptions options;
    options.GetBillType = 1;
    options.OrderNoLength = 6;
    options.OrgDptNo = QStringLiteral("1234");
    options.MinusStorage = false;
    options.UnderCostSale = true;
    return options;
}

} // namespace lumora::test
