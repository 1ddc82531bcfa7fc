#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>

#include <functional>

#include "app/LumoraWindows.h"
#include "backoffice/crm/records/ClientManage.h"
#include "backoffice/crm/records/RecordDialogs.h"
#include "framework/translation/SessionLanguage.h"
#include "reports/templates/ReportPrintService.h"
#include "shell/bridge/LumoraMainWindow.h"
#include "shell/mainwindow/MainForm.h"
#include "tests/shell/startup/StartupFixture.h"
#include "tests/shell/support/RecordingLauncher.h"
#include "tests/shell/support/ShellTables.h"
#include "tests/shell/support/WizardLogin.h"

using namespace lumora;
using namespace lumora::crm;
using namespace lumora::shell;

namespace {

// From the customer menu to a saved contact record: the customer process window, its contact tab
// and the real record dialog.
class CrmRoadTest : public test::StartupFixture {
protected:
    void SetUp() override
    {
        test::StartupFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        startup->setWizardRunner([this](TStartup& s, int page, bool) {
            const WizardOutcome outcome = test::LoginAdministrator(s, page, config.demoDatabaseName);
            test::CreateGoodsTable(s.PADOConnetion1());
            return outcome;
        });
    }

    test::RecordingLauncher launcher;
};

TEST_P(CrmRoadTest, ContactRecordFromTheCustomerMenu)
{
    ScopedSessionLanguage chinese(LanguageChinese);
    reports::ReportPrintService print;
    LumoraMainWindow assembly({}, &launcher);
    app::AssembleLumora(assembly, print);
    RunLumora(*startup, [&](TStartup& s) {
        std::unique_ptr<QWidget> window = assembly.create(s);
        QTimer::singleShot(0, [&] {
            TfrmMain* main = assembly.mainWindow();
            if (!main) {
                ADD_FAILURE() << "no main window";
                QApplication::exit(0);
                return;
            }
            db::Connection& account = startup->PADOConnetion1();
            account.execute(QString::fromUtf8("INSERT INTO KHContactMeans (CMeansNo, CMeansName) VALUES ('rt1', '上门拜访（路测）')"));
            account.execute(QString::fromUtf8("INSERT INTO KHContactKind (CKindNo, CKindNAme) VALUES ('rt1', '售后回访（路测）')"));
            account.execute(QString::fromUtf8("INSERT INTO JBClient (ClientNo, ClientCode, ClientName) VALUES ('RT00000001', 'RT01', '路测超市')"));
            account.execute(QString::fromUtf8("INSERT INTO KHContact (ContactNo, ClientNo, Content) VALUES ('RT00000001', 'RT00000001', '初次拜访')"));
            main->clickMenuItem(QStringLiteral("NKHManage"));
            QCoreApplication::processEvents();
            TfrmClientManage* manage = nullptr;
            for (QMdiSubWindow* sub : main->workArea()->subWindowList())
                if (!manage && sub->widget())
                    manage = qobject_cast<TfrmClientManage*>(sub->widget());
            [&] {
                ASSERT_NE(manage, nullptr);
                ASSERT_TRUE(manage->dtsBaseData.locate(QStringLiteral("ClientCode"), QStringLiteral("RT01")));
                const QString clientNo = manage->currentClientNo();
                data::DataSet& contacts = manage->detailDataSet(0);
                const int before = contacts.recordCount();
                EXPECT_EQ(before, 1);
                bool seen = false;
                QTimer poll;
                poll.setInterval(10);
                QObject::connect(&poll, &QTimer::timeout, [&] {
                    auto* dialog = qobject_cast<TfrmContactEdit*>(QApplication::activeModalWidget());
                    if (!dialog)
                        return;
                    poll.stop();
                    seen = true;
                    dialog->suicmbCMeans->setCurrentIndex(dialog->suicmbCMeans->findData(QStringLiteral("rt1")));
                    Q_EMIT dialog->suicmbCMeans->activated(dialog->suicmbCMeans->currentIndex());
                    dialog->suicmbCKind->setCurrentIndex(dialog->suicmbCKind->findData(QStringLiteral("rt1")));
                    Q_EMIT dialog->suicmbCKind->activated(dialog->suicmbCKind->currentIndex());
                    dialog->suidbContent->setFocus();
                    dialog->suidbContent->setPlainText(QString::fromUtf8("上门了解年货需求"));
                    dialog->suibtSave->click();
                });
                poll.start();
                manage->NAdd->trigger();
                poll.stop();
                EXPECT_TRUE(seen);
                EXPECT_EQ(account.scalar(QString::fromUtf8("SELECT COUNT(*) FROM KHContact WHERE ClientNo=? AND CMeansNo='rt1' "
                                                           "AND Content='上门了解年货需求'"),
                                         {clientNo})
                              .toInt(),
                          1);
                EXPECT_EQ(contacts.recordCount(), before + 1) << "the tab shows the new record";
            }();
            messages.answerYes();
            main->close();
            QApplication::exit(0);
        });
        return window;
    });
}

LUMORA_INSTANTIATE_BACKENDS(CrmRoadTest);

} // namespace
