#pragma once

#include <QString>

namespace lumora {

// Where the program reads and writes its files. The program folder is read-only once installed:
// everything written lives under one writable home, resources shipped with the program are read
// from the installed data folder.
class RuntimePaths {
public:
    // Home and installed data folder given explicitly (tests, tools).
    RuntimePaths(QString home, QString installedData);

    // $LUMORA_HOME, else the user's application data folder; $LUMORA_DATA_DIR, else the first
    // "Data" folder found beside the executable (or one level up, for build trees).
    static RuntimePaths fromEnvironment();

    const QString& home() const { return m_home; }
    QString configIniPath() const;     // ConfigServer.ini
    QString dataFolder() const;        // the SQLite databases
    QString tempFolder() const;        // Temp
    QString pictureCacheFolder() const; // Image
    QString exportFolder() const;      // Export

    // Read-only resources: template sets, upgrade pack, pictures, help pages.
    const QString& installedDataFolder() const { return m_installedData; }
    QString installedFile(const QString& name) const;

    // Creates the writable folders that do not exist yet, readable by the owner only; false when one
    // cannot be created.
    bool ensureWritableFolders() const;

private:
    QString m_home;
    QString m_installedData;
};

} // namespace lumora
