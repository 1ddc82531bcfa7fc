/*
 * Gives the expense and payment suites an account set with partners and expense items, and short
 * ways to put documents into it. Receipts and deliveries are written straight into their tables as
 * approved rows, while expenses and payments go through the document service and so meet its
 * checks. The input structs hold what a suite wants to vary, and the create methods turn them into
 * header and line maps for save(). A refused save is thrown, whereas run() hands back the result
 * of a step for the caller to judge.
 */
#pragma once

#include "tests/documents/postings/support/PostingFixture.h"
#include "tests/support/AccountDatabaseTest.h"
#include "documents/service/DocumentService.h"
#include "trade/expenses/ExpenseKind.h"
#include "trade/payments/PaymentService.h"

namespace lumora::test {

// An account set with a supplier "S1" and a client "C1" (and "S2", "C2" beside them), two expense
// items, and receipts and deliveries to settle inserted as approved rows; the administrator posts.
class MoneyDocumentTest : public AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        // The inserts below need the connection, so nothing is added when the base SetUp was
        // skipped or failed.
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
        // Only the table and partner column are put into the text, since names cannot be bound;
        // the values are. PayAmount and AdjustAmount start at 0, so the whole amount is open: a
        // purchase document of 100 for S1 becomes a CKJHCheck row with 100 left to settle.
        // CheckFlag is simply set to 1, without the approval step having run.
        conn().execute(QStringLiteral("INSERT INTO %1 (OrderNo, OrderDate, %2, InOutTypeNo, Amount, PayAmount, AdjustAmount, "
                                      "CheckFlag, CheckMan, RedFlag, HasRed, CollateType) VALUES (?, ?, ?, ?, ?, 0, 0, 1, 'system', 0, 0, 0)")
                           .arg(purchase ? QStringLiteral("CKJHCheck") : QStringLiteral("CKXSCheck"),
                                purchase ? QStringLiteral("SupplierNo") : QStringLiteral("ClientNo")),
                       {orderNo, orderDate, partnerNo, inOutType, amount});
    }

    // Returns the amount as text, so that suites compare the written figure and not a double.
    QString money(const QString& sql, const QVariantList& values = {}) { return moneyText(conn(), sql, values); }

    // An expense and a payment as the suites state them, stored through documents::DocumentService.
    struct ExpenseLine {
        QString expenseNo;
        Currency amount;
        QString memo;
    };
    struct ExpenseInput {
        QString partnerNo;
        QString expenseType = trade::kPartnerAdvanced;
        // Decides two header fields in createExpense: CollateType becomes 1, and rePayType is
        // passed on. When false, a rePayType given here is ignored.
        bool settleNow = false;
        QString rePayType;
        QList<ExpenseLine> lines;
    };
    // Names the document to settle by its number together with tableType, and keeps the amount
    // settled now apart from the adjustment.
    struct PaymentLine {
        QString payOrderNo;
        int tableType = 1;
        Currency nowCollated;
        Currency adjust;
    };
    struct PaymentInput {
        QString partnerNo;
        int payType = 1;
        QString rePayType;
        Currency amount;
        QList<PaymentLine> lines;
    };

    // The stored number; a refusal is thrown as documents::DocumentRefused.
    QString save(const documents::DocumentType& kind, const QVariantMap& header, const QList<QVariantMap>& lines)
    {
        // The service is made anew on each call from the current options, so a suite may change
        // them between two saves.
        const documents::SaveResult saved = documents::DocumentService(conn(), options, user, kind).Save(header, lines);
        // Thrown so that the create methods can return a plain number. A suite that expects a
        // refusal catches it, and elsewhere it fails the test.
        if (!saved.saved())
            throw documents::DocumentRefused(saved.error);
        return saved.orderNo;
    }
    QString createExpense(const trade::ExpenseKind& kind, const ExpenseInput& input)
    {
        QList<QVariantMap> lines;
        for (const ExpenseLine& line : input.lines)
            lines << QVariantMap{{QStringLiteral("ExpenseNo"), line.expenseNo},
                                 {QStringLiteral("Amount"), line.amount.toDouble()},
                                 {QStringLiteral("Memo"), line.memo}};
        // The side of the kind supplies the column names, so one method serves purchase and sales
        // expenses alike.
        return save(kind,
                    {{kind.side->partnerColumn, key(input.partnerNo)},
                     {QStringLiteral("ExpenseType"), input.expenseType},
                     {QStringLiteral("CollateType"), input.settleNow ? 1 : 0},
                     {QStringLiteral("RePayType"), input.settleNow ? key(input.rePayType) : QVariant()},
                     {kind.side->payLinkColumn, QString()}},
                    lines);
    }
    QString createPayment(const trade::PaymentKind& kind, const PaymentInput& input)
    {
        QList<QVariantMap> lines;
        for (const PaymentLine& line : input.lines)
            lines << QVariantMap{{QStringLiteral("PayOrderNo"), line.payOrderNo},
                                 {QStringLiteral("TableType"), line.tableType},
                                 {QStringLiteral("NowCollated"), line.nowCollated.toDouble()},
                                 {QStringLiteral("Adjust"), line.adjust.toDouble()}};
        // The header amount is sent as the suite states it and is not added up from the lines, so
        // a payment whose amount differs from its lines can be expressed. Here RePayType is passed
        // on whenever it is given.
        return save(kind,
                    {{kind.side->partnerColumn, key(input.partnerNo)},
                     {QStringLiteral("PayType"), input.payType},
                     {QStringLiteral("RePayType"), key(input.rePayType)},
                     {QStringLiteral("Amount"), input.amount.toDouble()}},
                    lines);
    }
    documents::StepResult run(const documents::DocumentType& kind, const QString& orderNo, documents::StepKind step)
    {
        return documents::DocumentService(conn(), options, user, kind).Run(step, orderNo);
    }
    // Turns an empty text into a null value, so a key left out is passed as absent and not as an
    // empty string.
    static QVariant key(const QString& value) { return value.isEmpty() ? QVariant() : QVariant(value); }

    TAccountOptions options;
    // The same name that addStockDocument writes as CheckMan, so inserted and saved documents
    // belong to one user.
    const QString user = QStringLiteral("system");
};

} // namespace lumora::test
