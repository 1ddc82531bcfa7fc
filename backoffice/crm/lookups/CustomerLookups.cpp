/*
 * Describes the customer lookup tables as data and deletes their rows with a check on use. The
 * pages are read once from an embedded table, and the SQL is put together from their table and
 * column names. These names are therefore checked while loading, before a statement can use them.
 */
#include "backoffice/crm/lookups/CustomerLookups.h"

#include "platform/core/TsvTable.h"
#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"

namespace lumora::crm {

namespace {

// A lone "-" marks an empty cell.
QString value(const QString& cell)
{
    return cell == QLatin1String("-") ? QString() : cell;
}

QList<LookupPage> loadPages()
{
    QList<LookupPage> pages;
    for (const QStringList& c : ReadTsvRows(QStringLiteral(":/crm/lookups.tsv"), 16)) {
        LookupPage page;
        // The size before appending, so a page's number equals its index in the list.
        page.page = static_cast<int>(pages.size());
        page.item = c[0];
        page.tabCaption = c[1];
        page.table = c[2];
        page.key = c[3];
        page.clientColumn = value(c[4]);
        page.dialogClass = c[5];
        page.formName = value(c[6]);
        page.caption = value(c[7]);
        page.codeField = value(c[8]);
        page.codeLabel = value(c[9]);
        page.codeTitle = value(c[10]);
        page.nameField = c[11];
        page.nameLabel = value(c[12]);
        page.nameTitle = c[13];
        page.hasMemo = c[14] == QLatin1String("1");
        page.duplicateMessage = value(c[15]);
        // Identifiers cannot be bound as parameters and are inserted into the SQL text, so a bad
        // name must fail here; optional columns are checked when present.
        for (const QString& name : {page.table, page.key, page.nameField})
            db::Dialect::requireSafeIdentifier(name);
        if (!page.codeField.isEmpty())
            db::Dialect::requireSafeIdentifier(page.codeField);
        if (!page.clientColumn.isEmpty())
            db::Dialect::requireSafeIdentifier(page.clientColumn);
        pages << page;
    }
    return pages;
}

} // namespace

QString LookupPage::selectTemplate() const
{
    // The %s stays in the result as the place for the condition, since arg() replaces just the
    // numbered markers. Sorted by code, or by name for a table without codes.
    return QStringLiteral("SELECT * FROM %1 WHERE %s ORDER BY %2").arg(table, codeField.isEmpty() ? nameField : codeField);
}

const QList<LookupPage>& CustomerLookupPages()
{
    static const QList<LookupPage> pages = loadPages();
    return pages;
}

// Points into the static list, so the result stays valid; null when no page has this class.
const LookupPage* FindLookupPage(const QString& dialogClass)
{
    for (const LookupPage& page : CustomerLookupPages())
        if (page.dialogClass == dialogClass)
            return &page;
    return nullptr;
}

LookupDelete DeleteLookupRow(db::Connection& connection, const LookupPage& page, const QString& key)
{
    try {
        db::Transaction transaction(connection);
        const QVariant flag = connection.scalar(QStringLiteral("SELECT SysFlag FROM %1 WHERE %2=?").arg(page.table, page.key), {key});
        // A NULL flag reads as 0 and does not protect the row.
        if (flag.toInt() == 1)
            return LookupDelete::SystemRow;
        // Customers' use is looked up here only for pages that name a JBClient column.
        if (!page.clientColumn.isEmpty()
            && connection.scalar(QStringLiteral("SELECT 1 FROM JBClient WHERE %1=?").arg(page.clientColumn), {key}).isValid())
            return LookupDelete::InUse;
        connection.execute(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(page.table, page.key), {key});
        transaction.commit();
    } catch (const db::DbException& error) {
        // A reference the check above did not cover surfaces as a foreign-key violation and gets
        // the same answer; other database errors go on to the caller.
        if (error.kind() == db::DbErrorKind::ForeignKeyViolation)
            return LookupDelete::InUse;
        throw;
    }
    return LookupDelete::Deleted;
}

} // namespace lumora::crm
