#pragma once

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include "platform/db/Connection.h"
#include "tests/documents/postings/support/PostingFixture.h"
#include "trade/orders/OrderSteps.h"

// Masters and figures of the order suites: warehouse "W1", supplier "S1", client "C1", goods "G1"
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

// Every figure an approval moves and its un-approval or red reversal must leave as it was: stock
// and cost rows, goods' costs, partner and account balances, the progress of the orders that are
// not red copies. One text per row.
inline QStringList OrderLedger(db::Connection& connection)
{
    const QStringList queries{
        QStringLiteral("SELECT StoreNo, GoodsNo, Quantity, CostPrice, Amount FROM CKCurrStore ORDER BY StoreNo, GoodsNo"),
        QStringLiteral("SELECT GoodsNo, CostPrice FROM JBGoods ORDER BY GoodsNo"),
        QStringLiteral("SELECT SupplierNo, NeedPay, AdvanceAmount FROM JBSupplier ORDER BY SupplierNo"),
        QStringLiteral("SELECT ClientNo, NeedRecive, AdvanceAmount FROM JBClient ORDER BY ClientNo"),
        QStringLiteral("SELECT AccSubjectNo, Amount FROM JBAccountDetail ORDER BY AccSubjectNo"),
        QStringLiteral("SELECT d.OrderNo, d.SerialNo, d.InStoreQty, d.ReturnQty, h.FinishFlag FROM JHOrderDetail d JOIN JHOrder h "
                       "ON h.OrderNo=d.OrderNo WHERE COALESCE(h.RedFlag,0)=0 ORDER BY d.OrderNo, d.SerialNo"),
        QStringLiteral("SELECT d.OrderNo, d.SerialNo, d.OutStoreQty, d.ReturnQty, h.FinishFlag FROM XSOrderDetail d JOIN XSOrder h "
                       "ON h.OrderNo=d.OrderNo WHERE COALESCE(h.RedFlag,0)=0 ORDER BY d.OrderNo, d.SerialNo"),
    };
    QStringList rows;
    for (const QString& sql : queries) {
        QSqlQuery query(connection.database());
        query.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!query.exec(sql))
            return {QStringLiteral("failed: ") + sql};
        while (query.next()) {
            QStringList row;
            for (int i = 0; i < query.record().count(); ++i) {
                const QVariant value = query.value(i);
                bool number = false;
                const double d = value.toDouble(&number);
                row << (value.isNull() ? QStringLiteral("0") : (number && i > 0 ? QString::number(d, 'g', 12) : value.toString()));
            }
            rows << row.join(QLatin1Char('|'));
        }
    }
    return rows;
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
