/*
 * Fills account databases from tab-separated row files and writes finished account sets as SQLite
 * files. The Build functions end in BuildAccountSet, which works on a temporary file, has
 * CreateAccountDatabase make the tables, load the rows and store the upgrade scripts, and then
 * renames the file into place. Rows reach a table through loadSeedFile, which decodes a field,
 * types it by its column and binds it to a prepared INSERT. Tables must exist before rows are
 * loaded, and the XTUpgrade rows before the scripts are stored. Failures travel as DbException,
 * which BuildAccountSet turns into false and an error text.
 */
#include "accountdb/AccountDatabase.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <optional>

namespace lumora::accountdb {

namespace {

// Throws the same exception type as the database layer, so that one catch in BuildAccountSet
// handles unreadable files, bad rows and SQL errors alike.
[[noreturn]] void fail(const QString& text)
{
    throw db::DbException(db::DbErrorKind::Other, QSqlError(text, {}, QSqlError::StatementError), QString());
}

// Null is recognised only when the whole raw field is the two characters \N, before any decoding.
// The three characters \\N therefore decode to the text \N and not to Null. A backslash at the
// very end has nothing to escape and is kept, and an unknown escape yields the character after the
// backslash.
QVariant unescapeField(const QString& field)
{
    if (field == QLatin1String("\\N"))
        return {};
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        if (c != QLatin1Char('\\') || i + 1 == field.size()) {
            out += c;
            continue;
        }
        const QChar e = field.at(++i);
        if (e == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (e == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (e == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else
            out += e;
    }
    return out;
}

QVariant typed(const Column& column, const QVariant& raw)
{
    if (raw.isNull())
        return raw;
    const QString text = raw.toString();
    switch (column.type) {
    case ColumnType::Integer:
        // An empty numeric field becomes Null, whereas an empty Text or DateTime field stays an
        // empty string; there, Null has to be written as \N.
        return text.isEmpty() ? QVariant() : QVariant(text.toLongLong());
    case ColumnType::Double:
    case ColumnType::Money:
        return text.isEmpty() ? QVariant() : QVariant(text.toDouble());
    case ColumnType::Blob:
        return QByteArray::fromBase64(text.toLatin1());
    case ColumnType::Text:
    case ColumnType::DateTime:
        return text;
    }
    return text;
}

void loadSeedFile(db::Connection& connection, const Schema& schema, const Table& table, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(path));
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (lines.isEmpty())
        return;
    QStringList header = lines.takeFirst().trimmed().split(QLatin1Char('\t'));
    QList<const Column*> columns;
    for (QString& name : header) {
        const Column* column = table.column(name.trimmed());
        if (!column)
            fail(QStringLiteral("%1: table %2 has no column %3").arg(path, table.name, name));
        // The header takes the schema's spelling here, because it is joined into the column list
        // of the INSERT below.
        name = column->name;
        columns << column;
    }
    // One placeholder per header column, so three columns give "?,?,?". Placeholder i, columns[i]
    // and fields[i] belong together, which lets a file list its columns in any order.
    QSqlQuery insert = connection.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                              .arg(table.name, header.join(QLatin1Char(',')),
                                                   QStringList(header.size(), QStringLiteral("?")).join(QLatin1Char(','))));
    int lineNo = 1;
    for (QString line : lines) {
        ++lineNo;
        // Only the carriage return is removed. Trimming the line would also drop trailing tabs,
        // which stand for empty last fields: a row of "5" and two tabs has three fields, but would
        // be left with one.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // Splitting comes before unescaping, so a tab written as \t inside a value does not count
        // as a separator.
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != columns.size())
            fail(QStringLiteral("%1:%2: %3 fields for %4 columns").arg(path).arg(lineNo).arg(fields.size()).arg(columns.size()));
        for (int i = 0; i < columns.size(); ++i)
            insert.bindValue(i, schema.storableValue(table.name, columns[i]->name, typed(*columns[i], unescapeField(fields[i]))));
        connection.execPrepared(insert);
    }
}

// Loads the seed files of every table of the schema from `prefix`/<table> of the source.
void loadSeeds(db::Connection& connection, const Schema& schema, const AccountSource& source, const QString& prefix)
{
    db::Transaction tx(connection);
    // The folders are checked before a row is inserted. The loop below walks the schema's tables
    // and not the folders, so without this check a folder with a misspelt table name would be
    // passed over in silence.
    for (const QString& tableFolder : source.subfolders(prefix)) {
        if (!schema.table(tableFolder))
            fail(QStringLiteral("seed rows for unknown table %1").arg(tableFolder));
    }
    for (const Table& table : schema.tables()) {
        for (const QString& path : source.files(prefix.isEmpty() ? table.name : prefix + QLatin1Char('/') + table.name, QStringLiteral("*.tsv")))
            loadSeedFile(connection, schema, table, path);
    }
    tx.commit();
}

void storeVersionScripts(db::Connection& connection, const AccountSource& source)
{
    for (const VersionScripts& scripts : source.versionScripts()) {
        const int rows = connection.execute(QStringLiteral("UPDATE XTUpgrade SET TableSQL=?, ProceViewSQL=? WHERE CurrVersion=?"),
                                            {scripts.tableSql, scripts.procedureViewSql, scripts.version});
        // Exactly one row must match. Zero means that the version folder has no counterpart in the
        // seed rows, more than one that the version is there twice; either way the exception comes
        // before the caller commits.
        if (rows != 1)
            fail(QStringLiteral("upgrade scripts of version %1 have no row in XTUpgrade").arg(scripts.version));
    }
}

} // namespace

QString seedFolder()
{
    return QStringLiteral(":/accountdb/seed");
}

QString demoFolder()
{
    return QStringLiteral(":/accountdb/demo");
}

void LoadSeedRows(db::Connection& connection, const Schema& schema, const QString& folder)
{
    loadSeeds(connection, schema, AccountSource::fromFolders({folder}), QString());
}

void LoadSeedRows(db::Connection& connection, const Schema& schema, const AccountSource& source)
{
    loadSeeds(connection, schema, source, QStringLiteral("seed"));
}

QStringList SuppliedMasterTables()
{
    return {QStringLiteral("JBAccountObj"), QStringLiteral("JBAccountDetail"), QStringLiteral("JBExpenseType"),
            QStringLiteral("JBSTInOutType")};
}

void LoadSeedRowsOf(db::Connection& connection, const QStringList& tables)
{
    const Schema& schema = Schema::account();
    const AccountSource source = AccountSource::builtIn();
    db::Transaction tx(connection);
    for (const QString& name : tables) {
        const Table* table = schema.table(name);
        if (!table)
            fail(QStringLiteral("no table %1 in the account schema").arg(name));
        // The folder is looked up by the schema's spelling of the table, whatever case the caller
        // used, since resource paths are case-sensitive.
        for (const QString& path : source.files(QStringLiteral("seed/") + table->name, QStringLiteral("*.tsv")))
            loadSeedFile(connection, schema, *table, path);
    }
    tx.commit();
}

// The order matters: statements create the tables, seed rows fill them, and only then can
// storeVersionScripts update the XTUpgrade rows. The outer transaction spans all three steps, so
// an exception in any of them leaves before the commit.
void CreateAccountDatabase(db::Connection& connection, const AccountSource& source)
{
    const Schema schema = source.schema();
    db::Transaction tx(connection);
    for (const QString& statement : schema.statements(connection.dialect()))
        connection.exec(statement);
    LoadSeedRows(connection, schema, source);
    storeVersionScripts(connection, source);
    tx.commit();
}

bool BuildEmptyAccountSet(const QString& filePath, QString* errorText)
{
    return BuildAccountSet(filePath, {}, errorText);
}

bool BuildDemoAccountSet(const QString& filePath, QString* errorText, const QStringList& generatedRowsFolders)
{
    return BuildAccountSet(filePath, QStringList{demoFolder()} + generatedRowsFolders, errorText);
}

// For a target "x.dat" everything is built in "x.dat.part", so an existing file stays untouched
// until the new one is complete. A leftover part file from an earlier run is removed first, as its
// tables would make the CREATE statements fail. On a DbException the part file is removed and
// errorText, when given, receives the message.
bool BuildAccountSet(const QString& filePath, const QStringList& extraRowsFolders, QString* errorText, const AccountSource& source)
{
    const QString partPath = filePath + QStringLiteral(".part");
    QFile::remove(partPath);
    try {
        QDir().mkpath(QFileInfo(filePath).absolutePath());
        {
            // The inner block ends the connection's life before the file is renamed; some
            // platforms refuse to rename a file that is still open.
            db::Connection connection(db::ConnectionParams::sqliteFile(partPath));
            QString error;
            if (!connection.open(&error))
                fail(error);
            CreateAccountDatabase(connection, source);
            // The extra folders hold the table folders directly, hence the empty prefix. They form
            // a source of their own: a file in them replaces one of the same name in an earlier
            // extra folder, but adds to the seed rows already loaded.
            if (!extraRowsFolders.isEmpty())
                loadSeeds(connection, source.schema(), AccountSource::fromFolders(extraRowsFolders), QString());
            // Leaving write-ahead mode makes SQLite fold its log into the main file, so the single
            // file renamed below holds all the data.
            connection.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
        }
        // QFile::rename does not overwrite, so the old file has to go first.
        if (QFile::exists(filePath) && !QFile::remove(filePath))
            fail(QStringLiteral("cannot replace %1").arg(filePath));
        if (!QFile::rename(partPath, filePath))
            fail(QStringLiteral("cannot write %1").arg(filePath));
    } catch (const db::DbException& e) {
        QFile::remove(partPath);
        if (errorText)
            *errorText = e.errorText();
        return false;
    }
    return true;
}

QString ProgramVersion()
{
    // Worked out once, at the first call, and kept. Versions are compared as numbers but returned
    // as written: of "9.5" and "10.1" the second wins, although it sorts first as text. Cells that
    // are no number and lines too short to reach the column are passed over.
    static const QString version = [] {
        std::optional<double> highest;
        QString text;
        for (const QString& path : AccountSource::builtIn().files(QStringLiteral("seed/XTUpgrade"), QStringLiteral("*.tsv"))) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                fail(QStringLiteral("cannot read %1").arg(path));
            QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
            const QStringList header = lines.takeFirst().trimmed().split(QLatin1Char('\t'));
            qsizetype column = -1;
            for (qsizetype i = 0; i < header.size(); ++i) {
                if (header[i].trimmed().compare(QLatin1String("CurrVersion"), Qt::CaseInsensitive) == 0)
                    column = i;
            }
            for (const QString& line : lines) {
                const QStringList fields = line.split(QLatin1Char('\t'));
                if (column < 0 || column >= fields.size())
                    continue;
                bool ok = false;
                const double number = QLocale::c().toDouble(fields[column].trimmed(), &ok);
                if (ok && (!highest || number > *highest)) {
                    highest = number;
                    text = fields[column].trimmed();
                }
            }
        }
        return text;
    }();
    return version;
}

bool IsNewerThanProgram(const QString& version)
{
    bool ok = false;
    const double number = QLocale::c().toDouble(version.trimmed(), &ok);
    // Text that is no number counts as not newer, and so does the program's own version. With a
    // program version of "9.5", "10.1" gives true and "9.5" false.
    return ok && number > QLocale::c().toDouble(ProgramVersion());
}

void EnsureCatalogueTable(db::Connection& catalogue)
{
    // AccountInfo stands for the whole catalogue schema: when it exists nothing is run, otherwise
    // every catalogue statement is, in one transaction. Repeated calls therefore do no harm.
    if (catalogue.scalar(catalogue.dialect().objectExistsSql(), {QStringLiteral("AccountInfo")}).isValid())
        return;
    db::Transaction tx(catalogue);
    for (const QString& statement : Schema::catalogue().statements(catalogue.dialect()))
        catalogue.exec(statement);
    tx.commit();
}

} // namespace lumora::accountdb
