#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "accountdb/Schema.h"

namespace lumora::accountdb {

// The scripts that bring an account database from the previous version to one version: table
// changes first, then procedures and views. Portable SQL with the schema's type tokens, batches
// separated by "GO" lines.
struct VersionScripts {
    QString version;
    QString tableSql;
    QString procedureViewSql;
};

// The folders an account database is made from. Each may hold schema/account/*.sql,
// seed/<table>/*.tsv and upgrade/<version>/Table.sql and ProcedureView.sql. A later folder adds
// files and replaces those of the same relative path in an earlier one, so that a release (or a
// test) can be described as the shipped folder plus its own.
class AccountSource {
public:
    // The compiled-in account database of this release.
    static AccountSource builtIn();
    // Folders laid over each other, the first at the bottom.
    static AccountSource fromFolders(const QStringList& folders);

    // This source with a folder laid over it.
    AccountSource overlaid(const QString& folder) const;
    const QStringList& folders() const { return m_folders; }

    Schema schema() const;
    // The files matching `pattern` in a relative folder, by file name, each from the last folder
    // that has it.
    QStringList files(const QString& relativeFolder, const QString& pattern) const;
    // The names of the subfolders of a relative folder, over all folders.
    QStringList subfolders(const QString& relativeFolder) const;
    // The upgrade scripts of every version that has any.
    QList<VersionScripts> versionScripts() const;
    // The SHA-256 digests (lower-case hex) of the system default print templates that earlier
    // releases stored in their account sets, from upgrade/EarlierDefaultTemplates.tsv: a stored
    // template that is still one of them is the operator's only by name, and an upgrade may put the
    // release's own in its place.
    QSet<QByteArray> earlierDefaultTemplates() const;

private:
    QStringList m_folders;
};

} // namespace lumora::accountdb
