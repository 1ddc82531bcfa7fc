#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

#include "platform/db/Connection.h"
#include "tests/documents/postings/support/PostingFixture.h"
#include "documents/service/DocumentService.h"
#include "trade/orders/OrderSteps.h"
#include "trade/side/TradeDocument.h"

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

// An order as the suites state it: the header's keys and settlement, goods lines priced before
// discount.
struct OrderDraftLine {
    QString goodsNo;
    double quantity = 0;
    double origPrice = 0;
    double discount = 100; // per cent charged
    double taxRate = 0;    // per cent
};
struct OrderDraft {
    QString orderNo; // typed (numbering mode 2); drawn from the counter when empty
    QString partnerNo;
    QString storeNo;
    QDate orderDate;
    int settleType = trade::kSettleNone;
    double preAmount = 0;
    QString rePayType;
    QList<OrderDraftLine> lines;
};

// Stores the order through documents::DocumentService::Save, its lines completed by the kind.
inline documents::SaveResult SaveOrder(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                       const trade::OrderKind& kind, const OrderDraft& draft)
{
    const auto key = [](const QString& value) { return value.isEmpty() ? QVariant() : QVariant(value); };
    QVariantMap header = trade::NewOrderHeader(*kind.side);
    header.insert({{QStringLiteral("OrderNo"), key(draft.orderNo)},
                   {QStringLiteral("OrderDate"), draft.orderDate.startOfDay()},
                   {kind.side->partnerColumn, key(draft.partnerNo)},
                   {QStringLiteral("StoreNo"), key(draft.storeNo)},
                   {QStringLiteral("RePayType"), key(draft.rePayType)},
                   {QStringLiteral("SettleTypeFlag"), draft.settleType},
                   {QStringLiteral("PreAmount"), draft.preAmount}});
    QList<QVariantMap> lines;
    for (const OrderDraftLine& line : draft.lines)
        lines << kind.completeLine({{QStringLiteral("GoodsNo"), line.goodsNo},
                                    {QStringLiteral("StoreNo"), key(draft.storeNo)},
                                    {QStringLiteral("Quantity"), line.quantity},
                                    {QStringLiteral("OrigPrice"), line.origPrice},
                                    {QStringLiteral("DisCount"), line.discount},
                                    {QStringLiteral("TaxRate"), line.taxRate}});
    return documents::DocumentService(connection, options, userName, kind).Save(header, lines);
}

// An order of 1,000.00: 10 × G1 at 60 and 5 × G2 at 80, 300 prepaid.
inline OrderDraft OrderOfAThousand(const trade::OrderKind& kind, int settleType)
{
    OrderDraft draft;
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
