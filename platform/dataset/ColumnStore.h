#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

#include "platform/dataset/Field.h"

namespace lumora::data {

// The texts of one column in UTF-8, numbered in the order they came, each distinct text once --
// unless the column's first texts were nearly all distinct (codes, names): then looking each text
// up would save no room and cost a hash and two cache misses a cell, and every text is kept as it
// comes, so that two numbers may name equal texts.
class TextPool {
public:
    // The number of the text, adding it when it is new (or when every text is kept).
    quint32 intern(QStringView text);
    QString text(quint32 id) const;
    size_t size() const { return m_starts.size() - 1; }
    void squeeze();

private:
    QUtf8StringView view(quint32 id) const;
    void grow();
    quint32 append(QStringView text);

    std::vector<char> m_bytes;
    std::vector<quint64> m_starts{0}; // text i spans m_starts[i] .. m_starts[i + 1]
    std::vector<quint32> m_hashes;
    std::vector<quint32> m_slots;     // open addressing over the texts: number + 1, 0 free
    quint64 m_interned = 0;
    bool m_everyTextKept = false;
    // The number of the text interned last: a column often repeats the text of the row before.
    quint32 m_last = 0xffffffffU;
};

// Rows of values kept column by column in their field's type: integers, numbers and dates as
// themselves, texts as numbers into their column's pool, blobs as byte arrays, Null as one bit a
// cell. A column without a type keeps each value as it came until it is given one. A value of
// another type than its column's (a stored text that is no date) is kept beside the column as it
// came, so nothing read is lost. Rows are added at the end and dropped by keepRows.
class ColumnStore {
public:
    ColumnStore();
    ~ColumnStore();
    ColumnStore(ColumnStore&&) noexcept;
    ColumnStore& operator=(ColumnStore&&) noexcept;

    // Drops every row and sets the columns; nullopt for a column typed later.
    void reset(const std::vector<std::optional<FieldType>>& types);
    // Gives an untyped column its type, converting its values (a value that does not convert is kept
    // as it came).
    void setColumnType(int column, FieldType type);
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    size_t rowCount() const { return m_rows; }

    void reserve(size_t rows);
    // Adds a row of Nulls; returns its index.
    size_t appendRow();
    // Adds a row whose cells are then given column by column, each once and in order, by appendNull
    // or appendValue (a row read is stored in one pass instead of a row of Nulls written over).
    size_t beginRow();
    void appendNull(int column);
    // A Null value is taken as appendNull.
    void appendValue(int column, const QVariant& value);
    // An integer or a double as the engine gives it, without a QVariant of it where the column
    // holds that type.
    void appendInteger(int column, qint64 value);
    void appendDouble(int column, double value);
    // Gives the room kept for more rows back.
    void squeeze();

    QVariant value(size_t row, int column) const;
    bool isNull(size_t row, int column) const;
    // A cell as a number (Null 0), as QVariant::toDouble reads it.
    double number(size_t row, int column) const;
    void setValue(size_t row, int column, const QVariant& value);
    std::vector<QVariant> rowValues(size_t row) const;
    void setRowValues(size_t row, const std::vector<QVariant>& values);
    // Keeps the rows whose flag is set, in their order.
    void keepRows(const std::vector<bool>& keep);

    // Orders the cells of one column as the values compare: Null first, then by value (texts as
    // QString::compare orders them).
    class Order {
    public:
        Order(const ColumnStore& store, int column, FieldType type);
        int compare(size_t a, size_t b) const;

    private:
        const ColumnStore& m_store;
        int m_column;
        FieldType m_type;
        std::vector<quint32> m_textRanks; // rank of each pooled text
    };

private:
    struct Column;
    std::vector<std::unique_ptr<Column>> m_columns;
    size_t m_rows = 0;
};

} // namespace lumora::data
