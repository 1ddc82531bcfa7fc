#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace lumora {

// A settings file with the desktop INI semantics the system's files use: sections and keys match
// case-insensitively, values are raw text (no quoting or escaping), the order of sections and keys
// is kept, and the file is UTF-8. Every write is saved at once, as the desktop INI class does.
class IniFile {
public:
    explicit IniFile(QString path);

    const QString& fileName() const { return m_path; }

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    int readInteger(const QString& section, const QString& key, int defaultValue = 0) const;
    bool readBool(const QString& section, const QString& key, bool defaultValue = false) const;

    // Each write returns false when the file could not be saved; the value stays in memory.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;
    bool eraseSection(const QString& section);
    bool deleteKey(const QString& section, const QString& key);

    // Reads the file again, dropping what is in memory.
    void reload();

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };

    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    bool save() const;

    QString m_path;
    std::vector<Section> m_sections;
};

} // namespace lumora
