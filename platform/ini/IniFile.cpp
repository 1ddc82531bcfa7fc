/*
 * Keeps a settings file in memory as ordered sections of ordered key and value pairs, filled by
 * reload() when the object is made. Reads go to memory alone and scan it for a name without regard
 * to case. A call that changes something edits memory first and then has save() write the whole
 * file anew, so a failed save leaves memory ahead of the disk until a later save succeeds or
 * reload() drops the change.
 */
#include "platform/ini/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>

#include "platform/core/PrivateFiles.h"

namespace lumora {

namespace {
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

IniFile::IniFile(QString path)
    : m_path(std::move(path))
{
    reload();
}

// A file that cannot be opened leaves the object empty, so reads then give their defaults. Blank
// lines, lines starting with ";" and lines before the first section are not stored, so the next
// save writes the file without them.
void IniFile::reload()
{
    m_sections.clear();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    // Points into m_sections, whose push_back may move the elements; it is therefore taken again
    // after each new section.
    Section* current = nullptr;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')))
            continue;
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            const QString name = trimmed.mid(1, trimmed.size() - 2).trimmed();
            // A section header that appears twice continues the first section of that name instead
            // of opening a second one.
            current = findSection(name);
            if (!current) {
                m_sections.push_back({name, {}});
                current = &m_sections.back();
            }
            continue;
        }
        if (!current)
            continue;
        // Only the first "=" separates, so "path=a=b" gives the key "path" and the value "a=b".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // For a repeated key the last value wins, while the entry keeps its first position and
        // spelling.
        auto it = std::find_if(current->entries.begin(), current->entries.end(),
                               [&](const Entry& e) { return sameName(e.key, key); });
        if (it == current->entries.end())
            current->entries.push_back({key, value});
        else
            it->value = value;
    }
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    auto it = std::find_if(m_sections.begin(), m_sections.end(),
                           [&](const Section& s) { return sameName(s.name, name); });
    return it == m_sections.end() ? nullptr : &*it;
}

// The cast is sound because this overload runs only on a non-const object. The pointer holds until
// a section is added or erased.
IniFile::Section* IniFile::findSection(const QString& name)
{
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

// The default stands for a missing key only; a key present with nothing after "=" gives an empty
// string.
QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    if (const Section* s = findSection(section)) {
        for (const Entry& e : s->entries)
            if (sameName(e.key, key))
                return e.value;
    }
    return defaultValue;
}

// A leading "$" marks hexadecimal: "$1F" gives 31. A missing key, text that is no number and a
// number too large for int all give the default.
int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const QString text = readString(section, key);
    bool ok = false;
    const int value = text.startsWith(QLatin1Char('$')) ? text.mid(1).toInt(&ok, 16) : text.toInt(&ok);
    return ok ? value : defaultValue;
}

// Any number but 0 is true; text such as "yes" is no number and gives the default.
bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

// An existing key keeps its place and spelling; a new key or section goes to the end.
bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    Section* s = findSection(section);
    if (!s) {
        m_sections.push_back({section, {}});
        s = &m_sections.back();
    }
    auto it = std::find_if(s->entries.begin(), s->entries.end(), [&](const Entry& e) { return sameName(e.key, key); });
    if (it == s->entries.end())
        s->entries.push_back({key, value});
    else
        it->value = value;
    return save();
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::sectionExists(const QString& section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    return s && std::any_of(s->entries.begin(), s->entries.end(), [&](const Entry& e) { return sameName(e.key, key); });
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Section& s : m_sections)
        names << s.name;
    return names;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList names;
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            names << e.key;
    return names;
}

// A section that is already absent counts as success, and the file is not written.
bool IniFile::eraseSection(const QString& section)
{
    auto it = std::find_if(m_sections.begin(), m_sections.end(),
                           [&](const Section& s) { return sameName(s.name, section); });
    if (it == m_sections.end())
        return true;
    m_sections.erase(it);
    return save();
}

bool IniFile::deleteKey(const QString& section, const QString& key)
{
    Section* s = findSection(section);
    if (!s)
        return true;
    auto it = std::find_if(s->entries.begin(), s->entries.end(), [&](const Entry& e) { return sameName(e.key, key); });
    if (it == s->entries.end())
        return true;
    s->entries.erase(it);
    return save();
}

// QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure on
// the way leaves the old file whole. The folder must exist before the temporary file can be
// opened.
bool IniFile::save() const
{
    const QFileInfo info(m_path);
    if (!MakePrivateFolder(info.absolutePath()))
        return false;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A settings file holds logins: made readable by its owner only; one that exists keeps its rights.
    if (!info.exists())
        file.setPermissions(kOwnerOnlyFile);
    QByteArray out;
    for (const Section& s : m_sections) {
        if (!out.isEmpty())
            out += "\r\n";
        out += '[' + s.name.toUtf8() + "]\r\n";
        for (const Entry& e : s.entries)
            out += e.key.toUtf8() + '=' + e.value.toUtf8() + "\r\n";
    }
    file.write(out);
    // commit() also reports an earlier failed write, which is why the result of write() is not
    // tested.
    return file.commit();
}

} // namespace lumora
