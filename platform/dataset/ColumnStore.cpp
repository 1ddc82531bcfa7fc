/*
 * Keeps rows in memory column by column, and orders them by one column. A Column holds parallel
 * arrays indexed by row: the Null bits, and the array of its type, or QVariants while it has none.
 * Texts go into a TextPool and leave only a number in the row. Reading a cell looks at the Null
 * bit first, then at the values kept beside the column, then at the array. New cells are pushed at
 * the back, so each column must get exactly one cell per row to stay aligned.
 */
#include "platform/dataset/ColumnStore.h"

#include <QStringEncoder>

#include <algorithm>
#include <numeric>

namespace lumora::data {

namespace {

// Converts both values to the type before comparing, for cells the typed arrays cannot settle.
// QVariant gives 0 for a text that is no number, so in an Integer column such a text sorts level
// with 0.
int compareVariants(FieldType type, const QVariant& a, const QVariant& b)
{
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

template <typename T>
int compareScalars(const T& x, const T& y)
{
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Moves the values of the kept rows into a new vector. A column's arrays for other types are empty
// and are left so.
template <typename T>
void keepOf(std::vector<T>& values, const std::vector<bool>& keep, size_t kept)
{
    if (values.empty())
        return;
    std::vector<T> result;
    result.reserve(kept);
    for (size_t i = 0; i < values.size(); ++i)
        if (keep[i])
            result.push_back(std::move(values[i]));
    values = std::move(result);
}

template <typename T>
void squeezeVector(std::vector<T>& values)
{
    if (values.capacity() > values.size())
        values.shrink_to_fit();
}

// After this many texts a pool decides whether looking texts up pays: not when more than three in
// four of them were distinct.
constexpr quint64 kTextsJudged = 4096;

} // namespace

// Tries the cheapest way first: the text interned last, then the index, then adding the text. Once
// the pool has judged its texts mostly distinct, it appends without looking.
quint32 TextPool::intern(QStringView text)
{
    if (m_everyTextKept)
        return append(text);
    // The judgement falls once, on the 4096th call, repeats included. With 3073 texts stored, 3073
    // * 4 = 12292 exceeds 4096 * 3 = 12288 and the index is dropped; with 3072 it stays.
    if (++m_interned == kTextsJudged && size() * 4 > kTextsJudged * 3) {
        m_everyTextKept = true;
        std::vector<quint32>().swap(m_slots);
        std::vector<quint32>().swap(m_hashes);
        return append(text);
    }
    // m_last starts at the largest number, so the size test fails while the pool is empty and
    // view() is not asked for a text that does not exist.
    if (m_last < size() && QAnyStringView::equal(view(m_last), text))
        return m_last;
    // At most half the slots are in use after an insertion, so the probe below must meet a free
    // one and end. After squeeze there are no slots, and this test brings them back.
    if (m_slots.size() < (size() + 1) * 2)
        grow();
    const auto hash = static_cast<quint32>(qHash(text, 0));
    const size_t mask = m_slots.size() - 1;
    size_t slot = hash & mask;
    while (const quint32 entry = m_slots[slot]) {
        const quint32 id = entry - 1;
        // Different texts can share a hash, so a match must be confirmed on the text; comparing
        // the hashes first spares most of that work.
        if (m_hashes[id] == hash && QAnyStringView::equal(view(id), text))
            return m_last = id;
        slot = (slot + 1) & mask;
    }
    const quint32 id = append(text);
    // m_hashes is indexed by text number, so it has to grow in step with the texts while the index
    // is in use.
    m_hashes.push_back(hash);
    m_slots[slot] = id + 1;
    return m_last = id;
}

quint32 TextPool::append(QStringView text)
{
    const size_t start = m_bytes.size();
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    // requiredSpace is an upper bound: the buffer grows to it, then is cut back to what the
    // encoder wrote.
    m_bytes.resize(start + static_cast<size_t>(encoder.requiredSpace(text.size())));
    char* end = encoder.appendToBuffer(m_bytes.data() + start, text);
    m_bytes.resize(static_cast<size_t>(end - m_bytes.data()));
    // The number is taken before the push, which raises size(). The end pushed here is also the
    // start of the next text.
    const auto id = static_cast<quint32>(size());
    m_starts.push_back(m_bytes.size());
    return id;
}

void TextPool::grow()
{
    // The hashes were given back by squeeze: they are taken again from the texts.
    if (m_hashes.size() < size_t(m_starts.size() - 1)) {
        m_hashes.resize(m_starts.size() - 1);
        for (quint32 id = 0; id < m_hashes.size(); ++id)
            m_hashes[id] = static_cast<quint32>(qHash(text(id), 0));
    }
    // The slot count must be a power of two for `hash & mask` to reach every slot. With 32 texts,
    // 33 * 4 = 132 gives 256 slots, enough until 128 texts are stored.
    size_t slotCount = 64;
    while (slotCount < (size() + 1) * 4)
        slotCount *= 2;
    m_slots.assign(slotCount, 0);
    const size_t mask = slotCount - 1;
    // No texts are compared here: while the index is in use the pool holds each text once, so
    // every number simply takes the next free slot.
    for (quint32 id = 0; id < m_hashes.size(); ++id) {
        size_t slot = m_hashes[id] & mask;
        while (m_slots[slot])
            slot = (slot + 1) & mask;
        m_slots[slot] = id + 1;
    }
}

// The view points into m_bytes, so adding a text may leave it dangling.
QUtf8StringView TextPool::view(quint32 id) const
{
    const quint64 start = m_starts[id];
    return QUtf8StringView(m_bytes.data() + start, static_cast<qsizetype>(m_starts[id + 1] - start));
}

QString TextPool::text(quint32 id) const
{
    const QUtf8StringView bytes = view(id);
    // An empty text is not Null.
    if (bytes.isEmpty())
        return QString(QLatin1String(""));
    return bytes.toString();
}

void TextPool::squeeze()
{
    // The index that finds a text again is for adding texts; it is rebuilt when one is added.
    std::vector<quint32>().swap(m_slots);
    // Swapping with an empty vector frees the memory, where clear() would keep the capacity.
    std::vector<quint32>().swap(m_hashes);
    squeezeVector(m_bytes);
    squeezeVector(m_starts);
}

// The cells of one column. A cell that is Null or kept in `foreign` still has an entry in the
// typed array, so that indexes match, but that entry must not be read as its value.
struct ColumnStore::Column {
    std::optional<FieldType> type;
    std::vector<quint64> nulls; // a set bit: Null
    std::vector<qint64> integers;
    std::vector<double> doubles;
    std::vector<QDateTime> dates;
    std::vector<QByteArray> blobs;
    std::vector<quint32> textIds;
    TextPool texts;
    std::vector<QVariant> untyped;
    // Values of another type than the column's, by row.
    QHash<quint64, QVariant> foreign;

    // Row 70 is bit 6 of word 1: 70 >> 6 is 1 and 70 & 63 is 6.
    bool null(size_t row) const { return (nulls[row >> 6] >> (row & 63)) & 1U; }
    void setNull(size_t row, bool isNull)
    {
        const quint64 bit = quint64(1) << (row & 63);
        if (isNull)
            nulls[row >> 6] |= bit;
        else
            nulls[row >> 6] &= ~bit;
    }

    void reserve(size_t rows)
    {
        nulls.reserve((rows + 63) / 64);
        if (!type) {
            untyped.reserve(rows);
            return;
        }
        switch (*type) {
        case FieldType::Integer: integers.reserve(rows); break;
        case FieldType::Double: doubles.reserve(rows); break;
        case FieldType::DateTime: dates.reserve(rows); break;
        case FieldType::Blob: blobs.reserve(rows); break;
        case FieldType::Text: textIds.reserve(rows); break;
        }
    }

    void append(size_t row)
    {
        // `row` must be the next free index: a new word of bits is added only when it is a
        // multiple of 64.
        if ((row & 63) == 0)
            nulls.push_back(0);
        setNull(row, true);
        if (!type) {
            untyped.emplace_back();
            return;
        }
        switch (*type) {
        case FieldType::Integer: integers.push_back(0); break;
        case FieldType::Double: doubles.push_back(0); break;
        case FieldType::DateTime: dates.emplace_back(); break;
        case FieldType::Blob: blobs.emplace_back(); break;
        // Number 0 is a filler that the pool may not hold yet; the Null bit keeps it from being
        // looked up.
        case FieldType::Text: textIds.push_back(0); break;
        }
    }

    // Starts the cell of a new row that is not Null (a new word of the Null bits starts all present).
    void present(size_t row)
    {
        // Only the bit is handled here; the caller must push the value itself to keep the arrays
        // level.
        if ((row & 63) == 0)
            nulls.push_back(0);
        else
            setNull(row, false);
    }

    // Appends a cell holding a value that is not Null, in one step where the value is of the
    // column's type; any other value is appended as a Null and stored over it.
    void appendPresent(size_t row, const QVariant& value)
    {
        const int have = value.typeId();
        if (type == FieldType::Integer && have == QMetaType::LongLong) {
            present(row);
            integers.push_back(*static_cast<const qlonglong*>(value.constData()));
            return;
        }
        if (type == FieldType::Double && have == QMetaType::Double) {
            present(row);
            doubles.push_back(*static_cast<const double*>(value.constData()));
            return;
        }
        if (type == FieldType::Text && have == QMetaType::QString) {
            const QString* text = static_cast<const QString*>(value.constData());
            // The pool would give a null QString back as an empty one that is not null, so it
            // takes the slow way and is kept unchanged in `foreign`.
            if (!text->isNull()) {
                present(row);
                textIds.push_back(texts.intern(*text));
                return;
            }
        }
        append(row);
        store(row, value);
    }

    // Stores the value in its type; false when it is of another type.
    bool storeTyped(size_t row, const QVariant& value)
    {
        if (!type) {
            untyped[row] = value;
            return true;
        }
        // The type id must match exactly and nothing is converted: a QVariant holding an int is
        // refused by an Integer column, which takes qlonglong. Invalid dates and null strings or
        // byte arrays are refused too, and store() keeps them as they came.
        switch (*type) {
        case FieldType::Integer:
            if (value.typeId() != QMetaType::LongLong)
                return false;
            integers[row] = value.toLongLong();
            return true;
        case FieldType::Double:
            if (value.typeId() != QMetaType::Double)
                return false;
            doubles[row] = value.toDouble();
            return true;
        case FieldType::DateTime: {
            if (value.typeId() != QMetaType::QDateTime)
                return false;
            const QDateTime* dt = static_cast<const QDateTime*>(value.constData());
            if (!dt->isValid())
                return false;
            dates[row] = *dt;
            return true;
        }
        case FieldType::Blob: {
            if (value.typeId() != QMetaType::QByteArray)
                return false;
            const QByteArray* bytes = static_cast<const QByteArray*>(value.constData());
            if (bytes->isNull())
                return false;
            blobs[row] = *bytes;
            return true;
        }
        case FieldType::Text: {
            if (value.typeId() != QMetaType::QString)
                return false;
            const QString* text = static_cast<const QString*>(value.constData());
            if (text->isNull())
                return false;
            // The text replaced stays in the pool, since other rows may use its number.
            textIds[row] = texts.intern(*text);
            return true;
        }
        }
        return false;
    }

    void store(size_t row, const QVariant& value)
    {
        // load() prefers `foreign` to the typed array, so a value left there would hide the new
        // one.
        if (!foreign.isEmpty())
            foreign.remove(row);
        if (!value.isValid() || value.isNull()) {
            setNull(row, true);
            // setColumnType reads `untyped` without looking at the Null bits, so an old value left
            // here would come back when the column is given its type.
            if (!type)
                untyped[row] = QVariant();
            return;
        }
        setNull(row, false);
        if (!storeTyped(row, value))
            foreign.insert(row, value);
    }

    QVariant load(size_t row) const
    {
        if (null(row))
            return {};
        if (!foreign.isEmpty()) {
            const auto it = foreign.constFind(row);
            if (it != foreign.constEnd())
                return *it;
        }
        if (!type)
            return untyped[row];
        switch (*type) {
        case FieldType::Integer: return QVariant(qlonglong(integers[row]));
        case FieldType::Double: return QVariant(doubles[row]);
        case FieldType::DateTime: return QVariant(dates[row]);
        case FieldType::Blob: return QVariant(blobs[row]);
        case FieldType::Text: return QVariant(texts.text(textIds[row]));
        }
        return {};
    }

    bool isForeign(size_t row) const { return !foreign.isEmpty() && foreign.contains(row); }

    // Empties the cells and the pool but leaves the type. The Null words must go too, because
    // append() pushes a new one for row 0.
    void clearValues()
    {
        nulls.clear();
        integers.clear();
        doubles.clear();
        dates.clear();
        blobs.clear();
        textIds.clear();
        texts = TextPool();
        untyped.clear();
        foreign.clear();
    }
};

// These are defined here, where Column is complete, because unique_ptr needs the full type to
// destroy one.
ColumnStore::ColumnStore() = default;
ColumnStore::~ColumnStore() = default;
ColumnStore::ColumnStore(ColumnStore&&) noexcept = default;
ColumnStore& ColumnStore::operator=(ColumnStore&&) noexcept = default;

void ColumnStore::reset(const std::vector<std::optional<FieldType>>& types)
{
    m_columns.clear();
    m_rows = 0;
    for (const auto& type : types) {
        auto column = std::make_unique<Column>();
        column->type = type;
        m_columns.push_back(std::move(column));
    }
}

void ColumnStore::setColumnType(int column, FieldType type)
{
    Column& c = *m_columns[static_cast<size_t>(column)];
    // A type once set stays; a second call changes nothing.
    if (c.type)
        return;
    // The values are moved out before clearValues drops them. Each row is then appended again as
    // Null and overwritten with its converted value.
    std::vector<QVariant> values = std::move(c.untyped);
    c.clearValues();
    c.type = type;
    c.reserve(m_rows);
    for (size_t row = 0; row < m_rows; ++row) {
        c.append(row);
        const QVariant& value = values[row];
        if (!value.isValid() || value.isNull())
            continue;
        try {
            c.store(row, coerceValue(type, value));
        } catch (const DataSetError&) {
            // With the original value, store() falls back to `foreign` unless the value has the
            // column's type already.
            c.store(row, value);
        }
    }
}

void ColumnStore::reserve(size_t rows)
{
    for (const auto& column : m_columns)
        column->reserve(rows);
}

size_t ColumnStore::beginRow()
{
    // The count rises before the cells arrive, so the append methods find the current row at
    // m_rows - 1. A column skipped before the next beginRow would have its later values in the
    // wrong rows.
    return m_rows++;
}

void ColumnStore::appendNull(int column)
{
    m_columns[static_cast<size_t>(column)]->append(m_rows - 1);
}

void ColumnStore::appendValue(int column, const QVariant& value)
{
    Column& c = *m_columns[static_cast<size_t>(column)];
    const size_t row = m_rows - 1;
    if (!value.isValid() || value.isNull())
        c.append(row);
    else
        c.appendPresent(row, value);
}

void ColumnStore::appendInteger(int column, qint64 value)
{
    Column& c = *m_columns[static_cast<size_t>(column)];
    // In a Double column the integer 5 is therefore kept beside the column: value() returns it as
    // a qlonglong, number() as 5.0.
    if (c.type != FieldType::Integer) {
        appendValue(column, QVariant(qlonglong(value)));
        return;
    }
    c.present(m_rows - 1);
    c.integers.push_back(value);
}

void ColumnStore::appendDouble(int column, double value)
{
    Column& c = *m_columns[static_cast<size_t>(column)];
    if (c.type != FieldType::Double) {
        appendValue(column, QVariant(value));
        return;
    }
    c.present(m_rows - 1);
    c.doubles.push_back(value);
}

size_t ColumnStore::appendRow()
{
    // Unlike after beginRow, m_rows is still the index of the new row here, and it is raised only
    // once every column has its cell.
    for (const auto& column : m_columns)
        column->append(m_rows);
    return m_rows++;
}

void ColumnStore::squeeze()
{
    for (const auto& column : m_columns) {
        squeezeVector(column->nulls);
        squeezeVector(column->integers);
        squeezeVector(column->doubles);
        squeezeVector(column->dates);
        squeezeVector(column->blobs);
        squeezeVector(column->textIds);
        squeezeVector(column->untyped);
        column->texts.squeeze();
    }
}

QVariant ColumnStore::value(size_t row, int column) const
{
    return m_columns[static_cast<size_t>(column)]->load(row);
}

bool ColumnStore::isNull(size_t row, int column) const
{
    return m_columns[static_cast<size_t>(column)]->null(row);
}

double ColumnStore::number(size_t row, int column) const
{
    const Column& c = *m_columns[static_cast<size_t>(column)];
    if (c.null(row))
        return 0;
    // For a cell in `foreign` the array holds only a filler or an older value, so it goes through
    // load(): a text "12.5" in a Double column gives 12.5.
    if (c.type && !c.isForeign(row)) {
        if (*c.type == FieldType::Double)
            return c.doubles[row];
        if (*c.type == FieldType::Integer)
            return static_cast<double>(c.integers[row]);
    }
    return c.load(row).toDouble();
}

void ColumnStore::setValue(size_t row, int column, const QVariant& value)
{
    m_columns[static_cast<size_t>(column)]->store(row, value);
}

std::vector<QVariant> ColumnStore::rowValues(size_t row) const
{
    std::vector<QVariant> values;
    values.reserve(m_columns.size());
    for (const auto& column : m_columns)
        values.push_back(column->load(row));
    return values;
}

void ColumnStore::setRowValues(size_t row, const std::vector<QVariant>& values)
{
    // Stops at the shorter list: columns without a value keep theirs, and surplus values are
    // ignored.
    for (size_t i = 0; i < m_columns.size() && i < values.size(); ++i)
        m_columns[i]->store(row, values[i]);
}

void ColumnStore::keepRows(const std::vector<bool>& keep)
{
    // `keep` must hold at least m_rows flags.
    const size_t kept = static_cast<size_t>(std::count(keep.begin(), keep.begin() + static_cast<qsizetype>(m_rows), true));
    std::vector<size_t> newIndex;
    for (const auto& column : m_columns) {
        Column& c = *column;
        // The bits are packed again at their new rows. The word count must be the one append()
        // expects: with 65 rows kept there are 2 words, and row 65 adds none, as 65 & 63 is 1.
        std::vector<quint64> nulls((kept + 63) / 64, 0);
        size_t to = 0;
        for (size_t row = 0; row < m_rows; ++row) {
            if (!keep[row])
                continue;
            if (c.null(row))
                nulls[to >> 6] |= quint64(1) << (to & 63);
            ++to;
        }
        c.nulls = std::move(nulls);
        keepOf(c.integers, keep, kept);
        keepOf(c.doubles, keep, kept);
        keepOf(c.dates, keep, kept);
        keepOf(c.blobs, keep, kept);
        keepOf(c.textIds, keep, kept);
        keepOf(c.untyped, keep, kept);
        if (!c.foreign.isEmpty()) {
            // Built once, for the first column with values in `foreign`, and shared with the later
            // ones. Flags 1, 0, 1 give the indexes 0, 0, 1; the 0 of the dropped row is not used,
            // since the loop below skips it.
            if (newIndex.empty()) {
                newIndex.assign(m_rows, 0);
                size_t next = 0;
                for (size_t row = 0; row < m_rows; ++row)
                    newIndex[row] = keep[row] ? next++ : 0;
            }
            QHash<quint64, QVariant> foreign;
            for (auto it = c.foreign.cbegin(); it != c.foreign.cend(); ++it)
                if (keep[it.key()])
                    foreign.insert(newIndex[it.key()], it.value());
            c.foreign = std::move(foreign);
        }
    }
    // Changed last, because the loops above walk the old rows in every column.
    m_rows = kept;
}

// The ranks are taken from the pool once, here. A text added later has none, and the store is held
// by reference, so an Order is good only while the store lives and stays unchanged.
ColumnStore::Order::Order(const ColumnStore& store, int column, FieldType type)
    : m_store(store)
    , m_column(column)
    , m_type(type)
{
    const Column& c = *store.m_columns[static_cast<size_t>(column)];
    if (c.type == FieldType::Text && type == FieldType::Text) {
        // Each distinct text is decoded and placed once; cells then compare by their text's place.
        std::vector<QString> texts;
        texts.reserve(c.texts.size());
        for (quint32 id = 0; id < c.texts.size(); ++id)
            texts.push_back(c.texts.text(id));
        std::vector<quint32> order(texts.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&texts](quint32 a, quint32 b) { return QString::compare(texts[a], texts[b]) < 0; });
        // Equal texts take one place: a pool that keeps every text may hold one several times.
        m_textRanks.assign(texts.size(), 0);
        // Pool texts b, a, b get the ranks 1, 0, 1, so cells holding either b compare as equal.
        quint32 place = 0;
        for (size_t i = 0; i < order.size(); ++i) {
            if (i > 0 && texts[order[i]] != texts[order[i - 1]])
                ++place;
            m_textRanks[order[i]] = place;
        }
    }
}

int ColumnStore::Order::compare(size_t a, size_t b) const
{
    const Column& c = *m_store.m_columns[static_cast<size_t>(m_column)];
    const bool an = c.null(a), bn = c.null(b);
    // Nulls are settled before any array is read, since the entry of a Null cell is a filler or an
    // old value.
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    // The arrays may be compared only when both cells really are in them and the order asked for
    // is the column's own type; otherwise both values are loaded and converted.
    if (c.type == m_type && !c.isForeign(a) && !c.isForeign(b)) {
        switch (m_type) {
        case FieldType::Integer: return compareScalars(c.integers[a], c.integers[b]);
        case FieldType::Double: return compareScalars(c.doubles[a], c.doubles[b]);
        case FieldType::DateTime: return compareScalars(c.dates[a], c.dates[b]);
        case FieldType::Text:
            if (!m_textRanks.empty())
                return compareScalars(m_textRanks[c.textIds[a]], m_textRanks[c.textIds[b]]);
            break;
        case FieldType::Blob: break;
        }
    }
    return compareVariants(m_type, c.load(a), c.load(b));
}

} // namespace lumora::data
