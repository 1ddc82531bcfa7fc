/*
 * Operates the language dialog through its buttons and checks what it leaves in the ini file,
 * which message it raises and whether it asks for a restart. Most tests go through switchTo(),
 * which notes in the fixture whether the dialog closed. An answer to the restart question must be
 * scripted before that call, because the question comes up during the click. Each test has its own
 * temporary folder, so no ini file carries over.
 */
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/SwitchLanguageDialog.h"
#include "platform/ini/IniFile.h"
#include "platform/ui/ScriptedMessageService.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace lumora;

class SwitchLanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Only the path is set; no file exists there until writeIni() or the dialog creates it.
        iniPath = dir.filePath(QStringLiteral("ConfigServer.ini"));
    }

    void writeIni(const QString& text)
    {
        QFile file(iniPath);
        // A failed ASSERT returns from this helper only, and the calling test runs on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    // Shows the dialog, picks a language and presses OK.
    void switchTo(int language, const QString& path)
    {
        // The callback counts restarts instead of performing one.
        TfrmSwitchLanguage dialog(path, [this] { ++restarts; });
        dialog.show();
        // The preselected button follows the running session, not the ini file, which may be
        // absent.
        EXPECT_EQ(dialog.selectedLanguage(), SessionLanguage());
        (language == LanguageEnglish ? dialog.rbEnglish : dialog.rbChinese)->setChecked(true);
        dialog.suibtSave->click();
        // Read here because the dialog is destroyed on return.
        closed = !dialog.isVisible();
    }

    QTemporaryDir dir;
    QString iniPath;
    int restarts = 0;
    bool closed = false;
    ui::ScriptedMessageService messages;
    ScopedMessageService scoped{messages};
};

TEST_F(SwitchLanguageTest, StoresTheChoiceAndRestartsOnYes)
{
    ScopedSessionLanguage chinese(LanguageChinese);
    writeIni(QStringLiteral("[SysSet]\nservername=.\n[Language]\nLanguageFlag=0\n"));
    messages.answerYes();
    switchTo(LanguageEnglish, iniPath);
    EXPECT_EQ(IniFile(iniPath).readString(QStringLiteral("Language"), QStringLiteral("LanguageFlag")), QStringLiteral("1"));
    // Saving the flag must leave the other sections intact.
    EXPECT_EQ(IniFile(iniPath).readString(QStringLiteral("SysSet"), QStringLiteral("servername")), QStringLiteral("."));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().kind, ui::MessageQuestion);
    EXPECT_EQ(messages.last().title, QStringLiteral("切换语言成功。重新启动系统后才生效。\n是否需要立即重新启动系统？"));
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(closed);
    EXPECT_EQ(SessionLanguage(), LanguageChinese); // the running session keeps its language
}

TEST_F(SwitchLanguageTest, NoKeepsTheProgramRunning)
{
    ScopedSessionLanguage english(LanguageEnglish);
    messages.answerNo();
    switchTo(LanguageChinese, iniPath);
    EXPECT_EQ(IniFile(iniPath).readString(QStringLiteral("Language"), QStringLiteral("LanguageFlag")), QStringLiteral("0"));
    // The question is in the session's English although Chinese was just chosen.
    EXPECT_EQ(messages.last().title,
              QStringLiteral("The language has been switched. It takes effect after the system is restarted.\nRestart the system now?"));
    EXPECT_EQ(restarts, 0);
    EXPECT_TRUE(closed);
}

TEST_F(SwitchLanguageTest, SameLanguageDoesNotRewriteTheFileButStillAsks)
{
    ScopedSessionLanguage english(LanguageEnglish);
    writeIni(QStringLiteral("[Language]\nLanguageFlag=1\n"));
    // Three days back, so that a rewrite would show as a jump to the current time.
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    {
        // The block closes the file before the dialog uses it. ReadWrite, unlike WriteOnly, does
        // not truncate the contents.
        QFile file(iniPath);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    messages.answerNo();
    switchTo(LanguageEnglish, iniPath);
    // Compared in whole seconds, as a file system may keep coarser times than QDateTime.
    EXPECT_EQ(QFileInfo(iniPath).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    EXPECT_EQ(messages.count(), 1);
}

TEST_F(SwitchLanguageTest, UnwritableSettingsReportAnErrorInsteadOfSuccess)
{
    ScopedSessionLanguage chinese(LanguageChinese);
    writeIni(QStringLiteral("[Language]\nLanguageFlag=0\n"));
    // A folder that cannot be made: its name is taken by a file.
    switchTo(LanguageEnglish, iniPath + QStringLiteral("/ConfigServer.ini"));
    // No answer is scripted: the error must be the only message, with no restart question after
    // it.
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().kind, ui::MessageError);
    EXPECT_EQ(restarts, 0);
    EXPECT_FALSE(closed); // the operator may pick again or cancel
}

TEST_F(SwitchLanguageTest, CaptionsFollowTheSessionLanguage)
{
    ScopedSessionLanguage english(LanguageEnglish);
    // An empty callback is enough because only Cancel is clicked.
    TfrmSwitchLanguage dialog(iniPath, {});
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Switch Language"));
    EXPECT_EQ(dialog.suibtSave->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog.suibtCancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(dialog.rbChinese->text(), QStringLiteral("Chinese"));
    EXPECT_TRUE(dialog.rbEnglish->isChecked());
    dialog.suibtCancel->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(messages.count(), 0);
}

} // namespace
