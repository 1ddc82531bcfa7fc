/*
 * Reads portable DDL into two things: the list of statements as written, and a registry of tables
 * with their columns, types and keys. Parsing runs once per Schema, in fromPortableSql, which
 * hands the body of each CREATE TABLE to parseTable. Afterwards the object is only read: the
 * lookups ignore case and give back the DDL's spelling, and the statements functions expand the
 * type tokens for the engine at hand. The parser knows just as much SQL as the registry needs and
 * leaves checking the statements to the database.
 */
#include "accountdb/Schema.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "platform/core/Currency.h"
#include "platform/db/SqlScript.h"

namespace lumora::accountdb {

namespace {

// Splits the body of CREATE TABLE at commas outside parentheses.
QStringList splitTopLevel(const QString& body)
{
    QStringList items;
    int depth = 0;
    QString current;
    for (const QChar c : body) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            --depth;
        // The depth test keeps a key list in one piece: "A INTEGER, PRIMARY KEY (A, B)" gives two
        // items and not three.
        if (c == QLatin1Char(',') && depth == 0) {
            items << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.trimmed().isEmpty())
        items << current.trimmed();
    return items;
}

QString withoutComments(const QString& text)
{
    // The pattern stops before the newline, which stays and keeps the words of neighbouring lines
    // apart.
    static const QRegularExpression lineComment(QStringLiteral("--[^\n]*"));
    QString out = text;
    return out.remove(lineComment);
}

// Receives just the second word of a column definition, so DOUBLE PRECISION arrives as DOUBLE. The
// INT prefix covers both INT and INTEGER. Types not named here, such as VARCHAR(20), count as
// Text.
ColumnType typeOf(const QString& token)
{
    const QString t = token.toUpper();
    if (t == QLatin1String("{MONEY}"))
        return ColumnType::Money;
    if (t == QLatin1String("{BLOB}"))
        return ColumnType::Blob;
    if (t == QLatin1String("{DATETIME}"))
        return ColumnType::DateTime;
    if (t == QLatin1String("{IDENTITY}") || t.startsWith(QLatin1String("INT")) || t == QLatin1String("SMALLINT")
        || t == QLatin1String("BIGINT"))
        return ColumnType::Integer;
    if (t.startsWith(QLatin1String("DOUBLE")) || t == QLatin1String("REAL") || t == QLatin1String("FLOAT"))
        return ColumnType::Double;
    return ColumnType::Text;
}

// Reads from the first opening parenthesis to the next closing one, so "PRIMARY KEY (A, B)" gives
// A and B. The caller must cut off any earlier parenthesis.
QStringList columnList(const QString& text)
{
    const qsizetype open = text.indexOf(QLatin1Char('('));
    const qsizetype close = text.indexOf(QLatin1Char(')'), open);
    QStringList names;
    for (const QString& part : text.mid(open + 1, close - open - 1).split(QLatin1Char(',')))
        names << part.trimmed();
    return names;
}

// Takes each item as a table constraint or a column, judged by its first word. Of the constraints
// just the primary key is recorded; the others still take effect through the statement text.
Table parseTable(const QString& name, const QString& body)
{
    Table table;
    table.name = name;
    for (const QString& item : splitTopLevel(body)) {
        const QStringList words = item.simplified().split(QLatin1Char(' '));
        const QString first = words.value(0).toUpper();
        if (first == QLatin1String("PRIMARY")) {
            table.primaryKey = columnList(item);
            continue;
        }
        if (first == QLatin1String("CONSTRAINT") || first == QLatin1String("UNIQUE") || first == QLatin1String("FOREIGN")
            || first == QLatin1String("CHECK")) {
            // For "CONSTRAINT K PRIMARY KEY (A, B)" the text is cut at PRIMARY KEY, so that
            // columnList starts at the key's own parenthesis.
            if (item.contains(QLatin1String("PRIMARY KEY"), Qt::CaseInsensitive))
                table.primaryKey = columnList(item.mid(item.indexOf(QLatin1String("PRIMARY KEY"), 0, Qt::CaseInsensitive)));
            continue;
        }
        Column column;
        column.name = words.value(0);
        column.type = typeOf(words.value(1));
        column.identity = words.value(1).compare(QLatin1String("{identity}"), Qt::CaseInsensitive) == 0;
        const QString upper = item.toUpper();
        // Identity and primary key columns count as not null even when the DDL does not say so. "N
        // {identity}" thus gives an Integer column that is identity, not null and the table's
        // primary key.
        column.notNull = column.identity || upper.contains(QLatin1String("NOT NULL")) || upper.contains(QLatin1String("PRIMARY KEY"));
        if (column.identity || upper.contains(QLatin1String("PRIMARY KEY")))
            table.primaryKey = QStringList{column.name};
        table.columns << column;
    }
    return table;
}

QString readResourceFolder(const QString& folder)
{
    QString text;
    // Sorted by name, because the order of the files becomes the order in which the statements
    // run.
    QStringList files = QDir(folder).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll()) + QLatin1Char('\n');
    }
    return text;
}

} // namespace

// The pointer leads into this table's column list and is valid only as long as the table lives
// unchanged.
const Column* Table::column(const QString& name) const
{
    for (const Column& c : columns) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

Schema Schema::fromPortableSql(const QString& portableSql)
{
    static const QRegularExpression create(QStringLiteral(R"(^\s*CREATE\s+TABLE\s+(\w+)\s*\()"),
                                           QRegularExpression::CaseInsensitiveOption);
    Schema schema;
    for (const QString& statement : db::SplitSqlStatements(portableSql)) {
        // Comments go before matching: the pattern is anchored at the start, so a comment line
        // above CREATE TABLE would hide the table from the registry.
        const QString text = withoutComments(statement).trimmed();
        // Every statement is kept, in order, including those that create no table, such as
        // indexes; only tables go on to the registry.
        schema.m_portableStatements << text;
        const QRegularExpressionMatch m = create.match(text);
        if (!m.hasMatch())
            continue;
        // The match ends just behind the opening parenthesis, and the last closing one ends the
        // body, so nested ones stay inside. "CREATE TABLE T (A INTEGER, PRIMARY KEY (A))" yields
        // "A INTEGER, PRIMARY KEY (A)".
        const qsizetype open = m.capturedEnd(0);
        const qsizetype close = text.lastIndexOf(QLatin1Char(')'));
        schema.m_tables << parseTable(m.captured(1), text.mid(open, close - open));
    }
    return schema;
}

const Schema& Schema::account()
{
    // Parsed at the first call and kept until the program ends, so Table and Column pointers taken
    // from it may be held on to.
    static const Schema schema = fromPortableSql(readResourceFolder(QStringLiteral(":/accountdb/schema/account")));
    return schema;
}

const Schema& Schema::catalogue()
{
    static const Schema schema = fromPortableSql(readResourceFolder(QStringLiteral(":/accountdb/schema/catalogue")));
    return schema;
}

const Table* Schema::table(const QString& name) const
{
    for (const Table& t : m_tables) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

QString Schema::canonicalTableName(const QString& name) const
{
    const Table* t = table(name);
    return t ? t->name : name;
}

QString Schema::canonicalColumnName(const QString& tableName, const QString& column) const
{
    const Table* t = table(tableName);
    const Column* c = t ? t->column(column) : nullptr;
    return c ? c->name : column;
}

QStringList Schema::statements(const db::Dialect& dialect) const
{
    QStringList out;
    for (const QString& statement : m_portableStatements)
        out << dialect.expandTypeTokens(statement);
    return out;
}

QStringList Schema::statements(const db::Dialect& dialect, const QStringList& tables) const
{
    // The name is in the first group for a table and in the second for an index: "CREATE UNIQUE
    // INDEX I ON T (A)" leaves the first empty and captures T in the second. Statements of other
    // kinds do not match and are left out.
    static const QRegularExpression target(QStringLiteral(R"(^\s*CREATE\s+(?:TABLE\s+(\w+)|(?:UNIQUE\s+)?INDEX\s+\w+\s+ON\s+(\w+)))"),
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QString& statement : m_portableStatements) {
        const QRegularExpressionMatch m = target.match(statement);
        if (!m.hasMatch())
            continue;
        const QString table = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
        if (tables.contains(table, Qt::CaseInsensitive))
            out << dialect.expandTypeTokens(statement);
    }
    return out;
}

db::SchemaStatements Schema::statementsFor() const
{
    // The returned function owns a copy of the schema, so it may be called after this object is
    // gone.
    const Schema copy = *this;
    return [copy](const db::Dialect& dialect) { return copy.statements(dialect); };
}

// Money is rounded on the way in, so that stored amounts agree whichever caller writes them.
// Values of other types, and of tables or columns the schema lacks, come back unchanged.
QVariant Schema::storableValue(const QString& tableName, const QString& column, const QVariant& value) const
{
    const Table* t = table(tableName);
    const Column* c = t ? t->column(column) : nullptr;
    if (c && c->type == ColumnType::Money)
        return roundMoney(value);
    return value;
}

} // namespace lumora::accountdb
