/*
 * Runs a full account set reset through the main window, once for each language on every backend
 * the suite is instantiated with. A pass logs in to its demonstration set, counts the receipts and
 * starts the reset dialog from the menu with a scripted yes. It then compares two listings of the
 * backup folder to find the new copy, and counts the receipts in the emptied set and in that copy.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>

#include "backoffice/admin/AccountWindows.h"
#include "framework/translation/SessionLanguage.h"
#include "tests/support/OnModal.h"
#include "tests/support/RoadHarness.h"

using namespace lumora;
using namespace lumora::shell;

namespace {

class AdminRoad : public test::RoadHarness {};

// From the menu on the demonstration set, in both languages: 系统管理 › 系统重建 › 开始重建 › 是. The
// set is emptied; the closing box reads as a sentence of the screen's language and names a copy that
// holds the set's documents as they were.
TEST_P(AdminRoad, AResetFromTheMenuNamesACopyHoldingTheSetAsItWas)
{
    ScopedSessionLanguage restore(LanguageChinese);
    const struct {
        int language;
        const char* base;
        const char* accountName;
        const char* closing;
    } cases[] = {
        {LanguageChinese, "ResetDemo", "演示帐套", "系统重建完毕!重建前的帐套数据已保存为：%1"},
        {LanguageEnglish, "ResetDemoEn", "Demo", "System Reset Finished! The account set as it was before the reset was saved as: %1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        chooseLanguage(c.language);
        loginToDemoSet(c.base, QString::fromUtf8(c.accountName));
        run([&](TfrmMain& main) {
            db::Connection& account = startup->PADOConnetion1();
            const QVariant receipts = account.scalar(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck"));
            // With no receipts the later checks for zero and for an equal count would prove
            // nothing. A failed ASSERT leaves only this lambda, so the other language still runs.
            ASSERT_GT(receipts.toInt(), 0);
            const QDir folder(home.filePath(QStringLiteral("Backup")));
            // Copies from an earlier pass may already be here. With a.dat before and a.dat and
            // b.dat after, removing the earlier names leaves b.dat as this reset's copy.
            const QStringList before = folder.entryList({QStringLiteral("*.dat")}, QDir::Files);
            messages.clear();
            // The question comes up inside the modal call below, so its answer has to be queued
            // first.
            messages.answerYes();
            EXPECT_TRUE(test::driveModal<admin::TfrmSysTemReset>([&] { main.clickMenuItem(QStringLiteral("NXTClearData")); },
                                                                 [](admin::TfrmSysTemReset& reset) { reset.btnStart->click(); }));
            QStringList kept = folder.entryList({QStringLiteral("*.dat")}, QDir::Files);
            for (const QString& earlier : before)
                kept.removeOne(earlier);
            ASSERT_EQ(kept.size(), 1);
            EXPECT_EQ(messages.last().title, QString::fromUtf8(c.closing).arg(QDir::toNativeSeparators(folder.filePath(kept.first()))));
            EXPECT_EQ(account.scalar(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck")).toInt(), 0);
            // Opening the file itself makes the count independent of the live connection, which
            // has just returned 0.
            db::ConnectionParams params = db::ConnectionParams::sqliteFile(folder.filePath(kept.first()));
            params.readOnly = true;
            db::Connection copy(params, QStringLiteral("kept-copy"));
            ASSERT_TRUE(copy.open());
            EXPECT_EQ(copy.scalar(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck")).toInt(), receipts.toInt());
        });
    }
}

LUMORA_INSTANTIATE_BACKENDS(AdminRoad);

} // namespace
