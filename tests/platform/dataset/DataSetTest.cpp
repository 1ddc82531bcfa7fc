/*
 * Pins down how an in-memory DataSet behaves: row states and posting, field conversion and
 * display, filters, sorting, the cursor and its bookmarks, view signals and copies. Most tests
 * share a fixture that opens an empty dataset with five fields and adds posted rows to it. Writes
 * go through the dataset or its fields, and results are read back by visible row index, which
 * leaves the cursor alone. Filter cases run as a parameterised suite over the same five rows.
 * Moving the cursor is itself an action here, because it posts or drops a pending row, so the
 * order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "platform/dataset/DataSet.h"

using namespace lumora::data;

namespace {

// A local dataset of goods lines: Code text, Qty integer, Price double, Flag integer.
class LocalDataSet : public ::testing::Test {
protected:
    // The fifth field, Made, holds a date and time. It exists for the conversion and format tests,
    // and addRow leaves it Null.
    void SetUp() override
    {
        ds.openLocal({{QStringLiteral("Code"), FieldType::Text},
                      {QStringLiteral("Qty"), FieldType::Integer},
                      {QStringLiteral("Price"), FieldType::Double},
                      {QStringLiteral("Flag"), FieldType::Integer},
                      {QStringLiteral("Made"), FieldType::DateTime}});
    }

    // Appends and posts in one go, leaving the new row current and the dataset in Browse. Flag and
    // Made are not written and stay Null, which the filter test relies on when it sums Flag.
    void addRow(const QVariant& code, const QVariant& qty, const QVariant& price = QVariant())
    {
        ds.append();
        ds.setValue(QStringLiteral("Code"), code);
        ds.setValue(QStringLiteral("Qty"), qty);
        ds.setValue(QStringLiteral("Price"), price);
        ds.post();
    }

    // Spells a Null code as <null> so that it can be told apart from an empty text. Rows come in
    // their displayed order, after filter and sort.
    QStringList visibleCodes()
    {
        QStringList codes;
        for (int i = 0; i < ds.recordCount(); ++i) {
            const QVariant v = ds.valueAt(i, ds.fieldIndex(QStringLiteral("Code")));
            codes << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        return codes;
    }

    DataSet ds;
};

TEST_F(LocalDataSet, EditOnEmptyAppendsAndMovingOffPostsOrDrops)
{
    int inserted = 0, beforePost = 0, afterPost = 0;
    ds.setAfterInsert([&](DataSet&) { ++inserted; });
    ds.setBeforePost([&](DataSet&) { ++beforePost; });
    ds.setAfterPost([&](DataSet&) { ++afterPost; });

    // There is no row to edit, so the call appends one, which is why the state is Insert and the
    // after-insert handler has run.
    ds.edit();
    EXPECT_EQ(ds.state(), DataSetState::Insert);
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(inserted, 1);
    ds.setValue(QStringLiteral("Code"), QStringLiteral("A"));
    ds.append(); // moving off a written appended row posts it
    EXPECT_EQ(beforePost, 1);
    EXPECT_EQ(afterPost, 1);
    EXPECT_EQ(ds.recordCount(), 2);
    ds.first(); // moving off an untouched appended row drops it
    EXPECT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(afterPost, 1);
    EXPECT_EQ(ds.state(), DataSetState::Browse);

    // Writing in browse state edits the current row; moving off posts it, keeping the original.
    addRow(QStringLiteral("B"), 2);
    ds.first();
    ds.setValue(QStringLiteral("Code"), QStringLiteral("A2"));
    EXPECT_EQ(ds.state(), DataSetState::Edit);
    ds.next();
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    ds.first();
    EXPECT_EQ(ds.value(QStringLiteral("Code")).toString(), QStringLiteral("A2"));
    // The row was inserted in this dataset, so a later edit that has been posted leaves it
    // Inserted rather than marking it as a changed existing row.
    EXPECT_EQ(ds.rowStatus(), RowStatus::Inserted);

    // Cancel restores an edit and drops an appended row.
    ds.setValue(QStringLiteral("Code"), QStringLiteral("X"));
    ds.cancel();
    EXPECT_EQ(ds.value(QStringLiteral("Code")).toString(), QStringLiteral("A2"));
    // Unlike the untouched row earlier, this one has been written to, so moving off would post it.
    // Cancelling drops it in spite of the write.
    ds.append();
    ds.setValue(QStringLiteral("Code"), QStringLiteral("Y"));
    ds.cancel();
    EXPECT_EQ(visibleCodes(), (QStringList{QStringLiteral("A2"), QStringLiteral("B")}));
}

TEST_F(LocalDataSet, ChangeHandlersFireOnEveryWriteAndDetachPerField)
{
    addRow(QStringLiteral("A"), 1);
    QStringList calls;
    // Fields are asked for in another case on purpose. The recorded names still read Code and Qty,
    // because name() gives the declared spelling.
    Field& code = ds.field(QStringLiteral("code"));
    Field& qty = ds.field(QStringLiteral("QTY"));
    code.setOnChange([&](Field& f) { calls << f.name() + QLatin1Char('=') + f.asString(); });
    // The entry is recorded before the nested write, so Qty=5 comes ahead of Code=from-qty in the
    // expected list.
    qty.setOnChange([&](Field& f) {
        calls << f.name() + QLatin1Char('=') + f.asString();
        // A handler's own write runs the other field's handler.
        f.dataSet().setValue(QStringLiteral("Code"), QStringLiteral("from-qty"));
    });

    // Three writes give four calls: a handler runs even when the value does not change, a Null
    // reads as empty text, and the Qty write sets off a second call for Code.
    ds.setValue(QStringLiteral("Code"), QStringLiteral("A")); // the same value
    ds.setValue(QStringLiteral("Code"), QVariant());           // Null
    ds.setValue(QStringLiteral("Qty"), 5);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("Code=A"), QStringLiteral("Code="), QStringLiteral("Qty=5"),
                                  QStringLiteral("Code=from-qty")}));

    calls.clear();
    {
        // A name that is not a field is passed over rather than refused. With Qty detached its
        // handler does not run, so the write of 6 leaves no entry and does not touch Code either.
        ChangeEventsDetached detached(ds, {QStringLiteral("Qty"), QStringLiteral("NoSuchField")});
        ds.setValue(QStringLiteral("Qty"), 6);
        ds.setValue(QStringLiteral("Code"), QStringLiteral("still-bound"));
    }
    ds.setValue(QStringLiteral("Qty"), 7);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("Code=still-bound"), QStringLiteral("Qty=7"), QStringLiteral("Code=from-qty")}));

    // Re-attached even when the scope ends by an exception.
    calls.clear();
    try {
        // The exception leaves the block before any write. Unwinding destroys the guard, and the
        // write after the catch shows that the handler is back.
        ChangeEventsDetached detached(ds, {QStringLiteral("Code")});
        throw DataSetError(QStringLiteral("lookup failed"));
    } catch (const DataSetError&) {
    }
    ds.setValue(QStringLiteral("Code"), QStringLiteral("again"));
    EXPECT_EQ(calls, QStringList{QStringLiteral("Code=again")});
}

TEST_F(LocalDataSet, ValuesKeepNullApartFromEmptyAndConvertToTheFieldType)
{
    // A null QString is stored as Null, while an empty but non-null one stays a text of length
    // zero. The two rows differ in just this.
    addRow(QString(), 1);
    addRow(QStringLiteral(""), 2);
    ds.first();
    EXPECT_TRUE(ds.field(QStringLiteral("Code")).isNull());
    ds.next();
    EXPECT_FALSE(ds.field(QStringLiteral("Code")).isNull());
    EXPECT_EQ(ds.value(QStringLiteral("Code")).typeId(), QMetaType::QString);

    struct Case {
        const char* field;
        QVariant written;
        QVariant expected;
    };
    // Text is trimmed before it is read as a number, and a blank text becomes Null instead of 0. A
    // date without a time is taken as midnight.
    const Case cases[] = {
        {"Qty", QStringLiteral(" 12 "), QVariant(qlonglong(12))},
        {"Qty", QStringLiteral(""), QVariant()},
        {"Qty", true, QVariant(qlonglong(1))},
        {"Price", QStringLiteral("2.5"), QVariant(2.5)},
        {"Price", 3, QVariant(3.0)},
        {"Code", 7, QVariant(QStringLiteral("7"))},
        {"Made", QStringLiteral("2024-01-31"), QVariant(QDateTime(QDate(2024, 1, 31), QTime(0, 0)))},
        {"Made", QStringLiteral("2024-01-31 08:09:10"), QVariant(QDateTime(QDate(2024, 1, 31), QTime(8, 9, 10)))},
        {"Made", QDate(2024, 2, 1), QVariant(QDateTime(QDate(2024, 2, 1), QTime(0, 0)))},
    };
    for (const Case& c : cases) {
        ds.setValue(QLatin1String(c.field), c.written);
        const QVariant v = ds.value(QLatin1String(c.field));
        // The type is compared separately because QVariant equality converts between numeric
        // types: an integer 3 would equal 3.0 and hide a missing conversion.
        EXPECT_EQ(v.typeId(), c.expected.typeId()) << c.field << " " << c.written.toString().toStdString();
        EXPECT_EQ(v, c.expected) << c.field << " " << c.written.toString().toStdString();
    }
    // Text that cannot be read as the field's type raises an error instead of being stored as
    // Null, and so does a write to a read-only field.
    EXPECT_THROW(ds.setValue(QStringLiteral("Qty"), QStringLiteral("twelve")), DataSetError);
    EXPECT_THROW(ds.setValue(QStringLiteral("Made"), QStringLiteral("31/01/2024")), DataSetError);
    ds.field(QStringLiteral("Code")).setReadOnly(true);
    EXPECT_THROW(ds.setValue(QStringLiteral("Code"), QStringLiteral("x")), DataSetError);
    // Two ways to look up a field: findField answers an unknown name with a null pointer, while
    // field throws.
    EXPECT_EQ(ds.findField(QStringLiteral("NoSuch")), nullptr);
    EXPECT_THROW(ds.field(QStringLiteral("NoSuch")), DataSetError);
}

TEST_F(LocalDataSet, DisplayFormats)
{
    addRow(QStringLiteral("A"), 1234, 1234.5);
    ds.setValue(QStringLiteral("Made"), QStringLiteral("2024-03-05 14:07:09"));
    struct Case {
        const char* field;
        const char* format;
        const char* shown;
    };
    // A 0 in the format forces a digit and a # shows one just where it is needed: 1234 under 0.###
    // loses the point as well, and 1234.5 under 0.0# keeps one decimal. A format without digit
    // places is shown as it stands. In dates NN means minutes, since MM is the month.
    const Case cases[] = {
        {"Price", "", "1234.5"},           {"Price", "0.00", "1234.50"},
        {"Price", "#,##0.00", "1,234.50"}, {"Qty", "0.0", "1234.0"},
        {"Price", "0.###", "1234.5"},       {"Qty", "0.###", "1234"},
        {"Price", "0.0#", "1234.5"},        {"Price", "******", "******"},
        {"Made", "", "2024-03-05 14:07:09"}, {"Made", "YYYY/MM/DD HH:NN:SS", "2024/03/05 14:07:09"},
        {"Made", "yyyy-MM-dd", "2024-03-05"},
    };
    for (const Case& c : cases) {
        Field& f = ds.field(QLatin1String(c.field));
        f.setDisplayFormat(QLatin1String(c.format));
        EXPECT_EQ(f.displayText(), QLatin1String(c.shown)) << c.field << " " << c.format;
    }
    // The Price format is still ****** from the cases above, yet a Null shows as empty: the mask
    // is not applied to it.
    ds.setValue(QStringLiteral("Price"), QVariant());
    EXPECT_EQ(ds.field(QStringLiteral("Price")).displayText(), QString());
}

// A display translator changes what the rows show, never what they hold: the translated texts of
// the rows its conditions take are shown, and everything that reads values reads the stored ones.
TEST_F(LocalDataSet, DisplayTranslatorShowsTextsWithoutChangingTheRows)
{
    addRow(QStringLiteral("a"), 1, 10.0);
    addRow(QStringLiteral("b"), 2, 20.0);
    addRow(QStringLiteral("a"), 3, 30.0);
    addRow(QVariant(), 4);
    Field& code = ds.field(QStringLiteral("Code"));
    // The added exclamation mark makes a translated text differ from a stored one in more than
    // case, so a case-blind comparison could not confuse them.
    const auto upper = [](const QString& text) { return text.toUpper() + QLatin1Char('!'); };
    auto shown = [this](const char* field) {
        QStringList texts;
        for (int row = 0; row < ds.recordCount(); ++row)
            texts << ds.displayTextAt(row, ds.fieldIndex(QLatin1String(field)));
        return texts;
    };
    QSignalSpy resets(&ds, &DataSet::layoutReset);
    // Qty<3 takes the first two rows. The third holds the same code as the first but a Qty of 3,
    // so it shows its stored text: the choice is made per row, not per value.
    code.setDisplayTranslator(upper, {QStringLiteral("Qty<3")});
    EXPECT_EQ(resets.count(), 1) << "the views show it at once";
    EXPECT_EQ(shown("Code"), (QStringList{"A!", "B!", "a", ""}));
    // A row needs to meet just one of the conditions: the third fails Qty<3 but passes with its
    // Price of 30. The new list replaces the earlier one.
    code.setDisplayTranslator(upper, {QStringLiteral("Qty<3"), QStringLiteral("Price>25")});
    EXPECT_EQ(shown("Code"), (QStringList{"A!", "B!", "A!", ""})) << "a Null is shown empty";
    ds.setRecNo(1);
    EXPECT_EQ(code.displayText(), QStringLiteral("B!"));
    EXPECT_EQ(code.value().toString(), QStringLiteral("b"));
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    // Locating and filtering compare the stored a, so the shown A! cannot be found and the filter
    // takes two rows.
    EXPECT_TRUE(ds.locate(QStringLiteral("Code"), QStringLiteral("a")));
    EXPECT_FALSE(ds.locate(QStringLiteral("Code"), QStringLiteral("A!")));
    ds.setFilter(QStringLiteral("Code='a'"));
    EXPECT_EQ(ds.recordCount(), 2);
    ds.setFilter(QString());

    // A number is shown formatted, then translated; sums keep to the values.
    Field& price = ds.field(QStringLiteral("Price"));
    // Formatting comes first: 10.0 becomes 10.00 and then gets its prefix. The Null price stays
    // empty and gets no prefix, even though this translator has no conditions.
    price.setDisplayFormat(QStringLiteral("0.00"));
    price.setDisplayTranslator([](const QString& text) { return QStringLiteral("¥") + text; });
    EXPECT_EQ(shown("Price"), (QStringList{"¥10.00", "¥20.00", "¥30.00", ""}));
    EXPECT_DOUBLE_EQ(ds.sum(QStringLiteral("Price")), 60.0);

    // The rows follow the values they hold now, and a copy shows the same.
    ds.setRecNo(1);
    // With Qty 9 and Price 20 the second row now fails both conditions and falls back to its
    // stored b. Conditions are judged on current values, not on those held when the translator was
    // set.
    ds.setValue(QStringLiteral("Qty"), 9);
    ds.post();
    EXPECT_EQ(shown("Code"), (QStringList{"A!", "b", "A!", ""}));
    EXPECT_EQ(ds.clone()->displayTextAt(0, 0), QStringLiteral("A!"));

    // A condition that does not read leaves the translator as it was.
    EXPECT_THROW(code.setDisplayTranslator(upper, {QStringLiteral("NoSuchField=1")}), DataSetError);
    EXPECT_EQ(code.displayRowConditions(), (QStringList{"Qty<3", "Price>25"}));

    // Kept across opens; a condition on a field the dataset no longer has takes no row.
    ds.openLocal({{QStringLiteral("Code"), FieldType::Text}, {QStringLiteral("Price"), FieldType::Double}});
    ds.append();
    ds.setValue(QStringLiteral("Code"), QStringLiteral("c"));
    ds.setValue(QStringLiteral("Price"), 40.0);
    ds.post();
    EXPECT_EQ(&ds.field(QStringLiteral("Code")), &code);
    EXPECT_EQ(shown("Code"), (QStringList{"C!"}));
    // Now neither condition has its field. That must not be mistaken for having no conditions,
    // which would translate the row.
    ds.openLocal({{QStringLiteral("Code"), FieldType::Text}});
    ds.append();
    ds.setValue(QStringLiteral("Code"), QStringLiteral("d"));
    ds.post();
    EXPECT_EQ(shown("Code"), (QStringList{"d"}));
    // Without conditions the translator applies to the row again, and a null translator then
    // brings back the stored text.
    code.setDisplayTranslator(upper);
    EXPECT_EQ(shown("Code"), (QStringList{"D!"}));
    code.setDisplayTranslator(nullptr);
    EXPECT_EQ(shown("Code"), (QStringList{"d"}));
}

// One filter text with the codes it should leave visible, in fetched order, and the sum of their
// quantities.
struct FilterCase {
    const char* name;
    const char* filter;
    QStringList visible;
    double qtySum;
};

class DataSetFilter : public LocalDataSet, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(DataSetFilter, HidesRowsFromNavigationSumsAndWrites)
{
    // The quantities are powers of two, so a sum names exactly one set of rows: 29 is 1+4+8+16,
    // everything but the Null row with 2.
    addRow(QStringLiteral("A"), 1);
    addRow(QVariant(), 2);
    addRow(QStringLiteral(""), 4);
    addRow(QStringLiteral(" "), 8);
    addRow(QStringLiteral("O'Brien"), 16);
    ds.setFilter(QString::fromUtf8(GetParam().filter));
    EXPECT_EQ(visibleCodes(), GetParam().visible);
    EXPECT_DOUBLE_EQ(ds.sum(QStringLiteral("Qty")), GetParam().qtySum);

    int seen = 0;
    // Setting Flag starts an edit that the step to the next row posts. The filters do not read
    // Flag, so the writes cannot move a row out of view during the loop.
    for (ds.first(); !ds.eof(); ds.next()) {
        ds.setValue(QStringLiteral("Flag"), 1);
        ++seen;
    }
    EXPECT_EQ(seen, GetParam().visible.size());
    ds.setFilter(QString());
    EXPECT_EQ(ds.recordCount(), 5);
    // Counts the flagged rows after the filter is gone: a hidden row that had been written to
    // would raise the sum above the number of visible ones.
    EXPECT_DOUBLE_EQ(ds.sum(QStringLiteral("Flag")), GetParam().visible.size());
}

// And binds tighter than Or: Code<>Null And Qty=1 Or Qty=16 takes the rows with 1 and 16, sum 17.
// Code='' matches neither Null nor a single space, and a doubled quote inside a literal stands for
// one quote. The last argument names the tests after their cases, so those names must be plain
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Forms, DataSetFilter,
    ::testing::Values(
        FilterCase{"IsNull", "Code=Null", {QStringLiteral("<null>")}, 2},
        FilterCase{"NotNull", "code<>null", {QStringLiteral("A"), QStringLiteral(""), QStringLiteral(" "), QStringLiteral("O'Brien")}, 29},
        FilterCase{"BlankOr", "Code=Null or Code=''", {QStringLiteral("<null>"), QStringLiteral("")}, 6},
        FilterCase{"AndBindsFirst", "Code<>Null And Qty=1 Or Qty=16", {QStringLiteral("A"), QStringLiteral("O'Brien")}, 17},
        FilterCase{"Parentheses", "Code<>Null And (Qty=1 Or Qty=4)", {QStringLiteral("A"), QStringLiteral("")}, 5},
        FilterCase{"QuotedQuote", "Code='O''Brien'", {QStringLiteral("O'Brien")}, 16},
        FilterCase{"Number", "Qty>=4", {QStringLiteral(""), QStringLiteral(" "), QStringLiteral("O'Brien")}, 28},
        FilterCase{"Empty", "", {QStringLiteral("A"), QStringLiteral("<null>"), QStringLiteral(""), QStringLiteral(" "), QStringLiteral("O'Brien")}, 31}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocalDataSet, BadFilterTextIsRefused)
{
    // The dataset has no rows here, so the error must come from reading the text when the filter
    // is set, not from testing a row. The texts fail on an unknown field, a missing value, an open
    // quote, a dangling And and an open parenthesis.
    for (const char* bad : {"NoSuch=Null", "Code=", "Code='open", "Code<>Null And", "(Code=Null"})
        EXPECT_THROW(ds.setFilter(QLatin1String(bad)), DataSetError) << bad;
}

TEST_F(LocalDataSet, SortsByFieldsAndRestoresFetchedOrder)
{
    addRow(QStringLiteral("b"), 1, 2.0);
    addRow(QStringLiteral("a"), 2, 1.0);
    addRow(QStringLiteral("b"), 3, 3.0);
    addRow(QVariant(), 4, 1.0);
    ds.last();
    const DataSet::Bookmark nullRow = ds.bookmark();

    // Null sorts ahead of the texts, and the two b rows are ordered by falling price, which puts
    // Qty 3 before Qty 1. The current row moves from index 3 to 0, but its bookmark is unchanged.
    ds.setSort(QStringLiteral("Code ASC,Price DESC"));
    EXPECT_EQ(visibleCodes(), (QStringList{QStringLiteral("<null>"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("b")}));
    EXPECT_EQ(ds.valueAt(2, ds.fieldIndex(QStringLiteral("Qty"))).toLongLong(), 3);
    EXPECT_EQ(ds.bookmark(), nullRow); // the current row stays current
    EXPECT_EQ(ds.recNo(), 0);

    // A key without a direction is ascending. The two rows priced 1.0 tie and are settled by Qty,
    // so index 2 holds Qty 2 and not 4.
    ds.setSort(QStringLiteral("price desc, qty"));
    EXPECT_EQ(ds.valueAt(0, ds.fieldIndex(QStringLiteral("Qty"))).toLongLong(), 3);
    EXPECT_EQ(ds.valueAt(2, ds.fieldIndex(QStringLiteral("Qty"))).toLongLong(), 2);

    ds.setSort(QString());
    EXPECT_EQ(visibleCodes(), (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("<null>")}));
    EXPECT_THROW(ds.setSort(QStringLiteral("Code UP")), DataSetError);
    EXPECT_THROW(ds.setSort(QStringLiteral("NoSuch")), DataSetError);
}

// Rows with a blank key (Null or '') stay after the others, in their order, whichever way the rows
// are sorted; unsorted, the fetched order stands.
TEST_F(LocalDataSet, BlankRowsStayLastWhateverTheSort)
{
    // Qty numbers the rows in fetched order, with 1 and 3 blank. Their prices, 9 and 5, would swap
    // them in an ascending price sort, so the expected 1 3 at the end shows that the sort does not
    // reach them.
    addRow(QVariant(), 1, 9.0);
    addRow(QStringLiteral("b"), 2, 1.0);
    addRow(QString(""), 3, 5.0);
    addRow(QStringLiteral("a"), 4, 2.0);
    ds.setBlankRowsLast(QStringLiteral("Code"));
    const auto quantities = [this] {
        QStringList shown;
        for (int row = 0; row < ds.recordCount(); ++row)
            shown << ds.valueAt(row, ds.fieldIndex(QStringLiteral("Qty"))).toString();
        return shown.join(QLatin1Char(' '));
    };
    EXPECT_EQ(quantities(), QStringLiteral("1 2 3 4"));
    const struct {
        const char* sort;
        const char* rows;
    } cases[] = {{"Code ASC", "4 2 1 3"}, {"Code DESC", "2 4 1 3"}, {"Price ASC", "2 4 1 3"}, {"Price DESC", "4 2 1 3"}};
    for (const auto& c : cases) {
        ds.setSort(QLatin1String(c.sort));
        EXPECT_EQ(quantities(), QLatin1String(c.rows)) << c.sort;
    }
    // With the rule off, blank codes are sorted like other values and lead the ascending order.
    ds.setBlankRowsLast(QString());
    ds.setSort(QStringLiteral("Code ASC"));
    EXPECT_EQ(quantities(), QStringLiteral("1 3 4 2"));
}

TEST_F(LocalDataSet, CursorBookmarksAndLocate)
{
    // An empty dataset is at both ends at once and has no current row, hence -1.
    ds.first();
    EXPECT_TRUE(ds.eof());
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.recNo(), -1);
    for (int i = 1; i <= 3; ++i)
        addRow(QStringLiteral("c%1").arg(i), i);
    ds.first();
    EXPECT_TRUE(ds.bof());
    EXPECT_FALSE(ds.eof());
    ds.prior();
    EXPECT_TRUE(ds.bof());
    int steps = 0;
    // Stepping past the end sets eof but keeps the last row current, so recNo is 2 afterwards and
    // not 3.
    for (ds.first(); !ds.eof(); ds.next())
        ++steps;
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(ds.recNo(), 2);

    ds.setRecNo(1);
    const auto mark = ds.bookmark();
    ds.first();
    EXPECT_TRUE(ds.gotoBookmark(mark));
    EXPECT_EQ(ds.value(QStringLiteral("Code")).toString(), QStringLiteral("c2"));

    // The third argument makes the comparison ignore case. Without it C1 does not match c1, and
    // the failed search leaves the cursor where it was.
    EXPECT_TRUE(ds.locate(QStringLiteral("code"), QStringLiteral("C3"), true));
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_FALSE(ds.locate(QStringLiteral("Code"), QStringLiteral("C1")));
    EXPECT_EQ(ds.recNo(), 2);
    // Both fields must match in the same row, and the text 1 is accepted for the integer quantity.
    EXPECT_TRUE(ds.locate(QStringList{QStringLiteral("Code"), QStringLiteral("Qty")}, {QStringLiteral("c1"), QStringLiteral("1")}));
    EXPECT_EQ(ds.recNo(), 0);

    // A filtered-out bookmark is not reachable; a deleted one neither.
    ds.setFilter(QStringLiteral("Qty<>2"));
    EXPECT_FALSE(ds.gotoBookmark(mark));
    ds.setFilter(QString());
    // Once the filter is cleared the mark works again, so hiding a row does not spoil its
    // bookmark, whereas removing it does. After the removal the following row, c3, becomes
    // current.
    ds.gotoBookmark(mark);
    ds.remove();
    EXPECT_FALSE(ds.bookmarkValid(mark));
    EXPECT_EQ(ds.value(QStringLiteral("Code")).toString(), QStringLiteral("c3"));

    // The bookmark of an appended row that was dropped never leads to a row appended later.
    ds.append();
    ds.setValue(QStringLiteral("Code"), QStringLiteral("dropped"));
    const auto droppedMark = ds.bookmark();
    ds.cancel();
    addRow(QStringLiteral("c4"), 4);
    EXPECT_FALSE(ds.bookmarkValid(droppedMark));
    EXPECT_FALSE(ds.gotoBookmark(droppedMark));
    EXPECT_EQ(ds.value(QStringLiteral("Code")).toString(), QStringLiteral("c4"));

    // Nor does a bookmark taken before the rows were replaced.
    const auto beforeReopen = ds.bookmarkAt(0);
    ds.reopen();
    addRow(QStringLiteral("after"), 1);
    EXPECT_FALSE(ds.bookmarkValid(beforeReopen));
    EXPECT_FALSE(ds.gotoBookmark(beforeReopen));
    // The same index as the old mark but a fresh bookmark: it works, so the refusal above is due
    // to the mark's age and not to the position.
    EXPECT_TRUE(ds.gotoBookmark(ds.bookmarkAt(0)));
}

TEST_F(LocalDataSet, DisabledControlsPauseViewSignalsButNotEvents)
{
    QSignalSpy resets(&ds, &DataSet::layoutReset);
    QSignalSpy changes(&ds, &DataSet::rowChanged);
    QSignalSpy inserts(&ds, &DataSet::rowInserted);
    int afterInsert = 0, handler = 0;
    ds.setAfterInsert([&](DataSet&) { ++afterInsert; });
    ds.field(QStringLiteral("Code")).setOnChange([&](Field&) { ++handler; });

    // Disabling nests: two calls need two enabling calls, and the first of those sends nothing and
    // leaves the controls disabled.
    ds.disableControls();
    ds.disableControls();
    addRow(QStringLiteral("A"), 1);
    addRow(QStringLiteral("B"), 2);
    ds.enableControls();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_TRUE(ds.controlsDisabled());
    ds.enableControls();
    // The two added rows reach the views as a single reset, with no separate insert or change
    // signals. The after-insert and change handlers ran meanwhile, once per row.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(inserts.count(), 0);
    EXPECT_EQ(afterInsert, 2);
    EXPECT_EQ(handler, 2);

    addRow(QStringLiteral("C"), 3);
    EXPECT_EQ(inserts.count(), 1);
    EXPECT_GE(changes.count(), 1);
}

TEST_F(LocalDataSet, CloneIsIndependent)
{
    addRow(QStringLiteral("A"), 1, 1.5);
    addRow(QStringLiteral("B"), 2, 2.5);
    addRow(QStringLiteral("C"), 3, 3.5);
    ds.field(QStringLiteral("Price")).setDisplayFormat(QStringLiteral("0.00"));
    ds.setFilter(QStringLiteral("Qty<>2")); // only the shown rows are copied

    auto copy = ds.clone();
    EXPECT_EQ(copy->fieldNames(), ds.fieldNames());
    EXPECT_EQ(copy->recordCount(), 2);
    EXPECT_EQ(copy->field(QStringLiteral("Price")).displayFormat(), QStringLiteral("0.00"));

    // Works on the copy first and looks for traces in the source, then the other way round. Each
    // side has its own rows, so the source still counts 2 while the copy grows to 3.
    copy->first();
    copy->setValue(QStringLiteral("Code"), QStringLiteral("changed"));
    copy->post();
    copy->append();
    copy->setValue(QStringLiteral("Code"), QStringLiteral("new"));
    copy->post();
    ds.first();
    EXPECT_EQ(ds.value(QStringLiteral("Code")).toString(), QStringLiteral("A"));
    EXPECT_EQ(ds.recordCount(), 2);
    // A quantity of 9 still passes the source's filter, and the copy keeps the 1 it took when it
    // was made.
    ds.setValue(QStringLiteral("Qty"), 9);
    copy->first();
    EXPECT_EQ(copy->value(QStringLiteral("Qty")).toLongLong(), 1);
    EXPECT_EQ(copy->recordCount(), 3);
}

} // namespace

// Fields are found by name in any case (SQL names are; PostgreSQL gives "SELECT *" columns in lower
// case), the first of two names equal but for case, and only by the whole name.
TEST(DataSetFieldNames, FoundInAnyCase)
{
    DataSet ds;
    ds.openLocal({{QStringLiteral("OrderNo"), FieldType::Text},
                  {QStringLiteral("ORDERNO"), FieldType::Integer},
                  {QStringLiteral("Émis"), FieldType::Text},
                  {QStringLiteral("数量"), FieldType::Double},
                  {QStringLiteral("Order"), FieldType::Text}});
    // ORDERNO finds index 0 even though field 1 is spelled exactly that way: the first match in
    // field order wins over an exact one. Case is ignored for É as well, and a trailing space is
    // not trimmed, so that name is not found.
    const struct {
        const char* asked;
        int index;
    } cases[] = {{"OrderNo", 0}, {"orderno", 0}, {"ORDERNO", 0}, {"émis", 2}, {"ÉMIS", 2}, {"数量", 3},
                 {"order", 4},   {"Orde", -1},   {"OrderNo ", -1}, {"", -1}};
    for (const auto& c : cases) {
        const QString asked = QString::fromUtf8(c.asked);
        EXPECT_EQ(ds.fieldIndex(asked), c.index) << c.asked;
        // Compares addresses, so both lookups must lead to the same field object, or to a null
        // pointer when the index is -1.
        EXPECT_EQ(ds.findField(asked), c.index < 0 ? nullptr : &ds.fieldAt(c.index)) << c.asked;
    }
}
