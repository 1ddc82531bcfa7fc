#include "masterdata/import/ImportSource.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <mdbtools.h>

#include "platform/workbook/WorkbookReader.h"

namespace lumora::masterdata {

SourceError::SourceError(const QString& text)
    : std::runtime_error(text.toStdString())
    , m_text(text)
{
}

namespace {

QString unknownTable(const QString& table)
{
    return QStringLiteral("Unknown table: ") + table;
}

// ---- Workbooks ----------------------------------------------------------------------------------

class WorkbookSource : public ImportSource {
public:
    explicit WorkbookSource(workbook::Workbook book)
        : m_book(std::move(book))
    {
    }

    QStringList tables() override
    {
        QStringList names;
        for (int i = 0; i < m_book.worksheetCount(); ++i)
            names << m_book.worksheet(i).name();
        return names;
    }

    QStringList columns(const QString& table) override { return sheet(table).captions; }

    SourceRows rows(const QString& table) override
    {
        const workbook::SheetTable t = sheet(table);
        SourceRows result;
        result.columns = t.captions;
        for (const auto& cells : t.rows) {
            QVariantList row;
            for (int c = 0; c < t.captions.size(); ++c)
                row << (std::size_t(c) < cells.size() ? cells[std::size_t(c)].toVariant() : QVariant());
            result.rows.push_back(std::move(row));
        }
        return result;
    }

private:
    workbook::SheetTable sheet(const QString& table) const
    {
        for (int i = 0; i < m_book.worksheetCount(); ++i)
            if (m_book.worksheet(i).name() == table)
                return workbook::sheetTable(m_book.worksheet(i));
        throw SourceError(unknownTable(table));
    }

    workbook::Workbook m_book;
};

// ---- Access databases ---------------------------------------------------------------------------

class AccessSource : public ImportSource {
public:
    explicit AccessSource(MdbHandle* mdb)
        : m_mdb(mdb)
    {
    }
    ~AccessSource() override { mdb_close(m_mdb); }

    QStringList tables() override
    {
        QStringList names;
        for (MdbCatalogEntry* entry : userTables())
            names << QString::fromUtf8(entry->object_name);
        return names;
    }

    QStringList columns(const QString& table) override
    {
        TableDef def(openTable(table));
        QStringList names;
        for (guint i = 0; i < def.table->num_cols; ++i)
            names << QString::fromUtf8(static_cast<MdbColumn*>(g_ptr_array_index(def.table->columns, i))->name);
        return names;
    }

    SourceRows rows(const QString& table) override
    {
        TableDef def(openTable(table));
        SourceRows result;
        const guint count = def.table->num_cols;
        std::vector<std::vector<char>> buffers(count, std::vector<char>(MDB_BIND_SIZE));
        std::vector<int> lengths(count, 0);
        std::vector<int> types(count, 0);
        for (guint i = 0; i < count; ++i) {
            auto* column = static_cast<MdbColumn*>(g_ptr_array_index(def.table->columns, i));
            result.columns << QString::fromUtf8(column->name);
            types[i] = column->col_type;
            mdb_bind_column(def.table, int(i) + 1, buffers[i].data(), &lengths[i]);
        }
        mdb_rewind_table(def.table);
        while (mdb_fetch_row(def.table)) {
            QVariantList row;
            for (guint i = 0; i < count; ++i) {
                if (lengths[i] == 0 || types[i] == MDB_OLE || types[i] == MDB_BINARY) {
                    row << QVariant();
                    continue;
                }
                const QString text = QString::fromUtf8(buffers[i].data(), qstrnlen(buffers[i].data(), std::size_t(lengths[i])));
                switch (types[i]) {
                case MDB_BYTE:
                case MDB_INT:
                case MDB_LONGINT:
                case MDB_MONEY:
                case MDB_FLOAT:
                case MDB_DOUBLE:
                case MDB_NUMERIC: {
                    bool ok = false;
                    const double number = text.toDouble(&ok);
                    row << (ok ? QVariant(number) : QVariant(text));
                    break;
                }
                default:
                    row << text;
                }
            }
            result.rows.push_back(std::move(row));
        }
        return result;
    }

private:
    struct TableDef {
        explicit TableDef(MdbTableDef* t)
            : table(t)
        {
        }
        ~TableDef() { mdb_free_tabledef(table); }
        TableDef(const TableDef&) = delete;
        TableDef& operator=(const TableDef&) = delete;
        MdbTableDef* table;
    };

    std::vector<MdbCatalogEntry*> userTables()
    {
        std::vector<MdbCatalogEntry*> entries;
        for (guint i = 0; i < m_mdb->num_catalog; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(m_mdb->catalog, i));
            if (entry->object_type == MDB_TABLE && !mdb_is_system_table(entry))
                entries.push_back(entry);
        }
        return entries;
    }

    MdbTableDef* openTable(const QString& table)
    {
        for (MdbCatalogEntry* entry : userTables()) {
            if (QString::fromUtf8(entry->object_name) != table)
                continue;
            MdbTableDef* def = mdb_read_table(entry);
            if (!def)
                break;
            mdb_read_columns(def);
            return def;
        }
        throw SourceError(unknownTable(table));
    }

    MdbHandle* m_mdb;
};

// ---- SQL Server ---------------------------------------------------------------------------------

QString braced(const QString& value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

class SqlServerSource : public ImportSource {
public:
    explicit SqlServerSource(QString connectionName)
        : m_name(std::move(connectionName))
    {
    }
    ~SqlServerSource() override
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }

    QStringList tables() override { return database().tables(QSql::Tables); }

    QStringList columns(const QString& table) override
    {
        requireTable(table);
        const QSqlRecord record = database().record(table);
        QStringList names;
        for (int i = 0; i < record.count(); ++i)
            names << record.fieldName(i);
        return names;
    }

    SourceRows rows(const QString& table) override
    {
        requireTable(table);
        QSqlQuery query(database());
        query.setForwardOnly(true);
        // The name comes from the server's own table list; bracketed as the server quotes names.
        QString quoted = table;
        quoted.replace(QLatin1Char(']'), QStringLiteral("]]"));
        if (!query.exec(QStringLiteral("SELECT * FROM [") + quoted + QLatin1Char(']')))
            throw SourceError(query.lastError().text());
        SourceRows result;
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i)
            result.columns << record.fieldName(i);
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < record.count(); ++i)
                row << query.value(i);
            result.rows.push_back(std::move(row));
        }
        return result;
    }

private:
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

    void requireTable(const QString& table)
    {
        if (!tables().contains(table))
            throw SourceError(unknownTable(table));
    }

    QString m_name;
};

} // namespace

std::unique_ptr<ImportSource> OpenWorkbookSource(const QString& path)
{
    workbook::ReadResult read = workbook::readWorkbook(path);
    if (!read.ok())
        throw SourceError(read.error);
    return std::make_unique<WorkbookSource>(std::move(read.workbook));
}

std::unique_ptr<ImportSource> OpenAccessSource(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw SourceError(QStringLiteral("No such file: ") + path);
    MdbHandle* mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!mdb)
        throw SourceError(QStringLiteral("Not an Access database: ") + path);
    mdb_set_date_fmt(mdb, "%Y-%m-%d %H:%M:%S");
    if (!mdb_read_catalog(mdb, MDB_ANY)) {
        mdb_close(mdb);
        throw SourceError(QStringLiteral("Not an Access database: ") + path);
    }
    return std::make_unique<AccessSource>(mdb);
}

QString SqlServerConnectionString(const SqlServerLogin& login)
{
    QString server = login.server.trimmed();
    QString port;
    if (server == QLatin1String(".") || server.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
        server = QStringLiteral("127.0.0.1");
    // "host,port" is how SQL Server clients name a port.
    const int comma = server.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        port = server.mid(comma + 1).trimmed();
        server = server.left(comma).trimmed();
    }
    QString text = QStringLiteral("DRIVER={FreeTDS};SERVER=") + braced(server);
    if (!port.isEmpty())
        text += QStringLiteral(";PORT=") + braced(port);
    text += QStringLiteral(";DATABASE=") + braced(login.database.trimmed()) + QStringLiteral(";UID=") + braced(login.user)
        + QStringLiteral(";PWD=") + braced(login.password) + QStringLiteral(";TDS_Version=7.4;ClientCharset=UTF-8");
    return text;
}

std::unique_ptr<ImportSource> OpenSqlServerSource(const SqlServerLogin& login)
{
    static QAtomicInteger<int> serial;
    const QString name = QStringLiteral("import-sqlserver-%1").arg(serial.fetchAndAddRelaxed(1));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        if (!db.isValid()) {
            QSqlDatabase::removeDatabase(name);
            throw SourceError(QStringLiteral("The ODBC driver of Qt is not installed."));
        }
        db.setDatabaseName(SqlServerConnectionString(login));
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1")
                                 .arg(qMax(1, login.loginTimeoutSeconds)));
        if (!db.open()) {
            const QString error = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw SourceError(error);
        }
    }
    return std::make_unique<SqlServerSource>(name);
}

} // namespace lumora::masterdata
