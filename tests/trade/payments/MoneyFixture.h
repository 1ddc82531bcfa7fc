#pragma once

#include "tests/documents/postings/support/PostingFixture.h"
#include "tests/support/AccountDatabaseTest.h"
#include "trade/payments/PaymentService.h"

namespace lumora::test {

// An account set with a supplier "S1" and a client "C1" (and "S2", "C2" beside them), two expense
// items, and receipts and deliveries to settle inserted as approved rows; the administrator posts.
class MoneyDocumentTest : public AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* no : {"S1", "S2"})
            addSupplier(conn(), QLatin1String(no));
        for (const char* no : {"C1", "C2"})
            addClient(conn(), QLatin1String(no));
        conn().execute(QStringLiteral("INSERT INTO JBExpense (ExpenseNo, ExpenseCode, ExpenseName, TypeNo) VALUES "
                                      "('E1', '101', 'Freight', '00000002'), ('E2', '102', 'Packing', '00000002')"));
        options.OrgDptNo = QStringLiteral("1234");
    }

    // An approved receipt (purchase side) or delivery (sales side) of the partner, on account.
    void addStockDocument(bool purchase, const QString& orderNo, const QString& partnerNo, double amount, int inOutType = 1,
                          const QString& orderDate = QStringLiteral("2026-12-10 09:00:00"))
    {
        conn().execute(QStringLiteral("INSERT INTO %1 (OrderNo, OrderDate, %2, InOutTypeNo, Amount, PayAmount, AdjustAmount, "
                                      "CheckFlag, CheckMan, RedFlag, HasRed, CollateType) VALUES (?, ?, ?, ?, ?, 0, 0, 1, 'system', 0, 0, 0)")
                           .arg(purchase ? QStringLiteral("CKJHCheck") : QStringLiteral("CKXSCheck"),
                                purchase ? QStringLiteral("SupplierNo") : QStringLiteral("ClientNo")),
                       {orderNo, orderDate, partnerNo, inOutType, amount});
    }

    QString money(const QString& sql, const QVariantList& values = {}) { return moneyText(conn(), sql, values); }

    TAccountOptions options;
    const QString user = QStringLiteral("system");
};

} // namespace lumora::test
