/*
 * Takes a comparable picture of an account database and checks two such pictures against each
 * other with GoogleTest. ShapeOf reads tables, views and indexes from the catalogue of the engine
 * in use, and the rows of the tables asked for; lower case and sorting remove differences of
 * spelling and order. ExpectSameShape then reports where the actual picture departs from the
 * expected one. Both should come from the same engine and the same rowTables.
 */
#pragma once

#include <gtest/gtest.h>

#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <ostream>

#include "platform/db/Connection.h"

// Texts print readably in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace lumora::test {

// The rows of a query in its order, each as its values joined by "|" (Null as "<null>").
inline QStringList QueryRows(db::Connection& connection, const QString& sql, const QVariantList& values = {})
{
    QStringList rows;
    QSqlQuery query = connection.exec(sql, values);
    while (query.next()) {
        QStringList fields;
        const QSqlRecord record = query.record();
        // A record of 7, Null and a becomes "7|<null>|a", so Null stays apart from an empty text,
        // which leaves nothing between the bars.
        for (int i = 0; i < record.count(); ++i)
            fields << (record.isNull(i) ? QStringLiteral("<null>") : record.value(i).toString());
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}

// Every row of a table, sorted.
inline QStringList RowsOf(db::Connection& connection, const QString& table)
{
    // SELECT * joins values in column order, so a column standing at another place makes the rows
    // differ even though the sorted column lists agree.
    QStringList rows = QueryRows(connection, QStringLiteral("SELECT * FROM %1").arg(table));
    rows.sort();
    return rows;
}

// What makes two account databases of one engine alike: their tables with each column's name and
// declared type, their views and indexes (names in lower case), and the rows of the tables asked
// for.
struct DatabaseShape {
    QMap<QString, QStringList> columns;
    QStringList views;
    QStringList indexes;
    // Keyed by the names as the caller wrote them, unlike columns, whose keys are in lower case.
    QMap<QString, QStringList> rows;
};

inline QStringList lowerSorted(QStringList texts)
{
    // Lowering comes before sorting because capitals sort ahead of small letters: "B", "a" would
    // otherwise stay in that order.
    for (QString& text : texts)
        text = text.toLower();
    texts.sort();
    return texts;
}

inline DatabaseShape ShapeOf(db::Connection& connection, const QStringList& rowTables = {})
{
    const bool sqlite = connection.backend() == db::Backend::Sqlite;
    DatabaseShape shape;
    for (const QString& table : lowerSorted(QueryRows(connection, connection.dialect().listTablesSql()))) {
        // The lowered name still finds its table: SQLite ignores case here and PostgreSQL folds
        // unquoted names to lower case. SQLite returns the type as declared, length included,
        // while data_type in PostgreSQL leaves the length out.
        shape.columns.insert(table, lowerSorted(QueryRows(connection,
                                                          sqlite ? QStringLiteral("SELECT name, type FROM pragma_table_info(?)")
                                                                 : QStringLiteral("SELECT column_name, data_type FROM information_schema.columns "
                                                                                  "WHERE table_schema=current_schema() AND table_name=?"),
                                                          {table})));
    }
    shape.views = lowerSorted(QueryRows(connection, sqlite ? QStringLiteral("SELECT name FROM sqlite_master WHERE type='view'")
                                                           : QStringLiteral("SELECT table_name FROM information_schema.views "
                                                                            "WHERE table_schema=current_schema()")));
    shape.indexes = lowerSorted(QueryRows(connection, sqlite ? QStringLiteral("SELECT name FROM sqlite_master WHERE type='index'")
                                                             : QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname=current_schema()")));
    for (const QString& table : rowTables)
        shape.rows.insert(table, RowsOf(connection, table));
    return shape;
}

inline void ExpectSameShape(const DatabaseShape& actual, const DatabaseShape& expected)
{
    // EXPECT lets the remaining checks run after a failure. Comparing the keys also catches
    // surplus tables, which the loop over the expected ones would pass by.
    EXPECT_EQ(actual.columns.keys(), expected.columns.keys());
    for (auto it = expected.columns.cbegin(); it != expected.columns.cend(); ++it)
        EXPECT_EQ(actual.columns.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(actual.views, expected.views);
    EXPECT_EQ(actual.indexes, expected.indexes);
    for (auto it = expected.rows.cbegin(); it != expected.rows.cend(); ++it)
        EXPECT_EQ(actual.rows.value(it.key()), it.value()) << it.key().toStdString();
}

} // namespace lumora::test
