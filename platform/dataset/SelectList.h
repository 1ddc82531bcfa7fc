#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace lumora::data {

// One item of a SELECT's column list.
struct SelectItem {
    // The name the item gives its column: an alias, or the column of a plain (qualified) column
    // reference; empty for "*", "a.*" and unaliased expressions.
    QString name;
    // The type the item declares for its column: the type named by an outer CAST ("NUMERIC(18,4)"),
    // "INTEGER" or "NUMERIC" for a number, "TEXT" for a quoted text; empty otherwise.
    QString declaredType;
    bool star = false; // "*" or "a.*": stands for columns of its own
};

// The items of the first column list of a SELECT text, in order.
QList<SelectItem> selectListItems(const QString& sql);

// The result-column names a SELECT text spells out in its column list (the items' names that are not
// empty). Used to give back the spelling that PostgreSQL folds to lower case.
QStringList selectListNames(const QString& sql);

} // namespace lumora::data
