#pragma once

#include <QString>

#include "framework/session/LoginContext.h"
#include "masterdata/categories/CategoryTree.h"
#include "platform/db/Connection.h"

// Saving and deleting categories: the rules of the category window and its edit dialog, apart
// from the widgets. Every value is bound; messages are the caller's.
namespace lumora::masterdata {

enum class CategorySaveResult {
    Saved,
    CodeUsed,             // another category has the code
    NoOrganisationCode,   // keys cannot be given without one
    KeysExhausted,        // the organisation code has no serial left
};

struct CategorySave {
    CategorySaveResult result = CategorySaveResult::Saved;
    QString key;      // the key of the saved category
    QString autoCode; // its path code
};

// Inserts a category below `parentKey` ("0" at the top) whose path code is `parentAutoCode`
// (empty at the top): key from the organisation's serials, path code = parent's + key. The code
// and name are stored trimmed; the memo as typed (Null when empty), in tables that have one.
CategorySave InsertCategory(db::Connection& connection, const TAccountOptions& options, const CategoryTable& table,
                            const QString& parentKey, const QString& parentAutoCode, const QString& code, const QString& name,
                            const QString& memo = {});
// Changes code, name and memo of a category; key, parent and path code stay.
CategorySave UpdateCategory(db::Connection& connection, const CategoryTable& table, const QString& key, const QString& code,
                            const QString& name, const QString& memo = {});

// Whether any category of the table names this one as its parent.
bool HasSubcategories(db::Connection& connection, const CategoryTable& table, const QString& key);
// Whether the category is one supplied with the account set (SysFlag 1), for tables that mark them.
bool IsSystemCategory(db::Connection& connection, const CategoryTable& table, const QString& key);

enum class CategoryDeleteResult { Deleted, HasSubcategories, InUse };
// Deletes a category without subcategories that no row uses.
CategoryDeleteResult DeleteCategory(db::Connection& connection, const CategoryTable& table, const QString& key);

} // namespace lumora::masterdata
