#include <gtest/gtest.h>

#include <QApplication>

#include <functional>

#include "backoffice/crm/share/ClientOwnerWizard.h"
#include "framework/translation/SessionLanguage.h"
#include "tests/support/RoadHarness.h"

using namespace lumora;
using namespace lumora::shell;

namespace {

// The program on the demonstration account set, the administrator logged in through the wizard.
class ShareClientRoad : public test::RoadHarness {
protected:
    void run(const std::function<void(TfrmMain&)>& drive)
    {
        chooseLanguage(LanguageChinese);
        loginToDemoSet("Yszt", QString::fromUtf8("演示帐套"));
        RoadHarness::run(drive);
    }

    static crm::TfrmClientOwnerWizard* openWizard(TfrmMain& main)
    {
        // Windows closed are gone once their deletion ran.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
        return workAreaWindow<crm::TfrmClientOwnerWizard>(main);
    }
};

// From the menu item through the real wizard: the demonstration set's clients, one of them ticked
// and shared with 张三; the log holds the share and the client stays visible to every operator.
TEST_P(ShareClientRoad, ShareAClientFromTheMenu)
{
    run([this](TfrmMain& main) {
        main.clickMenuItem(QStringLiteral("NKHShareClient"));
        QApplication::processEvents();
        crm::TfrmClientOwnerWizard* wizard = openWizard(main);
        ASSERT_NE(wizard, nullptr);
        EXPECT_EQ(wizard->objectName(), QStringLiteral("frmShareClient"));
        EXPECT_EQ(wizard->dtsClient.recordCount(), account().scalar(QStringLiteral("SELECT COUNT(*) FROM JBClient")).toInt())
            << "the administrator sees every client";
        const int before = account().scalar(QStringLiteral("SELECT COUNT(*) FROM KHOPChange")).toInt();
        EXPECT_EQ(before, 3) << "the demonstration set's shares and moves";
        wizard->suiEdtClientCode->setText(QStringLiteral("0001"));
        wizard->suiButton1->click();
        ASSERT_EQ(wizard->dtsClient.recordCount(), 1);
        wizard->suibtAll->click();
        wizard->suibtNext->click();
        ASSERT_TRUE(wizard->dtsOperator.locate(QStringLiteral("UserNo"), QStringLiteral("002")));
        wizard->btSelectOne->click();
        wizard->suibtFinish->click();
        EXPECT_EQ(messages.last().title, QString::fromUtf8("共享客户资料完毕"));
        QApplication::processEvents();
        EXPECT_EQ(openWizard(main), nullptr) << "finishing closes the wizard";
        EXPECT_EQ(account().scalar(QStringLiteral("SELECT COUNT(*) FROM KHOPChange")).toInt(), before + 1);
        EXPECT_EQ(account().scalar(QStringLiteral("SELECT NewOpName FROM KHOPChange WHERE ClientNo='1111000001'")).toString(),
                  QString::fromUtf8("张三"));
        EXPECT_EQ(account().scalar(QStringLiteral("SELECT COALESCE(OperatorRight,'') FROM JBClient WHERE ClientNo='1111000001'")).toString(),
                  QString());
    });
}

LUMORA_INSTANTIATE_BACKENDS(ShareClientRoad);

} // namespace
