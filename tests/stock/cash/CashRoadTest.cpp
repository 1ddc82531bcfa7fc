/*
 * Drives the program as a user would, from the menu item to an approved bank document, and then
 * checks the tables behind it. The window is filled through its data sets and actions while the
 * account picker is answered as a real modal dialog. Balances are read before the entry and
 * compared after approval, so the test does not depend on the amounts the account set starts with.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>

#include <functional>

#include "masterdata/pickers/TfrmSelect.h"
#include "stock/cash/TfrmCWBank.h"
#include "tests/documents/postings/support/PostingFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/RoadHarness.h"

using namespace lumora;
using namespace lumora::shell;

namespace {

// The administrator on the default account set, through the real wizard, with the main window.
class CashRoad : public test::RoadHarness {
protected:
    // The parameter's trailing underscore keeps it from hiding account(), the connection used in
    // the body.
    QString balance(const char* account_)
    {
        return test::moneyText(account(), QStringLiteral("SELECT Amount FROM JBAccountDetail WHERE AccSubjectNo=?"), {QLatin1String(account_)});
    }
};

// From the menu item through the real window and the account picker to an approved bank document:
// the half-filled line is not stored, the money moves from cash to the bank.
TEST_P(CashRoad, BankDocumentFromTheMenuToApproval)
{
    run([&](TfrmMain& main) {
        main.clickMenuItem(QStringLiteral("NCWBank"));
        auto* bank = workAreaWindow<stock::cash::TfrmCWBank>(main);
        ASSERT_NE(bank, nullptr);
        EXPECT_EQ(bank->objectName(), QStringLiteral("frmCWBank"));
        const QString cashBefore = balance("00000001");
        const QString bankBefore = balance("00000002");

        bank->bAdd->trigger();
        data::DataSet& lines = bank->dtsDetail;
        ASSERT_EQ(lines.recordCount(), 30);
        const auto pickAccount = [&](int row, const char* codeField, const char* accountNo) {
            SCOPED_TRACE(codeField);
            lines.setRecNo(row);
            // Writing "?" into the code field opens the picker inside setValue, which does not
            // return until the dialog is closed. The handler that chooses the account is therefore
            // passed in first and the action that opens the dialog second.
            test::onModal<masterdata::TfrmSelect>(
                [&](masterdata::TfrmSelect& picker) {
                    ASSERT_TRUE(picker.dtsSelect.locate(QStringLiteral("AccSubjectNo"), QLatin1String(accountNo)));
                    picker.suibtSelect->click();
                },
                [&] { lines.setValue(QLatin1String(codeField), QStringLiteral("?")); });
        };
        pickAccount(0, "OutRePayCode", "00000001");
        pickAccount(0, "InRePayCode", "00000002");
        // Rows count from 0; the row is selected again after the pickers before its amount is
        // written.
        lines.setRecNo(0);
        lines.setValue(QStringLiteral("Amount"), 250.5);
        EXPECT_EQ(lines.value(QStringLiteral("InRePayName")).toString(), QString::fromUtf8("工商银行"));
        // This row gets a source account but no target, so its 9 must stay out of both the line
        // count and the total: 250.5, not 259.5.
        pickAccount(1, "OutRePayCode", "00000002");
        lines.setRecNo(1);
        lines.setValue(QStringLiteral("Amount"), 9.0);

        bank->bSave->trigger();
        const QString orderNo = bank->dtsMain.value(QStringLiteral("OrderNo")).toString();
        ASSERT_FALSE(orderNo.isEmpty());
        EXPECT_EQ(account().scalar(QStringLiteral("SELECT COUNT(*) FROM CWBankDetail WHERE OrderNo=?"), {orderNo}).toInt(), 1);
        EXPECT_EQ(test::moneyText(account(), QStringLiteral("SELECT Amount FROM CWBank WHERE OrderNo=?"), {orderNo}),
                  QStringLiteral("250.5000"));
        // Compared as a number, so trailing zeros in the display do not matter.
        EXPECT_EQ(bank->headerEdit(QStringLiteral("suiDbAmount"))->text().toDouble(), 250.5);

        bank->bCheck->trigger();
        EXPECT_EQ(account().scalar(QStringLiteral("SELECT CheckFlag FROM CWBank WHERE OrderNo=?"), {orderNo}).toInt(), 1);
        EXPECT_EQ(balance("00000001"), (Currency::fromDouble(cashBefore.toDouble()) - Currency::fromDouble(250.5)).toString(4));
        EXPECT_EQ(balance("00000002"), (Currency::fromDouble(bankBefore.toDouble()) + Currency::fromDouble(250.5)).toString(4));
        EXPECT_TRUE(bank->bRed->isEnabled());
        EXPECT_TRUE(bank->bUnCheck->isEnabled());
    });
}

LUMORA_INSTANTIATE_BACKENDS(CashRoad);

} // namespace
