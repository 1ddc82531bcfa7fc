/*
 * Drives the customer process window inside the running main form, from the menu click to the
 * stored contact row. Both tests insert their means, kind, client and contact rows straight into
 * the account database, open the window with NKHManage and locate client RT01. Triggering an
 * action then blocks while the modal contact dialog is up, so a polling timer started beforehand
 * fills in the dialog and ends it. Flags set inside the timer callback, the recorded messages and
 * direct SQL are checked once the trigger has returned.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>

#include "backoffice/crm/records/ClientManage.h"
#include "backoffice/crm/records/RecordDialogs.h"
#include "framework/translation/SessionLanguage.h"
#include "tests/support/RoadHarness.h"

using namespace lumora;
using namespace lumora::crm;
using namespace lumora::shell;

namespace {

// From the customer menu to a saved contact record: the customer process window, its contact tab
// and the real record dialog.
class CrmRoadTest : public test::RoadHarness {
protected:
    // Set in the constructor because gtest constructs the fixture before it calls SetUp or the
    // test body, so the flag is in place whenever the harness reads it.
    CrmRoadTest() { goodsTable = true; }
};

TEST_P(CrmRoadTest, ContactRecordFromTheCustomerMenu)
{
    ScopedSessionLanguage chinese(LanguageChinese);
    run([&](TfrmMain& shown) {
        TfrmMain* main = &shown;
        db::Connection& account = startup->PADOConnetion1();
        account.execute(QString::fromUtf8("INSERT INTO KHContactMeans (CMeansNo, CMeansName) VALUES ('rt1', '上门拜访（路测）')"));
        account.execute(QString::fromUtf8("INSERT INTO KHContactKind (CKindNo, CKindNAme) VALUES ('rt1', '售后回访（路测）')"));
        account.execute(QString::fromUtf8("INSERT INTO JBClient (ClientNo, ClientCode, ClientName) VALUES ('RT00000001', 'RT01', '路测超市')"));
        // This contact gives the tab a known starting count of 1. It has no means and different
        // content, so the final query cannot match it.
        account.execute(QString::fromUtf8("INSERT INTO KHContact (ContactNo, ClientNo, Content) VALUES ('RT00000001', 'RT00000001', '初次拜访')"));
        main->clickMenuItem(QStringLiteral("NKHManage"));
        QCoreApplication::processEvents();
        auto* manage = workAreaWindow<TfrmClientManage>(*main);
        // A failing ASSERT returns from the enclosing function, here this inner lambda, and
        // nothing in the run callback follows it.
        [&] {
            ASSERT_NE(manage, nullptr);
            // Makes RT01 the current client, which currentClientNo and the contact tab then go by.
            ASSERT_TRUE(manage->dtsBaseData.locate(QStringLiteral("ClientCode"), QStringLiteral("RT01")));
            const QString clientNo = manage->currentClientNo();
            data::DataSet& contacts = manage->detailDataSet(0);
            const int before = contacts.recordCount();
            EXPECT_EQ(before, 1);
            bool seen = false;
            QTimer poll;
            poll.setInterval(10);
            // Ticks arrive from the dialog's own event loop while trigger() is still waiting
            // below. A tick that finds no contact dialog returns, and the next one looks again 10
            // ms later.
            QObject::connect(&poll, &QTimer::timeout, [&] {
                auto* dialog = qobject_cast<TfrmContactEdit*>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                // Stopped before the dialog is worked, so a tick during any nested event handling
                // cannot enter this callback a second time.
                poll.stop();
                seen = true;
                dialog->suicmbCMeans->setCurrentIndex(dialog->suicmbCMeans->findData(QStringLiteral("rt1")));
                // Qt emits activated for a choice made by the user, not for setCurrentIndex, so
                // the signal is sent by hand for handlers that listen to it.
                Q_EMIT dialog->suicmbCMeans->activated(dialog->suicmbCMeans->currentIndex());
                dialog->suicmbCKind->setCurrentIndex(dialog->suicmbCKind->findData(QStringLiteral("rt1")));
                Q_EMIT dialog->suicmbCKind->activated(dialog->suicmbCKind->currentIndex());
                dialog->suidbContent->setFocus();
                dialog->suidbContent->setPlainText(QString::fromUtf8("上门了解年货需求"));
                // The save has to close the dialog, since nothing else here does and trigger()
                // waits for that.
                dialog->suibtSave->click();
            });
            poll.start();
            manage->NAdd->trigger();
            // If no dialog came up the timer is still running here, and seen is still false.
            poll.stop();
            EXPECT_TRUE(seen);
            // The client number was read before the dialog opened, so a match shows that the
            // record went to the client selected in the window.
            EXPECT_EQ(account.scalar(QString::fromUtf8("SELECT COUNT(*) FROM KHContact WHERE ClientNo=? AND CMeansNo='rt1' "
                                                       "AND Content='上门了解年货需求'"),
                                     {clientNo})
                          .toInt(),
                      1);
            EXPECT_EQ(contacts.recordCount(), before + 1) << "the tab shows the new record";
        }();
    });
}

// A next contact date its edit cannot read stops the save of a new record and of an edited one:
// the message, the dialog open on the date, nothing stored, the record keeping its date.
TEST_P(CrmRoadTest, AnUnreadableNextDateStopsTheSave)
{
    // The message title compared below is Chinese, so the session language must stay set for the
    // whole run.
    ScopedSessionLanguage chinese(LanguageChinese);
    run([&](TfrmMain& main) {
        db::Connection& account = startup->PADOConnetion1();
        account.execute(QString::fromUtf8("INSERT INTO KHContactMeans (CMeansNo, CMeansName) VALUES ('rt1', '上门拜访（路测）')"));
        account.execute(QString::fromUtf8("INSERT INTO KHContactKind (CKindNo, CKindNAme) VALUES ('rt1', '售后回访（路测）')"));
        account.execute(QString::fromUtf8("INSERT INTO JBClient (ClientNo, ClientCode, ClientName) VALUES ('RT00000001', 'RT01', '路测超市')"));
        // Means, kind and content are filled in, so during the edit pass the date is the one field
        // the test changes.
        account.execute(QString::fromUtf8("INSERT INTO KHContact (ContactNo, ClientNo, CMeansNo, CKindNo, Content, NextDdate) "
                                          "VALUES ('RT00000001', 'RT00000001', 'rt1', 'rt1', '初次拜访', '2026-12-20 00:00:00')"));
        main.clickMenuItem(QStringLiteral("NKHManage"));
        QCoreApplication::processEvents();
        auto* manage = workAreaWindow<TfrmClientManage>(main);
        ASSERT_NE(manage, nullptr);
        ASSERT_TRUE(manage->dtsBaseData.locate(QStringLiteral("ClientCode"), QStringLiteral("RT01")));
        ASSERT_EQ(manage->detailDataSet(0).recordCount(), 1);
        // The add pass must store nothing, so the edit pass still finds the single seeded contact
        // and both can expect a count of 1.
        for (QAction* action : {manage->NAdd, manage->NEdit}) {
            SCOPED_TRACE(action->text().toStdString());
            // The title check compares the whole list, so titles from the previous pass must be
            // gone.
            messages.clear();
            bool seen = false;
            bool stayed = false;
            bool onTheDate = false;
            QTimer poll;
            poll.setInterval(10);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                auto* dialog = qobject_cast<TfrmContactEdit*>(QApplication::activeModalWidget());
                if (!dialog)
                    return;
                poll.stop();
                seen = true;
                // A widget receives the keyboard focus once its window is active, so this comes
                // before the focus changes and key clicks.
                dialog->activateWindow();
                if (!QTest::qWaitForWindowActive(dialog))
                    return;
                // A new record starts without these values. Filling them in leaves the date as the
                // reason for the refusal.
                if (action == manage->NAdd) {
                    dialog->suicmbCMeans->setCurrentIndex(dialog->suicmbCMeans->findData(QStringLiteral("rt1")));
                    Q_EMIT dialog->suicmbCMeans->activated(dialog->suicmbCMeans->currentIndex());
                    dialog->suicmbCKind->setCurrentIndex(dialog->suicmbCKind->findData(QStringLiteral("rt1")));
                    Q_EMIT dialog->suicmbCKind->activated(dialog->suicmbCKind->currentIndex());
                    dialog->suidbContent->setFocus();
                    dialog->suidbContent->setPlainText(QString::fromUtf8("上门了解年货需求"));
                }
                dialog->suidbNextDate->setFocus();
                // With the old text selected, the typed date replaces it instead of being inserted
                // into it.
                dialog->suidbNextDate->selectAll();
                QTest::keyClicks(dialog->suidbNextDate, QStringLiteral("2026-12-32"));
                // F5 asks for the save while the focus is still in the date edit, so no focus
                // change comes between typing and saving.
                QTest::keyClick(dialog->suidbNextDate, Qt::Key_F5);
                // Both states are read before done() closes the dialog and are checked after
                // trigger() returns.
                stayed = dialog->isVisible();
                onTheDate = dialog->focusWidget() == dialog->suidbNextDate;
                // Ends the modal loop so that trigger() can return. The call goes through QDialog,
                // where done is public, and as a virtual it still reaches an override.
                static_cast<QDialog*>(dialog)->done(QDialog::Rejected);
            });
            poll.start();
            action->trigger();
            poll.stop();
            EXPECT_TRUE(seen);
            EXPECT_EQ(messages.titles(), QStringList{QString::fromUtf8("日期格式不正确：2026-12-32")});
            EXPECT_TRUE(stayed);
            EXPECT_TRUE(onTheDate);
            EXPECT_EQ(account.scalar(QStringLiteral("SELECT COUNT(*) FROM KHContact")).toInt(), 1);
            // With the count at 1, these two queries need no WHERE to read the seeded contact.
            EXPECT_EQ(account.scalar(QStringLiteral("SELECT NextDdate FROM KHContact")).toString(), QStringLiteral("2026-12-20 00:00:00"));
            EXPECT_EQ(account.scalar(QStringLiteral("SELECT Content FROM KHContact")).toString(), QString::fromUtf8("初次拜访"));
        }
    });
}

LUMORA_INSTANTIATE_BACKENDS(CrmRoadTest);

} // namespace
