/*
 * Keeps the rows of a statement, or of a locally defined table, in memory, with a cursor,
 * filtering, sorting, editing and a batch of changes to write back. Values sit in m_store and
 * statuses in m_rowStates under the same row index, while m_view lists the shown row indexes in
 * display order and m_pos is a position in m_view. open() starts a PendingFetch whose rows come in
 * pages, on demand or in event loop slices, and finishOpen() builds the view. Changes run inside a
 * Mutation, which queues notices until the outermost one ends. applyBatch() writes the pending
 * rows, and acceptBatch() settles their statuses after the commit.
 */
#include "platform/dataset/DataSet.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTimer>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/dataset/RowFilter.h"
#include "platform/db/DbAdmin.h"
#include "platform/dataset/SelectList.h"

namespace lumora::data {

namespace {

// A character in lower case, ASCII without a call into the Unicode tables.
char16_t lowered(QChar c)
{
    const char16_t u = c.unicode();
    // Capitals move up by 32, so Q (81) becomes q (113); the other characters below 128 come back
    // as they are.
    if (u < 128)
        return u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u + (u'a' - u'A')) : u;
    // Works on one UTF-16 unit at a time, so a letter stored as a surrogate pair keeps its case.
    return c.toLower().unicode();
}

// FNV-1a over the name's characters in lower case.
size_t lowerCaseHash(QStringView name)
{
    // Names are hashed through lowered(), the same folding sameLowerCase() compares with. If the
    // two folded differently, another spelling of a field name would land under another key and
    // fieldIndex() would miss it.
    std::uint64_t hash = 14695981039346656037ULL;
    for (const QChar c : name) {
        // Mixes in a whole UTF-16 unit per round, not a byte; the hash is used only within the
        // process, as the key of m_fieldIndex.
        hash ^= lowered(c);
        hash *= 1099511628211ULL;
    }
    return static_cast<size_t>(hash);
}

// The sizes are compared first because std::equal is given no end for b and would read past it if
// a were longer.
bool sameLowerCase(QStringView a, QStringView b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](QChar x, QChar y) { return lowered(x) == lowered(y); });
}

// How a column's values are normalised while fetching.
enum class ColumnKind { Fixed, Undetermined };

// Type ids that are not listed become Text, so a type the dataset has no kind for is still shown.
// Bool counts as Integer, in line with typeFromDeclaration().
FieldType typeFromMetaType(int id)
{
    switch (id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return FieldType::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Double;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return FieldType::DateTime;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    default:
        return FieldType::Text;
    }
}

// SQLite's declared column type, read the way SQLite gives a column its affinity, plus the date and
// time names that the other engine reads as timestamps. Empty for expressions.
std::optional<FieldType> typeFromDeclaration(const QString& declared)
{
    if (declared.isEmpty())
        return std::nullopt;
    const QString d = declared.toUpper();
    // The order of the tests decides when a declaration holds several of the words: INTERVAL
    // contains INT and is an Integer, and VARCHAR never reaches the later tests.
    if (d.contains(QLatin1String("INT")))
        return FieldType::Integer;
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("CLOB")) || d.contains(QLatin1String("TEXT")))
        return FieldType::Text;
    if (d.contains(QLatin1String("BLOB")) || d.contains(QLatin1String("BYTEA")))
        return FieldType::Blob;
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) || d.contains(QLatin1String("DOUB")) ||
        d.contains(QLatin1String("NUMERIC")) || d.contains(QLatin1String("DECIMAL")) || d.contains(QLatin1String("MONEY")))
        return FieldType::Double;
    // DATETIME and TIMESTAMP get this far because they contain none of the words tested above.
    if (d.contains(QLatin1String("DATE")) || d.contains(QLatin1String("TIME")))
        return FieldType::DateTime;
    if (d.contains(QLatin1String("BOOL")))
        return FieldType::Integer;
    // Other declarations, such as UUID or JSON, become Text, where SQLite itself would give
    // numeric affinity.
    return FieldType::Text;
}

// The statement under Qt's SQLite result; null for another driver.
sqlite3_stmt* sqliteStatement(const QSqlQuery& query)
{
    // Qt hands out the driver's own handle in a QVariant whose type name tells which driver it is.
    // The cast below is valid only after that name has matched.
    const QSqlResult* result = query.result();
    const QVariant handle = result ? result->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    // The variant stores the pointer itself, so constData() is the address of a pointer and is
    // dereferenced once.
    return *static_cast<sqlite3_stmt* const*>(handle.constData());
}

// Gives an empty list for another driver, else one entry per column. SQLite returns null for an
// expression, kept here as an empty string so that the positions still match the columns.
QStringList sqliteDeclaredTypes(const QSqlQuery& query, int columns)
{
    QStringList types;
    sqlite3_stmt* stmt = sqliteStatement(query);
    if (!stmt)
        return types;
    for (int i = 0; i < columns; ++i) {
        const char* declared = sqlite3_column_decltype(stmt, i);
        types << (declared ? QString::fromUtf8(declared) : QString());
    }
    return types;
}

// The type of an expression column from the values SQLite returned for it.
FieldType typeFromValues(const ColumnStore& rows, int column)
{
    // The widest kind met wins, in the order text, blob, double, integer: the values 1 and 2.5
    // give Double, 1 and 'x' give Text. A column with nothing but Nulls gives Text.
    bool anyInt = false, anyDouble = false, anyBlob = false, anyText = false;
    for (size_t row = 0; row < rows.rowCount(); ++row) {
        if (rows.isNull(row, column))
            continue;
        switch (rows.value(row, column).typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int: anyInt = true; break;
        case QMetaType::Double: anyDouble = true; break;
        case QMetaType::QByteArray: anyBlob = true; break;
        default: anyText = true; break;
        }
    }
    if (anyText)
        return FieldType::Text;
    if (anyBlob)
        return FieldType::Blob;
    if (anyDouble)
        return FieldType::Double;
    if (anyInt)
        return FieldType::Integer;
    return FieldType::Text;
}

// The type the select-list item of a result column declares: by position when the items are the
// columns one for one, else by name.
QString itemDeclaredType(const QList<SelectItem>& items, int column, int columns, const QString& name)
{
    // A star stands for as many columns as its table has, so positions in the item list say
    // nothing about result columns once there is one; the name is used then.
    const bool oneForOne = items.size() == columns
        && std::none_of(items.begin(), items.end(), [](const SelectItem& item) { return item.star; });
    if (oneForOne)
        return items[column].declaredType;
    // The first item of that name counts. When none matches, the empty result makes
    // typeFromDeclaration() report no type, and open() falls back on the values.
    for (const SelectItem& item : items)
        if (item.name.compare(name, Qt::CaseInsensitive) == 0)
            return item.declaredType;
    return {};
}

// Two Nulls are the same value, and a Null differs from an empty text. applyBatch() and
// acceptBatch() rely on this to tell whether a column has changed.
bool sameValue(const QVariant& a, const QVariant& b)
{
    const bool an = a.isNull() || !a.isValid();
    const bool bn = b.isNull() || !b.isValid();
    if (an || bn)
        return an == bn;
    return a == b;
}

// Gives the variant type in which a value of the column is stored without conversion; storeRead()
// compares incoming values with it.
int metaTypeOf(FieldType type)
{
    switch (type) {
    case FieldType::Text: return QMetaType::QString;
    case FieldType::Integer: return QMetaType::LongLong;
    case FieldType::Double: return QMetaType::Double;
    case FieldType::DateTime: return QMetaType::QDateTime;
    case FieldType::Blob: return QMetaType::QByteArray;
    }
    return QMetaType::UnknownType;
}

// A bookmark packs the generation of the rows above the row index.
constexpr int kRowBits = 40;
// The low 40 bits hold the row index, the bits above them the generation.
constexpr qint64 kRowMask = (qint64(1) << kRowBits) - 1;
// 22 generation bits above 40 row bits use 62 in all, so a bookmark is never negative and negative
// numbers stay free for "no bookmark". The generation wraps round after 4194304 steps.
constexpr qint64 kGenerationMask = (qint64(1) << 22) - 1;

// Table and column names are put into the SQL text itself, since a placeholder can stand for a
// value but not for a name. They are therefore checked before a statement is built from them.
void requireIdentifier(const QString& name)
{
    if (!db::Dialect::isSafeIdentifier(name))
        throw DataSetError(QStringLiteral("not a valid identifier: %1").arg(name));
}

} // namespace

QStringList tableColumns(db::Connection& connection, const QString& table)
{
    requireIdentifier(table);
    // The condition is false for each row, so nothing is read, yet the result still describes the
    // table's columns.
    QSqlQuery query = connection.exec(QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(table));
    const QSqlRecord record = query.record();
    QStringList columns;
    columns.reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    return columns;
}

// The statement of an open whose rows are still being read, with what reading them needs.
struct DataSet::PendingFetch {
    QSqlQuery query;
    // SQLite: the rows are read from the statement under the query, through the engine's own
    // library (UTF-8 texts, no row of QVariants per row). Qt's exec has already stepped onto the
    // first row, if there is one; `stepped` says whether that row has been taken.
    sqlite3_stmt* statement = nullptr;
    bool stepped = false;
    // Stays set after the last row or an error. Without it, another sqlite3_step on a completed
    // statement could start it again from the first row.
    bool finished = false;
    // Filled by nextSqliteRow() and passed on by fetchRows(), which first ends the fetch.
    std::optional<QSqlError> error;
    // PostgreSQL: the rows are read from libpq's result under Qt's, the common types from their
    // text without a QVariant (Qt converts the same text); `postgres` is off for a driver whose
    // result is not libpq's.
    bool postgres = false;
    // Holds one entry per result column, in the same order as names and expected. open() corrects
    // the entries of undetermined columns once the first rows have shown their type.
    std::vector<FieldType> types;
    QStringList names;
    // The value type of each column (UnknownType: any); a value of another type is converted.
    std::vector<int> expected;
    QHash<QString, QVariant> dateCache;
    // True while a timer for the next slice is queued, so that scheduleFetch() does not queue a
    // second one for the same fetch.
    bool scheduled = false;

    // A stored date text as the date it names. Building a local QDateTime is the dearest step of a
    // fetch and business dates repeat, so the dates met are kept. A text that is not a date stays as
    // it was rather than being lost.
    QVariant dateOfText(const QString& text)
    {
        // Bounds the memory the cache takes in a long read. Once it is full, new texts are still
        // parsed, just not remembered.
        constexpr qsizetype kDateCacheSize = 4096;
        const auto hit = dateCache.constFind(text);
        if (hit != dateCache.constEnd())
            return *hit;
        const QDateTime dt = parseDateTimeText(text);
        // The caller can tell this case by the variant's type, which is then a string;
        // readPostgresRow() checks for it.
        if (!dt.isValid())
            return text;
        const QVariant date(dt);
        if (dateCache.size() < kDateCacheSize)
            dateCache.insert(text, date);
        return date;
    }

    // A value of another type than its column's, converted (kept as it came when it does not convert).
    QVariant converted(size_t column, const QVariant& value) const
    {
        // SQLite lets a column hold values of other types, such as 'abc' under INTEGER. One such
        // value must not stop the whole read, so the exception ends here.
        try {
            return coerceValue(types[column], value, names[static_cast<qsizetype>(column)]);
        } catch (const DataSetError&) {
            return value;
        }
    }
};

DataSet::DataSet(QObject* parent)
    : QObject(parent)
{
}

DataSet::~DataSet()
{
    // Takes the dataset off the connection's list of open readers, whose callback captures this
    // object.
    dropFetch();
}

DataSet::Mutation::Mutation(DataSet& dataSet)
    : m_dataSet(dataSet)
{
    // Mutations nest by counting: a method may call others that open their own, and the notices
    // wait for the outermost one. Receivers then see the finished state, not a step between.
    ++m_dataSet.m_mutating;
}

DataSet::Mutation::~Mutation()
{
    // This runs on an exception too, so notices queued before the failure still reach the views.
    if (--m_dataSet.m_mutating == 0)
        m_dataSet.sendNotices();
}

void DataSet::setFieldType(const QString& name, FieldType type)
{
    // The type is used at the next open() and leaves existing fields alone. It comes before
    // whatever the engine declares, and close() does not forget it.
    m_declaredTypes.insert(name.toLower(), type);
}

void DataSet::setMoneyFields(const QStringList& names)
{
    // The list is kept for fields created later. Existing fields are set both ways: one that is
    // not in the list loses the flag, even if open() had set it for a REAL column.
    m_moneyFields = names;
    for (const auto& f : m_fields)
        f->setMoney(names.contains(f->name(), Qt::CaseInsensitive));
}

void DataSet::applyDeclarations(Field& field) const
{
    // Only ever switches the flag on, and runs for newly created fields; a field taken over from
    // the last open keeps the flag it has.
    if (m_moneyFields.contains(field.name(), Qt::CaseInsensitive))
        field.setMoney(true);
}

// Rebuilds m_fields and the name index from defs. canonicalNames gives spellings to restore:
// PostgreSQL reports an unquoted CustomerId as customerid, and the select list still has the
// capitals. Fields whose names are gone are destroyed when this returns, and pointers to them end
// with them.
void DataSet::resetFields(const QList<FieldDef>& defs, const QStringList& canonicalNames)
{
    // Fields of the same name survive a reopen, with their handlers, formats and flags, so pointers
    // taken before stay valid.
    std::vector<std::unique_ptr<Field>> old = std::move(m_fields);
    m_fields.clear();
    m_fieldIndex.clear();
    QHash<QString, QString> canonical;
    for (const QString& name : canonicalNames)
        canonical.insert(name.toLower(), name);
    for (int i = 0; i < defs.size(); ++i) {
        QString name = defs[i].name;
        // A name that has capitals is already spelled as the engine holds it, so only names in
        // lower case are looked up.
        if (name == name.toLower())
            name = canonical.value(name, name);
        const FieldType type = defs[i].type;
        std::unique_ptr<Field> field;
        // A field taken over leaves a null behind, so it cannot be taken twice. Of two result
        // columns named ID, the second takes the second old ID field or gets a new one.
        for (auto& candidate : old) {
            if (candidate && candidate->name().compare(name, Qt::CaseInsensitive) == 0) {
                field = std::move(candidate);
                break;
            }
        }
        if (field) {
            // The spelling, type and index follow the new statement. The index must equal the
            // place in m_fields, which is also the column in m_store.
            field->m_name = name;
            field->m_type = type;
            field->m_index = i;
        } else {
            field = std::make_unique<Field>(*this, name, type, i);
            applyDeclarations(*field);
        }
        // The first of the fields whose names differ only in case is the one found.
        if (fieldIndex(name) < 0)
            m_fieldIndex.insert(lowerCaseHash(name), i);
        // Added after the lookup above: fieldIndex() reads names through m_fields, so it must not
        // meet an index whose field is not in place yet.
        m_fields.push_back(std::move(field));
    }
    // The rows a display translator takes are found by the fields as they now are.
    for (const auto& field : m_fields)
        if (!field->m_rowConditions.isEmpty())
            field->resolveRowConditions();
}

// The type of a column is sought in this order: setFieldType(), then on SQLite the declared type,
// the type the select list states and last the values read; on another engine the driver's type.
// Rows are read before the fields are reset, because an undetermined column needs its first
// values.
void DataSet::open(db::Connection& connection, const QString& sql, const QVariantList& values)
{
    Mutation mutation(*this);
    // Empties the rows and drops an earlier fetch but leaves the fields, which resetFields() takes
    // over below. If the statement then fails, the dataset is left closed.
    close();
    // Rows read in pages come from a statement left open, read between other statements.
    QSqlQuery query = m_pageRows > 0 ? connection.execOpenRead(this, [this] { fetchAll(); }, sql, values) : connection.exec(sql, values);
    // Kept from here on, once the statement has run, for reopen() and for reporting errors of
    // later reads.
    m_connection = &connection;
    m_sql = sql;
    m_sqlValues = values;
    m_local = false;

    const QSqlRecord record = query.record();
    const int columns = record.count();
    const bool sqlite = connection.backend() == db::Backend::Sqlite;
    const QStringList declared = sqlite ? sqliteDeclaredTypes(query, columns) : QStringList();

    QList<FieldDef> defs;
    // Undetermined marks an expression column on SQLite whose type is settled from its values
    // after the first rows are in.
    std::vector<ColumnKind> kinds(static_cast<size_t>(columns), ColumnKind::Fixed);
    std::optional<QList<SelectItem>> items;
    for (int i = 0; i < columns; ++i) {
        FieldDef def{record.fieldName(i), FieldType::Text};
        const auto declaredType = m_declaredTypes.constFind(def.name.toLower());
        if (declaredType != m_declaredTypes.constEnd()) {
            def.type = *declaredType;
        } else if (sqlite) {
            auto fromDecl = typeFromDeclaration(declared.value(i));
            if (!fromDecl) {
                // An expression: SQLite knows no type for it until it has values, and then goes by
                // the values; what the statement declares for it counts first, as on PostgreSQL.
                if (!items)
                    items = selectListItems(sql);
                fromDecl = typeFromDeclaration(itemDeclaredType(*items, i, columns, def.name));
            }
            if (fromDecl)
                def.type = *fromDecl;
            else
                kinds[static_cast<size_t>(i)] = ColumnKind::Undetermined;
        } else {
            def.type = typeFromMetaType(record.field(i).metaType().id());
        }
        defs << def;
    }

    auto fetch = std::make_unique<PendingFetch>();
    std::vector<std::optional<FieldType>> storeTypes;
    for (int i = 0; i < columns; ++i) {
        const bool undetermined = kinds[static_cast<size_t>(i)] == ColumnKind::Undetermined;
        fetch->types.push_back(defs[i].type);
        fetch->names << defs[i].name;
        // UnknownType makes storeRead() keep each value as it comes. Converting to a guessed type
        // now would spoil the values that typeFromValues() looks at.
        fetch->expected.push_back(undetermined ? QMetaType::UnknownType : metaTypeOf(defs[i].type));
        storeTypes.push_back(undetermined ? std::nullopt : std::optional<FieldType>(defs[i].type));
    }
    m_store.reset(storeTypes);
    m_rowStates.clear();
    m_originals.clear();
    // Engines that report the row count up front get the rows placed without moving them.
    if (const int size = query.size(); size > 0) {
        m_store.reserve(static_cast<size_t>(size));
        m_rowStates.reserve(static_cast<size_t>(size));
    }
    fetch->query = std::move(query);
    // The direct path delivers numbers as doubles and 64-bit integers. A query with another
    // precision policy wants them in another form, so its rows go through Qt instead.
    if (sqlite && fetch->query.numericalPrecisionPolicy() == QSql::LowPrecisionDouble)
        fetch->statement = sqliteStatement(fetch->query);
    fetch->postgres = !sqlite && fetch->query.numericalPrecisionPolicy() == QSql::LowPrecisionDouble;
    m_fetch = std::move(fetch);
    // The argument is the last position to read, counted from 0: with 50 rows to a page it is 49,
    // and -1 reads everything. The state is still Inactive here, so fetchRows() fills the store
    // but leaves the view to finishOpen().
    fetchRows(m_pageRows > 0 ? m_pageRows - 1 : -1, 0);

    // Expressions SQLite typed only by their values take the type of the values read at open.
    for (int i = 0; i < columns; ++i) {
        if (kinds[static_cast<size_t>(i)] != ColumnKind::Undetermined)
            continue;
        // Without a single row there are no values to judge by, so the type the driver reports is
        // taken.
        const FieldType type = m_store.rowCount() == 0 ? typeFromMetaType(record.field(i).metaType().id()) : typeFromValues(m_store, i);
        defs[i].type = type;
        m_store.setColumnType(i, type);
        // Rows still to come are converted to the type found. If the first page held just 1, 2 and
        // 3, the column is an Integer, and a later value of another type is converted or, failing
        // that, kept as it came.
        if (m_fetch) {
            m_fetch->types[static_cast<size_t>(i)] = type;
            m_fetch->expected[static_cast<size_t>(i)] = metaTypeOf(type);
        }
    }

    // Comes after the types are final, since the fields take theirs from defs. On SQLite no
    // spellings are passed, so the names stay as the driver reports them.
    resetFields(defs, sqlite ? QStringList() : selectListNames(sql));
    // The account schema declares money as REAL on SQLite (PostgreSQL's numeric(18,4) rounds
    // by itself): such columns are rounded to 4 decimals before they are written.
    for (int i = 0; i < declared.size() && i < static_cast<int>(m_fields.size()); ++i)
        if (declared[i].trimmed().compare(QLatin1String("REAL"), Qt::CaseInsensitive) == 0)
            m_fields[static_cast<size_t>(i)]->setMoney(true);
    // The rest is read in the event loop.
    scheduleFetch();
    finishOpen();
}

// Reads rows into the store and appends them to the view. untilPosition is the last view position
// wanted, or -1 for all rows; sliceMilliseconds limits the time, with 0 for no limit. Reaching the
// end or an error drops the fetch. Callers hold a Mutation, so the notices go out after the work.
void DataSet::fetchRows(qint64 untilPosition, int sliceMilliseconds)
{
    if (!m_fetch)
        return;
    PendingFetch& fetch = *m_fetch;
    QSqlQuery& query = fetch.query;
    const size_t columnCount = fetch.types.size();
    const size_t firstNew = m_store.rowCount();
    const size_t firstVisible = m_view.size();
    // Turns a view position into a store row, as the store also keeps rows that are not shown.
    // With 100 rows stored, 90 of them shown, position 94 needs store row 100 + (94 - 90) = 104,
    // so reading stops at 105 rows.
    const qint64 untilRow = untilPosition < 0 ? -1 : static_cast<qint64>(firstNew) + (untilPosition - static_cast<qint64>(firstVisible));
    QElapsedTimer clock;
    if (sliceMilliseconds > 0)
        clock.start();
    bool more = true;
    while (true) {
        const size_t read = m_store.rowCount() - firstNew;
        if (untilRow >= 0 && static_cast<qint64>(m_store.rowCount()) > untilRow)
            break;
        // The clock is looked at once per 256 rows to keep its cost down, and not before the first
        // row, so each slice makes progress.
        if (sliceMilliseconds > 0 && read > 0 && read % 256 == 0 && clock.elapsed() >= sliceMilliseconds)
            break;
        if (fetch.statement) {
            if (!nextSqliteRow(fetch)) {
                more = false;
                break;
            }
            m_store.beginRow();
            m_rowStates.emplace_back();
            readSqliteRow(fetch);
            continue;
        }
        if (!query.next()) {
            more = false;
            break;
        }
        m_store.beginRow();
        m_rowStates.emplace_back();
        // readPostgresRow() refuses a row only before it has stored a value, so the loop below can
        // fill the row that was just begun.
        if (fetch.postgres && readPostgresRow(fetch))
            continue;
        for (size_t i = 0; i < columnCount; ++i)
            storeRead(fetch, static_cast<int>(i), query.value(static_cast<int>(i)));
    }
    if (!more && fetch.statement && fetch.error) {
        // Copied out because dropFetch() destroys the PendingFetch that holds it. The references
        // fetch and query are dead from then on as well, and the rest of this method uses neither.
        const QSqlError error = *fetch.error;
        dropFetch();
        m_connection->raise(error, m_sql);
    }
    if (!more && !fetch.statement && query.lastError().type() != QSqlError::NoError) {
        const QSqlError error = query.lastError();
        dropFetch();
        m_connection->raise(error, m_sql);
    }
    if (!more) {
        dropFetch();
        m_store.squeeze();
    }
    // Also right after the fetch is gone: it depends on the store alone.
    const size_t added = m_store.rowCount() - firstNew;
    if (!isActive())
        return;
    if (added > 0) {
        // New rows join the end of the view unfiltered and unsorted. That is right because
        // arrangeView() reads all rows before it applies a filter or a sort, so neither is in
        // force while a fetch goes on.
        for (size_t row = firstNew; row < m_store.rowCount(); ++row)
            m_view.push_back(static_cast<qint64>(row));
        // The view was empty until now, so its first row becomes the current one. No notice is
        // sent here; sendNotices() sees that m_pos differs from m_sentPos.
        if (m_pos < 0) {
            m_pos = 0;
            m_bof = true;
            m_eof = false;
        }
        // Two positions share one value, the first new one in the upper 32 bits and the last in
        // the lower: rows 128 to 255 travel as 128 << 32 | 255. sendNotices() takes them apart
        // again.
        notify(Notice::Fetched, (static_cast<qint64>(firstVisible) << 32) | static_cast<qint64>(m_view.size() - 1));
    }
    if (!more)
        notify(Notice::Finished, 0);
}

bool DataSet::nextSqliteRow(PendingFetch& fetch)
{
    if (fetch.finished)
        return false;
    if (!fetch.stepped) {
        // Qt's exec has stepped once: onto the first row, or to the end (and reset the statement).
        fetch.stepped = true;
        // SQLite calls a statement busy when it has been stepped and has neither finished nor been
        // reset, which here means that it stands on its first row.
        fetch.finished = !sqlite3_stmt_busy(fetch.statement);
        return !fetch.finished;
    }
    const int stepped = sqlite3_step(fetch.statement);
    if (stepped == SQLITE_ROW)
        return true;
    fetch.finished = true;
    if (stepped != SQLITE_DONE) {
        // As Qt's driver reports a failed fetch: the code sqlite3_reset gives back.
        const int code = sqlite3_reset(fetch.statement);
        fetch.error = QSqlError(QStringLiteral("Unable to fetch row"),
                                QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(fetch.statement))), QSqlError::ConnectionError,
                                QString::number(code));
    }
    return false;
}

// Goes by the type of each single value, since SQLite does not bind a value to its column's type.
// Each branch must append exactly one value, or the columns of the store would differ in length.
void DataSet::readSqliteRow(PendingFetch& fetch)
{
    sqlite3_stmt* statement = fetch.statement;
    const int columns = static_cast<int>(fetch.types.size());
    for (int i = 0; i < columns; ++i) {
        switch (sqlite3_column_type(statement, i)) {
        case SQLITE_NULL:
            m_store.appendNull(i);
            break;
        case SQLITE_INTEGER:
            storeRead(fetch, i, qint64(sqlite3_column_int64(statement, i)));
            break;
        case SQLITE_FLOAT:
            storeRead(fetch, i, sqlite3_column_double(statement, i));
            break;
        case SQLITE_TEXT: {
            // An empty text is a text, not a Null.
            const int bytes = sqlite3_column_bytes(statement, i);
            storeRead(fetch, i,
                      QVariant(bytes == 0 ? QStringLiteral("")
                                          : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)), bytes)));
            break;
        }
        // The bytes are copied into the QByteArray because SQLite's buffer lasts only until the
        // next step.
        default:
            storeRead(fetch, i,
                      QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, i)), sqlite3_column_bytes(statement, i))));
            break;
        }
    }
}

// Returns false, with nothing stored, when the result is not one of libpq's. It also switches
// itself off then, so later rows go straight to Qt's way.
bool DataSet::readPostgresRow(PendingFetch& fetch)
{
    const QVariant handle = fetch.query.result() ? fetch.query.result()->handle() : QVariant();
    // The driver names the type by libpq's struct.
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "pg_result*") != 0 && qstrcmp(handle.typeName(), "PGresult*") != 0)) {
        fetch.postgres = false;
        return false;
    }
    const PGresult* result = *static_cast<PGresult* const*>(handle.constData());
    if (!result) {
        fetch.postgres = false;
        return false;
    }
    // Read row by row, each result holds its one row; a whole result stands on the query's row.
    const int row = PQntuples(result) == 1 ? 0 : fetch.query.at();
    const int columns = static_cast<int>(fetch.types.size());
    for (int i = 0; i < columns; ++i) {
        if (PQgetisnull(result, row, i)) {
            m_store.appendNull(i);
            continue;
        }
        const int want = fetch.expected[static_cast<size_t>(i)];
        const char* text = PQgetvalue(result, row, i);
        const int length = PQgetlength(result, row, i);
        // Wraps libpq's buffer without copying it. That holds because the result outlives this
        // pass of the loop and the bytes are only read.
        const QByteArray bytes = QByteArray::fromRawData(text, length);
        bool ok = false;
        switch (PQftype(result, i)) {
        case 20: // int8
        case 21: // int2
        case 23: // int4
        case 26: { // oid
            const qint64 value = bytes.toLongLong(&ok);
            if (ok) {
                storeRead(fetch, i, value);
                continue;
            }
            // A text that does not parse is not lost: leaving the switch leads to Qt's own reading
            // of the value below.
            break;
        }
        case 700: // float4
        case 701: // float8
        case 1700: { // numeric, read as a double as Qt reads it under the low-precision policy
            const double value = bytes.toDouble(&ok);
            if (ok) {
                storeRead(fetch, i, value);
                continue;
            }
            break;
        }
        case 25:   // text
        case 1042: // char(n)
        case 1043: // varchar
            // An empty text is a text, not a Null.
            storeRead(fetch, i, QVariant(length == 0 ? QStringLiteral("") : QString::fromUtf8(text, length)));
            continue;
        case 1114: // timestamp without time zone: the wall-clock time it reads, as Qt takes it
            // The short way serves only columns wanted as DateTime; setFieldType() may have asked
            // for another type. Years before Christ carry the BC suffix and are left to Qt.
            if (want == QMetaType::QDateTime && !bytes.endsWith(" BC")) {
                const QVariant date = fetch.dateOfText(QString::fromLatin1(text, length));
                // dateOfText() gives the text back when it names no date, and then Qt's reading is
                // used instead of storing a string.
                if (date.typeId() == QMetaType::QDateTime) {
                    m_store.appendValue(i, date);
                    continue;
                }
            }
            break;
        default:
            break;
        }
        // Any other type: as Qt gives it.
        storeRead(fetch, i, fetch.query.value(i));
    }
    return true;
}

// Brings a value to its column's type. A value of the right type, or for an undetermined column,
// is stored at once; date texts go through the cache; the rest goes through converted(), which
// does not throw DataSetError for a value that does not fit.
void DataSet::storeRead(PendingFetch& fetch, int column, const QVariant& value)
{
    if (value.isNull()) {
        m_store.appendNull(column);
        return;
    }
    const int have = value.typeId();
    const int want = fetch.expected[static_cast<size_t>(column)];
    if (have == want || want == QMetaType::UnknownType)
        m_store.appendValue(column, value);
    else if (want == QMetaType::QDateTime && have == QMetaType::QString)
        m_store.appendValue(column, fetch.dateOfText(value.toString()));
    else if (want == QMetaType::LongLong && have == QMetaType::Int)
        // PostgreSQL's integer columns, without a general conversion per value.
        m_store.appendInteger(column, *static_cast<const int*>(value.constData()));
    else
        m_store.appendValue(column, fetch.converted(static_cast<size_t>(column), value));
}

// Stores integers without building a variant when the column takes them. SQLite keeps 3 in a
// NUMERIC column as an integer though the column is a Double here, so that value goes on to the
// general form to be converted.
void DataSet::storeRead(PendingFetch& fetch, int column, qint64 value)
{
    const int want = fetch.expected[static_cast<size_t>(column)];
    if (want == QMetaType::LongLong || want == QMetaType::UnknownType)
        m_store.appendInteger(column, value);
    else
        storeRead(fetch, column, QVariant(qlonglong(value)));
}

void DataSet::storeRead(PendingFetch& fetch, int column, double value)
{
    // An undetermined column also takes the plain double, so that typeFromValues() can still see
    // what SQLite returned.
    const int want = fetch.expected[static_cast<size_t>(column)];
    if (want == QMetaType::Double || want == QMetaType::UnknownType)
        m_store.appendDouble(column, value);
    else
        storeRead(fetch, column, QVariant(value));
}

// Reads the rest of the result at once. The connection also calls it through the callback given in
// open(), and it does nothing when all rows are in.
void DataSet::fetchAll()
{
    if (!m_fetch)
        return;
    Mutation mutation(*this);
    fetchRows(-1, 0);
}

void DataSet::fetchUntil(int position) const
{
    // A negative position ends here too, so callers may pass m_pos or an unchecked position and
    // test the range afterwards.
    if (!m_fetch || position < static_cast<int>(m_view.size()))
        return;
    // Reading what is not read yet changes no row a caller has seen: it is done for const readers too.
    auto* self = const_cast<DataSet*>(this);
    Mutation mutation(*self);
    // Reading further than asked saves next() from a fetch per row: a request for position 50 with
    // 50 rows shown reads on to position 1074.
    constexpr int kReadAhead = 1024;
    self->fetchRows(static_cast<qint64>(position) + kReadAhead, 0);
}

void DataSet::scheduleFetch()
{
    if (!m_fetch || m_fetch->scheduled)
        return;
    m_fetch->scheduled = true;
    // The dataset is the timer's context object, so a queued call is dropped if the dataset is
    // destroyed first.
    QTimer::singleShot(0, this, [this] {
        // The fetch may have ended since the timer was set, for instance through close() or
        // fetchAll().
        if (!m_fetch)
            return;
        m_fetch->scheduled = false;
        // A slice short enough for the window to answer between two of them.
        constexpr int kSliceMilliseconds = 20;
        try {
            // The Mutation ends with the try block, so the notices of this slice are sent before
            // the next one is queued.
            Mutation mutation(*this);
            fetchRows(-1, kSliceMilliseconds);
        } catch (const db::DbException& error) {
            // Nobody waits on this read: the rows read so far stay, and the window is told they
            // are not all (its counts and sums must not pass for the statement's).
            dropFetch();
            // Stays set until the next close(), which open() also goes through.
            m_readIncomplete = true;
            Q_EMIT fetchFailed(error.errorText());
            return;
        }
        // Queues the next slice, or does nothing if this one reached the end, because m_fetch is
        // null then.
        scheduleFetch();
    });
}

void DataSet::dropFetch()
{
    if (!m_fetch)
        return;
    // Taken off the list before the query goes, so the connection no longer asks this dataset to
    // finish a read that has ended.
    if (m_connection)
        m_connection->removeOpenReader(this);
    m_fetch.reset();
}

int DataSet::recordCount() const
{
    // The count must cover the whole result, so this reads all remaining rows. Methods that only
    // check a range use fetchedCount() after fetchUntil() and so avoid that.
    if (m_fetch)
        const_cast<DataSet*>(this)->fetchAll();
    return static_cast<int>(m_view.size());
}

bool DataSet::isEmpty() const
{
    // One row is enough to answer, so only a part of a long result is read.
    fetchUntil(0);
    return m_view.empty();
}

// Opens an empty dataset with the given fields and no statement behind it.
void DataSet::openLocal(const QList<FieldDef>& fields)
{
    Mutation mutation(*this);
    close();
    m_local = true;
    m_localDefs = fields;
    m_connection = nullptr;
    m_sql.clear();
    m_sqlValues.clear();
    // Must come before resetStore(), which takes the column types from m_fields.
    resetFields(fields, {});
    resetStore();
    finishOpen();
}

// Empties the three containers that share row indexes together. Left behind, an entry in
// m_originals would be taken for the original of a new row with the same index.
void DataSet::resetStore()
{
    std::vector<std::optional<FieldType>> types;
    for (const auto& f : m_fields)
        types.emplace_back(f->type());
    m_store.reset(types);
    m_rowStates.clear();
    m_originals.clear();
}

// The common end of open(), openLocal(), loadFrom() and withReadRows(): expects the store, the row
// states and the fields to be filled, then builds the view and puts the cursor on the first row.
void DataSet::finishOpen()
{
    m_state = DataSetState::Browse;
    m_modified = false;
    // A filter or sort belongs to the rows it was set on, and its field indexes may not fit the
    // new fields, so neither survives. The field named in setBlankRowsLast() stays.
    m_filter.reset();
    m_filterText.clear();
    m_sortText.clear();
    m_sortKeys.clear();
    m_view.clear();
    m_view.reserve(m_rowStates.size());
    for (size_t i = 0; i < m_rowStates.size(); ++i) {
        // loadFrom() brings in deleted rows as well, so even a fresh view has to leave some out.
        if (rowVisible(i))
            m_view.push_back(static_cast<qint64>(i));
    }
    m_pos = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    // The callers hold a Mutation, so the reset only waits in the queue. The handler below runs
    // before a receiver hears of the new rows.
    notifyReset();
    if (m_afterOpen)
        m_afterOpen(*this);
}

void DataSet::reopen()
{
    // The rows of a local dataset exist only in memory, so opening it again gives the same fields
    // and no rows.
    if (m_local) {
        openLocal(m_localDefs);
        return;
    }
    if (!m_connection)
        throw DataSetError(QStringLiteral("the dataset has no statement to open again"));
    // Copies, because open() takes references and assigns m_sql and m_sqlValues while it still
    // uses its arguments.
    const QString sql = m_sql;
    const QVariantList values = m_sqlValues;
    open(*m_connection, sql, values);
}

// Drops rows, pending changes, filter and sort. The fields stay, so Field pointers outlast it, and
// so do m_sql and its values, which reopen() needs.
void DataSet::close()
{
    Mutation mutation(*this);
    // Read before the state changes; closing a closed dataset then sends no reset.
    const bool wasActive = isActive();
    // Bookmarks taken so far stop matching, as their row indexes will mean other rows.
    newGeneration();
    dropFetch();
    m_readIncomplete = false;
    m_state = DataSetState::Inactive;
    // The callbacks registered for a batch still waiting find nothing under its serial and leave
    // the new rows alone.
    m_awaitingCommit.reset();
    m_store.reset({});
    m_rowStates.clear();
    m_originals.clear();
    m_view.clear();
    m_pos = -1;
    m_eof = m_bof = true;
    m_modified = false;
    m_editBackup.clear();
    m_filter.reset();
    m_filterText.clear();
    m_sortText.clear();
    m_sortKeys.clear();
    if (wasActive)
        notifyReset();
}

// The dataset owns the field. Null means that no field has the name; field() is the form that
// throws instead.
Field* DataSet::findField(const QString& name) const
{
    const int index = fieldIndex(name);
    return index < 0 ? nullptr : m_fields[static_cast<size_t>(index)].get();
}

Field& DataSet::field(const QString& name) const
{
    Field* f = findField(name);
    if (!f)
        throw DataSetError(QStringLiteral("field %1 not found").arg(name));
    return *f;
}

int DataSet::fieldIndex(const QString& name) const
{
    const size_t key = lowerCaseHash(name);
    // Entries with equal keys follow one another, so the loop ends at the first other key. The
    // names themselves are compared too, since two different names may share a hash.
    for (auto it = m_fieldIndex.constFind(key); it != m_fieldIndex.cend() && it.key() == key; ++it)
        if (sameLowerCase(m_fields[static_cast<size_t>(*it)]->name(), name))
            return *it;
    return -1;
}

QStringList DataSet::fieldNames() const
{
    QStringList names;
    for (const auto& f : m_fields)
        names << f->name();
    return names;
}



// Translates the cursor into a store row, or -1 when there is no current row. m_pos shifts with
// sorting and filtering, while the store row stays the same.
qint64 DataSet::currentRowIndex() const
{
    if (m_pos < 0 || m_pos >= static_cast<int>(m_view.size()))
        return -1;
    return m_view[static_cast<size_t>(m_pos)];
}

void DataSet::newGeneration()
{
    // Needed whenever row indexes change their meaning. A filter or sort only rearranges m_view,
    // so arrangeView() alone does not call this and bookmarks stay good.
    ++m_generation;
}

void DataSet::notifyReset()
{
    notify(Notice::Reset, 0);
}

void DataSet::notifyRow(void (DataSet::*signal)(int), int position)
{
    if (signal == &DataSet::rowInserted) {
        notify(Notice::Inserted, position);
    } else if (signal == &DataSet::rowRemoved) {
        notify(Notice::Removed, position);
    } else if (signal == &DataSet::currentChanged) {
        notify(Notice::Current, position);
    } else if (position >= 0 && position < fetchedCount()) {
        // A change carries the store row, not the position, because rows above it may come or go
        // before the notice is sent. sendNotices() looks the position up again at that time.
        notify(Notice::Changed, m_view[static_cast<size_t>(position)]);
    }
}

void DataSet::notify(Notice notice, qint64 value)
{
    // The notice itself is dropped. enableControls() makes up for all of them with a single reset.
    if (m_controlsDisabled > 0) {
        m_viewDirty = true;
        return;
    }
    m_notices.emplace_back(notice, value);
    if (m_mutating == 0)
        sendNotices();
}

// Sends the queued notices in rounds until none is left. A reset replaces the single row notices
// of its round, and the current row and the end of the fetch are reported last, when the receivers
// already know the rows.
void DataSet::sendNotices()
{
    // A receiver may change the dataset again: its notices wait for this loop, in order.
    if (m_sending)
        return;
    m_sending = true;
    // Clears the flag even if a receiver throws; otherwise no notice would ever be sent again.
    struct Sending {
        bool& flag;
        ~Sending() { flag = false; }
    } sending{m_sending};
    while (!m_notices.empty()) {
        std::vector<std::pair<Notice, qint64>> notices;
        // The queue is emptied before sending, so what the receivers cause collects in m_notices
        // for the next round.
        notices.swap(m_notices);
        bool current = false;
        bool finished = false;
        if (std::any_of(notices.begin(), notices.end(), [](const auto& n) { return n.first == Notice::Reset; })) {
            // The views read everything again, the inserts and removals included.
            Q_EMIT layoutReset();
            current = true;
            finished = std::any_of(notices.begin(), notices.end(), [](const auto& n) { return n.first == Notice::Finished; });
        } else {
            // Changes are gathered so that a row written three times in one mutation is reported
            // once. They go out after the inserts and removals, when the positions agree with what
            // the views hold.
            std::vector<qint64> changed;
            for (const auto& [notice, value] : notices) {
                switch (notice) {
                case Notice::Inserted: Q_EMIT rowInserted(static_cast<int>(value)); break;
                case Notice::Removed: Q_EMIT rowRemoved(static_cast<int>(value)); break;
                case Notice::Changed:
                    if (std::find(changed.begin(), changed.end(), value) == changed.end())
                        changed.push_back(value);
                    break;
                case Notice::Current: current = true; break;
                case Notice::Fetched: Q_EMIT rowsFetched(static_cast<int>(value >> 32), static_cast<int>(value & 0xFFFFFFFF)); break;
                case Notice::Finished: finished = true; break;
                case Notice::Reset: break;
                }
            }
            for (const qint64 row : changed) {
                const int position = viewIndexOfRow(row);
                // A row that has left the view since its change needs no report.
                if (position >= 0)
                    Q_EMIT rowChanged(position);
            }
        }
        // The comparison with the position last sent catches moves made without a notice, such as
        // the first fetched row becoming current in fetchRows().
        if (current || m_pos != m_sentPos) {
            m_sentPos = m_pos;
            Q_EMIT currentChanged(m_pos);
        }
        if (finished)
            Q_EMIT fetchFinished();
    }
}

void DataSet::addPendingInput(QObject* source, std::function<void()> flush)
{
    // A source has one entry at most: adding it again replaces its function and its connection to
    // destroyed.
    removePendingInput(source);
    m_pendingInputs.emplace_back(source, std::move(flush));
    // Removes the entry when the source goes away, so flushPendingInput() does not call a function
    // of an object that no longer exists.
    connect(source, &QObject::destroyed, this, [this, source] { removePendingInput(source); });
}

void DataSet::removePendingInput(QObject* source)
{
    const auto it = std::find_if(m_pendingInputs.begin(), m_pendingInputs.end(), [source](const auto& p) { return p.first == source; });
    if (it == m_pendingInputs.end())
        return;
    m_pendingInputs.erase(it);
    disconnect(source, &QObject::destroyed, this, nullptr);
}

void DataSet::flushPendingInput()
{
    // A source's write runs change handlers that may post or move again: one round at a time.
    if (m_flushingInput || m_pendingInputs.empty())
        return;
    m_flushingInput = true;
    struct Flushing {
        bool& flag;
        ~Flushing() { flag = false; }
    } flushing{m_flushingInput};
    // Runs over a copy because a flush may add or remove sources. Each is looked up in the live
    // list before its call, so one removed by an earlier flush is skipped.
    const auto inputs = m_pendingInputs;
    for (const auto& [source, flush] : inputs) {
        const bool stillThere = std::any_of(m_pendingInputs.begin(), m_pendingInputs.end(),
                                            [s = source](const auto& p) { return p.first == s; });
        if (stillThere)
            flush();
    }
}

void DataSet::setCurrent(int position)
{
    const int old = m_pos;
    // The position is taken unchecked: callers make sure that it lies in the view or is -1.
    m_pos = position;
    if (old != m_pos)
        notifyRow(&DataSet::currentChanged, m_pos);
}

// Ends an edit or insert before the cursor moves or the rows are rearranged. An edit is posted,
// and so is an insert with values; an appended row that was never written to is taken away again.
void DataSet::checkBrowseMode()
{
    Mutation mutation(*this);
    // Comes first, as text still waiting in an input sets m_modified and so decides whether an
    // insert is posted or dropped.
    flushPendingInput();
    if (m_state == DataSetState::Edit) {
        post();
    } else if (m_state == DataSetState::Insert) {
        if (m_modified)
            post();
        else
            dropCurrentInsert();
    }
}

// Positions count from 0. A position outside the rows leaves the cursor alone, but an open edit
// has been posted by then.
bool DataSet::setRecNo(int position)
{
    if (!isActive())
        return false;
    Mutation mutation(*this);
    checkBrowseMode();
    fetchUntil(position);
    if (position < 0 || position >= fetchedCount())
        return false;
    m_bof = m_eof = false;
    setCurrent(position);
    return true;
}

void DataSet::first()
{
    if (!isActive())
        return;
    Mutation mutation(*this);
    checkBrowseMode();
    // m_bof is set even though the cursor stands on a valid row; it says that there is nothing
    // before it.
    m_bof = true;
    m_eof = m_view.empty();
    setCurrent(m_view.empty() ? -1 : 0);
}

void DataSet::last()
{
    if (!isActive())
        return;
    Mutation mutation(*this);
    checkBrowseMode();
    // The last row is known only once the whole result has been read.
    fetchAll();
    m_eof = true;
    m_bof = m_view.empty();
    setCurrent(m_view.empty() ? -1 : fetchedCount() - 1);
}

// On the last row the cursor stays and only m_eof turns true: with 3 rows at position 2, m_pos
// remains 2. A loop that runs until the end flag is set therefore sees each row once.
void DataSet::next()
{
    if (!isActive())
        return;
    Mutation mutation(*this);
    checkBrowseMode();
    fetchUntil(m_pos + 1);
    m_bof = false;
    if (m_pos + 1 < fetchedCount()) {
        setCurrent(m_pos + 1);
        m_eof = false;
    } else {
        m_eof = true;
    }
}

void DataSet::prior()
{
    if (!isActive())
        return;
    Mutation mutation(*this);
    checkBrowseMode();
    m_eof = false;
    // Mirrors next(): on the first row the cursor stays and m_bof turns true.
    if (m_pos > 0) {
        setCurrent(m_pos - 1);
        m_bof = false;
    } else {
        m_bof = true;
    }
}

DataSet::Bookmark DataSet::bookmark() const
{
    return bookmarkAt(m_pos);
}

DataSet::Bookmark DataSet::bookmarkAt(int position) const
{
    fetchUntil(position);
    if (position < 0 || position >= fetchedCount())
        return kNoBookmark;
    // Holds the store row, not the position, so a bookmark follows its row through sorting and
    // filtering. Generation 3 and row 5 give 3 * 2^40 + 5 = 3298534883333.
    return ((m_generation & kGenerationMask) << kRowBits) | m_view[static_cast<size_t>(position)];
}

// Unpacks a bookmark, or gives -1 if it comes from another generation or is negative. The row may
// still be hidden or deleted; viewIndexOfRow() tells.
qint64 DataSet::rowOfBookmark(Bookmark bookmark) const
{
    if (bookmark < 0 || (bookmark >> kRowBits) != (m_generation & kGenerationMask))
        return -1;
    const qint64 row = bookmark & kRowMask;
    return row < static_cast<qint64>(m_rowStates.size()) ? row : -1;
}

// The current row is tried first, as it is the one most often asked for here; otherwise the view
// is searched from the start. -1 means that the row is not shown.
int DataSet::viewIndexOfRow(qint64 row) const
{
    if (m_pos >= 0 && m_pos < fetchedCount() && m_view[static_cast<size_t>(m_pos)] == row)
        return m_pos;
    const auto it = std::find(m_view.begin(), m_view.end(), row);
    return it == m_view.end() ? -1 : static_cast<int>(it - m_view.begin());
}

bool DataSet::bookmarkValid(Bookmark bookmark) const
{
    const qint64 row = rowOfBookmark(bookmark);
    return row >= 0 && viewIndexOfRow(row) >= 0;
}

bool DataSet::gotoBookmark(Bookmark bookmark)
{
    // Tested before checkBrowseMode(), so that a bookmark that cannot be reached does not post an
    // open edit.
    if (rowOfBookmark(bookmark) < 0)
        return false;
    Mutation mutation(*this);
    checkBrowseMode();
    // Posting may have run handlers that replaced the rows: the bookmark is checked again.
    const qint64 row = rowOfBookmark(bookmark);
    const int position = row < 0 ? -1 : viewIndexOfRow(row);
    if (position < 0)
        return false;
    m_bof = m_eof = false;
    setCurrent(position);
    return true;
}

// Moves to the first shown row in which all fields match, and leaves the cursor where it is when
// none does. Null matches Null. With empty lists the first row matches.
bool DataSet::locate(const QStringList& fields, const QVariantList& values, bool caseInsensitive)
{
    if (fields.size() != values.size())
        throw DataSetError(QStringLiteral("locate needs one value per field"));
    std::vector<const Field*> fs;
    QVariantList wanted;
    for (int i = 0; i < fields.size(); ++i) {
        const Field& f = field(fields[i]);
        fs.push_back(&f);
        QVariant v;
        try {
            // The wanted values are brought to the fields' types so that sameValue() compares like
            // with like. One that cannot be converted cannot be in the column, so the search ends
            // before anything is posted or read.
            v = f.coerce(values[i]);
        } catch (const DataSetError&) {
            return false;
        }
        wanted << v;
    }
    Mutation mutation(*this);
    checkBrowseMode();
    // Reads the whole result first, even if the match turns out to be among the rows already
    // present.
    fetchAll();
    for (int pos = 0; pos < fetchedCount(); ++pos) {
        const auto row = static_cast<size_t>(m_view[static_cast<size_t>(pos)]);
        bool all = true;
        for (size_t i = 0; i < fs.size() && all; ++i) {
            const QVariant have = m_store.value(row, fs[i]->index());
            // Ignoring case makes sense only between two texts; Nulls and other types go through
            // sameValue().
            if (caseInsensitive && fs[i]->type() == FieldType::Text && !have.isNull() && !wanted[int(i)].isNull())
                all = have.toString().compare(wanted[int(i)].toString(), Qt::CaseInsensitive) == 0;
            else
                all = sameValue(have, wanted[int(i)]);
        }
        if (all) {
            m_bof = m_eof = false;
            setCurrent(pos);
            return true;
        }
    }
    return false;
}

QVariant DataSet::valueAt(int position, int fieldIndex) const
{
    fetchUntil(position);
    if (position < 0 || position >= fetchedCount() || fieldIndex < 0 || fieldIndex >= fieldCount())
        return {};
    return m_store.value(static_cast<size_t>(m_view[static_cast<size_t>(position)]), fieldIndex);
}

// Changes a value without marking the row: status and original stay as they are, so applyBatch()
// does not see an unchanged row as modified.
void DataSet::setValueAsRead(int position, int fieldIndex, const QVariant& value)
{
    // During an edit, cancel() would put the old value back from m_editBackup.
    if (m_state != DataSetState::Browse)
        throw DataSetError(QStringLiteral("a value is set as read in browse state only"));
    fetchUntil(position);
    if (position < 0 || position >= fetchedCount() || fieldIndex < 0 || fieldIndex >= fieldCount())
        throw DataSetError(QStringLiteral("no row %1 or field %2").arg(position).arg(fieldIndex));
    Mutation mutation(*this);
    m_store.setValue(static_cast<size_t>(m_view[static_cast<size_t>(position)]), fieldIndex, fieldAt(fieldIndex).coerce(value));
    notifyRow(&DataSet::rowChanged, position);
}

RowStatus DataSet::rowStatus() const
{
    return rowStatusAt(m_pos);
}

RowStatus DataSet::rowStatusAt(int position) const
{
    fetchUntil(position);
    if (position < 0 || position >= fetchedCount())
        return RowStatus::Unchanged;
    return m_rowStates[static_cast<size_t>(m_view[static_cast<size_t>(position)])].status;
}

// Gives the value as the table holds it, as far as the dataset knows. An inserted row has none, so
// the result is an invalid variant.
QVariant DataSet::originalValueAt(int position, int fieldIndex) const
{
    fetchUntil(position);
    if (position < 0 || position >= fetchedCount() || fieldIndex < 0 || fieldIndex >= fieldCount())
        return {};
    const auto row = static_cast<size_t>(m_view[static_cast<size_t>(position)]);
    if (m_rowStates[row].status == RowStatus::Inserted)
        return {};
    // A row posted as changed or deleted has its first values here, and these win over the backup
    // of a later edit, which already contains posted changes.
    const auto original = m_originals.find(row);
    if (original != m_originals.end())
        return original->second[static_cast<size_t>(fieldIndex)];
    // During an edit the values before it are the original ones of an unchanged row.
    if (m_state == DataSetState::Edit && position == m_pos && !m_editBackup.empty())
        return m_editBackup[static_cast<size_t>(fieldIndex)];
    return m_store.value(row, fieldIndex);
}

// An empty displayFormat stands for the field's own. The field gets the store row along with the
// formatted text, not the position.
QString DataSet::displayTextAt(int position, int fieldIndex, const QString& displayFormat) const
{
    fetchUntil(position);
    if (position < 0 || position >= fetchedCount() || fieldIndex < 0 || fieldIndex >= fieldCount())
        return {};
    const auto row = static_cast<size_t>(m_view[static_cast<size_t>(position)]);
    const Field& f = *m_fields[static_cast<size_t>(fieldIndex)];
    const QString text = formatValue(f.type(), m_store.value(row, fieldIndex), displayFormat.isEmpty() ? f.displayFormat() : displayFormat);
    return f.shownText(text, row);
}

void DataSet::append()
{
    if (!isActive())
        throw DataSetError(QStringLiteral("the dataset is not open"));
    Mutation mutation(*this);
    checkBrowseMode();
    // An appended row comes after every fetched one.
    fetchAll();
    // The store row and its state are added together, since both are addressed by the same index.
    const size_t row = m_store.appendRow();
    RowState& state = m_rowStates.emplace_back();
    state.status = RowStatus::Inserted;
    m_view.push_back(static_cast<qint64>(row));
    m_state = DataSetState::Insert;
    m_modified = false;
    m_bof = m_eof = false;
    const int position = fetchedCount() - 1;
    notifyRow(&DataSet::rowInserted, position);
    setCurrent(position);
    // Runs in the Insert state, so it can fill in default values. Writing them through
    // writeField() sets m_modified, and checkBrowseMode() then posts the row instead of dropping
    // it.
    if (m_afterInsert)
        m_afterInsert(*this);
}

void DataSet::edit()
{
    if (!isActive())
        throw DataSetError(QStringLiteral("the dataset is not open"));
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    Mutation mutation(*this);
    // Editing an empty dataset means starting its first row. isEmpty() reads pending rows first,
    // so a result not read yet is not taken for an empty one.
    if (isEmpty()) {
        append();
        return;
    }
    const qint64 row = currentRowIndex();
    if (row < 0)
        throw DataSetError(QStringLiteral("there is no current row to edit"));
    // The whole row is kept for two uses: cancel() puts it back, and post() makes it the original
    // values of a row changed for the first time.
    m_editBackup = m_store.rowValues(static_cast<size_t>(row));
    m_state = DataSetState::Edit;
    m_modified = false;
}

// Ends an edit or insert inside the dataset; nothing goes to the database before applyBatch().
void DataSet::post()
{
    Mutation mutation(*this);
    flushPendingInput();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    // Still in the Edit or Insert state, so the handler can write fields, and an exception from it
    // leaves the edit open.
    if (m_beforePost)
        m_beforePost(*this);
    // Read after the handler, which may have moved rows.
    const qint64 row = currentRowIndex();
    // Only the first change of an unchanged row sets its original. If a price goes from 10 to 12
    // and is posted, then to 15 and is posted again, the original remains 10. An inserted row
    // keeps its status.
    if (m_state == DataSetState::Edit && row >= 0 && m_modified && m_rowStates[static_cast<size_t>(row)].status == RowStatus::Unchanged) {
        m_originals[static_cast<size_t>(row)] = std::move(m_editBackup);
        m_rowStates[static_cast<size_t>(row)].status = RowStatus::Modified;
    }
    m_editBackup.clear();
    m_state = DataSetState::Browse;
    m_modified = false;
    if (m_afterPost)
        m_afterPost(*this);
}

void DataSet::dropCurrentInsert()
{
    const qint64 row = currentRowIndex();
    const int position = m_pos;
    m_state = DataSetState::Browse;
    m_modified = false;
    if (row < 0)
        return;
    // The row keeps its index (as a dropped row), so no later row takes over its bookmarks.
    m_rowStates[static_cast<size_t>(row)].dropped = true;
    // Nothing reads the values of a dropped row, so they are replaced by Nulls.
    m_store.setRowValues(static_cast<size_t>(row), std::vector<QVariant>(m_fields.size()));
    m_view.erase(m_view.begin() + position);
    notifyRow(&DataSet::rowRemoved, position);
    m_pos = -2; // force a current-row notification
    // The appended row was the last, so this lands on the row before it, or on -1 when the view is
    // now empty.
    setCurrent(std::min(position, fetchedCount() - 1));
    if (m_view.empty())
        m_eof = m_bof = true;
}

void DataSet::cancel()
{
    Mutation mutation(*this);
    if (m_state == DataSetState::Insert) {
        dropCurrentInsert();
    } else if (m_state == DataSetState::Edit) {
        const qint64 row = currentRowIndex();
        // The status needs no repair, because only post() changes it for an edit.
        if (row >= 0 && !m_editBackup.empty())
            m_store.setRowValues(static_cast<size_t>(row), m_editBackup);
        m_editBackup.clear();
        m_state = DataSetState::Browse;
        m_modified = false;
        notifyRow(&DataSet::rowChanged, m_pos);
    }
}

// Takes the current row out of the view. A row the table knows stays in the store as Deleted until
// a batch has removed it there; one that was never written is simply dropped.
void DataSet::remove()
{
    Mutation mutation(*this);
    if (m_state == DataSetState::Insert) {
        dropCurrentInsert();
        return;
    }
    // Undone first, so that the values kept as the original are those before the edit, not
    // half-typed ones. applyBatch() finds the row by its original key.
    if (m_state == DataSetState::Edit)
        cancel();
    const qint64 index = currentRowIndex();
    if (index < 0)
        throw DataSetError(QStringLiteral("no row to delete"));
    const auto row = static_cast<size_t>(index);
    const int position = m_pos;
    RowState& state = m_rowStates[row];
    if (state.status == RowStatus::Inserted) {
        state.dropped = true;
        m_store.setRowValues(row, std::vector<QVariant>(m_fields.size()));
    } else {
        // A modified row already has its original values, and these must not be overwritten with
        // the changed ones.
        if (state.status == RowStatus::Unchanged)
            m_originals[row] = m_store.rowValues(row);
        state.status = RowStatus::Deleted;
    }
    m_view.erase(m_view.begin() + position);
    notifyRow(&DataSet::rowRemoved, position);
    m_pos = -2;
    // The following row moves up to the same position. After removing position 4 of 5 rows, 4 are
    // left and the cursor goes to min(4, 3) = 3.
    setCurrent(std::min(position, fetchedCount() - 1));
    if (m_view.empty())
        m_eof = m_bof = true;
    else
        m_eof = m_bof = false;
}

void DataSet::writeField(Field& field, const QVariant& value)
{
    if (!isActive())
        throw DataSetError(QStringLiteral("the dataset is not open"));
    if (field.isReadOnly())
        throw DataSetError(QStringLiteral("field %1 cannot be modified").arg(field.name()));
    // Converted before the edit begins, so a value that is refused leaves the dataset as it was.
    const QVariant converted = field.coerce(value);
    Mutation mutation(*this);
    // Writing in the Browse state starts an edit by itself, or an insert if there are no rows.
    if (m_state == DataSetState::Browse)
        edit();
    const qint64 row = currentRowIndex();
    if (row < 0)
        throw DataSetError(QStringLiteral("no current row"));
    m_store.setValue(static_cast<size_t>(row), field.index(), converted);
    m_modified = true;
    notifyRow(&DataSet::rowChanged, m_pos);
    // Called after the value is stored, so the handler reads the new one. Fields it writes in turn
    // are part of the same Mutation.
    if (field.m_onChange) {
        // A copy: the handler may detach or replace itself.
        const Field::ChangeHandler handler = field.m_onChange;
        handler(field);
    }
}

void DataSet::disableControls()
{
    // Calls nest, so each needs its own enableControls().
    ++m_controlsDisabled;
}

void DataSet::enableControls()
{
    if (m_controlsDisabled == 0)
        return;
    // A single reset stands for all that happened meanwhile; without a change, nothing is sent.
    if (--m_controlsDisabled == 0 && m_viewDirty) {
        m_viewDirty = false;
        notifyReset();
    }
}

// Asked only while a view is built. A row edited so that it no longer fits the filter therefore
// stays shown until the next finishOpen() or arrangeView().
bool DataSet::rowVisible(size_t row) const
{
    const RowState& state = m_rowStates[row];
    if (state.dropped || state.status == RowStatus::Deleted)
        return false;
    return !m_filter || m_filter->matches(m_store, row);
}

// For use after keepRows() has renumbered the rows: it makes old bookmarks invalid and then builds
// the view. keepRow is an index in the new numbering.
void DataSet::rebuildView(qint64 keepRow)
{
    newGeneration();
    arrangeView(keepRow);
}

// Builds m_view anew from the filter and the sort keys, with the cursor on keepRow if that row is
// still shown, else on the first row.
void DataSet::arrangeView(qint64 keepRow)
{
    // Rows read later would join the end of the view without being filtered or sorted, so the rest
    // is read first.
    fetchAll();
    m_view.clear();
    for (size_t i = 0; i < m_rowStates.size(); ++i) {
        if (rowVisible(i))
            m_view.push_back(static_cast<qint64>(i));
    }
    if (!m_sortKeys.empty()) {
        std::vector<std::pair<ColumnStore::Order, bool>> keys;
        for (const auto& [index, descending] : m_sortKeys)
            keys.emplace_back(ColumnStore::Order(m_store, index, m_fields[static_cast<size_t>(index)]->type()), descending);
        const Field* blankField = m_blankLastField.isEmpty() ? nullptr : findField(m_blankLastField);
        const int blankIndex = blankField ? blankField->index() : -1;
        // A Null and an empty text both count as blank. Only called when the blank field exists.
        const auto blank = [&](qint64 row) {
            if (m_store.isNull(static_cast<size_t>(row), blankIndex))
                return true;
            const QVariant value = m_store.value(static_cast<size_t>(row), blankIndex);
            return value.typeId() == QMetaType::QString && value.toString().isEmpty();
        };
        // Rows with a blank value go last whatever the direction of the keys, and among themselves
        // they count as equal. Answering false for equal rows is what the standard sort demands of
        // a comparison.
        const auto before = [&](qint64 a, qint64 b) {
            if (blankIndex >= 0) {
                const bool blankA = blank(a);
                if (blankA != blank(b))
                    return !blankA;
                if (blankA)
                    return false;
            }
            // The first key that tells the rows apart decides; later ones matter only for ties.
            // Descending turns the comparison round, not the result, so ties stay ties.
            for (const auto& [order, descending] : keys) {
                const int c = order.compare(static_cast<size_t>(a), static_cast<size_t>(b));
                if (c != 0)
                    return descending ? c > 0 : c < 0;
            }
            // Rows equal in all keys keep their store order, thanks to the stable sort.
            return false;
        };
        // Rows that came in this order (a statement ordering them so) are left as they are: one pass
        // instead of a sort.
        if (!std::is_sorted(m_view.begin(), m_view.end(), before))
            std::stable_sort(m_view.begin(), m_view.end(), before);
    }
    int position = keepRow >= 0 ? viewIndexOfRow(keepRow) : -1;
    if (position < 0)
        position = m_view.empty() ? -1 : 0;
    m_pos = position;
    m_bof = position <= 0;
    m_eof = m_view.empty();
    notifyReset();
}

void DataSet::setFilter(const QString& filterText)
{
    Mutation mutation(*this);
    checkBrowseMode();
    // Parsed into a local first, so an exception from a bad text leaves the present filter in
    // force.
    auto parsed = RowFilter::parse(filterText, [this](const QString& name) -> const Field* { return findField(name); });
    m_filter = std::move(parsed);
    m_filterText = filterText;
    // The current row is passed by its store index, which stays the same while the view is rebuilt
    // around it.
    arrangeView(currentRowIndex());
}

void DataSet::setSort(const QString& sortText)
{
    // The text is read completely before anything changes, so an unknown field or word leaves the
    // old sort. "Name, Date DESC" gives Name ascending, then Date descending; an empty text
    // returns to store order.
    std::vector<std::pair<int, bool>> keys;
    for (const QString& part : sortText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const Field& f = field(words[0]);
        bool descending = false;
        if (words.size() > 1) {
            if (words[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0)
                descending = true;
            else if (words[1].compare(QLatin1String("ASC"), Qt::CaseInsensitive) != 0)
                throw DataSetError(QStringLiteral("sort \"%1\": ASC or DESC expected").arg(sortText));
        }
        keys.emplace_back(f.index(), descending);
    }
    Mutation mutation(*this);
    checkBrowseMode();
    m_sortKeys = std::move(keys);
    m_sortText = sortText;
    arrangeView(currentRowIndex());
}

void DataSet::setBlankRowsLast(const QString& fieldName)
{
    // Has an effect only together with a sort. Without one the name is remembered for the next
    // setSort(); a name that no field has is ignored when sorting.
    m_blankLastField = fieldName;
    if (!isActive() || m_sortKeys.empty())
        return;
    Mutation mutation(*this);
    checkBrowseMode();
    arrangeView(currentRowIndex());
}

// Adds up the shown rows only, so a filter changes the result, and rows not read yet are read
// first.
double DataSet::sum(const QString& fieldName) const
{
    const int index = field(fieldName).index();
    if (m_fetch)
        const_cast<DataSet*>(this)->fetchAll();
    double total = 0;
    for (const qint64 r : m_view)
        total += m_store.number(static_cast<size_t>(r), index);
    return total;
}

bool DataSet::hasPendingChanges() const
{
    // An open edit has not reached the row's status yet, so it is checked here. An open insert
    // needs no such test: append() has already set the status to Inserted.
    if (m_state == DataSetState::Edit && m_modified)
        return true;
    for (const RowState& state : m_rowStates) {
        if (!state.dropped && state.status != RowStatus::Unchanged)
            return true;
    }
    return false;
}

// Writes the pending rows in one transaction: deletes first, then updates, then inserts, so a new
// row may take over a unique value that a deleted one gave up. Row states change only in
// acceptBatch(), after the commit, so a failed batch can be sent again.
void DataSet::applyBatch(db::Connection& connection, const QString& table, const QStringList& keyFields)
{
    checkBrowseMode();
    fetchAll();
    requireIdentifier(table);
    if (keyFields.isEmpty())
        throw DataSetError(QStringLiteral("a batch needs the key columns of %1").arg(table));
    // The table's own columns that this dataset also has, under the table's spelling.
    std::vector<std::pair<QString, int>> columns;
    // Columns the table has but the dataset lacks, and dataset fields from elsewhere such as a
    // join, are left out.
    for (const QString& column : tableColumns(connection, table)) {
        const int index = fieldIndex(column);
        if (index >= 0) {
            requireIdentifier(column);
            columns.emplace_back(column, index);
        }
    }
    std::vector<std::pair<QString, int>> keys;
    for (const QString& key : keyFields) {
        // A key has to be in both, or its value could not be bound in the condition that finds the
        // row.
        const auto it = std::find_if(columns.begin(), columns.end(),
                                     [&](const auto& c) { return c.first.compare(key, Qt::CaseInsensitive) == 0; });
        if (it == columns.end())
            throw DataSetError(QStringLiteral("key column %1 is not a column of both %2 and the dataset").arg(key, table));
        keys.push_back(*it);
    }
    auto bind = [&](int index, const QVariant& value) { return m_fields[static_cast<size_t>(index)]->bindValue(value); };

    // For keys A and B the condition reads A=? AND B=?. The original values are bound to it, so a
    // row whose key was edited is still found.
    QStringList whereParts;
    for (const auto& [name, index] : keys)
        whereParts << name + QStringLiteral("=?");
    const QString where = whereParts.join(QLatin1String(" AND "));

    if (m_awaitingCommit) {
        // The states of those rows are still pending, so writing now would send them a second time
        // in the same transaction.
        if (connection.inTransaction())
            throw DataSetError(QStringLiteral("the changes of %1 written in this transaction are saved when it commits").arg(table));
        // Its transaction ended unseen (the connection closed): nothing was stored.
        m_awaitingCommit.reset();
    }

    // Collects the values as written, row by row, for acceptBatch() to compare with the rows as
    // they are after the commit.
    auto batch = std::make_unique<WrittenBatch>();
    db::Transaction transaction(connection);
    for (size_t r = 0; r < m_rowStates.size(); ++r) {
        const RowState& state = m_rowStates[r];
        if (state.dropped || state.status != RowStatus::Deleted)
            continue;
        const std::vector<QVariant> original = originalValues(r);
        QVariantList values;
        for (const auto& [name, index] : keys)
            values << bind(index, original[static_cast<size_t>(index)]);
        // Exactly one row must go. None means that it was changed or removed elsewhere, and more
        // than one that the key is not unique; both stop the batch.
        if (connection.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where), values) != 1)
            throw DataSetError(QStringLiteral("a deleted row of %1 could not be located").arg(table));
        batch->deleted.push_back(r);
    }
    for (size_t r = 0; r < m_rowStates.size(); ++r) {
        const RowState& state = m_rowStates[r];
        if (state.dropped || state.status != RowStatus::Modified)
            continue;
        const std::vector<QVariant> current = m_store.rowValues(r);
        const std::vector<QVariant> original = originalValues(r);
        // Noted before the comparison, so a row edited back to its original values is settled too,
        // although no statement is sent for it.
        batch->written.push_back({r, current});
        QStringList sets;
        QVariantList values;
        for (const auto& [name, index] : columns) {
            const auto i = static_cast<size_t>(index);
            // Only changed columns are written, so a change someone else made to another column of
            // the row survives.
            if (sameValue(current[i], original[i]))
                continue;
            sets << name + QStringLiteral("=?");
            values << bind(index, current[i]);
        }
        if (sets.isEmpty())
            continue;
        // The placeholders of the condition follow those of the SET part, so the key values are
        // bound after the new ones.
        for (const auto& [name, index] : keys)
            values << bind(index, original[static_cast<size_t>(index)]);
        if (connection.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(QLatin1Char(',')), where), values) != 1)
            throw DataSetError(QStringLiteral("a changed row of %1 could not be located").arg(table));
    }
    bool anyInsert = false;
    for (const RowState& state : m_rowStates)
        anyInsert = anyInsert || (!state.dropped && state.status == RowStatus::Inserted);
    if (anyInsert && !columns.empty()) {
        // New rows take their numbers from the engine.
        const QStringList identity = db::IdentityColumns(connection, table);
        std::vector<std::pair<QString, int>> inserted;
        QString numberColumn;
        for (const auto& column : columns) {
            // The identity column is left out of the INSERT and read back instead. A value the
            // dataset has for it is not sent.
            if (identity.contains(column.first, Qt::CaseInsensitive)) {
                batch->numberIndex = column.second;
                numberColumn = column.first;
            } else {
                inserted.push_back(column);
            }
        }
        QStringList names, marks;
        for (const auto& [name, index] : inserted) {
            names << name;
            marks << QStringLiteral("?");
        }
        // When the table shares nothing but its identity column there is no column to list, and
        // the engine fills the row itself.
        QString insertSql = names.isEmpty()
                                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        if (batch->numberIndex >= 0)
            insertSql += QStringLiteral(" RETURNING ") + numberColumn;
        // Not forward-only: PostgreSQL's driver then runs each INSERT in one round trip.
        QSqlQuery insert(connection.database());
        if (!insert.prepare(insertSql))
            connection.raise(insert.lastError(), insertSql);
        for (size_t r = 0; r < m_rowStates.size(); ++r) {
            const RowState& state = m_rowStates[r];
            if (state.dropped || state.status != RowStatus::Inserted)
                continue;
            const std::vector<QVariant> current = m_store.rowValues(r);
            // Positions count from 0 in the order in which the names and question marks were
            // joined above.
            for (int c = 0; c < static_cast<int>(inserted.size()); ++c) {
                const int index = inserted[static_cast<size_t>(c)].second;
                insert.bindValue(c, bind(index, current[static_cast<size_t>(index)]));
            }
            connection.execPrepared(insert);
            // The new number goes into the noted values only, not into the row. After a rollback
            // the row is then still without a number that no longer exists.
            WrittenBatch::Written written{r, current};
            if (batch->numberIndex >= 0 && insert.next())
                written.values[static_cast<size_t>(batch->numberIndex)] =
                    coerceValue(m_fields[static_cast<size_t>(batch->numberIndex)]->type(), insert.value(0));
            // Ends the result of RETURNING so that the prepared statement can be run for the next
            // row.
            insert.finish();
            batch->written.push_back(std::move(written));
        }
    } else {
        for (size_t r = 0; r < m_rowStates.size(); ++r)
            if (!m_rowStates[r].dropped && m_rowStates[r].status == RowStatus::Inserted)
                batch->written.push_back({r, m_store.rowValues(r)});
    }

    if (transaction.owner()) {
        transaction.commit();
        acceptBatch(*batch);
        return;
    }
    // The caller's transaction may still roll back: the rows wait for its outcome. The dataset may
    // be gone, reopened or cancelled by then; it then takes nothing.
    batch->serial = ++m_batchSerial;
    // The serial tells this batch from a later one. If it is cancelled and another is written in
    // the same transaction, the callbacks of the first find a different serial and do nothing.
    const quint64 serial = batch->serial;
    const QPointer<DataSet> self(this);
    connection.afterCommit([self, serial] {
        if (self && self->m_awaitingCommit && self->m_awaitingCommit->serial == serial) {
            // Moved out first, so the dataset no longer counts as waiting while acceptBatch() runs
            // and its receivers are told.
            const std::unique_ptr<WrittenBatch> committed = std::move(self->m_awaitingCommit);
            self->acceptBatch(*committed);
        }
    });
    // The rows keep their pending states, so the next applyBatch() writes them again.
    connection.afterRollback([self, serial] {
        if (self && self->m_awaitingCommit && self->m_awaitingCommit->serial == serial)
            self->m_awaitingCommit.reset();
    });
    m_awaitingCommit = std::move(batch);
    transaction.commit();
}

void DataSet::acceptBatch(const WrittenBatch& batch)
{
    // The rows are now what the table holds; a row changed since it was written stays pending
    // against what was written.
    const auto number = static_cast<size_t>(batch.numberIndex);
    // Between writing and commit the caller may have edited or removed the same rows, so each one
    // is compared with what was written and given the state that still has to be saved.
    for (const WrittenBatch::Written& written : batch.written) {
        if (written.row >= m_rowStates.size())
            continue;
        RowState& state = m_rowStates[written.row];
        if (state.dropped) {
            // An appended row written, then deleted: now a stored row to delete.
            state.dropped = false;
            m_store.setRowValues(written.row, written.values);
            m_originals[written.row] = written.values;
            state.status = RowStatus::Deleted;
            continue;
        }
        if (batch.numberIndex >= 0 && state.status == RowStatus::Inserted) {
            // Set straight in the store, without a change of status: the number comes from the
            // table and is not a change to write.
            m_store.setValue(written.row, batch.numberIndex, written.values[number]);
            // Cancelling an edit of the row must not take its number away again.
            if (m_state == DataSetState::Edit && currentRowIndex() == static_cast<qint64>(written.row) && !m_editBackup.empty())
                m_editBackup[number] = written.values[number];
        }
        if (state.status == RowStatus::Deleted) {
            // Deleted after it was written: the next batch has to find the row by the key the
            // table holds now.
            m_originals[written.row] = written.values;
            continue;
        }
        const std::vector<QVariant> current = m_store.rowValues(written.row);
        bool same = true;
        for (size_t i = 0; i < current.size() && same; ++i)
            same = sameValue(current[i], written.values[i]);
        if (same) {
            state.status = RowStatus::Unchanged;
            m_originals.erase(written.row);
        } else {
            // Written with a price of 12 and changed to 15 before the commit, the row stays
            // Modified with 12 as its original, and the next batch writes just that difference.
            state.status = RowStatus::Modified;
            m_originals[written.row] = written.values;
        }
    }
    std::vector<bool> keep(m_rowStates.size(), true);
    // Rows deleted after the batch was written are not in its list and stay pending. Dropped rows
    // go as well, since no table row stands behind them.
    for (const size_t r : batch.deleted)
        if (r < m_rowStates.size() && m_rowStates[r].status == RowStatus::Deleted)
            keep[r] = false;
    for (size_t r = 0; r < m_rowStates.size(); ++r)
        if (m_rowStates[r].dropped)
            keep[r] = false;
    // The current row is read in the old numbering, keepRows() turns it into the new one, and the
    // view is rebuilt around it.
    rebuildView(keepRows(keep, currentRowIndex()));
}

// Removes the rows whose keep entry is false and closes the gaps: keep = yes, no, yes gives the
// new indexes 0, -1, 1. Returns the new index of trackedRow, or -1 if it went. m_view still has
// the old indexes afterwards, so rebuildView() must follow.
qint64 DataSet::keepRows(const std::vector<bool>& keep, qint64 trackedRow)
{
    std::vector<qint64> newIndex(m_rowStates.size(), -1);
    std::vector<RowState> states;
    states.reserve(m_rowStates.size());
    for (size_t r = 0; r < m_rowStates.size(); ++r) {
        if (!keep[r])
            continue;
        newIndex[r] = static_cast<qint64>(states.size());
        states.push_back(m_rowStates[r]);
    }
    std::unordered_map<size_t, std::vector<QVariant>> originals;
    for (auto& [row, values] : m_originals)
        if (keep[row])
            originals.emplace(static_cast<size_t>(newIndex[row]), std::move(values));
    // Store, states and originals are renumbered by the same list, so that an index goes on
    // meaning one row in all three.
    m_store.keepRows(keep);
    m_rowStates = std::move(states);
    m_originals = std::move(originals);
    return trackedRow >= 0 ? newIndex[static_cast<size_t>(trackedRow)] : -1;
}

// A row without an entry has not changed since it was read, so its present values are the original
// ones.
std::vector<QVariant> DataSet::originalValues(size_t row) const
{
    const auto original = m_originals.find(row);
    return original != m_originals.end() ? original->second : m_store.rowValues(row);
}

// Takes back all pending changes: inserted rows vanish, deleted ones return and modified ones get
// their original values.
void DataSet::cancelBatch()
{
    if (m_state != DataSetState::Browse && m_state != DataSetState::Inactive)
        cancel();
    // A batch awaiting its commit no longer matches the rows.
    m_awaitingCommit.reset();
    std::vector<bool> keep(m_rowStates.size(), true);
    for (size_t r = 0; r < m_rowStates.size(); ++r) {
        RowState& state = m_rowStates[r];
        if (state.dropped || state.status == RowStatus::Inserted) {
            keep[r] = false;
            continue;
        }
        // Changed and deleted rows are the ones with an entry here. A deleted row shows again once
        // its status is Unchanged and the view is rebuilt.
        const auto original = m_originals.find(r);
        if (original != m_originals.end()) {
            m_store.setRowValues(r, original->second);
            m_originals.erase(original);
        }
        state.status = RowStatus::Unchanged;
    }
    // No row is tracked, so the cursor goes to the first one.
    keepRows(keep, -1);
    rebuildView(-1);
}

std::unique_ptr<DataSet> DataSet::clone() const
{
    auto copy = std::make_unique<DataSet>();
    copy->loadFrom(*this);
    return copy;
}

// Replaces the content with a copy of the source's rows, statuses and original values. The new
// rows are built in local variables and moved in after close().
void DataSet::loadFrom(const DataSet& source)
{
    // close() would otherwise empty the very rows that are to be copied.
    if (&source == this)
        return;
    Mutation mutation(*this);
    QList<FieldDef> defs;
    for (const auto& f : source.m_fields)
        defs << FieldDef{f->name(), f->type()};
    // The rows to copy (each with its status and original values): the visible rows, then the
    // deleted ones, shown nowhere but still pending changes of the batch.
    struct Copied {
        size_t row;
        RowStatus status;
        std::vector<QVariant> original;
    };
    // Rows hidden only by the source's filter belong to neither group and are not copied.
    std::vector<Copied> rows;
    // Makes the source read its remaining rows, so both loops below see the full result.
    const int visible = source.recordCount();
    rows.reserve(static_cast<size_t>(visible));
    for (int pos = 0; pos < visible; ++pos) {
        const auto row = static_cast<size_t>(source.m_view[static_cast<size_t>(pos)]);
        Copied copied{row, source.m_rowStates[row].status, {}};
        // A row being edited in the source is copied as it stands, as a change of the batch.
        if (pos == source.m_pos && source.m_state == DataSetState::Edit && source.m_modified && copied.status == RowStatus::Unchanged) {
            // The edit has not been posted, so the values before it are in the backup and not yet
            // in the source's originals.
            copied.original = source.m_editBackup;
            copied.status = RowStatus::Modified;
        } else if (const auto original = source.m_originals.find(row); original != source.m_originals.end()) {
            copied.original = original->second;
        }
        rows.push_back(std::move(copied));
    }
    for (size_t row = 0; row < source.m_rowStates.size(); ++row) {
        const RowState& state = source.m_rowStates[row];
        if (!state.dropped && state.status == RowStatus::Deleted)
            rows.push_back({row, state.status, source.originalValues(row)});
    }
    ColumnStore store;
    std::vector<std::optional<FieldType>> types;
    for (const FieldDef& def : defs)
        types.emplace_back(def.type);
    store.reset(types);
    store.reserve(rows.size());
    std::vector<RowState> states;
    std::unordered_map<size_t, std::vector<QVariant>> originals;
    // Rows get new indexes from 0 in the order collected, so the source's sort order becomes the
    // store order of the copy.
    for (Copied& copied : rows) {
        const size_t row = store.appendRow();
        store.setRowValues(row, source.m_store.rowValues(copied.row));
        states.push_back({copied.status, false});
        if (!copied.original.empty())
            originals.emplace(row, std::move(copied.original));
    }
    close();
    m_local = true;
    m_localDefs = defs;
    m_connection = source.m_connection;
    m_sql = source.m_sql;
    m_sqlValues = source.m_sqlValues;
    // Before the settings and the store are put in: copyFieldSettings() needs the new fields in
    // place, one for each of the source's.
    resetFields(defs, {});
    copyFieldSettings(source);
    m_store = std::move(store);
    m_rowStates = std::move(states);
    m_originals = std::move(originals);
    finishOpen();
}

// Pairs the fields by position, so both datasets must have been given the same definitions. Change
// handlers are not taken over.
void DataSet::copyFieldSettings(const DataSet& source)
{
    for (int i = 0; i < static_cast<int>(m_fields.size()); ++i) {
        const Field& from = *source.m_fields[static_cast<size_t>(i)];
        Field& to = *m_fields[static_cast<size_t>(i)];
        to.setDisplayFormat(from.displayFormat());
        to.setReadOnly(from.isReadOnly());
        // A flag set here by setMoneyFields() is kept, even if the source's field lacks it.
        to.setMoney(from.isMoney() || to.isMoney());
        to.m_translator = from.m_translator;
        to.m_rowConditions = from.m_rowConditions;
        // The conditions were resolved against the source's fields; they have to be found again
        // among this dataset's own.
        to.resolveRowConditions();
    }
}

// Builds a new dataset with the fields and settings of this one and the given values as unchanged
// rows, one value per field in field order.
std::unique_ptr<DataSet> DataSet::withReadRows(const QList<QVariantList>& rows) const
{
    auto copy = std::make_unique<DataSet>();
    Mutation mutation(*copy);
    QList<FieldDef> defs;
    std::vector<std::optional<FieldType>> types;
    for (const auto& f : m_fields) {
        defs << FieldDef{f->name(), f->type()};
        types.emplace_back(f->type());
    }
    const int columns = static_cast<int>(defs.size());
    copy->m_store.reset(types);
    copy->m_store.reserve(static_cast<size_t>(rows.size()));
    copy->m_rowStates.reserve(static_cast<size_t>(rows.size()));
    for (const QVariantList& row : rows) {
        // Thrown while the new dataset is still local, so this one is untouched and the copy is
        // destroyed.
        if (row.size() != columns)
            throw DataSetError(QStringLiteral("a row read again gives %1 values for %2 fields").arg(row.size()).arg(columns));
        copy->m_store.beginRow();
        copy->m_rowStates.emplace_back();
        for (int i = 0; i < columns; ++i) {
            const QVariant& value = row[i];
            if (!value.isValid() || value.isNull()) {
                copy->m_store.appendNull(i);
                continue;
            }
            // An empty text is a text, not a Null, as a read stores it.
            if (value.typeId() == QMetaType::QString && value.toString().isEmpty()) {
                // Outside a Text column an empty text has no meaning as a value, so it is stored
                // as a Null.
                copy->m_store.appendValue(i, defs[i].type == FieldType::Text ? QVariant(QStringLiteral("")) : QVariant());
                continue;
            }
            try {
                copy->m_store.appendValue(i, coerceValue(defs[i].type, value, defs[i].name));
            } catch (const DataSetError&) {
                // Kept as it came, as PendingFetch::converted() does while reading.
                copy->m_store.appendValue(i, value);
            }
        }
    }
    copy->m_local = true;
    copy->m_localDefs = defs;
    copy->m_connection = m_connection;
    copy->m_sql = m_sql;
    copy->m_sqlValues = m_sqlValues;
    copy->resetFields(defs, {});
    copy->copyFieldSettings(*this);
    copy->finishOpen();
    return copy;
}

// Silences the change handlers of the named fields for as long as the object lives; names without
// a field are skipped. It holds plain Field pointers, so the fields must outlive it.
ChangeEventsDetached::ChangeEventsDetached(DataSet& dataSet, const QStringList& fieldNames)
{
    for (const QString& name : fieldNames) {
        if (Field* f = dataSet.findField(name)) {
            m_saved.emplace_back(f, f->onChange());
            f->detachOnChange();
        }
    }
}

ChangeEventsDetached::~ChangeEventsDetached()
{
    // Restored in reverse for the sake of a field named twice: its second entry saved the already
    // detached handler, and the first, put back last, has the real one.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
        it->first->setOnChange(std::move(it->second));
}

} // namespace lumora::data
