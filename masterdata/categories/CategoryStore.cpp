#include "masterdata/categories/CategoryStore.h"

#include "framework/dbhelpers/DbHelpers.h"

namespace lumora::masterdata {

namespace {

bool codeUsedByOther(db::Connection& connection, const CategoryTable& table, const QString& code, const QString& key)
{
    return connection
        .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND %3 <> ?").arg(table.table, table.codeField, table.keyField),
                {code, key})
        .isValid();
}

} // namespace

CategorySave InsertCategory(db::Connection& connection, const TAccountOptions& options, const CategoryTable& table,
                            const QString& parentKey, const QString& parentAutoCode, const QString& code, const QString& name)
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
    try {
        connection.execute(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, AutoCode) VALUES (?, ?, ?, ?, ?)")
                               .arg(table.table, table.keyField, table.parentField, table.codeField, table.nameField),
                           {key, parentKey.isEmpty() ? QStringLiteral("0") : parentKey, trimmedCode, name.trimmed(), autoCode});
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
                            const QString& name)
{
    CategorySave save;
    const QString trimmedCode = code.trimmed();
    if (codeUsedByOther(connection, table, trimmedCode, key)) {
        save.result = CategorySaveResult::CodeUsed;
        return save;
    }
    try {
        connection.execute(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %4 = ?").arg(table.table, table.codeField, table.nameField, table.keyField),
                           {trimmedCode, name.trimmed(), key});
    } catch (const db::DbException& e) {
        if (e.kind() != db::DbErrorKind::UniqueViolation)
            throw;
        save.result = CategorySaveResult::CodeUsed;
        return save;
    }
    save.key = key;
    save.autoCode = GetAutoCode(connection, table.table, table.keyField, key);
    return save;
}

bool HasSubcategories(db::Connection& connection, const CategoryTable& table, const QString& key)
{
    return RecordExists(connection, table.table, table.parentField, key);
}

bool IsSystemCategory(db::Connection& connection, const CategoryTable& table, const QString& key)
{
    if (!table.hasSysFlag)
        return false;
    return connection.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND SysFlag = 1").arg(table.table, table.keyField), {key})
        .isValid();
}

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
