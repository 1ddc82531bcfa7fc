#include <gtest/gtest.h>

#include "platform/dataset/ColumnStore.h"

using namespace lumora::data;

namespace {

struct Cell {
    const char* name;
    FieldType type;
    QVariant value;
};

// Every kind of value a column may be given, typed ones and ones of another type, comes back as it
// went in: type, value and Null-ness (an empty text is no Null).
const Cell kCells[] = {
    {"text", FieldType::Text, QStringLiteral("螺丝 M6")},
    {"empty text", FieldType::Text, QStringLiteral("")},
    {"text null", FieldType::Text, QVariant()},
    {"text holding a null string", FieldType::Text, QVariant(QString())},
    {"integer", FieldType::Integer, qlonglong(-9007199254740993LL)},
    {"integer null", FieldType::Integer, QVariant()},
    {"double", FieldType::Double, 0.1 + 0.2},
    {"date", FieldType::DateTime, QDateTime(QDate(2026, 11, 30), QTime(23, 59, 58, 125))},
    {"date column holding a text that is no date", FieldType::DateTime, QStringLiteral("2026-13-01")},
    {"integer column holding a double", FieldType::Integer, 2.5},
    {"blob", FieldType::Blob, QByteArray("\x00\x01'", 3)},
    {"empty blob", FieldType::Blob, QByteArray("")},
};

TEST(ColumnStore, ValuesComeBackAsTheyWentInAndSurviveDroppedRows)
{
    std::vector<std::optional<FieldType>> types;
    for (const Cell& cell : kCells)
        types.emplace_back(cell.type);
    ColumnStore store;
    store.reset(types);
    // Rows 0, 2, 4 hold the cells, rows 1 and 3 other values that are dropped again.
    for (int row = 0; row < 5; ++row) {
        store.appendRow();
        for (int column = 0; column < store.columnCount(); ++column)
            store.setValue(static_cast<size_t>(row), column, row % 2 == 0 ? kCells[column].value : QVariant(QStringLiteral("other")));
    }
    store.keepRows({true, false, true, false, true});
    ASSERT_EQ(store.rowCount(), 3U);
    for (size_t row = 0; row < store.rowCount(); ++row) {
        for (int column = 0; column < store.columnCount(); ++column) {
            SCOPED_TRACE(kCells[column].name);
            const QVariant expected = kCells[column].value;
            const QVariant actual = store.value(row, column);
            EXPECT_EQ(actual.isValid(), expected.isValid());
            EXPECT_EQ(actual.typeId(), expected.typeId());
            EXPECT_EQ(actual, expected);
            EXPECT_EQ(store.isNull(row, column), !expected.isValid());
            if (expected.typeId() == QMetaType::QString) {
                EXPECT_EQ(actual.toString().isNull(), expected.toString().isNull());
            }
        }
    }
}

TEST(ColumnStore, TextsRepeatedOrWrittenAgainAreReadBackRight)
{
    ColumnStore store;
    store.reset({FieldType::Text});
    const QStringList texts = {QStringLiteral("调拨"), QStringLiteral("a"), QStringLiteral("调拨"), QStringLiteral("")};
    for (int i = 0; i < 3000; ++i)
        store.setValue(store.appendRow(), 0, texts[i % texts.size()]);
    store.squeeze();
    // Writing after the store gave its room back finds the texts it holds again.
    store.setValue(1, 0, QStringLiteral("调拨"));
    store.setValue(2, 0, QStringLiteral("new"));
    EXPECT_EQ(store.value(0, 0), QVariant(QStringLiteral("调拨")));
    EXPECT_EQ(store.value(1, 0), QVariant(QStringLiteral("调拨")));
    EXPECT_EQ(store.value(2, 0), QVariant(QStringLiteral("new")));
    EXPECT_EQ(store.value(2999, 0), QVariant(QStringLiteral("")));
    for (size_t row = 3; row < 2999; ++row)
        ASSERT_EQ(store.value(row, 0), QVariant(texts[static_cast<qsizetype>(row % 4)])) << row;
}

TEST(ColumnStore, OrderPutsNullFirstAndComparesByValue)
{
    struct Case {
        const char* name;
        FieldType type;
        QVariantList values; // in ascending order
    };
    const Case cases[] = {
        {"texts by code unit", FieldType::Text, {QVariant(), QStringLiteral(""), QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("螺")}},
        {"integers", FieldType::Integer, {QVariant(), qlonglong(-5), qlonglong(0), qlonglong(12)}},
        {"doubles", FieldType::Double, {QVariant(), -0.5, 0.25, 1e9}},
        {"dates", FieldType::DateTime,
         {QVariant(), QDateTime(QDate(2025, 1, 1), QTime(0, 0)), QDateTime(QDate(2026, 11, 1), QTime(8, 0))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColumnStore store;
        store.reset({c.type});
        // Stored in reverse to show the order is by value.
        for (qsizetype i = c.values.size() - 1; i >= 0; --i)
            store.setValue(store.appendRow(), 0, c.values[i]);
        const ColumnStore::Order order(store, 0, c.type);
        const auto rows = static_cast<size_t>(c.values.size());
        for (size_t a = 0; a < rows; ++a) {
            for (size_t b = 0; b < rows; ++b) {
                const int expected = a == b ? 0 : (a > b ? -1 : 1); // row a holds value rows - 1 - a
                EXPECT_EQ(order.compare(a, b), expected) << a << " " << b;
            }
        }
    }
}

// A column whose first texts are nearly all distinct (codes) keeps every text as it comes, repeats
// included: its cells still read back right and equal texts still sort as equal, so that a second
// sort key decides between them.
TEST(ColumnStore, DistinctTextsKeptAsTheyComeStillReadAndSortAsEqual)
{
    ColumnStore store;
    store.reset({FieldType::Text});
    const auto code = [](int i) { return QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')); };
    constexpr int kDistinct = 5000;
    for (int i = 0; i < kDistinct; ++i)
        store.setValue(store.appendRow(), 0, code(i));
    // Rows written after the pool stopped looking texts up: repeats of rows 7 and 0, and a new one.
    for (const int i : {7, 0, 7, kDistinct})
        store.setValue(store.appendRow(), 0, code(i));
    store.squeeze();
    store.setValue(1, 0, code(7));
    ASSERT_EQ(store.rowCount(), static_cast<size_t>(kDistinct + 4));
    EXPECT_EQ(store.value(0, 0), QVariant(code(0)));
    EXPECT_EQ(store.value(1, 0), QVariant(code(7)));
    EXPECT_EQ(store.value(kDistinct + 3, 0), QVariant(code(kDistinct)));
    const ColumnStore::Order order(store, 0, FieldType::Text);
    const size_t first7 = 7, again7 = kDistinct, third7 = kDistinct + 2, written7 = 1, first0 = 0, again0 = kDistinct + 1;
    EXPECT_EQ(order.compare(first7, again7), 0);
    EXPECT_EQ(order.compare(again7, third7), 0);
    EXPECT_EQ(order.compare(written7, first7), 0);
    EXPECT_EQ(order.compare(first0, again0), 0);
    EXPECT_EQ(order.compare(again0, first7), -1);
    EXPECT_EQ(order.compare(again7, 8), -1);
    EXPECT_EQ(order.compare(kDistinct + 3, again7), 1);
}

TEST(ColumnStore, UntypedColumnTakesItsTypeLaterKeepingWhatDoesNotConvert)
{
    ColumnStore store;
    store.reset({std::nullopt});
    store.setValue(store.appendRow(), 0, qlonglong(4));
    store.setValue(store.appendRow(), 0, QStringLiteral("12"));
    store.setValue(store.appendRow(), 0, QVariant());
    store.setValue(store.appendRow(), 0, QStringLiteral("x"));
    store.setColumnType(0, FieldType::Integer);
    EXPECT_EQ(store.value(0, 0), QVariant(qlonglong(4)));
    EXPECT_EQ(store.value(1, 0), QVariant(qlonglong(12)));
    EXPECT_FALSE(store.value(2, 0).isValid());
    EXPECT_EQ(store.value(3, 0), QVariant(QStringLiteral("x")));
    EXPECT_EQ(store.number(0, 0) + store.number(1, 0) + store.number(2, 0), 16.0);
}

} // namespace
