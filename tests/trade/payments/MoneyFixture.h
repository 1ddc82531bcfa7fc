#pragma once

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include "platform/db/Posting.h"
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

    // The partners' balances and advances and the accounts' balances, as text.
    QStringList balances() { return collect(false); }
    // Those and the settled amounts of every document, as text.
    QStringList figures() { return collect(true); }

private:
    QStringList collect(bool documents)
    {
        QStringList all;
        const auto rows = [&](const QString& sql) {
            QSqlQuery query(conn().database());
            query.setNumericalPrecisionPolicy(QSql::HighPrecision);
            query.exec(sql);
            while (query.next()) {
                QStringList row;
                for (int i = 0; i < query.record().count(); ++i) {
                    const QVariant v = query.value(i);
                    row << (i == 0 ? v.toString() : db::moneyFromDatabase(v).toString(4));
                }
                all << row.join(QLatin1Char('|'));
            }
        };
        rows(QStringLiteral("SELECT SupplierNo, NeedPay, AdvanceAmount FROM JBSupplier ORDER BY SupplierNo"));
        rows(QStringLiteral("SELECT ClientNo, NeedRecive, AdvanceAmount FROM JBClient ORDER BY ClientNo"));
        rows(QStringLiteral("SELECT AccSubjectNo, Amount FROM JBAccountDetail ORDER BY AccSubjectNo"));
        for (const char* table : {"CKJHCheck", "CKXSCheck", "JHExpense", "XSExpense"})
            if (documents)
                rows(QStringLiteral("SELECT OrderNo, PayAmount, AdjustAmount FROM %1 WHERE COALESCE(RedFlag,0)=0 ORDER BY OrderNo")
                     .arg(QLatin1String(table)));
        return all;
    }

protected:
    TAccountOptions options;
    const QString user = QStringLiteral("system");
};

} // namespace lumora::test
