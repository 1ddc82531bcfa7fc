#include <gtest/gtest.h>

#include <QAction>

#include <string>

#include "documents/base/TfrmRootOrder.h"
#include "tests/support/RoadHarness.h"

using namespace lumora;
using namespace lumora::shell;

namespace {

// The administrator on the demonstration set, through the real wizard, with the main window.
class DocumentWalkRoad : public test::RoadHarness {
protected:
    void chooseLogin() override { loginToDemoSet("WalkDemo", QString::fromUtf8("演示帐套")); }

    // What the window offers of the walk and the copy: P previous, N next, C copy.
    static std::string offered(const documents::TfrmRootOrder& w)
    {
        std::string out;
        out += w.bPreOrder->isEnabled() ? 'P' : '-';
        out += w.bNextOrder->isEnabled() ? 'N' : '-';
        out += w.bCopy->isEnabled() ? 'C' : '-';
        return out;
    }
    static QString shown(const documents::TfrmRootOrder& w)
    {
        return w.dtsMain.isEmpty() ? QString() : w.dtsMain.value(QStringLiteral("OrderNo")).toString();
    }
};

// A transfer and a bank document from the menu, through the states an operator takes them: nothing
// shown, the last, a new one cancelled, an edit cancelled, a copy entered and saved, approved and
// reversed. Previous and next are offered exactly where they lead to a document, copy only for a
// shown one, none of them while a document is entered or edited.
TEST_P(DocumentWalkRoad, PreviousNextAndCopyFollowTheShownDocument)
{
    run([&](TfrmMain& main) {
        ASSERT_GE(account().scalar(QStringLiteral("SELECT COUNT(*) FROM CKMove")).toInt(), 2);
        auto* move = openFromMenu<documents::TfrmRootOrder>(main, "NCKMove", "frmCKMove");
        ASSERT_NE(move, nullptr);
        EXPECT_EQ(offered(*move), "PN-") << "no transfer shown";
        move->bLastOrder->trigger();
        const QString lastMove = account().scalar(QStringLiteral("SELECT MAX(OrderNo) FROM CKMove")).toString();
        ASSERT_EQ(shown(*move), lastMove);
        EXPECT_EQ(offered(*move), "P-C");
        move->bAdd->trigger();
        EXPECT_EQ(offered(*move), "---") << "entering";
        move->bCancel->trigger();
        EXPECT_EQ(shown(*move), lastMove);
        EXPECT_EQ(offered(*move), "P-C") << "the last again after a cancelled entry";
        move->bFirOrder->trigger();
        EXPECT_EQ(offered(*move), "-NC");
        // The unapproved transfer, edited and the edit cancelled.
        const QString unapproved =
            account().scalar(QStringLiteral("SELECT MIN(OrderNo) FROM CKMove WHERE COALESCE(CheckFlag,0)=0")).toString();
        ASSERT_FALSE(unapproved.isEmpty());
        while (shown(*move) != unapproved && move->bNextOrder->isEnabled())
            move->bNextOrder->trigger();
        ASSERT_EQ(shown(*move), unapproved);
        const std::string around = offered(*move);
        move->bEdit->trigger();
        EXPECT_EQ(offered(*move), "---") << "editing";
        move->bCancel->trigger();
        EXPECT_EQ(offered(*move), around);

        auto* bank = openFromMenu<documents::TfrmRootOrder>(main, "NCWBank", "frmCWBank");
        ASSERT_NE(bank, nullptr);
        bank->bLastOrder->trigger();
        const QString lastBank = shown(*bank);
        ASSERT_FALSE(lastBank.isEmpty());
        bank->bCopy->trigger();
        EXPECT_EQ(offered(*bank), "---") << "the copy being entered";
        bank->bSave->trigger();
        const QString copy = shown(*bank);
        ASSERT_GT(copy, lastBank) << messages.titles().join(u'|').toStdString();
        EXPECT_EQ(offered(*bank), "P-C") << "the saved copy is the last";
        bank->bCheck->trigger();
        ASSERT_EQ(account().scalar(QStringLiteral("SELECT CheckFlag FROM CWBank WHERE OrderNo=?"), {copy}).toInt(), 1);
        EXPECT_EQ(offered(*bank), "P-C") << "approved";
        messages.answerYes();
        bank->bRed->trigger();
        const QString red = shown(*bank);
        ASSERT_GT(red, copy) << messages.titles().join(u'|').toStdString();
        EXPECT_EQ(offered(*bank), "P-C") << "its red copy";
        bank->bPreOrder->trigger();
        EXPECT_EQ(shown(*bank), copy);
        EXPECT_EQ(offered(*bank), "PNC") << "the reversed one, its red copy after it";
    });
}

LUMORA_INSTANTIATE_BACKENDS(DocumentWalkRoad);

} // namespace
