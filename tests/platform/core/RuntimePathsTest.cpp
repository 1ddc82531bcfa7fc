#include <gtest/gtest.h>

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

} // namespace
