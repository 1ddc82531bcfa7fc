#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <functional>

#include "app/LumoraWindows.h"
#include "backoffice/crm/share/ClientOwnerWizard.h"
#include "framework/translation/SessionLanguage.h"
#include "platform/ini/IniFile.h"
#include "reports/templates/ReportPrintService.h"
#include "shell/bridge/LumoraMainWindow.h"
#include "shell/mainwindow/MainForm.h"
#include "shell/startup/AccountCatalogue.h"
#include "tests/shell/startup/StartupFixture.h"
#include "tests/shell/support/RecordingLauncher.h"
#include "tests/shell/support/WizardLogin.h"
#include "tests/support/DemoSetTest.h"
#include "tests/support/ScriptedDialogService.h"

using namespace lumora;
using namespace lumora::shell;

namespace {

// The program on the demonstration account set, the administrator logged in through the wizard.
class ShareClientRoad : public test::StartupFixture {
protected:
    void run(const std::function<void(TfrmMain&)>& drive)
    {
        IniFile(home.filePath(QStringLiteral("ConfigServer.ini")))
            .writeString(QStringLiteral("Language"), QStringLiteral("LanguageFlag"), QString::number(LanguageChinese));
        const QString demoSet = name("Yszt");
        startup->setWizardRunner([demoSet](TStartup& s, int page, bool) {
            QString error;
            EXPECT_TRUE(CreateAccountSet(s.catalogue(), QString::fromUtf8("演示帐套"), demoSet, test::BuiltDataFile(QStringLiteral("yszt.dat")),
                                         false, QString(), &error))
                << error.toStdString();
            return test::LoginAdministrator(s, page, demoSet);
        });
        test::RecordingLauncher launcher;
        test::ScriptedDialogService dialogs;
        reports::ReportPrintService print;
        LumoraMainWindow assembly({}, &launcher);
        assembly.setDialogService(&dialogs);
        app::AssembleLumora(assembly, print);
        RunLumora(*startup, [&](TStartup& s) {
            account = &s.PADOConnetion1();
            std::unique_ptr<QWidget> window = assembly.create(s);
            QTimer::singleShot(0, [&] {
                if (TfrmMain* main = assembly.mainWindow())
                    drive(*main);
                else
                    ADD_FAILURE() << "no main window";
                messages.answerYes();
                if (TfrmMain* main = assembly.mainWindow())
                    main->close();
                QApplication::exit(0);
            });
            return window;
        });
    }

    static crm::TfrmClientOwnerWizard* openWizard(TfrmMain& main)
    {
        // Windows closed are gone once their deletion ran.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
        for (QMdiSubWindow* sub : main.workArea()->subWindowList())
            if (auto* wizard = qobject_cast<crm::TfrmClientOwnerWizard*>(sub->widget()))
                return wizard;
        return nullptr;
    }

    db::Connection* account = nullptr;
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
        EXPECT_EQ(wizard->dtsClient.recordCount(), account->scalar(QStringLiteral("SELECT COUNT(*) FROM JBClient")).toInt())
            << "the administrator sees every client";
        const int before = account->scalar(QStringLiteral("SELECT COUNT(*) FROM KHOPChange")).toInt();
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
        EXPECT_EQ(account->scalar(QStringLiteral("SELECT COUNT(*) FROM KHOPChange")).toInt(), before + 1);
        EXPECT_EQ(account->scalar(QStringLiteral("SELECT NewOpName FROM KHOPChange WHERE ClientNo='1111000001'")).toString(),
                  QString::fromUtf8("张三"));
        EXPECT_EQ(account->scalar(QStringLiteral("SELECT COALESCE(OperatorRight,'') FROM JBClient WHERE ClientNo='1111000001'")).toString(),
                  QString());
    });
}

LUMORA_INSTANTIATE_BACKENDS(ShareClientRoad);

} // namespace
