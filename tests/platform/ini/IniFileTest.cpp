/*
 * Exercises an INI reader and writer through real files, so that parsing, the exact bytes saved
 * and the file rights are seen from outside the class. Each test makes its own temporary
 * directory, removed when the test ends, so no state passes between them. Input is either written
 * raw and read through IniFile, or written through IniFile and checked on disk or through a later
 * read.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/ini/IniFile.h"

using lumora::IniFile;

namespace {

// The rights of the group and of everybody else.
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// Opens without text mode, so line endings and UTF-8 bytes reach the comparison unchanged. A path
// that cannot be opened gives an empty array.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

TEST(IniFile, ReadsSectionsAndKeysCaseInsensitivelyWithRawValues)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ConfigServer.ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The byte order mark sits right before the first bracket, so SysSet is found only if the mark
    // is skipped.
    f.write("\xEF\xBB\xBF[SysSet]\r\nServerName=db1:5433\r\nPassWord= \"a=b\" ;x \r\n; comment\r\n[Language]\r\nLanguageFlag=1\r\n"
            "[TileColor]\r\nTop=$00FF8000\r\n");
    // Closing flushes the buffered bytes before IniFile reads the path.
    f.close();

    const IniFile ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("sysset"), QStringLiteral("SERVERNAME")), QStringLiteral("db1:5433"));
    // Only the outer blanks go: the quotes stay, and ;x after the value is not cut off as a
    // comment.
    EXPECT_EQ(ini.readString(QStringLiteral("SysSet"), QStringLiteral("password")), QStringLiteral("\"a=b\" ;x"));
    EXPECT_EQ(ini.readInteger(QStringLiteral("Language"), QStringLiteral("LanguageFlag")), 1);
    EXPECT_EQ(ini.readInteger(QStringLiteral("TileColor"), QStringLiteral("Top")), 0x00FF8000);
    // db1:5433 is not a number, so the default 7 comes back.
    EXPECT_EQ(ini.readInteger(QStringLiteral("SysSet"), QStringLiteral("ServerName"), 7), 7);
    EXPECT_EQ(ini.readString(QStringLiteral("Missing"), QStringLiteral("x"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ini.sections(), (QStringList{QStringLiteral("SysSet"), QStringLiteral("Language"), QStringLiteral("TileColor")}));
}

TEST(IniFile, WritesKeepOrderAndSurviveReload)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/AutoConfig.ini"));
    {
        IniFile ini(path);
        // The folder sub does not exist yet, so this first write has to create it.
        EXPECT_TRUE(ini.writeString(QStringLiteral("Main"), QStringLiteral("CustomerNo"), QStringLiteral("客户001")));
        EXPECT_TRUE(ini.writeInteger(QStringLiteral("update"), QStringLiteral("Currtime"), 42));
        // Differs from the first write only in case, so it replaces that value in place and the
        // original spelling stays in the file.
        EXPECT_TRUE(ini.writeString(QStringLiteral("MAIN"), QStringLiteral("customerno"), QStringLiteral("客户002")));
        EXPECT_TRUE(ini.writeBool(QStringLiteral("Main"), QStringLiteral("Auto"), true));
    }
    EXPECT_EQ(readAll(path), QByteArray("[Main]\r\nCustomerNo=客户002\r\nAuto=1\r\n\r\n[update]\r\nCurrtime=42\r\n"));

    IniFile again(path);
    EXPECT_TRUE(again.readBool(QStringLiteral("main"), QStringLiteral("auto")));
    EXPECT_TRUE(again.deleteKey(QStringLiteral("Main"), QStringLiteral("Auto")));
    EXPECT_TRUE(again.eraseSection(QStringLiteral("UPDATE")));
    // Drops what is held in memory, so the checks below show that both deletions reached the disk.
    again.reload();
    EXPECT_FALSE(again.valueExists(QStringLiteral("Main"), QStringLiteral("Auto")));
    EXPECT_FALSE(again.sectionExists(QStringLiteral("update")));
    EXPECT_EQ(again.keys(QStringLiteral("Main")), QStringList{QStringLiteral("CustomerNo")});
}

TEST(IniFile, FailedSaveIsReportedAndKeepsValueInMemory)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A regular file stands where the parent folder would have to be, so the save cannot succeed.
    IniFile ini(dir.filePath(QStringLiteral("file/inside.ini")));
    EXPECT_FALSE(ini.writeString(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c")));
    EXPECT_EQ(ini.readString(QStringLiteral("A"), QStringLiteral("b")), QStringLiteral("c"));
}

// The settings file holds the server login: a new one (and the folder made for it) is readable by
// its owner only; a file that exists keeps the rights its owner gave it.
TEST(IniFile, NewSettingsFilesAreReadableByTheirOwnerOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("home/ConfigServer.ini"));
    IniFile ini(path);
    ASSERT_TRUE(ini.writeString(QStringLiteral("SysSet"), QStringLiteral("admpsw"), QStringLiteral("secret")));
    EXPECT_EQ(QFileInfo(path).permissions() & kOthers, QFileDevice::Permissions());
    EXPECT_TRUE(QFileInfo(path).permissions() & QFileDevice::ReadOwner);
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("home"))).permissions() & kOthers, QFileDevice::Permissions());

    const QString shared = dir.filePath(QStringLiteral("AutoConfig.ini"));
    QFile f(shared);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QFileDevice::Permissions chosen = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
        | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(shared, chosen));
    ASSERT_TRUE(IniFile(shared).writeString(QStringLiteral("Main"), QStringLiteral("CustomerNo"), QStringLiteral("1")));
    // The mask leaves out owner execute and Qt's separate current-user bits, yet still catches a
    // lost right or one added for group or others.
    EXPECT_EQ(QFileInfo(shared).permissions() & (chosen | kOthers), chosen);
}
