/*
 * Checks where the program's writable folders and installed files lie and what rights the folders
 * get. The paths come either from two environment variables or from a home and a data folder given
 * directly; ensureWritableFolders then makes the folders on disk.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/core/RuntimePaths.h"

using lumora::RuntimePaths;

namespace {

TEST(RuntimePaths, WritableHomeAndInstalledDataComeFromTheEnvironment)
{
    QTemporaryDir home;
    QTemporaryDir data;
    qputenv("LUMORA_HOME", home.path().toUtf8());
    qputenv("LUMORA_DATA_DIR", data.path().toUtf8());
    const RuntimePaths paths = RuntimePaths::fromEnvironment();
    // The variables go before the first check, so a failed check leaves none behind for other
    // tests of the process; the paths must hold their values by now.
    qunsetenv("LUMORA_HOME");
    qunsetenv("LUMORA_DATA_DIR");

    EXPECT_EQ(paths.home(), home.path());
    EXPECT_EQ(paths.configIniPath(), home.filePath(QStringLiteral("ConfigServer.ini")));
    EXPECT_EQ(paths.installedFile(QStringLiteral("Vesk.dat")), data.filePath(QStringLiteral("Vesk.dat")));
    ASSERT_TRUE(paths.ensureWritableFolders());
    for (const QString& folder : {paths.dataFolder(), paths.tempFolder(), paths.pictureCacheFolder(), paths.exportFolder()}) {
        EXPECT_TRUE(folder.startsWith(home.path())) << folder.toStdString();
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    }
}

// The folders hold the account sets with the operators' passwords: the program makes them
// readable by the owner only (0700), parents it has to make included.
TEST(RuntimePaths, TheWritableFoldersAreMadeForTheOwnerOnly)
{
    QTemporaryDir parent;
    // Neither new nor new/home exists yet, so both have to be made, and the rights of new are
    // checked along with those below it.
    const RuntimePaths paths(parent.filePath(QStringLiteral("new/home")), parent.filePath(QStringLiteral("data")));
    ASSERT_TRUE(paths.ensureWritableFolders());
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    for (const QString& folder : {parent.filePath(QStringLiteral("new")), paths.home(), paths.dataFolder(), paths.tempFolder(),
                                  paths.pictureCacheFolder(), paths.exportFolder()}) {
        const QFileDevice::Permissions rights = QFileInfo(folder).permissions();
        EXPECT_EQ(rights & others, QFileDevice::Permissions()) << folder.toStdString();
        // Without the execute right even the owner could not enter the folder.
        EXPECT_TRUE(rights & QFileDevice::ExeOwner) << folder.toStdString();
    }
}

} // namespace
