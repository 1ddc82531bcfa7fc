/*
 * Checks that a refusal for a figure out of range names the header column by its caption and not
 * by its database name. A one-row header is built in memory with a single oversized figure, passed
 * through the document validation, and the message that comes back is examined. One test fixes the
 * exact wording in both languages for chosen columns, and the other goes through each Double
 * column of the listed document types. Nothing is saved on the way.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "documents/service/DocumentService.h"
#include "framework/translation/SessionLanguage.h"
#include "platform/dataset/DataSet.h"
#include "tests/support/AccountDatabaseTest.h"
#include "trade/expenses/ExpenseKind.h"
#include "trade/orders/OrderKind.h"
#include "trade/payments/PaymentKind.h"
#include "trade/returns/ReturnOrderKind.h"

using namespace lumora;

namespace {

class HeaderCaptionsTest : public test::AccountDatabaseTest {
protected:
    // The refusal of a new header of the kind whose column holds a figure beyond money.
    QString refusal(const documents::DocumentType& type, const QString& column)
    {
        data::DataSet header;
        data::DataSet lines;
        // Opened without an order number just to give both data sets the columns of the kind.
        // append() then makes the one header row to validate.
        documents::OpenStoredDocument(conn(), type, QString(), header, lines);
        header.append();
        header.setValue(QStringLiteral("OrderDate"), QStringLiteral("2026-12-10"));
        // 1e300 is still a finite double, so the field can hold it, yet it is far beyond any money
        // amount.
        header.setValue(column, 1e300);
        // The captions are read afresh on each call, so a change of session language between two
        // calls can show in the message.
        return documents::ValidateDocument(type, header, lines, documents::ReadColumnCaptions(conn(), type)).message;
    }
};

// A header column the system fills and no edit shows is named by a caption when a refusal names
// it, never by the column: the Chinese caption on a Chinese screen, its English row on an English one.
TEST_P(HeaderCaptionsTest, SystemFilledColumnsAreNamedByCaption)
{
    // The same column may carry different captions by kind: PayAmount is 已付金额 on a purchase
    // expense but 已收金额 on a sales expense.
    const struct {
        const documents::DocumentType* type;
        const char* column;
        const char* chinese;
        const char* english;
    } cases[] = {
        {&trade::SupplierPayment(), "LastAmount", "【上次余额】数值超出范围！", "[Previous Balance] Value out of range!"},
        {&trade::CustomerReceipt(), "LastAmount", "【上次余额】数值超出范围！", "[Previous Balance] Value out of range!"},
        {&trade::SupplierPayment(), "TAdjustAmount", "【调整金额】数值超出范围！", "[Adjustment] Value out of range!"},
        {&trade::PurchaseExpense(), "PayAmount", "【已付金额】数值超出范围！", "[Paid Amount] Value out of range!"},
        {&trade::PurchaseExpense(), "AdjustAmount", "【调整金额】数值超出范围！", "[Adjustment] Value out of range!"},
        {&trade::SalesExpense(), "PayAmount", "【已收金额】数值超出范围！", "[Amount Received] Value out of range!"},
        {&trade::SalesExpense(), "AdjustAmount", "【调整金额】数值超出范围！", "[Adjustment] Value out of range!"},
        {&trade::SalesOrderKind(), "CKAmount", "【成本金额】数值超出范围！", "[Cost Amount] Value out of range!"},
        {&trade::SalesOrderKind(), "PreAmount", "【预收金额】数值超出范围！", "[Advance Receipt Amount] Value out of range!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type->className.toStdString() + " " + c.column);
        EXPECT_EQ(refusal(*c.type, QLatin1String(c.column)), QString::fromUtf8(c.chinese));
        // Lasts until the end of the loop body, so the next case starts with the Chinese check in
        // Chinese again.
        ScopedSessionLanguage english(LanguageEnglish);
        EXPECT_EQ(refusal(*c.type, QLatin1String(c.column)), QString::fromUtf8(c.english));
    }
}

// Every figure of the trade documents' headers has a caption to be named by.
TEST_P(HeaderCaptionsTest, NoRefusalNamesARawColumn)
{
    const documents::DocumentType* types[] = {&trade::SupplierPayment(), &trade::CustomerReceipt(), &trade::PurchaseExpense(),
                                              &trade::SalesExpense(),    &trade::PurchaseOrderKind(), &trade::SalesOrderKind(),
                                              &trade::PurchaseReturnKind(), &trade::SalesReturnKind()};
    for (const documents::DocumentType* type : types) {
        // This header serves only to list the columns, as refusal() opens one of its own for each
        // figure it tries.
        data::DataSet header;
        data::DataSet lines;
        documents::OpenStoredDocument(conn(), *type, QString(), header, lines);
        for (int column = 0; column < header.fieldCount(); ++column) {
            if (header.fieldAt(column).type() != data::FieldType::Double)
                continue;
            const QString name = header.fieldAt(column).name();
            const QString message = refusal(*type, name);
            // Matches brackets holding Latin letters alone, as 【LastAmount】 would be. A Chinese
            // caption between the same brackets does not match.
            EXPECT_FALSE(message.contains(QRegularExpression(QStringLiteral("【[A-Za-z]+】")))) << type->className.toStdString() << ": "
                                                                                           << message.toStdString();
        }
    }
}

LUMORA_INSTANTIATE_BACKENDS(HeaderCaptionsTest);

} // namespace
