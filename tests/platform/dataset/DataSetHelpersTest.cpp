/*
 * Checks the dataset helpers against a small in-memory dataset of document lines, then two readers
 * of SQL text that need no dataset at all. The fixture opens fresh rows for each test and numbers
 * them through an after-insert handler, so a padding row still holds a SerialNo and blankness has
 * to be judged by GoodsNo. Tests add lines, run a helper, then compare whole columns as well as
 * the cursor, filter and edit state the helper leaves behind.
 */
#include <gtest/gtest.h>

#include "platform/dataset/DataSetHelpers.h"
#include "platform/dataset/SelectList.h"

using namespace lumora::data;

namespace {

class LineRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        lines.openLocal({{QStringLiteral("SerialNo"), FieldType::Integer},
                         {QStringLiteral("GoodsNo"), FieldType::Text},
                         {QStringLiteral("SelectFlag"), FieldType::Integer}});
        // Documents number every new line, padding rows included.
        lines.setAfterInsert([this](DataSet& ds) { ds.setValue(QStringLiteral("SerialNo"), ++serial); });
    }

    // Appending runs the numbering handler before GoodsNo is written, so a line has its SerialNo
    // even when its goods value is Null. SelectFlag is left Null.
    void addLines(const QVariantList& goods)
    {
        for (const QVariant& g : goods) {
            lines.append();
            lines.setValue(QStringLiteral("GoodsNo"), g);
            lines.post();
        }
    }

    // Reads by row index, so the cursor and a pending edit are not disturbed. Rows hidden by a
    // filter are missing from the result.
    QVariantList column(const QString& name)
    {
        QVariantList values;
        for (int i = 0; i < lines.recordCount(); ++i)
            values << lines.valueAt(i, lines.fieldIndex(name));
        return values;
    }

    DataSet lines;
    // Counts insertions, not rows: deleting lines does not lower it, so numbers are not reused
    // within a test.
    int serial = 0;
};

TEST_F(LineRows, AppendBlankRowsPadsToCountAndMovesFirst)
{
    // Twelve goods lines need 18 padding rows to reach 30, and the handler numbers those too,
    // hence a serial of 30.
    addLines(QVariantList(12, QStringLiteral("g")));
    lines.last();
    AppendBlankRows(lines, 30);
    EXPECT_EQ(lines.recordCount(), 30);
    EXPECT_EQ(lines.recNo(), 0);
    EXPECT_EQ(serial, 30);
    EXPECT_TRUE(lines.isEmpty() == false && lines.valueAt(29, lines.fieldIndex(QStringLiteral("GoodsNo"))).isNull());

    // With 30 rows plus 10 more, the count is already past 30: nothing is added or cut, but the
    // cursor still moves to the first row.
    addLines(QVariantList(10, QStringLiteral("g")));
    lines.last();
    AppendBlankRows(lines, 30);
    EXPECT_EQ(lines.recordCount(), 40);
    EXPECT_EQ(lines.recNo(), 0);
}

TEST_F(LineRows, DeleteBlankRowsKeepsRowsWithASpace)
{
    addLines({QStringLiteral("g1"), QVariant(), QStringLiteral(""), QStringLiteral(" "), QStringLiteral("g2")});
    // This filter hides all five rows, so the helper would find nothing to delete if it worked
    // under it.
    lines.setFilter(QStringLiteral("SerialNo>100")); // replaced, then cleared
    DeleteBlankRows(lines, QStringLiteral("goodsno"));
    EXPECT_EQ(column(QStringLiteral("GoodsNo")), (QVariantList{QStringLiteral("g1"), QStringLiteral(" "), QStringLiteral("g2")}));
    EXPECT_EQ(column(QStringLiteral("SerialNo")), (QVariantList{qlonglong(1), qlonglong(4), qlonglong(5)}));
    EXPECT_TRUE(lines.filter().isEmpty());
    EXPECT_EQ(lines.recNo(), 0);
    // The highest number left among 1, 4 and 5, not the row count of 3.
    EXPECT_EQ(MaxIntInDataSet(lines, QStringLiteral("SerialNo")), 5);
}

TEST_F(LineRows, FlagsCountsAndDuplicatesOverVisibleRows)
{
    EXPECT_EQ(MaxIntInDataSet(lines, QStringLiteral("SerialNo")), 0);
    addLines({QStringLiteral("g1"), QStringLiteral("g2"), QStringLiteral("g1"), QVariant()});
    EXPECT_TRUE(LocateRow(lines, QStringLiteral("GoodsNo"), QStringLiteral("g1")));
    EXPECT_FALSE(LocateRow(lines, QStringLiteral("GoodsNo"), QStringLiteral("g2")));
    EXPECT_FALSE(LocateRow(lines, QStringLiteral("GoodsNo"), QStringLiteral("g3")));
    // Compared as text: the number 1 is the text "1", held once; the one Null cell is one empty text.
    EXPECT_TRUE(HasDuplicateValue(lines, QStringLiteral("GoodsNo"), QStringLiteral("g1")));
    EXPECT_FALSE(HasDuplicateValue(lines, QStringLiteral("GoodsNo"), QStringLiteral("g2")));
    EXPECT_FALSE(HasDuplicateValue(lines, QStringLiteral("SerialNo"), QStringLiteral("1")));
    EXPECT_FALSE(HasDuplicateValue(lines, QStringLiteral("GoodsNo"), QString()));
    lines.setRecNo(2);
    EXPECT_TRUE(LocateRow(lines, QStringLiteral("SerialNo"), QStringLiteral("x")) == false);
    EXPECT_EQ(lines.recNo(), 2); // the current row stays

    // The Null line is hidden while the flags are set, so its SelectFlag is still Null once the
    // filter is cleared.
    SetDataSetFilter(lines, QStringLiteral("GoodsNo<>Null"));
    SetFlagAllRows(lines, 1, QStringLiteral("SelectFlag"));
    EXPECT_EQ(lines.state(), DataSetState::Browse);
    SetDataSetFilter(lines, QString());
    EXPECT_EQ(column(QStringLiteral("SelectFlag")), (QVariantList{qlonglong(1), qlonglong(1), qlonglong(1), QVariant()}));
    // A flag value of 7 is stored as 0, also in the row that was Null so far.
    SetFlagAllRows(lines, 7, QStringLiteral("SelectFlag"));
    EXPECT_EQ(column(QStringLiteral("SelectFlag")), QVariantList(4, qlonglong(0)));

    // Leaves an unposted edit on the current row, which the deletion has to get past to end in
    // Browse.
    lines.setValue(QStringLiteral("SerialNo"), -5);
    DeleteAllRows(lines);
    EXPECT_EQ(lines.recordCount(), 0);
    EXPECT_EQ(lines.state(), DataSetState::Browse);
}

TEST_F(LineRows, CopyRowsByFieldName)
{
    DataSet goods;
    // The lower-case goodsno must still match GoodsNo, and GoodsName has no counterpart in the
    // lines, so it has to be passed over.
    goods.openLocal({{QStringLiteral("goodsno"), FieldType::Text}, {QStringLiteral("GoodsName"), FieldType::Text}});
    for (const char* g : {"g1", "g2"}) {
        goods.append();
        goods.setValue(QStringLiteral("GoodsNo"), QLatin1String(g));
        goods.post();
    }
    addLines({QStringLiteral("old")});

    CopyAllRows(goods, lines); // browsing: nothing
    EXPECT_EQ(lines.value(QStringLiteral("GoodsNo")).toString(), QStringLiteral("old"));
    lines.edit();
    // Both source rows are written into the one row being edited, g1 and then g2.
    CopyAllRows(goods, lines); // the last source row wins
    EXPECT_EQ(lines.value(QStringLiteral("GoodsNo")).toString(), QStringLiteral("g2"));
    lines.cancel();

    goods.first();
    // Unlike CopyAllRows, this starts the edit itself. SerialNo is absent from the source and
    // keeps its 1.
    CopyCurrentRow(goods, lines);
    EXPECT_EQ(lines.state(), DataSetState::Edit);
    EXPECT_EQ(lines.value(QStringLiteral("GoodsNo")).toString(), QStringLiteral("g1"));
    EXPECT_EQ(lines.value(QStringLiteral("SerialNo")).toLongLong(), 1);
}

TEST(ExtractTableName, FirstWordAfterTheWordFrom)
{
    // The table name comes back in lower case and ends at white space, a comma or the end of the
    // text. DateFrom and FromStore contain the word but are not it, and a text without it gives an
    // empty name.
    const std::pair<const char*, const char*> cases[] = {
        {"select * from JBGoods where 1=2", "jbgoods"},
        {"Select a.*, b.UnitName From JBGoods a left join JBUnit b", "jbgoods"},
        {"select DateFrom, FromStore from CKOrder\nwhere x=1", "ckorder"},
        {"select *\r\nFROM\r\n  XTSqlData\r\n", "xtsqldata"},
        {"select 1 from JBUnit,JBGoods", "jbunit"},
        {"select 1", ""},
    };
    for (const auto& [sql, table] : cases)
        EXPECT_EQ(ExtractTableName(QLatin1String(sql)), QLatin1String(table)) << sql;
}

// What each item of a column list names and declares: an outer CAST or a literal declares a type,
// anything else leaves it to the engine.
TEST(SelectList, ItemsNameTheirColumnsAndDeclareTheirTypes)
{
    // Commas inside numeric(18,4) and COALESCE must not split items, and the FROM of the nested
    // select must not end the list. A cast followed by + 1 is no longer the outer expression, so
    // NotOuter declares nothing.
    const QString sql = QStringLiteral(
        "select distinct CAST(a.Qty AS INTEGER) AS Qty, a.*, b.GoodsName, cast ( a.Price*2 as numeric(18,4) ) Doubled, "
        "CAST(COALESCE((SELECT CAST(x AS TEXT) FROM t), 0) AS DOUBLE PRECISION) AS Nested, "
        "CAST(a.Qty AS INTEGER) + 1 AS NotOuter, CAST(a.Qty AS INTEGER), 0 AS Zero, -2.50 Minus, 'it''s' AS Said, "
        "'a' || b.Code AS Joined, \"Quoted Name\", CASE WHEN a.Flag=1 THEN 'x' ELSE '' END AS Shown, 1e3 AS Big "
        "from CKOrder a join JBGoods b on a.GoodsNo=b.GoodsNo where a.Memo=', from'");
    struct Expected {
        const char* name;
        const char* type;
        bool star;
    };
    const Expected expected[] = {
        {"Qty", "INTEGER", false},      {"", "", true},          {"GoodsName", "", false},
        {"Doubled", "numeric(18,4)", false}, {"Nested", "DOUBLE PRECISION", false}, {"NotOuter", "", false},
        {"", "INTEGER", false},         {"Zero", "INTEGER", false}, {"Minus", "NUMERIC", false},
        {"Said", "TEXT", false},        {"Joined", "", false},   {"Quoted Name", "", false},
        {"Shown", "", false},           {"Big", "", false},
    };
    const QList<SelectItem> items = selectListItems(sql);
    // Stops the test on a wrong count, since the loop indexes both lists together.
    ASSERT_EQ(items.size(), static_cast<qsizetype>(std::size(expected)));
    for (qsizetype i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].name, QLatin1String(expected[i].name)) << i;
        EXPECT_EQ(items[i].declaredType, QLatin1String(expected[i].type)) << i;
        EXPECT_EQ(items[i].star, expected[i].star) << i;
    }
    EXPECT_EQ(selectListNames(sql).first(), QStringLiteral("Qty"));
    // Of the 14 items, the star and the unnamed cast have no name to give.
    EXPECT_EQ(selectListNames(sql).size(), 12);
    EXPECT_TRUE(selectListItems(QStringLiteral("update t set a=1")).isEmpty());
}

} // namespace
