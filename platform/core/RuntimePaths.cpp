/*
 * Works out where the writable files and the shipped resources lie, from two root folders fixed at
 * construction. The path getters only join a name to a root and do not touch the disk.
 * ensureWritableFolders makes the home and its subfolders, so it belongs before the first write
 * there.
 */
#include "platform/core/RuntimePaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/core/PrivateFiles.h"

namespace lumora {

RuntimePaths::RuntimePaths(QString home, QString installedData)
    : m_home(QDir::cleanPath(std::move(home)))
    , m_installedData(QDir::cleanPath(std::move(installedData)))
{
}

RuntimePaths RuntimePaths::fromEnvironment()
{
    QString home = qEnvironmentVariable("LUMORA_HOME");
    // A variable that is set but empty counts as not set.
    if (home.isEmpty())
        home = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);

    QString data = qEnvironmentVariable("LUMORA_DATA_DIR");
    if (data.isEmpty()) {
        // applicationDirPath needs the QCoreApplication object to exist already.
        const QDir appDir(QCoreApplication::applicationDirPath());
        // This stays the answer when neither candidate is a folder, so the path is never empty.
        data = appDir.filePath(QStringLiteral("Data"));
        for (const QString& candidate : {appDir.filePath(QStringLiteral("Data")), appDir.filePath(QStringLiteral("../Data"))}) {
            if (QFileInfo(candidate).isDir()) {
                data = candidate;
                break;
            }
        }
    }
    return RuntimePaths(home, data);
}

QString RuntimePaths::configIniPath() const { return QDir(m_home).filePath(QStringLiteral("ConfigServer.ini")); }
QString RuntimePaths::dataFolder() const { return QDir(m_home).filePath(QStringLiteral("Data")); }
QString RuntimePaths::tempFolder() const { return QDir(m_home).filePath(QStringLiteral("Temp")); }
QString RuntimePaths::pictureCacheFolder() const { return QDir(m_home).filePath(QStringLiteral("Image")); }
QString RuntimePaths::exportFolder() const { return QDir(m_home).filePath(QStringLiteral("Export")); }

// QDir::filePath returns an absolute name unchanged instead of joining it to the folder.
QString RuntimePaths::installedFile(const QString& name) const { return QDir(m_installedData).filePath(name); }

bool RuntimePaths::ensureWritableFolders() const
{
    for (const QString& folder : {m_home, dataFolder(), tempFolder(), pictureCacheFolder(), exportFolder()}) {
        // The first failure ends the loop; folders made before it stay.
        if (!MakePrivateFolder(folder))
            return false;
    }
    return true;
}

} // namespace lumora
