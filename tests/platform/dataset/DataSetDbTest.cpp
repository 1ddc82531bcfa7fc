/*
 * Runs a dataset against a real database on each backend and compares what it shows with what the
 * tables hold. Rows are fetched by a SELECT, changed in memory as pending changes, and written by
 * applyBatch using the key columns, or inserted by MakeInsertSql and ExecInsertRows. The tests
 * follow that path through typing, rollback, a transaction owned by the caller, cloning, reopening
 * and keys numbered by the engine. The fixture builds the tables for each test, and results are
 * read back past the dataset, so a wrong state in memory cannot hide a wrong write.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QSqlQuery>

#include <functional>

#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/db/DbAdmin.h"
#include "tests/support/ScratchDatabase.h"

using namespace lumora;
using namespace lumora::data;
using lumora::test::BackendTest;

namespace {

// The quote would end a text literal if this name were pasted into a statement as it is. It is
// used as stored data, as an edited value and as an inserted value, and has to come back character
// for character.
const QString kQuoted = QStringLiteral("O'Brien'); DROP TABLE JBGoods; --");

// A document's lines, empty: columns of the table in another case, a calculated column the table
// lacks.
void openDocumentLines(DataSet& lines)
{
    // UnitNo, StopFlag and Price of the table are left out here, so an INSERT made for these lines
    // must do without them as well as without LookedUpName.
    lines.openLocal({{QStringLiteral("goodsno"), FieldType::Text},
                     {QStringLiteral("GOODSNAME"), FieldType::Text},
                     {QStringLiteral("Amount"), FieldType::Double},
                     {QStringLiteral("BuildDate"), FieldType::DateTime},
                     {QStringLiteral("Picture"), FieldType::Blob},
                     {QStringLiteral("LookedUpName"), FieldType::Text}});
    lines.setMoneyFields({QStringLiteral("amount")});
}

// Holds one unit, u1, and three goods that all belong to it. g1 has ordinary values, g2 the name
// with the quote and a set stop flag, and g3 Nulls; the counts and sums expected in the tests
// start from these rows.
class DataSetDb : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be looked at here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Only the money and blob types are named differently by the engines; the other column
        // types are written the same for both.
        const auto& d = conn().dialect();
        conn().execute(QStringLiteral("CREATE TABLE JBUnit (UnitNo VARCHAR(10) PRIMARY KEY, UnitName VARCHAR(40))"));
        conn().execute(QStringLiteral("CREATE TABLE JBGoods (GoodsNo VARCHAR(10) PRIMARY KEY, GoodsName VARCHAR(60), "
                                      "UnitNo VARCHAR(10), StopFlag INTEGER, Price DOUBLE PRECISION, Amount %1, "
                                      "BuildDate TIMESTAMP, Picture %2)")
                           .arg(d.moneyType(), d.blobType()));
        conn().execute(QStringLiteral("INSERT INTO JBUnit VALUES (?, ?)"), {QStringLiteral("u1"), QStringLiteral("个")});
        insertGoods(QStringLiteral("g1"), QStringLiteral("螺丝"), 0, 1.5, 10.25);
        insertGoods(QStringLiteral("g2"), kQuoted, 1, 2.0, 3);
        // The null QString is stored as Null, like the invalid variants after it. Tests that need
        // a Null name, flag, price or amount read g3.
        insertGoods(QStringLiteral("g3"), QString(), QVariant(), QVariant(), QVariant());
    }

    void insertGoods(const QString& no, const QVariant& name, const QVariant& stop, const QVariant& price, const QVariant& amount)
    {
        // The picture holds a zero byte and a quote. Its length of 4 is given because the array
        // would otherwise end at the zero byte.
        conn().execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsName, UnitNo, StopFlag, Price, Amount, BuildDate, Picture) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                       {no, name, QStringLiteral("u1"), stop, price, amount, QStringLiteral("2024-05-06 07:08:09"),
                        QByteArray("\x01\x00'\x02", 4)});
    }

    QString joinedSelect() const
    {
        // UnitName belongs to JBUnit, so rows of this statement carry a column that a batch for
        // JBGoods must leave alone. The text ends after the join so that callers can add their own
        // ORDER BY.
        return QStringLiteral("select a.*, b.UnitName as UnitName from JBGoods a left join JBUnit b on a.UnitNo=b.UnitNo");
    }

    // Reads one cell straight from the table, past any dataset. An invalid result means that no
    // such row exists, which the tests use to prove a deletion or a rollback. The column name is
    // put into the text as it is and must be a plain identifier; the key is bound.
    QVariant stored(const QString& column, const QString& goodsNo)
    {
        return conn().scalar(QStringLiteral("SELECT %1 FROM JBGoods WHERE GoodsNo=?").arg(column), {goodsNo});
    }
};

// The same eight columns must give the same names, field types and variant types whatever the
// engine sends. The list of expectations is used twice, first with a fetched row and then with an
// empty result, where only the types can be compared.
TEST_P(DataSetDb, ValuesHaveTheSameTypesOnEveryBackend)
{
    DataSet ds;
    ds.open(conn(), QStringLiteral("select GoodsNo, goodsname AS GName, StopFlag, Price, Amount, BuildDate, Picture, "
                                   "COALESCE(StopFlag,0)+1 AS NextFlag from JBGoods where GoodsNo=?"),
            {QStringLiteral("g1")});
    // Column names keep the spelling of the SELECT text, whatever the engine folds them to.
    EXPECT_EQ(ds.fieldNames(), (QStringList{QStringLiteral("GoodsNo"), QStringLiteral("GName"), QStringLiteral("StopFlag"),
                                            QStringLiteral("Price"), QStringLiteral("Amount"), QStringLiteral("BuildDate"),
                                            QStringLiteral("Picture"), QStringLiteral("NextFlag")}));
    struct Expect {
        const char* field;
        FieldType type;
        QVariant value;
    };
    const Expect expected[] = {
        {"GoodsNo", FieldType::Text, QStringLiteral("g1")},
        {"GName", FieldType::Text, QStringLiteral("螺丝")},
        {"StopFlag", FieldType::Integer, qlonglong(0)},
        {"Price", FieldType::Double, 1.5},
        {"Amount", FieldType::Double, 10.25},
        {"BuildDate", FieldType::DateTime, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))},
        {"Picture", FieldType::Blob, QByteArray("\x01\x00'\x02", 4)},
        {"NextFlag", FieldType::Integer, qlonglong(1)},
    };
    for (const Expect& e : expected) {
        const Field& f = ds.field(QLatin1String(e.field));
        EXPECT_EQ(f.type(), e.type) << e.field;
        // Qt compares numbers of different types by value, so an int 0 would equal the qlonglong 0
        // expected here; the type has to be checked on its own.
        EXPECT_EQ(f.value().typeId(), e.value.typeId()) << e.field;
        EXPECT_EQ(f.value(), e.value) << e.field;
    }

    // Schema-only open still types the fields; Null values are Null of no type on both engines.
    ds.open(conn(), QStringLiteral("select * from JBGoods where 1=2"));
    EXPECT_EQ(ds.recordCount(), 0);
    // Both spellings must lead to the same Field object, not just to fields with equal contents.
    EXPECT_EQ(ds.findField(QStringLiteral("goodsno")), ds.findField(QStringLiteral("GOODSNO")));
    for (const Expect& e : expected) {
        // GName and NextFlag exist only in the first statement, so they are not found here and are
        // passed over.
        if (const Field* f = ds.findField(QLatin1String(e.field))) {
            EXPECT_EQ(f->type(), e.type) << e.field;
        }
    }
    // g3 holds Null in an integer, a double and a text column; all three must come back as an
    // invalid variant without a trace of the column's type.
    ds.open(conn(), QStringLiteral("select StopFlag, Price, GoodsName from JBGoods where GoodsNo=?"), {QStringLiteral("g3")});
    for (int i = 0; i < ds.fieldCount(); ++i) {
        EXPECT_TRUE(ds.fieldAt(i).isNull());
        EXPECT_FALSE(ds.fieldAt(i).value().isValid());
    }
}

// Rows are read from the engines' own libraries, not through Qt's drivers: every kind of value the
// engines send (integers of every width, floats, numeric, texts, an empty text, padded char, dates,
// a Boolean, Null) is the value Qt's driver gives, in the field's type, on either engine.
TEST_P(DataSetDb, RowsReadNativelyHoldWhatQtsDriverReads)
{
    // The statement needs no table: each column is one kind of value, so a difference is reported
    // under the letter of the column that caused it.
    const QString sql = QStringLiteral(
        "SELECT CAST(7 AS SMALLINT) AS A, CAST(-8 AS INTEGER) AS B, CAST(9000000000 AS BIGINT) AS C, CAST(1.5 AS REAL) AS D, "
        "CAST(-2.25 AS DOUBLE PRECISION) AS E, CAST(3.1234 AS NUMERIC(18,4)) AS F, CAST('' AS VARCHAR(10)) AS G, "
        "CAST('ab' AS CHAR(4)) AS H, CAST('螺丝 O''Brien' AS VARCHAR(40)) AS I, CAST('2024-05-06 07:08:09' AS VARCHAR(19)) AS J, "
        "CAST(NULL AS INTEGER) AS K, CAST(NULL AS VARCHAR(5)) AS L, ")
        // SQLite has no timestamp type: a CAST gives the number the text begins with.
        + (backend() == db::Backend::Postgres ? QStringLiteral("CAST('2024-05-06 07:08:09.5' AS TIMESTAMP) AS M")
                                              : QStringLiteral("'2024-05-06 07:08:09.5' AS M"));
    DataSet ds;
    // J is declared as text on both engines, and M is a text on SQLite. Naming their types before
    // the open is what makes them dates.
    ds.setFieldType(QStringLiteral("J"), FieldType::DateTime);
    ds.setFieldType(QStringLiteral("M"), FieldType::DateTime);
    ds.open(conn(), sql);
    ASSERT_EQ(ds.recordCount(), 1);
    // The same text is run a second time through Qt's own query object, which serves as the
    // reference for every column.
    QSqlQuery qt = conn().exec(sql);
    ASSERT_TRUE(qt.next());
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const Field& field = ds.fieldAt(i);
        SCOPED_TRACE(field.name().toStdString());
        const QVariant viaQt = qt.value(i);
        if (isNullValue(viaQt)) {
            EXPECT_TRUE(field.isNull());
            continue;
        }
        // The driver may hand over another variant type for the same value, so its value is first
        // brought to the field's type; after that both type and value must match.
        const QVariant expected = coerceValue(field.type(), viaQt, field.name());
        EXPECT_EQ(field.value().typeId(), expected.typeId());
        EXPECT_EQ(field.value(), expected);
    }
    EXPECT_FALSE(ds.field(QStringLiteral("G")).isNull()) << "an empty text is no Null";
    EXPECT_EQ(ds.field(QStringLiteral("J")).value(), QVariant(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))));
    // The fraction .5 of the text must arrive as 500 milliseconds and not be cut off.
    EXPECT_EQ(ds.field(QStringLiteral("M")).value(), QVariant(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 500))));

    // Read again through the postings' statements (a step reading its document under its claim),
    // the rows of this statement and of a table's (dates, money, a blob, Nulls) hold what the
    // dataset read, in its fields' types, with no change pending.
    DataSet goods;
    goods.open(conn(), joinedSelect() + QStringLiteral(" ORDER BY a.GoodsNo"));
    for (DataSet* read : {&ds, &goods}) {
        // The statement and its bound values are taken from the dataset itself, so the second read
        // asks exactly the same question. withReadRows returns a new dataset and leaves the one it
        // is called on as it was, which the comparison below depends on.
        const std::unique_ptr<DataSet> again = read->withReadRows(conn().rows(read->sql(), read->sqlValues()).rows);
        ASSERT_EQ(again->recordCount(), read->recordCount());
        EXPECT_EQ(again->fieldNames(), read->fieldNames());
        EXPECT_EQ(again->sql(), read->sql());
        for (int row = 0; row < read->recordCount(); ++row) {
            EXPECT_EQ(again->rowStatusAt(row), RowStatus::Unchanged);
            for (int i = 0; i < read->fieldCount(); ++i) {
                SCOPED_TRACE(read->fieldAt(i).name().toStdString());
                EXPECT_EQ(again->fieldAt(i).type(), read->fieldAt(i).type());
                EXPECT_EQ(again->valueAt(row, i).typeId(), read->valueAt(row, i).typeId());
                EXPECT_EQ(again->valueAt(row, i), read->valueAt(row, i));
            }
        }
        EXPECT_FALSE(again->hasPendingChanges());
    }
    // The statement has 13 columns, so a row of one value cannot belong to it and is refused.
    EXPECT_THROW(ds.withReadRows({QVariantList{1}}), DataSetError);
}

// An expression column is typed by what the statement declares (a CAST, a literal) or by the table
// column it names, so a new document's empty result ("where 1=2") has the same field types as a
// fetched one, on either engine.
TEST_P(DataSetDb, DeclaredColumnsAreTypedAlikeWithOrWithoutRows)
{
    // Each entry is a piece of the SELECT list, the name its field is found by, and the type
    // expected for it. The entries mix plain columns, casts in different spellings, a cast around
    // a subquery, bare literals, and a CASE whose branches are both texts.
    const struct {
        const char* item;
        const char* name;
        FieldType type;
    } columns[] = {
        {"a.StopFlag", "StopFlag", FieldType::Integer},
        {"CAST(COALESCE(a.StopFlag,0)+1 AS INTEGER) AS NextFlag", "NextFlag", FieldType::Integer},
        {"cast ( a.Price*2 as numeric(18,4) ) Doubled", "Doubled", FieldType::Double},
        {"CAST(a.Price AS DOUBLE PRECISION) AS Price2", "Price2", FieldType::Double},
        {"CAST(a.StopFlag AS VARCHAR(10)) AS FlagText", "FlagText", FieldType::Text},
        {"CAST((SELECT COUNT(*) FROM JBUnit u WHERE u.UnitNo=a.UnitNo) AS INTEGER) AS Units", "Units", FieldType::Integer},
        {"0 AS Zero", "Zero", FieldType::Integer},
        {"-2.50 AS Minus", "Minus", FieldType::Double},
        {"'' AS Blank", "Blank", FieldType::Text},
        {"CASE WHEN a.StopFlag=1 THEN '停用' ELSE '' END AS StopName", "StopName", FieldType::Text},
    };
    QStringList items{QStringLiteral("a.*")};
    for (const auto& c : columns)
        items << QString::fromUtf8(c.item);
    const QString select = QStringLiteral("select ") + items.join(QStringLiteral(", ")) + QStringLiteral(" from JBGoods a where ");
    // The first condition fetches nothing, so the types can only come from the statement and the
    // table. The second fetches g2, whose values must not lead to other types.
    for (const char* condition : {"1=2", "a.GoodsNo='g2'"}) {
        SCOPED_TRACE(condition);
        DataSet ds;
        ds.open(conn(), select + QLatin1String(condition));
        for (const auto& c : columns) {
            const Field* f = ds.findField(QLatin1String(c.name));
            ASSERT_NE(f, nullptr) << c.name;
            // The types are compared by name so that a failure prints a readable word.
            EXPECT_EQ(fieldTypeName(f->type()).toStdString(), fieldTypeName(c.type).toStdString()) << c.item;
        }
        EXPECT_EQ(ds.field(QStringLiteral("GoodsName")).type(), FieldType::Text);
        EXPECT_EQ(ds.field(QStringLiteral("Amount")).type(), FieldType::Double);
    }

    // The lines of a new document sort by number, not as text.
    DataSet lines;
    lines.open(conn(), select + QStringLiteral("1=2"));
    // As texts these would sort 10, 100, 9; as numbers they sort 9, 10, 100. The dataset was
    // opened without rows, so the order depends on the type found at the open.
    for (const int flag : {10, 9, 100}) {
        lines.append();
        lines.setValue(QStringLiteral("NextFlag"), flag);
        lines.post();
    }
    lines.setSort(QStringLiteral("NextFlag ASC"));
    QList<qlonglong> order;
    for (lines.first(); !lines.eof(); lines.next())
        order << lines.field(QStringLiteral("NextFlag")).asInteger();
    EXPECT_EQ(order, (QList<qlonglong>{9, 10, 100}));
}

// One batch holds an update, a delete and an insert at once. The update also touches a joined
// column, which must stay out of the statement sent for JBGoods.
TEST_P(DataSetDb, BatchWritesOnlyTheBaseTableColumnsByKey)
{
    DataSet ds;
    ds.setMoneyFields({QStringLiteral("Amount")});
    ds.open(conn(), joinedSelect() + QStringLiteral(" order by a.GoodsNo"));
    ASSERT_EQ(ds.recordCount(), 3);
    EXPECT_FALSE(ds.hasPendingChanges());

    ASSERT_TRUE(ds.locate(QStringLiteral("GoodsNo"), QStringLiteral("g1")));
    // No edit() comes first: setting a value on a browsed row starts the edit by itself.
    ds.setValue(QStringLiteral("GoodsName"), kQuoted);
    ds.setValue(QStringLiteral("UnitName"), QStringLiteral("joined, not written"));
    // The field was named as money before the open, so 1.23456 is stored as 1.2346.
    ds.setValue(QStringLiteral("Amount"), 1.23456);
    ds.post();
    EXPECT_EQ(ds.rowStatus(), RowStatus::Modified);
    // The fetched value stays at hand next to the new one until the batch is stored.
    EXPECT_EQ(ds.field(QStringLiteral("GoodsName")).oldValue().toString(), QStringLiteral("螺丝"));
    ASSERT_TRUE(ds.locate(QStringLiteral("GoodsNo"), QStringLiteral("g2")));
    ds.remove();
    ds.append();
    ds.setValue(QStringLiteral("GoodsNo"), QStringLiteral("g4"));
    // The text is given to a date field; the check further down expects it back as a date and
    // time.
    ds.setValue(QStringLiteral("BuildDate"), QStringLiteral("2024-12-31 23:59:58"));
    ds.post();
    EXPECT_TRUE(ds.hasPendingChanges());

    ds.applyBatch(conn(), QStringLiteral("JBGoods"), {QStringLiteral("GoodsNo")});
    EXPECT_FALSE(ds.hasPendingChanges());
    EXPECT_EQ(stored(QStringLiteral("GoodsName"), QStringLiteral("g1")).toString(), kQuoted);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("Amount"), QStringLiteral("g1")).toDouble(), 1.2346);
    // The edit of UnitName must not have reached the joined table either.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT UnitName FROM JBUnit")).toString(), QStringLiteral("个"));
    EXPECT_FALSE(stored(QStringLiteral("GoodsNo"), QStringLiteral("g2")).isValid());
    // Three rows, less g2 and plus g4, are three again, so the count alone would not show the
    // delete; the check of g2 above does.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM JBGoods")).toInt(), 3);

    // What was written reads back the same.
    DataSet back;
    back.open(conn(), QStringLiteral("select * from JBGoods where GoodsNo=?"), {QStringLiteral("g4")});
    EXPECT_EQ(back.value(QStringLiteral("BuildDate")), QVariant(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58))));
    // Stored as the same wall-clock time: SQLite as the system's date text, PostgreSQL as a timestamp.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM JBGoods WHERE BuildDate=?"), {QStringLiteral("2024-12-31 23:59:58")}).toInt(), 1);
}

// A figure the rows give for themselves (a running balance) is set as if read: the views, sums and
// sorts see it, but it is no edit, no pending change and runs no change handler, so a batch writes
// nothing of it; on a row changed before it goes with that change.
TEST_P(DataSetDb, ValueSetAsReadIsShownButNeverWritten)
{
    DataSet ds;
    ds.setMoneyFields({QStringLiteral("Amount")});
    ds.open(conn(), joinedSelect() + QStringLiteral(" order by a.GoodsNo"));
    ASSERT_EQ(ds.recordCount(), 3);
    const int amount = ds.fieldIndex(QStringLiteral("Amount"));
    int handled = 0;
    // Two observers are watched: the field's own handler must stay silent, while the rowChanged
    // signal must come once so that views repaint the row.
    ds.field(QStringLiteral("Amount")).setOnChange([&handled](Field&) { ++handled; });
    QSignalSpy changed(&ds, &DataSet::rowChanged);

    // Row 2 is g3, whose amount was Null. The value is given as a text to show that it is
    // converted to the field's double.
    ds.setValueAsRead(2, amount, QStringLiteral("100.5"));
    EXPECT_EQ(ds.valueAt(2, amount), QVariant(100.5)) << "converted to the field's type";
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.recNo(), 0) << "the cursor stays";
    EXPECT_EQ(ds.rowStatusAt(2), RowStatus::Unchanged);
    EXPECT_FALSE(ds.hasPendingChanges());
    EXPECT_DOUBLE_EQ(ds.sum(QStringLiteral("Amount")), 10.25 + 3 + 100.5);
    // The amounts are now 10.25, 3 and 100.5, so g3 moves from the last row to row 0. Row numbers
    // from before the sort no longer fit, which is why g1 is looked up by key next.
    ds.setSort(QStringLiteral("Amount DESC"));
    EXPECT_EQ(ds.valueAt(0, ds.fieldIndex(QStringLiteral("GoodsNo"))).toString(), QStringLiteral("g3"));

    // A row edited before takes the value into its change.
    ASSERT_TRUE(ds.locate(QStringLiteral("GoodsNo"), QStringLiteral("g1")));
    ds.setValue(QStringLiteral("GoodsName"), QStringLiteral("改名"));
    EXPECT_THROW(ds.setValueAsRead(ds.recNo(), amount, 7), DataSetError) << "not while the row is edited";
    ds.post();
    // g1 already has a posted change of its name, so the 7 becomes part of that change and is
    // written with it below.
    ds.setValueAsRead(ds.recNo(), amount, 7);
    // Three rows and fieldCount() fields are numbered from 0, so 3 and fieldCount() are the first
    // numbers past the end.
    EXPECT_THROW(ds.setValueAsRead(3, amount, 7), DataSetError);
    EXPECT_THROW(ds.setValueAsRead(0, ds.fieldCount(), 7), DataSetError);
    ds.applyBatch(conn(), QStringLiteral("JBGoods"), {QStringLiteral("GoodsNo")});
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("Amount"), QStringLiteral("g1")).toDouble(), 7);
    EXPECT_TRUE(stored(QStringLiteral("Amount"), QStringLiteral("g3")).isNull()) << "set as read, never written";
}

// A batch opens its own transaction when the caller has none. An error in any row must undo the
// rows before it in the database and leave all changes pending in memory, so that the operator can
// correct one row and save again.
TEST_P(DataSetDb, FailedBatchRollsBackWholeAndKeepsThePendingRows)
{
    DataSet ds;
    ds.open(conn(), QStringLiteral("select * from JBGoods order by GoodsNo"));
    ds.first();
    ds.setValue(QStringLiteral("GoodsName"), QStringLiteral("changed"));
    // The edit of the first row was not posted; appending posts it before the new row begins, and
    // the same happens with g9 at the next append.
    ds.append();
    ds.setValue(QStringLiteral("GoodsNo"), QStringLiteral("g9"));
    ds.append();
    ds.setValue(QStringLiteral("GoodsNo"), QStringLiteral("g2")); // duplicate key
    ds.post();

    EXPECT_THROW(ds.applyBatch(conn(), QStringLiteral("JBGoods"), {QStringLiteral("GoodsNo")}), db::DbException);
    // Nobody else will end the transaction the batch began, so it must be closed even when the
    // batch throws.
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(stored(QStringLiteral("GoodsName"), QStringLiteral("g1")).toString(), QStringLiteral("螺丝"));
    EXPECT_FALSE(stored(QStringLiteral("GoodsNo"), QStringLiteral("g9")).isValid());
    EXPECT_TRUE(ds.hasPendingChanges());

    // The operator fixes the row and saves again.
    ds.last();
    // The cursor is on the row with the duplicate key. After g2 becomes g8 the whole batch is sent
    // again: the three stored goods plus g9 and g8 make five.
    ds.setValue(QStringLiteral("GoodsNo"), QStringLiteral("g8"));
    ds.applyBatch(conn(), QStringLiteral("JBGoods"), {QStringLiteral("GoodsNo")});
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM JBGoods")).toInt(), 5);

    // A row another workstation deleted cannot be located: the batch fails whole.
    ds.first();
    // g1 is changed along with g9 so that the batch contains a row that could be stored; its
    // stored name shows afterwards whether that part was undone.
    ds.setValue(QStringLiteral("GoodsName"), QStringLiteral("lost"));
    ASSERT_TRUE(ds.locate(QStringLiteral("GoodsNo"), QStringLiteral("g9")));
    ds.setValue(QStringLiteral("GoodsName"), QStringLiteral("gone"));
    ds.post();
    conn().execute(QStringLiteral("DELETE FROM JBGoods WHERE GoodsNo=?"), {QStringLiteral("g9")});
    // The engine reports no error for an UPDATE that finds no row, so the dataset has to notice it
    // by itself, hence a DataSetError and not a DbException.
    EXPECT_THROW(ds.applyBatch(conn(), QStringLiteral("JBGoods"), {QStringLiteral("GoodsNo")}), DataSetError);
    EXPECT_EQ(stored(QStringLiteral("GoodsName"), QStringLiteral("g1")).toString(), QStringLiteral("changed"));

    // Cancelling the batch gives back the fetched values.
    ds.cancelBatch();
    ds.first();
    EXPECT_EQ(ds.value(QStringLiteral("GoodsName")).toString(), QStringLiteral("changed"));
    EXPECT_FALSE(ds.hasPendingChanges());
}

// A batch applied inside the caller's transaction is saved only when that transaction commits: a
// later step that fails rolls everything back, and the dataset still holds every change, so the
// save can be run again and stores each change exactly once.
TEST_P(DataSetDb, BatchInACallersTransactionIsSavedOnlyWhenTheOwnerCommits)
{
    conn().execute(QStringLiteral("CREATE TABLE XTUserLog (LogNo %1, ActionContent VARCHAR(60))").arg(conn().dialect().identityColumnType()));
    DataSet goods;
    goods.open(conn(), QStringLiteral("select * from JBGoods order by GoodsNo"));
    ASSERT_TRUE(goods.locate(QStringLiteral("GoodsNo"), QStringLiteral("g1")));
    goods.setValue(QStringLiteral("GoodsName"), QStringLiteral("changed"));
    ASSERT_TRUE(goods.locate(QStringLiteral("GoodsNo"), QStringLiteral("g2")));
    goods.remove();
    goods.append();
    goods.setValue(QStringLiteral("GoodsNo"), QStringLiteral("g4"));
    goods.post();
    DataSet log;
    log.open(conn(), QStringLiteral("SELECT LogNo, ActionContent FROM XTUserLog WHERE 1=2"));
    log.append();
    log.setValue(QStringLiteral("ActionContent"), QStringLiteral("保存"));
    log.post();

    // Saves two datasets in one transaction, as a window does with a document and its log entry.
    // What the datasets show is noted before the batches and compared after them, since nothing
    // may look saved while the owner can still roll back.
    auto save = [&](bool failAtTheEnd) {
        db::Transaction transaction(conn());
        const bool pending = goods.hasPendingChanges();
        const QVariant number = log.value(QStringLiteral("LogNo"));
        goods.applyBatch(conn(), QStringLiteral("JBGoods"), {QStringLiteral("GoodsNo")});
        log.applyBatch(conn(), QStringLiteral("XTUserLog"), {QStringLiteral("LogNo")});
        EXPECT_EQ(goods.hasPendingChanges(), pending) << "saved only once the owner commits";
        EXPECT_EQ(log.value(QStringLiteral("LogNo")), number) << "the engine's number comes with the commit";
        // The key u1 exists already, so this INSERT fails after both batches have been written.
        // The exception leaves the function before the commit, and the transaction is rolled back
        // as it goes out of scope.
        if (failAtTheEnd)
            conn().execute(QStringLiteral("INSERT INTO JBUnit VALUES (?, ?)"), {QStringLiteral("u1"), QStringLiteral("twice")});
        transaction.commit();
    };
    EXPECT_THROW(save(true), db::DbException);
    EXPECT_EQ(stored(QStringLiteral("GoodsName"), QStringLiteral("g1")).toString(), QStringLiteral("螺丝"));
    EXPECT_TRUE(stored(QStringLiteral("GoodsNo"), QStringLiteral("g2")).isValid());
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM XTUserLog")).toInt(), 0);
    EXPECT_TRUE(goods.hasPendingChanges());
    EXPECT_TRUE(log.hasPendingChanges());
    ASSERT_TRUE(goods.locate(QStringLiteral("GoodsNo"), QStringLiteral("g1")));
    // Not only the values but also the row's status and its fetched value have to survive, since
    // the next attempt needs them to build the same UPDATE.
    EXPECT_EQ(goods.rowStatus(), RowStatus::Modified);
    EXPECT_EQ(goods.field(QStringLiteral("GoodsName")).oldValue().toString(), QStringLiteral("螺丝"));
    EXPECT_TRUE(log.value(QStringLiteral("LogNo")).isNull()) << "a number of the rolled-back insert";

    // The same call now runs to the commit; only then do the pending changes go and the log row
    // gets its number.
    save(false);
    EXPECT_FALSE(goods.hasPendingChanges());
    EXPECT_FALSE(log.hasPendingChanges());
    EXPECT_EQ(stored(QStringLiteral("GoodsName"), QStringLiteral("g1")).toString(), QStringLiteral("changed"));
    EXPECT_FALSE(stored(QStringLiteral("GoodsNo"), QStringLiteral("g2")).isValid());
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM JBGoods")).toInt(), 3);
    EXPECT_EQ(goods.recordCount(), 3);
    log.first();
    EXPECT_EQ(log.value(QStringLiteral("LogNo")), conn().scalar(QStringLiteral("SELECT LogNo FROM XTUserLog")));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM XTUserLog")).toInt(), 1);

    // Nothing is left to store: a further save writes nothing twice.
    save(false);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM JBGoods")).toInt(), 3);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM XTUserLog")).toInt(), 1);
}

// Between the batch and the owner's commit the caller may change the dataset further, reopen it or
// let it go; what was not written stays pending, and nothing touches a dataset that is gone.
TEST_P(DataSetDb, ChangesAfterAJoinedBatchStayPendingAndTheDatasetMayGo)
{
    DataSet goods;
    goods.open(conn(), QStringLiteral("select * from JBGoods order by GoodsNo"));
    {
        db::Transaction transaction(conn());
        goods.first();
        goods.setValue(QStringLiteral("GoodsName"), QStringLiteral("written"));
        goods.append();
        goods.setValue(QStringLiteral("GoodsNo"), QStringLiteral("g5"));
        goods.post();
        // The rows are written now, but they count as saved only after the commit. Everything done
        // up to there falls between the two, which is the span this test is about.
        goods.applyBatch(conn(), QStringLiteral("JBGoods"), {QStringLiteral("GoodsNo")});
        EXPECT_THROW(goods.applyBatch(conn(), QStringLiteral("JBGoods"), {QStringLiteral("GoodsNo")}), DataSetError)
            << "the batch written in this transaction would be written twice";
        // This second edit of g1 is newer than what the batch wrote. The commit must settle only
        // the first one and leave this one pending.
        goods.first();
        goods.setValue(QStringLiteral("GoodsName"), QStringLiteral("after the batch"));
        goods.last();
        goods.remove(); // g5, written by the batch
        transaction.commit();
    }
    // The database holds what the batch wrote: the name before the second edit, and g5 although it
    // is already deleted in memory.
    EXPECT_EQ(stored(QStringLiteral("GoodsName"), QStringLiteral("g1")).toString(), QStringLiteral("written"));
    EXPECT_TRUE(stored(QStringLiteral("GoodsNo"), QStringLiteral("g5")).isValid());
    EXPECT_TRUE(goods.hasPendingChanges());
    goods.first();
    EXPECT_EQ(goods.rowStatus(), RowStatus::Modified);
    // The commit moved the base forward, so the old value is the one the batch stored and not the
    // one first fetched.
    EXPECT_EQ(goods.field(QStringLiteral("GoodsName")).oldValue().toString(), QStringLiteral("written"));
    // g5 was appended in this dataset, but it is a stored row by now, so its removal has to reach
    // the database as a DELETE instead of being dropped together with the insert.
    goods.applyBatch(conn(), QStringLiteral("JBGoods"), {QStringLiteral("GoodsNo")});
    EXPECT_EQ(stored(QStringLiteral("GoodsName"), QStringLiteral("g1")).toString(), QStringLiteral("after the batch"));
    EXPECT_FALSE(stored(QStringLiteral("GoodsNo"), QStringLiteral("g5")).isValid());
    EXPECT_FALSE(goods.hasPendingChanges());

    {
        db::Transaction transaction(conn());
        goods.first();
        goods.setValue(QStringLiteral("GoodsName"), QStringLiteral("reopened"));
        goods.applyBatch(conn(), QStringLiteral("JBGoods"), {QStringLiteral("GoodsNo")});
        // The reopen reads the row just written from inside the same transaction. The commit that
        // follows must not apply the notes of the earlier batch to these new rows.
        goods.reopen();
        auto gone = std::make_unique<DataSet>();
        gone->open(conn(), QStringLiteral("select * from JBGoods where GoodsNo=?"), {QStringLiteral("g3")});
        gone->setValue(QStringLiteral("GoodsName"), QStringLiteral("gone"));
        gone->applyBatch(conn(), QStringLiteral("JBGoods"), {QStringLiteral("GoodsNo")});
        // The dataset goes while the commit is still to come. Its change is in the database
        // already and has to stay, but the commit may no longer reach the object.
        gone.reset();
        transaction.commit();
    }
    EXPECT_EQ(stored(QStringLiteral("GoodsName"), QStringLiteral("g3")).toString(), QStringLiteral("gone"));
    EXPECT_FALSE(goods.hasPendingChanges());
    goods.first();
    EXPECT_EQ(goods.value(QStringLiteral("GoodsName")).toString(), QStringLiteral("reopened"));

    // A row being edited when the engine's number comes keeps it when the edit is cancelled.
    conn().execute(QStringLiteral("CREATE TABLE XTUserLog (LogNo %1, ActionContent VARCHAR(60))").arg(conn().dialect().identityColumnType()));
    DataSet log;
    log.open(conn(), QStringLiteral("SELECT LogNo, ActionContent FROM XTUserLog WHERE 1=2"));
    log.append();
    log.setValue(QStringLiteral("ActionContent"), QStringLiteral("written"));
    log.post();
    {
        db::Transaction transaction(conn());
        log.applyBatch(conn(), QStringLiteral("XTUserLog"), {QStringLiteral("LogNo")});
        // The row goes back into edit before the commit brings its number, so the number must
        // reach both the values being edited and those that a cancel returns to.
        log.setValue(QStringLiteral("ActionContent"), QStringLiteral("being edited"));
        transaction.commit();
    }
    const QVariant number = conn().scalar(QStringLiteral("SELECT LogNo FROM XTUserLog"));
    EXPECT_EQ(log.value(QStringLiteral("LogNo")), number);
    // The cancel drops the text being edited but not the number: without it the row could no
    // longer be found by its key.
    log.cancel();
    EXPECT_EQ(log.value(QStringLiteral("LogNo")), number);
    // Nothing is pending after the cancel, so the single row keeps its text and its number.
    log.applyBatch(conn(), QStringLiteral("XTUserLog"), {QStringLiteral("LogNo")});
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT LogNo FROM XTUserLog WHERE ActionContent=?"), {QStringLiteral("written")}), number);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM XTUserLog")).toInt(), 1);
}

// A clone is the in-memory copy windows keep to restore after a failed save: every pending change
// travels with it, a deleted row (no longer visible) included.
TEST_P(DataSetDb, CloneKeepsEveryPendingChangeOfTheBatch)
{
    DataSet ds;
    ds.open(conn(), QStringLiteral("select * from JBGoods order by GoodsNo"));
    ASSERT_TRUE(ds.locate(QStringLiteral("GoodsNo"), QStringLiteral("g2")));
    ds.remove();
    ASSERT_TRUE(ds.locate(QStringLiteral("GoodsNo"), QStringLiteral("g1")));
    ds.setValue(QStringLiteral("GoodsName"), QStringLiteral("changed"));
    ds.post();
    ds.append();
    ds.setValue(QStringLiteral("GoodsNo"), QStringLiteral("g5"));
    ds.post();
    ASSERT_TRUE(ds.locate(QStringLiteral("GoodsNo"), QStringLiteral("g3")));
    // The row stays in edit while the clone is made, to show that a value not yet posted is copied
    // too.
    ds.setValue(QStringLiteral("GoodsName"), QStringLiteral("being edited")); // not posted yet

    const auto copy = ds.clone();
    // g2 is deleted and g5 added, so the visible rows are g1, g3 and g5.
    EXPECT_EQ(copy->recordCount(), 3);
    // The batch is written by the copy alone; the original takes no part in it, so whatever
    // arrives in the table must have been carried over by clone().
    copy->applyBatch(conn(), QStringLiteral("JBGoods"), {QStringLiteral("GoodsNo")});
    EXPECT_FALSE(stored(QStringLiteral("GoodsNo"), QStringLiteral("g2")).isValid()) << "the pending delete was lost";
    EXPECT_EQ(stored(QStringLiteral("GoodsName"), QStringLiteral("g1")).toString(), QStringLiteral("changed"));
    EXPECT_TRUE(stored(QStringLiteral("GoodsNo"), QStringLiteral("g5")).isValid());
    EXPECT_EQ(stored(QStringLiteral("GoodsName"), QStringLiteral("g3")).toString(), QStringLiteral("being edited"));

    // Restored from the copy, the original batch is the same batch.
    DataSet restored;
    restored.open(conn(), QStringLiteral("select * from JBGoods order by GoodsNo"));
    // The rows just read, which include the copy's writes, are replaced as a whole by the rows and
    // pending changes of ds.
    restored.loadFrom(ds);
    EXPECT_TRUE(restored.hasPendingChanges());
    // The original is emptied of its changes first, so that whatever is pending after the next
    // line can only come from the restored dataset.
    ds.cancelBatch();
    ds.loadFrom(restored);
    EXPECT_EQ(ds.recordCount(), 3);
    ds.cancelBatch();
    // The count is 3 before and after, but for different rows: g5 goes away and the deleted g2
    // returns.
    EXPECT_EQ(ds.recordCount(), 3) << "cancelling the restored batch gives back g1, g2 and g3";
}

// Forms keep pointers to fields and attach handlers and formats to them. A refresh therefore has
// to run the statement again without replacing the Field objects.
TEST_P(DataSetDb, ReopenKeepsFieldsAndRefreshSeesNewRows)
{
    DataSet ds;
    int opened = 0;
    ds.setAfterOpen([&](DataSet&) { ++opened; });
    // The bound 0 matches g1, and the second condition matches g3 with its Null flag; g2 has the
    // flag 1 and stays out.
    ReopenDataSet(conn(), ds, QStringLiteral("select GoodsNo, StopFlag from JBGoods where StopFlag=? or StopFlag is null"), {0});
    EXPECT_EQ(ds.recordCount(), 2);
    Field* stop = ds.findField(QStringLiteral("StopFlag"));
    int changes = 0;
    stop->setOnChange([&](Field&) { ++changes; });
    stop->setDisplayFormat(QStringLiteral("0.0"));

    // The row is inserted past the dataset with the flag 0, so only running the statement again
    // with the same bound value can show it.
    insertGoods(QStringLiteral("g5"), QStringLiteral("new"), 0, 1, 1);
    RefreshDataSet(ds);
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(opened, 2);
    // The same object is still there after the refresh, found with another spelling; the handler
    // and the display format set on it before are checked through it below.
    EXPECT_EQ(ds.findField(QStringLiteral("stopflag")), stop);
    stop->setValue(1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(stop->displayText(), QStringLiteral("1.0"));

    EXPECT_THROW(ds.open(conn(), QStringLiteral("select NoSuchColumn from JBGoods")), db::DbException);
    // A failed open leaves the dataset closed, so the rows of the earlier statement cannot be
    // taken for the answer to the new one.
    EXPECT_FALSE(ds.isActive());
}

// Opening again fills the rows of the last open anew: whatever the new statement's rows and
// columns, nothing of the rows before, their values, edits, deletions or appended rows, shows
// through; the rows are those of a dataset opened for the first time.
TEST_P(DataSetDb, RowsOpenedAgainAreTheRowsOfAFirstOpen)
{
    const QString all = QStringLiteral("select * from JBGoods order by GoodsNo");
    struct Case {
        const char* name;
        QString first;
        QString second;
    };
    const Case cases[] = {
        {"the same statement", all, all},
        {"fewer rows and columns", all, QStringLiteral("select GoodsNo, GoodsName from JBGoods where GoodsNo<>'g3' order by GoodsNo")},
        {"more rows and columns", QStringLiteral("select GoodsNo, StopFlag from JBGoods where GoodsNo='g1'"),
         joinedSelect() + QStringLiteral(" order by a.GoodsNo")},
        {"no rows", all, QStringLiteral("select GoodsNo, Price from JBGoods where 1=2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataSet ds;
        ds.open(conn(), c.first);
        // Pending changes of every kind on the rows of the first open.
        ds.first();
        // The key itself is changed, so a value left over from this edit would show at once in the
        // comparison with the fresh dataset.
        ds.edit();
        ds.setValue(QStringLiteral("GoodsNo"), QStringLiteral("edited"));
        ds.post();
        // The third case starts with a single row; removing it would take away the edited row and
        // with it one of the kinds of change to be tested.
        if (ds.recordCount() > 1) {
            ds.last();
            ds.remove();
        }
        ds.append();
        ds.setValue(QStringLiteral("GoodsNo"), QStringLiteral("g9"));
        ds.post();
        ASSERT_TRUE(ds.hasPendingChanges());

        ds.open(conn(), c.second);
        // A dataset that never held other rows gives the expected result, so the cases need no
        // lists of values.
        DataSet first;
        first.open(conn(), c.second);
        EXPECT_FALSE(ds.hasPendingChanges());
        ASSERT_EQ(ds.fieldNames(), first.fieldNames());
        ASSERT_EQ(ds.recordCount(), first.recordCount());
        for (int row = 0; row < first.recordCount(); ++row) {
            EXPECT_EQ(ds.rowStatusAt(row), RowStatus::Unchanged) << row;
            for (int f = 0; f < first.fieldCount(); ++f) {
                EXPECT_EQ(ds.valueAt(row, f), first.valueAt(row, f)) << row << " " << f;
                // The original values are compared as well, because a remnant of an old edit could
                // sit there while the shown value looks right.
                EXPECT_EQ(ds.originalValueAt(row, f), first.valueAt(row, f)) << row << " " << f;
            }
        }
    }
}

// A bookmark names a row of one generation of rows: after the rows were replaced or renumbered it is
// stale, and going to it leaves the cursor where it is, rather than on whatever row took its place.
TEST_P(DataSetDb, BookmarksTakenBeforeTheRowsWereReplacedAreStale)
{
    const QString sql = QStringLiteral("select * from JBGoods order by GoodsNo");
    struct Case {
        const char* name;
        // Does whatever replaces or renumbers the rows; the steps before and after it are the same
        // in every case.
        std::function<void(DataSet&)> replace;
    };
    const Case cases[] = {
        {"reopen", [](DataSet& ds) { ds.reopen(); }},
        {"close and open", [&](DataSet& ds) {
             ds.close();
             ds.open(conn(), sql);
         }},
        {"batch cancelled", [](DataSet& ds) { ds.cancelBatch(); }},
        {"loaded from a copy", [](DataSet& ds) { ds.loadFrom(*ds.clone()); }},
        {"batch applied", [&](DataSet& ds) { ds.applyBatch(conn(), QStringLiteral("JBGoods"), {QStringLiteral("GoodsNo")}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataSet ds;
        ds.open(conn(), sql);
        ASSERT_TRUE(ds.locate(QStringLiteral("GoodsNo"), QStringLiteral("g2")));
        // g2 is row 1 at this time. Once g1 is gone from the stored rows g3 is row 1, so a
        // bookmark that merely remembered the position would lead to the wrong row.
        const DataSet::Bookmark g2 = ds.bookmark();
        // Deleting the first row renumbers the rows once the batch is stored.
        ASSERT_TRUE(ds.locate(QStringLiteral("GoodsNo"), QStringLiteral("g1")));
        ds.remove();
        ASSERT_TRUE(ds.locate(QStringLiteral("GoodsNo"), QStringLiteral("g3")));

        c.replace(ds);
        EXPECT_FALSE(ds.bookmarkValid(g2));
        // A refused jump must not move the cursor, so the position is noted first.
        const int before = ds.recNo();
        EXPECT_FALSE(ds.gotoBookmark(g2));
        EXPECT_EQ(ds.recNo(), before);
        // A bookmark taken after the replacement belongs to the new rows and must work, so the
        // refusal above concerns only the old one.
        EXPECT_TRUE(ds.gotoBookmark(ds.bookmark()));
    }
    // The stored batch kept the cursor on its row.
    DataSet ds;
    ds.open(conn(), sql);
    ds.remove();
    ASSERT_TRUE(ds.locate(QStringLiteral("GoodsNo"), QStringLiteral("g3")));
    ds.applyBatch(conn(), QStringLiteral("JBGoods"), {QStringLiteral("GoodsNo")});
    EXPECT_EQ(ds.value(QStringLiteral("GoodsNo")).toString(), QStringLiteral("g3"));
}

// Covers the way a document's lines are stored: one INSERT text is made from the columns that the
// table and the dataset share, then run for each visible row with bound values. The caller owns
// the transaction and decides what becomes of the rows when one of them fails.
TEST_P(DataSetDb, InsertRowsOfAFilteredDatasetWithBoundValues)
{
    DataSet lines;
    openDocumentLines(lines);

    const QString sql = MakeInsertSql(conn(), QStringLiteral("JBGoods"), lines);
    const QString expected = QStringLiteral("insert into JBGoods(GoodsNo,GoodsName,Amount,BuildDate,Picture) "
                                            "values(:GoodsNo,:GoodsName,:Amount,:BuildDate,:Picture)");
    // PostgreSQL folds unquoted names to lower case, so the spelling of the CREATE TABLE can only
    // be asked for on SQLite.
    EXPECT_EQ(sql.compare(expected, backend() == db::Backend::Sqlite ? Qt::CaseSensitive : Qt::CaseInsensitive), 0) << sql.toStdString();

    {
        db::Transaction tx(conn());
        ExecInsertRows(conn(), sql, lines); // empty: nothing
        tx.commit();
    }
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM JBGoods")).toInt(), 3);

    struct Line {
        QVariant no;
        QVariant name;
        double amount;
    };
    // The amounts lie halfway between two units of the fourth decimal and must be rounded away
    // from zero: 0.00005 to 0.0001 and -2.00005 to -2.0001. The middle line has no key and stands
    // for a row the operator left blank.
    const Line data[] = {{QStringLiteral("n1"), kQuoted, 0.00005},
                         {QVariant(), QStringLiteral("blank line"), 0},
                         {QStringLiteral("n'2"), QStringLiteral("quote in key"), -2.00005}};
    for (const Line& l : data) {
        lines.append();
        lines.setValue(QStringLiteral("GoodsNo"), l.no);
        lines.setValue(QStringLiteral("GoodsName"), l.name);
        lines.setValue(QStringLiteral("Amount"), l.amount);
        lines.setValue(QStringLiteral("BuildDate"), QStringLiteral("2024-02-29"));
        lines.setValue(QStringLiteral("Picture"), QByteArray("'\0'", 3));
        lines.setValue(QStringLiteral("LookedUpName"), QStringLiteral("not a column"));
    }
    // The filter hides the blank line, and only rows that pass it are inserted: three goods plus
    // n1 and n'2 give five.
    SetDataSetFilter(lines, QStringLiteral("GoodsNo<>Null"));
    {
        db::Transaction tx(conn());
        ExecInsertRows(conn(), sql, lines);
        tx.commit();
    }
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM JBGoods")).toInt(), 5);
    EXPECT_EQ(stored(QStringLiteral("GoodsName"), QStringLiteral("n1")).toString(), kQuoted);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("Amount"), QStringLiteral("n1")).toDouble(), 0.0001);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("Amount"), QStringLiteral("n'2")).toDouble(), -2.0001);
    EXPECT_EQ(stored(QStringLiteral("Picture"), QStringLiteral("n'2")).toByteArray(), QByteArray("'\0'", 3));

    DataSet back;
    back.open(conn(), QStringLiteral("select BuildDate from JBGoods where GoodsNo=?"), {QStringLiteral("n'2")});
    // The date was given without a time, so it is stored and read back as midnight.
    EXPECT_EQ(back.value(QStringLiteral("BuildDate")), QVariant(QDateTime(QDate(2024, 2, 29), QTime(0, 0))));

    // A failing row raises to the caller, whose transaction rolls back every row.
    SetDataSetFilter(lines, QString());
    lines.first();
    // n0 is a free key and could be stored by itself. Its absence after the failure shows that the
    // rollback takes back the good rows along with the refused one.
    lines.setValue(QStringLiteral("GoodsNo"), QStringLiteral("n0"));
    lines.last();
    lines.setValue(QStringLiteral("GoodsNo"), QStringLiteral("g1"));
    lines.post();
    EXPECT_THROW(
        {
            db::Transaction tx(conn());
            ExecInsertRows(conn(), sql, lines);
            tx.commit();
        },
        db::DbException);
    EXPECT_FALSE(stored(QStringLiteral("GoodsNo"), QStringLiteral("n0")).isValid());
    EXPECT_THROW(ExecInsertRows(conn(), QString(), lines), DataSetError);
    // JBUnit shares no column with the lines, so there is nothing to insert and the text is empty;
    // the check above shows that such an empty text is refused when it is run.
    EXPECT_TRUE(MakeInsertSql(conn(), QStringLiteral("JBUnit"), lines).isEmpty());
}

// Rows of a table whose key the engine numbers: the batch and the insert helpers leave the key to
// the engine (PostgreSQL refuses an explicit Null), and the batch reads the numbers back so later
// changes of those rows find them.
TEST_P(DataSetDb, EngineNumberedKeysAreLeftToTheEngineAndReadBack)
{
    conn().execute(QStringLiteral("CREATE TABLE XTUserLog (LogNo %1, ActionContent VARCHAR(60))").arg(conn().dialect().identityColumnType()));
    DataSet log;
    log.open(conn(), QStringLiteral("SELECT LogNo, ActionContent FROM XTUserLog WHERE 1=2"));
    for (const QString& text : {QStringLiteral("进入"), QStringLiteral("O'Brien")}) {
        log.append();
        log.setValue(QStringLiteral("ActionContent"), text);
        log.post();
    }
    log.applyBatch(conn(), QStringLiteral("XTUserLog"), {QStringLiteral("LogNo")});
    log.first();
    const qlonglong first = log.value(QStringLiteral("LogNo")).toLongLong();
    log.next();
    const qlonglong second = log.value(QStringLiteral("LogNo")).toLongLong();
    EXPECT_GT(first, 0);
    // The two rows were inserted in the order of the dataset, so their numbers follow each other,
    // and each must have gone to the row it belongs to.
    EXPECT_EQ(second, first + 1);

    log.setValue(QStringLiteral("ActionContent"), QStringLiteral("退出"));
    log.post();
    // The UPDATE finds its row by the number that the first batch read back; without it the change
    // of the second row would match nothing.
    log.applyBatch(conn(), QStringLiteral("XTUserLog"), {QStringLiteral("LogNo")});
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT ActionContent FROM XTUserLog WHERE LogNo=?"), {second}).toString(), QStringLiteral("退出"));

    const QString insert = MakeInsertSql(conn(), QStringLiteral("XTUserLog"), log);
    EXPECT_FALSE(insert.contains(QLatin1String("LogNo"), Qt::CaseInsensitive)) << insert.toStdString();
    // The rows are inserted again as copies. Since the statement leaves out the key, the engine
    // numbers them anew and four different numbers exist afterwards.
    ExecInsertRows(conn(), insert, log);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(DISTINCT LogNo) FROM XTUserLog")).toInt(), 4);

    // The columns read for a later insert: the table's in its order and spelling, the engine's key
    // left out; a table that does not exist has none.
    db::Transaction tx(conn());
    QHash<QString, QStringList> columns;
    // The read is only queued here, and its answer goes to the callback. The callback fills the
    // local variable by reference, so that variable has to live until the answer has come.
    db::ReadInsertColumnsLater(conn(), {QStringLiteral("XTUserLog"), QStringLiteral("JBUnit"), QStringLiteral("NoSuchTable")},
                               [&](const QHash<QString, QStringList>& read) { columns = read; });
    // A statement whose rows are needed at once makes the connection deliver what was queued
    // before it; from here on the columns can be looked at.
    conn().rows(QStringLiteral("SELECT 1"));
    const QStringList unitColumns = tableColumns(conn(), QStringLiteral("JBUnit"));
    EXPECT_EQ(columns.value(QStringLiteral("JBUnit")), unitColumns);
    // Must hold before the next line, since first() needs an entry in the list.
    ASSERT_EQ(columns.value(QStringLiteral("XTUserLog")).size(), 1);
    EXPECT_EQ(columns.value(QStringLiteral("XTUserLog")).first().compare(QLatin1String("ActionContent"), Qt::CaseInsensitive), 0);
    // The missing table is answered with an empty list, so a caller can tell it from a table that
    // was never asked about.
    EXPECT_TRUE(columns.contains(QStringLiteral("NoSuchTable")));
    EXPECT_TRUE(columns.value(QStringLiteral("NoSuchTable")).isEmpty());
    // An insert into those columns leaves the key to the engine.
    conn().executeLater(
        QStringLiteral("INSERT INTO XTUserLog (%1) VALUES (?), (?)").arg(columns.value(QStringLiteral("XTUserLog")).first()),
        {QStringLiteral("a"), QStringLiteral("b")});
    // The queued INSERT has to be written by the time the commit is done; its two rows bring the
    // four numbers to six.
    tx.commit();
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(DISTINCT LogNo) FROM XTUserLog")).toInt(), 6);
}

// Money columns of the schema are stored rounded to 4 decimals on both engines, whichever path writes.
TEST_P(DataSetDb, MoneyColumnsAreStoredRoundedToFourDecimals)
{
    conn().execute(QStringLiteral("CREATE TABLE JHPay (OrderNo VARCHAR(20) PRIMARY KEY, Amount %1, Qty DOUBLE PRECISION)")
                       .arg(conn().dialect().moneyType()));
    // No money fields are named on this dataset, so the rounding checked below has to come from
    // the schema's own knowledge of the column.
    DataSet pay;
    pay.open(conn(), QStringLiteral("SELECT OrderNo, Amount, Qty FROM JHPay WHERE 1=2"));
    pay.append();
    pay.setValue(QStringLiteral("OrderNo"), QStringLiteral("P1"));
    // The sum is 1.53456 and is to be stored as 1.5346.
    pay.setValue(QStringLiteral("Amount"), 0.1 + 0.2 + 1.23456);
    pay.setValue(QStringLiteral("Qty"), 0.1 + 0.2);
    pay.post();
    pay.applyBatch(conn(), QStringLiteral("JHPay"), {QStringLiteral("OrderNo")});
    // The row stored as P1 is renamed only in memory and then sent through the insert helper, so
    // the same amount reaches the table by both ways of writing.
    pay.setValue(QStringLiteral("OrderNo"), QStringLiteral("P2"));
    pay.post();
    ExecInsertRows(conn(), MakeInsertSql(conn(), QStringLiteral("JHPay"), pay), pay);

    // The comparison is made by the database, so it sees the stored amount and not one that was
    // rounded on reading.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM JHPay WHERE Amount=1.5346")).toInt(), 2);
    // Quantities are not money and keep every digit.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Qty FROM JHPay WHERE OrderNo='P1'")).toDouble(), 0.1 + 0.2);
}

} // namespace

// Parameterized tests run only once they are given their parameters; this line supplies the
// backends for every test of the fixture.
LUMORA_INSTANTIATE_BACKENDS(DataSetDb);
