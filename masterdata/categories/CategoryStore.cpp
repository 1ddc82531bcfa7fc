/*
 * Adds, changes and deletes rows of a category tree whose table and column names come from a
 * CategoryTable, so one set of functions serves differently named tables. Expected refusals, such
 * as a used code or a category with children, come back as result values; other database errors
 * propagate. Codes are checked before writing for a clear answer, and the database's own
 * constraints settle what changes between check and write.
 */
#include "masterdata/categories/CategoryStore.h"

#include "framework/dbhelpers/DbHelpers.h"

#include <utility>

namespace lumora::masterdata {

namespace {

// The row's own key is excluded, so saving a category with its code unchanged is no conflict.
bool codeUsedByOther(db::Connection& connection, const CategoryTable& table, const QString& code, const QString& key)
{
    return connection
        .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND %3 <> ?").arg(table.table, table.codeField, table.keyField),
                {code, key})
        .isValid();
}

// The table's memo column with the value to store, when it has one.
QList<std::pair<QString, QVariant>> memoColumn(const CategoryTable& table, const QString& memo)
{
    if (table.memoField.isEmpty())
        return {};
    db::Dialect::requireSafeIdentifier(table.memoField);
    // An empty memo is stored as NULL. With no memo column the list above is empty, and the
    // callers' loops add nothing to their statements.
    return {{table.memoField, memo.isEmpty() ? QVariant() : QVariant(memo)}};
}

} // namespace

// The checks run from cheapest to last: organisation code, duplicate code, then a new key, so a
// refused code uses up no key. The automatic code is built from the parent's and the new key,
// which is why the key must exist first.
CategorySave InsertCategory(db::Connection& connection, const TAccountOptions& options, const CategoryTable& table,
                            const QString& parentKey, const QString& parentAutoCode, const QString& code, const QString& name,
                            const QString& memo)
{
    CategorySave save;
    if (options.OrgDptNo.isEmpty()) {
        save.result = CategorySaveResult::NoOrganisationCode;
        return save;
    }
    const QString trimmedCode = code.trimmed();
    if (RecordExists(connection, table.table, table.codeField, trimmedCode)) {
        save.result = CategorySaveResult::CodeUsed;
        return save;
    }
    const QString key = NewCategoryKey(connection, options, table);
    if (key.isEmpty()) {
        save.result = CategorySaveResult::KeysExhausted;
        return save;
    }
    const QString autoCode = ChildAutoCode(parentAutoCode, key);
    QStringList columns{table.keyField, table.parentField, table.codeField, table.nameField, QStringLiteral("AutoCode")};
    // The values follow the order of the columns above. A category without a parent is stored
    // under "0".
    QVariantList values{key, parentKey.isEmpty() ? QStringLiteral("0") : parentKey, trimmedCode, name.trimmed(), autoCode};
    for (const auto& [column, value] : memoColumn(table, memo)) {
        columns << column;
        values << value;
    }
    // One "?" for each column: five without a memo column, six with one.
    const QString placeholders = QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "));
    try {
        connection.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table.table, columns.join(QStringLiteral(", ")), placeholders),
                           values);
    } catch (const db::DbException& e) {
        // Another workstation saved the same code since it was checked.
        if (e.kind() != db::DbErrorKind::UniqueViolation)
            throw;
        save.result = CategorySaveResult::CodeUsed;
        return save;
    }
    save.key = key;
    save.autoCode = autoCode;
    return save;
}

CategorySave UpdateCategory(db::Connection& connection, const CategoryTable& table, const QString& key, const QString& code,
                            const QString& name, const QString& memo)
{
    CategorySave save;
    const QString trimmedCode = code.trimmed();
    if (codeUsedByOther(connection, table, trimmedCode, key)) {
        save.result = CategorySaveResult::CodeUsed;
        return save;
    }
    QString assignments = QStringLiteral("%1 = ?, %2 = ?").arg(table.codeField, table.nameField);
    QVariantList values{trimmedCode, name.trimmed()};
    for (const auto& [column, value] : memoColumn(table, memo)) {
        assignments += QStringLiteral(", %1 = ?").arg(column);
        values << value;
    }
    // The key is bound last because its "?" stands in the WHERE clause, after all assignments.
    values << key;
    try {
        connection.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table.table, assignments, table.keyField), values);
    } catch (const db::DbException& e) {
        if (e.kind() != db::DbErrorKind::UniqueViolation)
            throw;
        save.result = CategorySaveResult::CodeUsed;
        return save;
    }
    save.key = key;
    // An update changes neither parent nor automatic code, so the stored one is read back for the
    // caller.
    save.autoCode = GetAutoCode(connection, table.table, table.keyField, key);
    return save;
}

bool HasSubcategories(db::Connection& connection, const CategoryTable& table, const QString& key)
{
    return RecordExists(connection, table.table, table.parentField, key);
}

bool IsSystemCategory(db::Connection& connection, const CategoryTable& table, const QString& key)
{
    // Tables without the flag have no such column to query, so none of their categories counts as
    // a system one.
    if (!table.hasSysFlag)
        return false;
    return connection.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND SysFlag = 1").arg(table.table, table.keyField), {key})
        .isValid();
}

// Subcategories are looked for first, so that they are reported as such. A foreign key violation
// on the delete means other rows still refer to the category, and it is reported as in use.
CategoryDeleteResult DeleteCategory(db::Connection& connection, const CategoryTable& table, const QString& key)
{
    if (HasSubcategories(connection, table, key))
        return CategoryDeleteResult::HasSubcategories;
    try {
        connection.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table.table, table.keyField), {key});
    } catch (const db::DbException& e) {
        if (e.kind() != db::DbErrorKind::ForeignKeyViolation)
            throw;
        return CategoryDeleteResult::InUse;
    }
    return CategoryDeleteResult::Deleted;
}

} // namespace lumora::masterdata
