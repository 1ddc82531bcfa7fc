#include "platform/dataset/DataSet.h"

#include <QPointer>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>

#include <sqlite3.h>

#include <algorithm>
#include <utility>

#include "platform/dataset/RowFilter.h"
#include "platform/db/DbAdmin.h"
#include "platform/dataset/SelectList.h"

namespace lumora::data {

namespace {

// How a column's values are normalised while fetching.
enum class ColumnKind { Fixed, Undetermined };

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
    if (d.contains(QLatin1String("INT")))
        return FieldType::Integer;
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("CLOB")) || d.contains(QLatin1String("TEXT")))
        return FieldType::Text;
    if (d.contains(QLatin1String("BLOB")) || d.contains(QLatin1String("BYTEA")))
        return FieldType::Blob;
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) || d.contains(QLatin1String("DOUB")) ||
        d.contains(QLatin1String("NUMERIC")) || d.contains(QLatin1String("DECIMAL")) || d.contains(QLatin1String("MONEY")))
        return FieldType::Double;
    if (d.contains(QLatin1String("DATE")) || d.contains(QLatin1String("TIME")))
        return FieldType::DateTime;
    if (d.contains(QLatin1String("BOOL")))
        return FieldType::Integer;
    return FieldType::Text;
}

QStringList sqliteDeclaredTypes(const QSqlQuery& query, int columns)
{
    QStringList types;
    const QSqlResult* result = query.result();
    const QVariant handle = result ? result->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return types;
    sqlite3_stmt* stmt = *static_cast<sqlite3_stmt* const*>(handle.constData());
    if (!stmt)
        return types;
    for (int i = 0; i < columns; ++i) {
        const char* declared = sqlite3_column_decltype(stmt, i);
        types << (declared ? QString::fromUtf8(declared) : QString());
    }
    return types;
}

// The type of an expression column from the values SQLite returned for it.
FieldType typeFromValues(const std::vector<std::vector<QVariant>*>& rows, int column)
{
    bool anyInt = false, anyDouble = false, anyBlob = false, anyText = false;
    for (const auto* row : rows) {
        const QVariant& v = (*row)[static_cast<size_t>(column)];
        if (v.isNull())
            continue;
        switch (v.typeId()) {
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
    const bool oneForOne = items.size() == columns
        && std::none_of(items.begin(), items.end(), [](const SelectItem& item) { return item.star; });
    if (oneForOne)
        return items[column].declaredType;
    for (const SelectItem& item : items)
        if (item.name.compare(name, Qt::CaseInsensitive) == 0)
            return item.declaredType;
    return {};
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    const bool an = a.isNull() || !a.isValid();
    const bool bn = b.isNull() || !b.isValid();
    if (an || bn)
        return an == bn;
    return a == b;
}

int compareValues(FieldType type, const QVariant& a, const QVariant& b)
{
    const bool an = a.isNull() || !a.isValid();
    const bool bn = b.isNull() || !b.isValid();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    switch (type) {
    case FieldType::Integer: {
        const qlonglong x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Double: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::DateTime: {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Blob: {
        const QByteArray x = a.toByteArray(), y = b.toByteArray();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Text:
        break;
    }
    return QString::compare(a.toString(), b.toString());
}

// A bookmark packs the generation of the rows above the row index.
constexpr int kRowBits = 40;
constexpr qint64 kRowMask = (qint64(1) << kRowBits) - 1;
constexpr qint64 kGenerationMask = (qint64(1) << 22) - 1;

void requireIdentifier(const QString& name)
{
    if (!db::Dialect::isSafeIdentifier(name))
        throw DataSetError(QStringLiteral("not a valid identifier: %1").arg(name));
}

} // namespace

QStringList tableColumns(db::Connection& connection, const QString& table)
{
    requireIdentifier(table);
    QSqlQuery query = connection.exec(QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(table));
    const QSqlRecord record = query.record();
    QStringList columns;
    columns.reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    return columns;
}

DataSet::DataSet(QObject* parent)
    : QObject(parent)
{
}

DataSet::~DataSet() = default;

DataSet::Mutation::Mutation(DataSet& dataSet)
    : m_dataSet(dataSet)
{
    ++m_dataSet.m_mutating;
}

DataSet::Mutation::~Mutation()
{
    if (--m_dataSet.m_mutating == 0)
        m_dataSet.sendNotices();
}

void DataSet::setFieldType(const QString& name, FieldType type)
{
    m_declaredTypes.insert(name.toLower(), type);
}

void DataSet::setMoneyFields(const QStringList& names)
{
    m_moneyFields = names;
    for (const auto& f : m_fields)
        f->setMoney(names.contains(f->name(), Qt::CaseInsensitive));
}

void DataSet::applyDeclarations(Field& field) const
{
    if (m_moneyFields.contains(field.name(), Qt::CaseInsensitive))
        field.setMoney(true);
}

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
        if (name == name.toLower())
            name = canonical.value(name, name);
        const QString key = name.toLower();
        const FieldType type = defs[i].type;
        std::unique_ptr<Field> field;
        for (auto& candidate : old) {
            if (candidate && candidate->name().compare(name, Qt::CaseInsensitive) == 0) {
                field = std::move(candidate);
                break;
            }
        }
        if (field) {
            field->m_name = name;
            field->m_type = type;
            field->m_index = i;
        } else {
            field = std::make_unique<Field>(*this, name, type, i);
            applyDeclarations(*field);
        }
        if (!m_fieldIndex.contains(key))
            m_fieldIndex.insert(key, i);
        m_fields.push_back(std::move(field));
    }
    // The rows a display translator takes are found by the fields as they now are.
    for (const auto& field : m_fields)
        if (!field->m_rowConditions.isEmpty())
            field->resolveRowConditions();
}

void DataSet::open(db::Connection& connection, const QString& sql, const QVariantList& values)
{
    Mutation mutation(*this);
    // The rows of the last open lend their storage to the new rows (see the fetch below).
    std::vector<Row> recycled = std::exchange(m_rows, {});
    close();
    QSqlQuery query = connection.exec(sql, values);
    m_connection = &connection;
    m_sql = sql;
    m_sqlValues = values;
    m_local = false;

    const QSqlRecord record = query.record();
    const int columns = record.count();
    const bool sqlite = connection.backend() == db::Backend::Sqlite;
    const QStringList declared = sqlite ? sqliteDeclaredTypes(query, columns) : QStringList();

    QList<FieldDef> defs;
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

    // The expected value type of each column; a value of another type is converted.
    std::vector<int> expected(static_cast<size_t>(columns));
    std::vector<FieldType> types(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i) {
        types[static_cast<size_t>(i)] = defs[i].type;
        switch (defs[i].type) {
        case FieldType::Text: expected[static_cast<size_t>(i)] = QMetaType::QString; break;
        case FieldType::Integer: expected[static_cast<size_t>(i)] = QMetaType::LongLong; break;
        case FieldType::Double: expected[static_cast<size_t>(i)] = QMetaType::Double; break;
        case FieldType::DateTime: expected[static_cast<size_t>(i)] = QMetaType::QDateTime; break;
        case FieldType::Blob: expected[static_cast<size_t>(i)] = QMetaType::QByteArray; break;
        }
        if (kinds[static_cast<size_t>(i)] == ColumnKind::Undetermined)
            expected[static_cast<size_t>(i)] = QMetaType::UnknownType;
    }

    m_rows = std::move(recycled);
    // Engines that report the row count up front get the rows placed without moving them.
    if (const int size = query.size(); size > 0)
        m_rows.reserve(static_cast<size_t>(size));
    bool anyUndetermined = false;
    constexpr qsizetype kDateCacheSize = 4096;
    QHash<QString, QVariant> dateCache;
    const auto columnCount = static_cast<size_t>(columns);
    size_t rowCount = 0;
    while (query.next()) {
        // Each value is built in its place in the row: no copies of rows or values. A row of the
        // last open is filled again in its place, so the memory its old values give back is taken
        // at once by the new ones, rather than all of it given back first and asked for anew.
        if (rowCount == m_rows.size())
            m_rows.emplace_back();
        Row& row = m_rows[rowCount++];
        row.original.clear();
        row.status = RowStatus::Unchanged;
        row.dropped = false;
        std::vector<QVariant>& values = row.values;
        values.clear();
        values.reserve(columnCount);
        for (size_t i = 0; i < columnCount; ++i) {
            QVariant& v = values.emplace_back(query.value(static_cast<int>(i)));
            if (v.isNull()) {
                v = QVariant();
                continue;
            }
            const int have = v.typeId();
            const int want = expected[i];
            if (have == want)
                continue;
            if (want == QMetaType::UnknownType) {
                anyUndetermined = true;
            } else if (want == QMetaType::QDateTime && have == QMetaType::QString) {
                // Building a local QDateTime is the dearest step of a fetch; business dates repeat.
                const QString text = v.toString();
                const auto hit = dateCache.constFind(text);
                if (hit != dateCache.constEnd()) {
                    v = *hit;
                } else {
                    const QDateTime dt = parseDateTimeText(text);
                    // A stored text that is not a date stays as it was rather than being lost.
                    if (dt.isValid()) {
                        v = dt;
                        if (dateCache.size() < kDateCacheSize)
                            dateCache.insert(text, v);
                    }
                }
            } else if (want == QMetaType::LongLong && have == QMetaType::Int) {
                // PostgreSQL's integer columns, without a general conversion per value.
                v = QVariant(qlonglong(v.value<int>()));
            } else {
                try {
                    v = coerceValue(types[i], v, defs[static_cast<qsizetype>(i)].name);
                } catch (const DataSetError&) {
                    // kept as stored rather than lost
                }
            }
        }
    }
    m_rows.resize(rowCount);
    if (query.lastError().type() != QSqlError::NoError)
        connection.raise(query.lastError(), sql);

    if (anyUndetermined || m_rows.empty()) {
        std::vector<std::vector<QVariant>*> rows;
        for (int i = 0; i < columns; ++i) {
            if (kinds[static_cast<size_t>(i)] != ColumnKind::Undetermined)
                continue;
            if (rows.empty()) {
                rows.reserve(m_rows.size());
                for (auto& r : m_rows)
                    rows.push_back(&r.values);
            }
            FieldType t = m_rows.empty() ? typeFromMetaType(record.field(i).metaType().id()) : typeFromValues(rows, i);
            defs[i].type = t;
            for (auto* r : rows) {
                QVariant& v = (*r)[static_cast<size_t>(i)];
                if (!v.isNull())
                    v = coerceValue(t, v, defs[i].name);
            }
        }
    }

    resetFields(defs, sqlite ? QStringList() : selectListNames(sql));
    // The account schema declares money as REAL on SQLite (PostgreSQL's numeric(18,4) rounds
    // by itself): such columns are rounded to 4 decimals before they are written.
    for (int i = 0; i < declared.size() && i < static_cast<int>(m_fields.size()); ++i)
        if (declared[i].trimmed().compare(QLatin1String("REAL"), Qt::CaseInsensitive) == 0)
            m_fields[static_cast<size_t>(i)]->setMoney(true);
    finishOpen();
}

void DataSet::openLocal(const QList<FieldDef>& fields)
{
    Mutation mutation(*this);
    close();
    m_local = true;
    m_localDefs = fields;
    m_connection = nullptr;
    m_sql.clear();
    m_sqlValues.clear();
    resetFields(fields, {});
    m_rows.clear();
    finishOpen();
}

void DataSet::finishOpen()
{
    m_state = DataSetState::Browse;
    m_modified = false;
    m_filter.reset();
    m_filterText.clear();
    m_sortText.clear();
    m_sortKeys.clear();
    m_view.clear();
    m_view.reserve(m_rows.size());
    for (qint64 i = 0; i < static_cast<qint64>(m_rows.size()); ++i) {
        if (rowVisible(m_rows[static_cast<size_t>(i)]))
            m_view.push_back(i);
    }
    m_pos = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    notifyReset();
    if (m_afterOpen)
        m_afterOpen(*this);
}

void DataSet::reopen()
{
    if (m_local) {
        openLocal(m_localDefs);
        return;
    }
    if (!m_connection)
        throw DataSetError(QStringLiteral("the dataset has no statement to open again"));
    const QString sql = m_sql;
    const QVariantList values = m_sqlValues;
    open(*m_connection, sql, values);
}

void DataSet::close()
{
    Mutation mutation(*this);
    const bool wasActive = isActive();
    newGeneration();
    m_state = DataSetState::Inactive;
    m_awaitingCommit.reset();
    m_rows.clear();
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

Field* DataSet::findField(const QString& name) const
{
    const auto it = m_fieldIndex.constFind(name.toLower());
    return it == m_fieldIndex.constEnd() ? nullptr : m_fields[static_cast<size_t>(*it)].get();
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
    return m_fieldIndex.value(name.toLower(), -1);
}

QStringList DataSet::fieldNames() const
{
    QStringList names;
    for (const auto& f : m_fields)
        names << f->name();
    return names;
}

DataSet::Row* DataSet::currentRow()
{
    if (m_pos < 0 || m_pos >= static_cast<int>(m_view.size()))
        return nullptr;
    return &m_rows[static_cast<size_t>(m_view[static_cast<size_t>(m_pos)])];
}

const DataSet::Row* DataSet::currentRow() const
{
    if (m_pos < 0 || m_pos >= static_cast<int>(m_view.size()))
        return nullptr;
    return &m_rows[static_cast<size_t>(m_view[static_cast<size_t>(m_pos)])];
}

qint64 DataSet::currentRowIndex() const
{
    if (m_pos < 0 || m_pos >= static_cast<int>(m_view.size()))
        return -1;
    return m_view[static_cast<size_t>(m_pos)];
}

void DataSet::newGeneration()
{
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
    } else if (position >= 0 && position < recordCount()) {
        notify(Notice::Changed, m_view[static_cast<size_t>(position)]);
    }
}

void DataSet::notify(Notice notice, qint64 value)
{
    if (m_controlsDisabled > 0) {
        m_viewDirty = true;
        return;
    }
    m_notices.emplace_back(notice, value);
    if (m_mutating == 0)
        sendNotices();
}

void DataSet::sendNotices()
{
    // A receiver may change the dataset again: its notices wait for this loop, in order.
    if (m_sending)
        return;
    m_sending = true;
    struct Sending {
        bool& flag;
        ~Sending() { flag = false; }
    } sending{m_sending};
    while (!m_notices.empty()) {
        std::vector<std::pair<Notice, qint64>> notices;
        notices.swap(m_notices);
        bool current = false;
        if (std::any_of(notices.begin(), notices.end(), [](const auto& n) { return n.first == Notice::Reset; })) {
            // The views read everything again, the inserts and removals included.
            Q_EMIT layoutReset();
            current = true;
        } else {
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
                case Notice::Reset: break;
                }
            }
            for (const qint64 row : changed) {
                const int position = viewIndexOfRow(row);
                if (position >= 0)
                    Q_EMIT rowChanged(position);
            }
        }
        if (current || m_pos != m_sentPos) {
            m_sentPos = m_pos;
            Q_EMIT currentChanged(m_pos);
        }
    }
}

void DataSet::addPendingInput(QObject* source, std::function<void()> flush)
{
    removePendingInput(source);
    m_pendingInputs.emplace_back(source, std::move(flush));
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
    m_pos = position;
    if (old != m_pos)
        notifyRow(&DataSet::currentChanged, m_pos);
}

void DataSet::checkBrowseMode()
{
    Mutation mutation(*this);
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

bool DataSet::setRecNo(int position)
{
    if (!isActive())
        return false;
    Mutation mutation(*this);
    checkBrowseMode();
    if (position < 0 || position >= recordCount())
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
    m_eof = true;
    m_bof = m_view.empty();
    setCurrent(m_view.empty() ? -1 : recordCount() - 1);
}

void DataSet::next()
{
    if (!isActive())
        return;
    Mutation mutation(*this);
    checkBrowseMode();
    m_bof = false;
    if (m_pos + 1 < recordCount()) {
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
    if (position < 0 || position >= recordCount())
        return kNoBookmark;
    return ((m_generation & kGenerationMask) << kRowBits) | m_view[static_cast<size_t>(position)];
}

qint64 DataSet::rowOfBookmark(Bookmark bookmark) const
{
    if (bookmark < 0 || (bookmark >> kRowBits) != (m_generation & kGenerationMask))
        return -1;
    const qint64 row = bookmark & kRowMask;
    return row < static_cast<qint64>(m_rows.size()) ? row : -1;
}

int DataSet::viewIndexOfRow(qint64 row) const
{
    if (m_pos >= 0 && m_pos < recordCount() && m_view[static_cast<size_t>(m_pos)] == row)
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
            v = f.coerce(values[i]);
        } catch (const DataSetError&) {
            return false;
        }
        wanted << v;
    }
    Mutation mutation(*this);
    checkBrowseMode();
    for (int pos = 0; pos < recordCount(); ++pos) {
        const Row& row = m_rows[static_cast<size_t>(m_view[static_cast<size_t>(pos)])];
        bool all = true;
        for (size_t i = 0; i < fs.size() && all; ++i) {
            const QVariant& have = row.values[static_cast<size_t>(fs[i]->index())];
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
    if (position < 0 || position >= recordCount() || fieldIndex < 0 || fieldIndex >= fieldCount())
        return {};
    return m_rows[static_cast<size_t>(m_view[static_cast<size_t>(position)])].values[static_cast<size_t>(fieldIndex)];
}

RowStatus DataSet::rowStatus() const
{
    return rowStatusAt(m_pos);
}

RowStatus DataSet::rowStatusAt(int position) const
{
    if (position < 0 || position >= recordCount())
        return RowStatus::Unchanged;
    return m_rows[static_cast<size_t>(m_view[static_cast<size_t>(position)])].status;
}

QVariant DataSet::originalValueAt(int position, int fieldIndex) const
{
    if (position < 0 || position >= recordCount() || fieldIndex < 0 || fieldIndex >= fieldCount())
        return {};
    const Row& row = m_rows[static_cast<size_t>(m_view[static_cast<size_t>(position)])];
    if (row.status == RowStatus::Inserted)
        return {};
    // During an edit the values before it are the original ones of an unchanged row.
    if (row.original.empty() && m_state == DataSetState::Edit && position == m_pos && !m_editBackup.empty())
        return m_editBackup[static_cast<size_t>(fieldIndex)];
    const auto& source = row.original.empty() ? row.values : row.original;
    return source[static_cast<size_t>(fieldIndex)];
}

QString DataSet::displayTextAt(int position, int fieldIndex, const QString& displayFormat) const
{
    if (position < 0 || position >= recordCount() || fieldIndex < 0 || fieldIndex >= fieldCount())
        return {};
    const Row& row = m_rows[static_cast<size_t>(m_view[static_cast<size_t>(position)])];
    const Field& f = *m_fields[static_cast<size_t>(fieldIndex)];
    const QString text = formatValue(f.type(), row.values[static_cast<size_t>(fieldIndex)],
                                     displayFormat.isEmpty() ? f.displayFormat() : displayFormat);
    return f.shownText(text, row.values);
}

void DataSet::append()
{
    if (!isActive())
        throw DataSetError(QStringLiteral("the dataset is not open"));
    Mutation mutation(*this);
    checkBrowseMode();
    Row row;
    row.values.resize(m_fields.size());
    row.status = RowStatus::Inserted;
    m_rows.push_back(std::move(row));
    m_view.push_back(static_cast<qint64>(m_rows.size()) - 1);
    m_state = DataSetState::Insert;
    m_modified = false;
    m_bof = m_eof = false;
    const int position = recordCount() - 1;
    notifyRow(&DataSet::rowInserted, position);
    setCurrent(position);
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
    if (m_view.empty()) {
        append();
        return;
    }
    const Row* row = currentRow();
    if (!row)
        throw DataSetError(QStringLiteral("there is no current row to edit"));
    m_editBackup = row->values;
    m_state = DataSetState::Edit;
    m_modified = false;
}

void DataSet::post()
{
    Mutation mutation(*this);
    flushPendingInput();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    if (m_beforePost)
        m_beforePost(*this);
    Row* row = currentRow();
    if (m_state == DataSetState::Edit && row && m_modified && row->status == RowStatus::Unchanged) {
        row->original = std::move(m_editBackup);
        row->status = RowStatus::Modified;
    }
    m_editBackup.clear();
    m_state = DataSetState::Browse;
    m_modified = false;
    if (m_afterPost)
        m_afterPost(*this);
}

void DataSet::dropCurrentInsert()
{
    Row* row = currentRow();
    const int position = m_pos;
    m_state = DataSetState::Browse;
    m_modified = false;
    if (!row)
        return;
    // The row keeps its index (as a dropped row), so no later row takes over its bookmarks.
    row->dropped = true;
    row->values.clear();
    m_view.erase(m_view.begin() + position);
    notifyRow(&DataSet::rowRemoved, position);
    m_pos = -2; // force a current-row notification
    setCurrent(std::min(position, recordCount() - 1));
    if (m_view.empty())
        m_eof = m_bof = true;
}

void DataSet::cancel()
{
    Mutation mutation(*this);
    if (m_state == DataSetState::Insert) {
        dropCurrentInsert();
    } else if (m_state == DataSetState::Edit) {
        Row* row = currentRow();
        if (row && !m_editBackup.empty())
            row->values = std::move(m_editBackup);
        m_editBackup.clear();
        m_state = DataSetState::Browse;
        m_modified = false;
        notifyRow(&DataSet::rowChanged, m_pos);
    }
}

void DataSet::remove()
{
    Mutation mutation(*this);
    if (m_state == DataSetState::Insert) {
        dropCurrentInsert();
        return;
    }
    if (m_state == DataSetState::Edit)
        cancel();
    Row* row = currentRow();
    if (!row)
        throw DataSetError(QStringLiteral("no row to delete"));
    const int position = m_pos;
    if (row->status == RowStatus::Inserted) {
        row->dropped = true;
        row->values.clear();
    } else {
        if (row->status == RowStatus::Unchanged)
            row->original = row->values;
        row->status = RowStatus::Deleted;
    }
    m_view.erase(m_view.begin() + position);
    notifyRow(&DataSet::rowRemoved, position);
    m_pos = -2;
    setCurrent(std::min(position, recordCount() - 1));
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
    const QVariant converted = field.coerce(value);
    Mutation mutation(*this);
    if (m_state == DataSetState::Browse)
        edit();
    Row* row = currentRow();
    if (!row)
        throw DataSetError(QStringLiteral("no current row"));
    row->values[static_cast<size_t>(field.index())] = converted;
    m_modified = true;
    notifyRow(&DataSet::rowChanged, m_pos);
    if (field.m_onChange) {
        // A copy: the handler may detach or replace itself.
        const Field::ChangeHandler handler = field.m_onChange;
        handler(field);
    }
}

void DataSet::disableControls()
{
    ++m_controlsDisabled;
}

void DataSet::enableControls()
{
    if (m_controlsDisabled == 0)
        return;
    if (--m_controlsDisabled == 0 && m_viewDirty) {
        m_viewDirty = false;
        notifyReset();
    }
}

bool DataSet::rowVisible(const Row& row) const
{
    if (row.dropped || row.status == RowStatus::Deleted)
        return false;
    return !m_filter || m_filter->matches(row.values);
}

void DataSet::rebuildView(qint64 keepRow)
{
    newGeneration();
    arrangeView(keepRow);
}

void DataSet::arrangeView(qint64 keepRow)
{
    m_view.clear();
    for (qint64 i = 0; i < static_cast<qint64>(m_rows.size()); ++i) {
        if (rowVisible(m_rows[static_cast<size_t>(i)]))
            m_view.push_back(i);
    }
    if (!m_sortKeys.empty()) {
        std::stable_sort(m_view.begin(), m_view.end(), [this](qint64 a, qint64 b) {
            const Row& ra = m_rows[static_cast<size_t>(a)];
            const Row& rb = m_rows[static_cast<size_t>(b)];
            for (const auto& [index, descending] : m_sortKeys) {
                const int c = compareValues(m_fields[static_cast<size_t>(index)]->type(),
                                            ra.values[static_cast<size_t>(index)], rb.values[static_cast<size_t>(index)]);
                if (c != 0)
                    return descending ? c > 0 : c < 0;
            }
            return false;
        });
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
    auto parsed = RowFilter::parse(filterText, [this](const QString& name) -> const Field* { return findField(name); });
    m_filter = std::move(parsed);
    m_filterText = filterText;
    arrangeView(currentRowIndex());
}

void DataSet::setSort(const QString& sortText)
{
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

double DataSet::sum(const QString& fieldName) const
{
    const int index = field(fieldName).index();
    double total = 0;
    for (const qint64 r : m_view) {
        const QVariant& v = m_rows[static_cast<size_t>(r)].values[static_cast<size_t>(index)];
        if (!v.isNull())
            total += v.toDouble();
    }
    return total;
}

bool DataSet::hasPendingChanges() const
{
    if (m_state == DataSetState::Edit && m_modified)
        return true;
    for (const Row& row : m_rows) {
        if (!row.dropped && row.status != RowStatus::Unchanged)
            return true;
    }
    return false;
}

void DataSet::applyBatch(db::Connection& connection, const QString& table, const QStringList& keyFields)
{
    checkBrowseMode();
    requireIdentifier(table);
    if (keyFields.isEmpty())
        throw DataSetError(QStringLiteral("a batch needs the key columns of %1").arg(table));
    // The table's own columns that this dataset also has, under the table's spelling.
    std::vector<std::pair<QString, int>> columns;
    for (const QString& column : tableColumns(connection, table)) {
        const int index = fieldIndex(column);
        if (index >= 0) {
            requireIdentifier(column);
            columns.emplace_back(column, index);
        }
    }
    std::vector<std::pair<QString, int>> keys;
    for (const QString& key : keyFields) {
        const auto it = std::find_if(columns.begin(), columns.end(),
                                     [&](const auto& c) { return c.first.compare(key, Qt::CaseInsensitive) == 0; });
        if (it == columns.end())
            throw DataSetError(QStringLiteral("key column %1 is not a column of both %2 and the dataset").arg(key, table));
        keys.push_back(*it);
    }
    auto bind = [&](int index, const QVariant& value) { return m_fields[static_cast<size_t>(index)]->bindValue(value); };

    QStringList whereParts;
    for (const auto& [name, index] : keys)
        whereParts << name + QStringLiteral("=?");
    const QString where = whereParts.join(QLatin1String(" AND "));

    if (m_awaitingCommit) {
        if (connection.inTransaction())
            throw DataSetError(QStringLiteral("the changes of %1 written in this transaction are saved when it commits").arg(table));
        // Its transaction ended unseen (the connection closed): nothing was stored.
        m_awaitingCommit.reset();
    }

    auto batch = std::make_unique<WrittenBatch>();
    db::Transaction transaction(connection);
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const Row& row = m_rows[r];
        if (row.dropped || row.status != RowStatus::Deleted)
            continue;
        QVariantList values;
        for (const auto& [name, index] : keys)
            values << bind(index, row.original[static_cast<size_t>(index)]);
        if (connection.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where), values) != 1)
            throw DataSetError(QStringLiteral("a deleted row of %1 could not be located").arg(table));
        batch->deleted.push_back(r);
    }
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const Row& row = m_rows[r];
        if (row.dropped || row.status != RowStatus::Modified)
            continue;
        batch->written.push_back({r, row.values});
        QStringList sets;
        QVariantList values;
        for (const auto& [name, index] : columns) {
            const auto i = static_cast<size_t>(index);
            if (sameValue(row.values[i], row.original[i]))
                continue;
            sets << name + QStringLiteral("=?");
            values << bind(index, row.values[i]);
        }
        if (sets.isEmpty())
            continue;
        for (const auto& [name, index] : keys)
            values << bind(index, row.original[static_cast<size_t>(index)]);
        if (connection.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(QLatin1Char(',')), where), values) != 1)
            throw DataSetError(QStringLiteral("a changed row of %1 could not be located").arg(table));
    }
    bool anyInsert = false;
    for (const Row& row : m_rows)
        anyInsert = anyInsert || (!row.dropped && row.status == RowStatus::Inserted);
    if (anyInsert && !columns.empty()) {
        // New rows take their numbers from the engine.
        const QStringList identity = db::IdentityColumns(connection, table);
        std::vector<std::pair<QString, int>> inserted;
        QString numberColumn;
        for (const auto& column : columns) {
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
        QString insertSql = names.isEmpty()
                                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        if (batch->numberIndex >= 0)
            insertSql += QStringLiteral(" RETURNING ") + numberColumn;
        // Not forward-only: PostgreSQL's driver then runs each INSERT in one round trip.
        QSqlQuery insert(connection.database());
        if (!insert.prepare(insertSql))
            connection.raise(insert.lastError(), insertSql);
        for (size_t r = 0; r < m_rows.size(); ++r) {
            const Row& row = m_rows[r];
            if (row.dropped || row.status != RowStatus::Inserted)
                continue;
            for (int c = 0; c < static_cast<int>(inserted.size()); ++c) {
                const int index = inserted[static_cast<size_t>(c)].second;
                insert.bindValue(c, bind(index, row.values[static_cast<size_t>(index)]));
            }
            connection.execPrepared(insert);
            WrittenBatch::Written written{r, row.values};
            if (batch->numberIndex >= 0 && insert.next())
                written.values[static_cast<size_t>(batch->numberIndex)] =
                    coerceValue(m_fields[static_cast<size_t>(batch->numberIndex)]->type(), insert.value(0));
            insert.finish();
            batch->written.push_back(std::move(written));
        }
    } else {
        for (size_t r = 0; r < m_rows.size(); ++r)
            if (!m_rows[r].dropped && m_rows[r].status == RowStatus::Inserted)
                batch->written.push_back({r, m_rows[r].values});
    }

    if (transaction.owner()) {
        transaction.commit();
        acceptBatch(*batch);
        return;
    }
    // The caller's transaction may still roll back: the rows wait for its outcome. The dataset may
    // be gone, reopened or cancelled by then; it then takes nothing.
    batch->serial = ++m_batchSerial;
    const quint64 serial = batch->serial;
    const QPointer<DataSet> self(this);
    connection.afterCommit([self, serial] {
        if (self && self->m_awaitingCommit && self->m_awaitingCommit->serial == serial) {
            const std::unique_ptr<WrittenBatch> committed = std::move(self->m_awaitingCommit);
            self->acceptBatch(*committed);
        }
    });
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
    for (const WrittenBatch::Written& written : batch.written) {
        if (written.row >= m_rows.size())
            continue;
        Row& row = m_rows[written.row];
        if (row.dropped) {
            // An appended row written, then deleted: now a stored row to delete.
            row.dropped = false;
            row.values = written.values;
            row.original = written.values;
            row.status = RowStatus::Deleted;
            continue;
        }
        if (batch.numberIndex >= 0 && row.status == RowStatus::Inserted) {
            row.values[number] = written.values[number];
            // Cancelling an edit of the row must not take its number away again.
            if (m_state == DataSetState::Edit && currentRowIndex() == static_cast<qint64>(written.row) && !m_editBackup.empty())
                m_editBackup[number] = written.values[number];
        }
        if (row.status == RowStatus::Deleted) {
            row.original = written.values;
            continue;
        }
        bool same = true;
        for (size_t i = 0; i < row.values.size() && same; ++i)
            same = sameValue(row.values[i], written.values[i]);
        if (same) {
            row.status = RowStatus::Unchanged;
            row.original.clear();
        } else {
            row.status = RowStatus::Modified;
            row.original = written.values;
        }
    }
    std::vector<bool> purged(m_rows.size(), false);
    for (const size_t r : batch.deleted)
        if (r < m_rows.size() && m_rows[r].status == RowStatus::Deleted)
            purged[r] = true;
    const qint64 current = currentRowIndex();
    std::vector<Row> kept;
    kept.reserve(m_rows.size());
    qint64 newCurrent = -1;
    for (qint64 i = 0; i < static_cast<qint64>(m_rows.size()); ++i) {
        Row& row = m_rows[static_cast<size_t>(i)];
        if (row.dropped || purged[static_cast<size_t>(i)])
            continue;
        if (i == current)
            newCurrent = static_cast<qint64>(kept.size());
        kept.push_back(std::move(row));
    }
    m_rows = std::move(kept);
    rebuildView(newCurrent);
}

void DataSet::cancelBatch()
{
    if (m_state != DataSetState::Browse && m_state != DataSetState::Inactive)
        cancel();
    // A batch awaiting its commit no longer matches the rows.
    m_awaitingCommit.reset();
    std::vector<Row> kept;
    kept.reserve(m_rows.size());
    for (Row& row : m_rows) {
        if (row.dropped || row.status == RowStatus::Inserted)
            continue;
        if (!row.original.empty())
            row.values = std::move(row.original);
        row.original.clear();
        row.status = RowStatus::Unchanged;
        kept.push_back(std::move(row));
    }
    m_rows = std::move(kept);
    rebuildView(-1);
}

std::unique_ptr<DataSet> DataSet::clone() const
{
    auto copy = std::make_unique<DataSet>();
    copy->loadFrom(*this);
    return copy;
}

void DataSet::loadFrom(const DataSet& source)
{
    if (&source == this)
        return;
    Mutation mutation(*this);
    QList<FieldDef> defs;
    for (const auto& f : source.m_fields)
        defs << FieldDef{f->name(), f->type()};
    std::vector<Row> rows;
    rows.reserve(source.m_view.size());
    for (int pos = 0; pos < source.recordCount(); ++pos) {
        Row row = source.m_rows[static_cast<size_t>(source.m_view[static_cast<size_t>(pos)])];
        // A row being edited in the source is copied as it stands, as a change of the batch.
        if (pos == source.m_pos && source.m_state == DataSetState::Edit && source.m_modified
            && row.status == RowStatus::Unchanged) {
            row.original = source.m_editBackup;
            row.status = RowStatus::Modified;
        }
        rows.push_back(std::move(row));
    }
    // Deleted rows are shown nowhere but are still pending changes of the batch.
    for (const Row& row : source.m_rows) {
        if (!row.dropped && row.status == RowStatus::Deleted)
            rows.push_back(row);
    }
    close();
    m_local = true;
    m_localDefs = defs;
    m_connection = source.m_connection;
    m_sql = source.m_sql;
    m_sqlValues = source.m_sqlValues;
    resetFields(defs, {});
    for (int i = 0; i < static_cast<int>(m_fields.size()); ++i) {
        const Field& from = *source.m_fields[static_cast<size_t>(i)];
        Field& to = *m_fields[static_cast<size_t>(i)];
        to.setDisplayFormat(from.displayFormat());
        to.setReadOnly(from.isReadOnly());
        to.setMoney(from.isMoney() || to.isMoney());
        to.m_translator = from.m_translator;
        to.m_rowConditions = from.m_rowConditions;
        to.resolveRowConditions();
    }
    m_rows = std::move(rows);
    finishOpen();
}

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
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
        it->first->setOnChange(std::move(it->second));
}

} // namespace lumora::data
