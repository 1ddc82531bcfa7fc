/*
 * Finds the files of an account database in a stack of folders in which later ones win. An
 * AccountSource holds just the folder list; the disk or the resources are read when a method asks
 * for something. Schema, version scripts and template digests all go through files(), which
 * settles which folder's copy of a file counts, so the overlay rule lives in that one place.
 */
#include "accountdb/AccountSource.h"

#include <QDir>
#include <QFile>
#include <QMap>

namespace lumora::accountdb {

namespace {

QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// An empty relative path means the folder itself, without a trailing slash; loadSeeds relies on
// this when its prefix is empty.
QString under(const QString& folder, const QString& relative)
{
    return relative.isEmpty() ? folder : folder + QLatin1Char('/') + relative;
}

} // namespace

AccountSource AccountSource::builtIn()
{
    AccountSource source;
    source.m_folders << QStringLiteral(":/accountdb");
    return source;
}

AccountSource AccountSource::fromFolders(const QStringList& folders)
{
    AccountSource source;
    source.m_folders = folders;
    return source;
}

// Works on a copy, so this source keeps its own list. Being last in the list, the new folder takes
// precedence.
AccountSource AccountSource::overlaid(const QString& folder) const
{
    AccountSource source = *this;
    source.m_folders << folder;
    return source;
}

Schema AccountSource::schema() const
{
    // The built-in folder list gets the schema that is parsed once and shared; other lists are
    // read and parsed anew at each call.
    if (m_folders == builtIn().m_folders)
        return Schema::account();
    QString text;
    // The newline keeps a last line without a line end, such as a "--" comment, from swallowing
    // the start of the next file.
    for (const QString& path : files(QStringLiteral("schema/account"), QStringLiteral("*.sql")))
        text += readText(path) + QLatin1Char('\n');
    return Schema::fromPortableSql(text);
}

QStringList AccountSource::files(const QString& relativeFolder, const QString& pattern) const
{
    // The map both sorts by name and lets a later folder's insert replace an earlier path. With
    // 1.tsv and 2.tsv in folder A and 2.tsv in folder B, the result is A/1.tsv, B/2.tsv. Names
    // sort as text, so 10.tsv comes before 2.tsv.
    QMap<QString, QString> byName;
    for (const QString& folder : m_folders) {
        const QDir dir(under(folder, relativeFolder));
        for (const QString& name : dir.entryList({pattern}, QDir::Files, QDir::Name))
            byName.insert(name, dir.filePath(name));
    }
    return byName.values();
}

QStringList AccountSource::subfolders(const QString& relativeFolder) const
{
    QStringList names;
    for (const QString& folder : m_folders) {
        for (const QString& name : QDir(under(folder, relativeFolder)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (!names.contains(name))
                names << name;
        }
    }
    return names;
}

QList<VersionScripts> AccountSource::versionScripts() const
{
    QList<VersionScripts> out;
    for (const QString& version : subfolders(QStringLiteral("upgrade"))) {
        VersionScripts scripts;
        scripts.version = version;
        const QString folder = QStringLiteral("upgrade/") + version;
        for (const QString& path : files(folder, QStringLiteral("Table.sql")))
            scripts.tableSql = readText(path);
        for (const QString& path : files(folder, QStringLiteral("ProcedureView.sql")))
            scripts.procedureViewSql = readText(path);
        out << scripts;
    }
    return out;
}

QSet<QByteArray> AccountSource::earlierDefaultTemplates() const
{
    // Columns: Release, ModuleNo, ReportName, Sha256, under a heading line.
    QSet<QByteArray> digests;
    for (const QString& path : files(QStringLiteral("upgrade"), QStringLiteral("EarlierDefaultTemplates.tsv"))) {
        const QStringList lines = readText(path).split(QLatin1Char('\n'));
        // Starts at 1 to skip the heading. A blank last line splits into one cell and fails the
        // count of four; trimming also drops a carriage return after the digest.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QStringList cells = lines.at(i).split(QLatin1Char('\t'));
            if (cells.size() == 4 && !cells.at(3).trimmed().isEmpty())
                digests.insert(cells.at(3).trimmed().toLower().toLatin1());
        }
    }
    return digests;
}

} // namespace lumora::accountdb
