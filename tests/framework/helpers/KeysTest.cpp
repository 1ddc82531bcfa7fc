/*
 * Draws order numbers, table keys, change counters and numeric codes from a real account database
 * and compares them with worked-out values. The tests seed the counter columns of one JBBill row,
 * or the rows of a table and its key counter, call the drawing function and then check both the
 * returned value and what was left stored. The threaded tests open one connection per thread on
 * the same scratch database and look for repeats once both threads have joined. Messages go to a
 * scripted service, so a test can assert that an error was shown or that none was.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QSet>
#include <QSqlQuery>

#include <thread>

#include "framework/dbhelpers/DbHelpers.h"
#include "framework/keys/Keys.h"
#include "framework/messagebox/MessageBox.h"
#include "platform/ui/ScriptedMessageService.h"
#include "tests/support/AccountDatabaseTest.h"

using namespace lumora;

namespace {

// Googletest builds a new instance for each test, so a test may change the options and the KindA
// row freely without affecting the next one.
class KeysTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        test::AccountDatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so control
        // still arrives here. Without this check the INSERT would run on a database that may not
        // have been prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        // CG is the prefix seen in the expected numbers, such as 1001CG0001. The line and date
        // start as NULL, the state of a kind that has not yet given a dated number.
        conn().execute(QStringLiteral("INSERT INTO JBBill (BillName, PreNo, OrderNo, BillLine, BillDate) VALUES ('KindA', 'CG', 0, NULL, NULL)"));
        options.OrgDptNo = QStringLiteral("1001");
        options.OrderNoLength = 4;
    }

    // A default QVariant binds NULL, which is how the tests make an empty counter. PreNo is left
    // alone, so a prefix changed by a test stays through later calls.
    void setBill(const QVariant& orderNo, const QVariant& line, const QVariant& date)
    {
        conn().execute(QStringLiteral("UPDATE JBBill SET OrderNo=?, BillLine=?, BillDate=? WHERE BillName='KindA'"), {orderNo, line, date});
    }
    QVariant billValue(const char* column)
    {
        // The column name is put into the SQL text because a placeholder can stand for a value but
        // not for a column. Callers pass fixed names.
        return conn().scalar(QStringLiteral("SELECT %1 FROM JBBill WHERE BillName='KindA'").arg(QLatin1String(column)));
    }

    TAccountOptions options;
    // This must stay declared before the scoped object that refers to it: members are built in
    // order and destroyed in reverse, so the reference stays valid for the whole life of that
    // object.
    ui::ScriptedMessageService messages;
    ScopedMessageService scoped{messages};
};

// Sequential numbers are the organisation code, the prefix and the padded counter from
// JBBill.OrderNo. The last argument of NewOrderNo chooses between a preview (0) and a take (1).
TEST_P(KeysTest, SequentialNumbersPreviewAndTake)
{
    struct Case {
        int getBillType;
        // A minimum width, not a limit. Width 4 pads 42 to 0042, while width 2 with a stored 123
        // gives 124 in full, hence 1001CG124.
        int orderNoLength;
        int storedOrderNo;
        const char* expected;
    };
    // Every mode other than 0 numbers sequentially (mode 2 is typed by the operator, but a number
    // asked for is still drawn the same way).
    const Case cases[] = {
        {1, 4, 0, "1001CG0001"}, {1, 4, 41, "1001CG0042"}, {2, 4, 41, "1001CG0042"}, {1, 2, 123, "1001CG124"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        options.GetBillType = c.getBillType;
        options.OrderNoLength = c.orderNoLength;
        setBill(c.storedOrderNo, QVariant(), QVariant());
        EXPECT_EQ(NewOrderNo(conn(), options, QStringLiteral("KindA"), 0), QString::fromLatin1(c.expected));
        EXPECT_EQ(NewOrderNo(conn(), options, QStringLiteral("KindA"), 0), QString::fromLatin1(c.expected)) << "a preview changes nothing";
        EXPECT_EQ(billValue("OrderNo").toInt(), c.storedOrderNo);
        // The take must return the same text as the preview and then move the counter by one: a
        // stored 41 gives 0042 and leaves 42.
        EXPECT_EQ(NewOrderNo(conn(), options, QStringLiteral("KindA"), 1), QString::fromLatin1(c.expected));
        EXPECT_EQ(billValue("OrderNo").toInt(), c.storedOrderNo + 1);
    }
    setBill(QVariant(), QVariant(), QVariant());
    options.GetBillType = 1;
    // The last case left a width of 2, under which this number would come out as 1001CG01.
    options.OrderNoLength = 4;
    EXPECT_EQ(NewOrderNo(conn(), options, QStringLiteral("KindA"), 1), QStringLiteral("1001CG0001")) << "an empty counter starts at 1";
    EXPECT_EQ(messages.count(), 0);
}

// In mode 0 the number is the prefix, the day and a counter, without the organisation code. The
// counter is BillLine and it belongs to the day in BillDate; OrderNo plays no part.
TEST_P(KeysTest, DatedNumbersRestartEachServerDay)
{
    options.GetBillType = 0;
    // The expected day is read from the database server, because the clock of the machine running
    // the test may show another date.
    const QDate today = GetServerTime(conn()).date();
    const QString day = today.toString(QStringLiteral("yyyyMMdd"));
    const QString yesterday = today.addDays(-1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    const QString tomorrow = today.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));

    // Yesterday's 17 must not run on into today: the number restarts at 0001 rather than
    // continuing with 0018.
    setBill(0, 17, yesterday);
    EXPECT_EQ(NewOrderNo(conn(), options, QStringLiteral("KindA"), 0), QStringLiteral("CG") + day + QStringLiteral("-0001"));
    EXPECT_EQ(billValue("BillLine").toInt(), 17) << "a preview changes nothing";
    // A take writes both columns, so the line falls from 17 to 1 and the date moves to today. If
    // the date stayed behind, the following take would restart once more and repeat 0001 instead
    // of giving 0002.
    EXPECT_EQ(NewOrderNo(conn(), options, QStringLiteral("KindA"), 1), QStringLiteral("CG") + day + QStringLiteral("-0001"));
    EXPECT_EQ(billValue("BillLine").toInt(), 1);
    // The stored value may carry a time after the date, so the first ten characters are compared.
    EXPECT_EQ(billValue("BillDate").toString().left(10), today.toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(NewOrderNo(conn(), options, QStringLiteral("KindA"), 1), QStringLiteral("CG") + day + QStringLiteral("-0002"));

    // A date written without its time still counts as that day.
    setBill(0, 5, today.toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(NewOrderNo(conn(), options, QStringLiteral("KindA"), 1), QStringLiteral("CG") + day + QStringLiteral("-0006"));
    // A stored date after today keeps numbering on that date.
    setBill(0, 3, tomorrow);
    EXPECT_EQ(NewOrderNo(conn(), options, QStringLiteral("KindA"), 1),
              QStringLiteral("CG") + today.addDays(1).toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("-0004"));
    // With neither a line nor a date stored, numbering begins today at 1.
    setBill(0, QVariant(), QVariant());
    EXPECT_EQ(NewOrderNo(conn(), options, QStringLiteral("KindA"), 1), QStringLiteral("CG") + day + QStringLiteral("-0001"));
    // Past 9999 numbers a day the number keeps within 17 characters.
    setBill(0, 9999, today.toString(QStringLiteral("yyyy-MM-dd")));
    // A four-letter prefix makes the length matter: 4 letters, 8 date digits, a hyphen and 5
    // counter digits would be 18 characters. With the year cut to two digits the number has 16.
    conn().execute(QStringLiteral("UPDATE JBBill SET PreNo='CKDB' WHERE BillName='KindA'"));
    const QString big = NewOrderNo(conn(), options, QStringLiteral("KindA"), 1);
    EXPECT_EQ(big, QStringLiteral("CKDB") + today.toString(QStringLiteral("yyMMdd")) + QStringLiteral("-10000"));
    EXPECT_LE(big.size(), 17);
    EXPECT_EQ(messages.count(), 0);
}

// The kind name contains quotes and an OR clause that would match the KindA row if it were pasted
// into the SQL text. It has to be treated as a plain name that matches nothing.
TEST_P(KeysTest, UnknownKindShowsAnErrorAndGivesNoNumber)
{
    for (int mode : {0, 1}) {
        options.GetBillType = mode;
        for (int take : {0, 1})
            EXPECT_EQ(NewOrderNo(conn(), options, QStringLiteral("NoSuchKind' OR '1'='1"), take), QString());
    }
    // Two modes, each with a preview and a take, make four calls and one error for each. The
    // assertion ends the test on a wrong count, so the last message is not read from an empty
    // list.
    ASSERT_EQ(messages.count(), 4);
    EXPECT_EQ(messages.last().kind, ui::MessageError);
    EXPECT_EQ(messages.last().title, QStringLiteral("未找到该表相关单类型名"));
    // A failed draw must not move the counter of a kind that does exist.
    EXPECT_EQ(billValue("OrderNo").toInt(), 0);
}

// Both threads draw without an outer transaction, so each take has to be atomic by itself. The
// test runs for the sequential counter and for the dated one.
TEST_P(KeysTest, TwoConnectionsNeverDrawTheSameNumber)
{
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        options.GetBillType = mode;
        // One reset serves both modes: mode 1 counts in OrderNo, and mode 0 counts in BillLine,
        // where the NULL date starts the day afresh.
        setBill(0, 0, QVariant());
        constexpr int kPerConnection = 60;
        QStringList drawn[2];
        std::string failures[2];
        // The slot gives each thread its own list and its own error text, so the threads share no
        // variable that they write and need no lock.
        auto draw = [&](int slot) {
            // An exception that leaves a thread function ends the whole process, so it is caught
            // here and kept as text for the main thread to check.
            try {
                // Qt database connections may be used only in the thread that created them, so the
                // connection is made inside the thread instead of borrowing conn().
                db::Connection own(scratch().params());
                QString error;
                if (!own.open(&error))
                    throw std::runtime_error(error.toStdString());
                for (int i = 0; i < kPerConnection; ++i)
                    drawn[slot] << NewOrderNo(own, options, QStringLiteral("KindA"), 1);
            } catch (const std::exception& e) {
                failures[slot] = e.what();
            }
        };
        std::thread first(draw, 0);
        std::thread second(draw, 1);
        // Both joins come before the lists are read: they guarantee that the threads have finished
        // and that their writes are visible here.
        first.join();
        second.join();
        EXPECT_EQ(failures[0], "");
        EXPECT_EQ(failures[1], "");
        // A set drops repeats, so two threads with 60 draws each must leave 120 entries; one
        // shared number would leave 119.
        QSet<QString> unique;
        for (const QStringList& list : drawn) {
            for (const QString& number : list)
                unique.insert(number);
        }
        EXPECT_EQ(unique.size(), 2 * kPerConnection) << "a number was given twice";
    }
}

// Keys and numbers are drawn inside the saves that store them: a save that has read before it
// draws must wait for the other workstation's save, not fail because that one wrote meanwhile.
TEST_P(KeysTest, DrawsInsideSavesOfTwoConnectionsWaitForEachOther)
{
    options.GetBillType = 1;
    constexpr int kPerConnection = 25;
    QStringList drawn[2];
    std::string failures[2];
    auto save = [&](int slot) {
        try {
            db::Connection own(scratch().params());
            QString error;
            if (!own.open(&error))
                throw std::runtime_error(error.toStdString());
            for (int i = 0; i < kPerConnection; ++i) {
                db::Transaction tx(own);
                // The result is not used. The read makes the transaction begin as a reader that
                // writes later, the situation in which a database may refuse the write if another
                // connection has committed in between.
                own.scalar(QStringLiteral("SELECT COUNT(*) FROM JBGoods"));
                // Both threads draw the key first and the order number second. Keeping one order
                // matters: with opposite orders, each could hold one counter while waiting for the
                // other.
                const QString key = NextTableSerial(own, options, QStringLiteral("JBGoods"), QStringLiteral("GoodsNo"), 6);
                own.execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName) VALUES (?, ?, ?)"), {key, key, key});
                // The two values travel as one text such as 1001000001/1001CG0001 and are split at
                // the slash below. They are noted before the commit, so a failed commit shows up
                // through the error text and the row count.
                drawn[slot] << key + QLatin1Char('/') + NewOrderNo(own, options, QStringLiteral("KindA"), 1);
                tx.commit();
            }
        } catch (const std::exception& e) {
            failures[slot] = e.what();
        }
    };
    std::thread first(save, 0);
    std::thread second(save, 1);
    first.join();
    second.join();
    EXPECT_EQ(failures[0], "");
    EXPECT_EQ(failures[1], "");
    QSet<QString> keys, numbers;
    for (const QStringList& list : drawn) {
        for (const QString& pair : list) {
            keys.insert(pair.section(QLatin1Char('/'), 0, 0));
            numbers.insert(pair.section(QLatin1Char('/'), 1, 1));
        }
    }
    EXPECT_EQ(keys.size(), 2 * kPerConnection);
    EXPECT_EQ(numbers.size(), 2 * kPerConnection);
    // The row count shows that all 50 saves were really committed, which the lists alone cannot
    // tell.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM JBGoods")).toInt(), 2 * kPerConnection);
}

// Takes that pass over stored numbers, inside transactions that store what they draw, on two
// connections at once: a take that waits for the other's computes from the counter that one left,
// so no number is drawn twice, none of those stored before is drawn, and every save goes through.
TEST_P(KeysTest, TakesPassingOverStoredNumbersNeverRepeatAcrossConnections)
{
    options.GetBillType = 1;
    // Names the tables whose stored order numbers a take has to pass over, even though the counter
    // has not reached them.
    const QStringList storedIn{QStringLiteral("CKJHCheck")};
    // 0003 and 0004 are neighbours, so one take must step over two numbers in a row: after 0002
    // comes 0005. 0020 stands alone and tests a single step later in the run.
    const QStringList typed{QStringLiteral("1001CG0003"), QStringLiteral("1001CG0004"), QStringLiteral("1001CG0020")};
    for (const QString& number : typed)
        conn().execute(QStringLiteral("INSERT INTO CKJHCheck (OrderNo) VALUES (?)"), {number});
    constexpr int kPerConnection = 20;
    QStringList drawn[2];
    std::string failures[2];
    auto save = [&](int slot) {
        try {
            db::Connection own(scratch().params());
            QString error;
            if (!own.open(&error))
                throw std::runtime_error(error.toStdString());
            for (int i = 0; i < kPerConnection; ++i) {
                db::Transaction tx(own);
                const QString number = NewOrderNo(own, options, QStringLiteral("KindA"), 1, UnknownCounter::Silent, storedIn);
                own.execute(QStringLiteral("INSERT INTO CKJHCheck (OrderNo) VALUES (?)"), {number});
                tx.commit();
                // Noted after the commit, so the list holds numbers that are really stored.
                drawn[slot] << number;
            }
        } catch (const std::exception& e) {
            failures[slot] = e.what();
        }
    };
    std::thread first(save, 0);
    std::thread second(save, 1);
    first.join();
    second.join();
    EXPECT_EQ(failures[0], "");
    EXPECT_EQ(failures[1], "");
    const QSet<QString> unique(drawn[0].cbegin(), drawn[0].cend());
    // The union of both sets has 40 entries only if no number repeats within a thread or between
    // the two.
    EXPECT_EQ((unique + QSet<QString>(drawn[1].cbegin(), drawn[1].cend())).size(), 2 * kPerConnection);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck")), 2 * kPerConnection + typed.size());
    // 40 numbers drawn past the three stored: the counter stands at 43.
    EXPECT_EQ(billValue("OrderNo").toInt(), 2 * kPerConnection + typed.size());
}

// A key is the organisation code followed by the serial, padded to the given length: 1001 and
// serial 1 with length 6 make 1001000001.
TEST_P(KeysTest, TableSerialsFollowTheOrganisationCodeAndAreNeverGivenTwice)
{
    const QString goods = QStringLiteral("JBGoods");
    const QString key = QStringLiteral("GoodsNo");
    EXPECT_EQ(NextTableSerial(conn(), options, goods, key, 6), QStringLiteral("1001000001"));
    EXPECT_EQ(NextTableSerial(conn(), options, goods, key, 6), QStringLiteral("1001000002"))
        << "a key handed out but not yet saved is not handed out again";
    conn().execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName) VALUES ('1001000041', 'g41', 'Goods 41')"));
    // The table now holds serial 41 while the counter stands at 2. The larger one decides, so the
    // next serial is 42.
    EXPECT_EQ(NextTableSerial(conn(), options, goods, key, 6), QStringLiteral("1001000042"));
    // Keys of another shape: the serial starts again under the organisation code.
    EXPECT_EQ(NextTableSerial(conn(), options, QStringLiteral("JBClient"), QStringLiteral("ClientNo"), 4), QStringLiteral("10010001"));
    conn().execute(QStringLiteral("INSERT INTO JBClient (ClientNo, ClientCode, ClientName) VALUES ('100100099', 'c99', 'Client 99')"));
    // The counter was left at the eight-digit 10010001 and the table holds the nine-digit
    // 100100099. With length 6 a key has ten digits, so neither counts and the serial starts at 1.
    EXPECT_EQ(NextTableSerial(conn(), options, QStringLiteral("JBClient"), QStringLiteral("ClientNo"), 6), QStringLiteral("1001000001"));
    EXPECT_EQ(messages.count(), 0);

    // A length above 6 is refused with a message and an empty key, so callers have to check for an
    // empty result.
    EXPECT_EQ(NextTableSerial(conn(), options, goods, key, 7), QString());
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().title, QStringLiteral("【表序号】长度不能大于 : 6"));
    // A table name that is not a plain identifier raises an exception, unlike the wrong length,
    // which shows a message.
    EXPECT_THROW(NextTableSerial(conn(), options, QStringLiteral("JBGoods;DROP TABLE JBGoods"), key, 6), db::DbException);
}

// After a change of organisation code the keys of the old code stay in the tables (the "LayBy"
// goods row the main window makes among them) and in the key counter: neither may carry the old
// code, nor a larger key of another code or length, into the new keys.
TEST_P(KeysTest, TableSerialsCountOnlyKeysOfTheCurrentOrganisationCode)
{
    struct Case {
        const char* name;
        const char* code;
        std::vector<const char*> keys;
        const char* counter; // nullptr: none yet
        const char* expected;
    };
    // The expected key is one above the larger of two values: the highest key in the table and the
    // counter, each counted only if it has the current code and ten digits. Table 1234000003 with
    // counter 1234000009 gives 1234000010; with counter 1999000050, which has another code, it
    // gives 1234000004.
    const Case cases[] = {
        {"old code only, no counter", "1234", {"1111000001", "1111000007"}, nullptr, "1234000001"},
        {"old code only, its counter", "1234", {"1111000001", "1111000007"}, "1111000007", "1234000001"},
        {"larger key of another code", "1234", {"1999000050", "1234000003"}, nullptr, "1234000004"},
        {"counter of a larger code", "1234", {"1234000003"}, "1999000050", "1234000004"},
        {"counter of a smaller code", "1234", {"1234000003"}, "1111000001", "1234000004"},
        {"counter ahead of the table", "1234", {"1234000003"}, "1234000009", "1234000010"},
        {"keys of other lengths", "1234", {"12340000001", "123400005"}, nullptr, "1234000001"},
        {"counter of another length", "1234", {"1234000003"}, "12340000099", "1234000004"},
        {"rows of the account set", "1111", {"0000000001", "0000000002"}, nullptr, "1111000001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The serial depends on the table and on the counter, so both are emptied before each
        // case.
        conn().execute(QStringLiteral("DELETE FROM JBBrand"));
        conn().execute(QStringLiteral("DELETE FROM XTKeySerial"));
        for (const char* key : c.keys)
            conn().execute(QStringLiteral("INSERT INTO JBBrand (BrandNo, BrandCode, BrandName) VALUES (?, ?, ?)"),
                           {QString::fromLatin1(key), QString::fromLatin1(key), QString::fromLatin1(key)});
        // The counter row is seeded with upper-case names although the call passes JBBrand and
        // BrandNo. LastKey is numeric, so the key is bound as a number.
        if (c.counter)
            conn().execute(QStringLiteral("INSERT INTO XTKeySerial (TableName, FieldName, LastKey) VALUES ('JBBRAND', 'BRANDNO', ?)"),
                           {QString::fromLatin1(c.counter).toLongLong()});
        options.OrgDptNo = QString::fromLatin1(c.code);
        EXPECT_EQ(NextTableSerial(conn(), options, QStringLiteral("JBBrand"), QStringLiteral("BrandNo"), 6),
                  QString::fromLatin1(c.expected));
    }
    // The code changes between two keys: the next one begins with the new code at once.
    options.OrgDptNo = QStringLiteral("1111");
    const QString before = NextTableSerial(conn(), options, QStringLiteral("JBBrand"), QStringLiteral("BrandNo"), 6);
    // The last case drew 1111000001 without storing a row, so the counter alone remembers it and
    // the next serial is 2.
    EXPECT_EQ(before, QStringLiteral("1111000002"));
    options.OrgDptNo = QStringLiteral("1234");
    EXPECT_EQ(NextTableSerial(conn(), options, QStringLiteral("JBBrand"), QStringLiteral("BrandNo"), 6), QStringLiteral("1234000001"));
    // The second key under the new code shows that the counter has moved over to it; a counter
    // still at 1111000002 would give 1234000001 again.
    EXPECT_EQ(NextTableSerial(conn(), options, QStringLiteral("JBBrand"), QStringLiteral("BrandNo"), 6), QStringLiteral("1234000002"));
    EXPECT_EQ(messages.count(), 0);
}

// Keys and change counters taken several at once are the ones the same number of calls would give
// one after the other, each key stored before the next is taken, and the counter ends on the last.
TEST_P(KeysTest, KeysTakenTogetherAreTheKeysTakenOneByOne)
{
    struct Case {
        const char* name;
        // The same figure is used twice per row: serial 7 becomes key 1001000007 and change
        // counter 7.
        std::vector<int> serials; // keys of the table, as serials under the code, and their change counters
        qint64 keyCounter;        // 0: none yet
        qint64 changeCounter;     // 0: none yet
    };
    // The cases place the counters on either side of the table. With serial 7 stored and the key
    // counter at 1001000002, the four keys run from 1001000008 to 1001000011; with the counter at
    // 1001000040 they run from 1001000041 to 1001000044.
    const Case cases[] = {
        {"empty table, no counters", {}, 0, 0},
        {"counters behind the table", {3, 7}, 1001000002, 1},
        {"counters ahead of the table", {3}, 1001000040, 25},
        {"counters just ahead of the table", {3}, 1001000005, 5},
        {"counter of another code", {3}, 1999000050, 0},
        {"counter near the last key", {}, 1001999990, 0},
    };
    constexpr int kTaken = 4;
    const QString table = QStringLiteral("JBSupplier");
    // Runs before both halves of a case, so that single draws and the block draw start from the
    // same rows and counters.
    const auto reset = [&](const Case& c) {
        conn().execute(QStringLiteral("DELETE FROM JBSupplier"));
        conn().execute(QStringLiteral("DELETE FROM XTKeySerial"));
        for (const int serial : c.serials)
            conn().execute(QStringLiteral("INSERT INTO JBSupplier (SupplierNo, SupplierCode, SupplierName, DownLogNo) VALUES (?, ?, ?, ?)"),
                           {QString::number(1001000000 + serial), QStringLiteral("s%1").arg(serial), QStringLiteral("s"), serial});
        if (c.keyCounter)
            conn().execute(QStringLiteral("INSERT INTO XTKeySerial (TableName, FieldName, LastKey) VALUES ('JBSUPPLIER', 'SUPPLIERNO', ?)"),
                           {c.keyCounter});
        if (c.changeCounter)
            conn().execute(QStringLiteral("INSERT INTO XTKeySerial (TableName, FieldName, LastKey) VALUES ('JBSUPPLIER', 'DOWNLOGNO', ?)"),
                           {c.changeCounter});
    };
    // Reads the counters as sorted lines of name and value, so the states after both halves can be
    // compared as plain lists.
    const auto counters = [this] {
        QStringList rows;
        QSqlQuery query = conn().exec(QStringLiteral("SELECT FieldName, LastKey FROM XTKeySerial ORDER BY FieldName"));
        while (query.next())
            rows << query.value(0).toString() + QLatin1Char('=') + query.value(1).toString();
        return rows;
    };
    const auto store = [this](const QString& key, qint64 change) {
        conn().execute(QStringLiteral("INSERT INTO JBSupplier (SupplierNo, SupplierCode, SupplierName, DownLogNo) VALUES (?, ?, 'new', ?)"),
                       {key, QStringLiteral("new") + key, change});
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset(c);
        QStringList oneByOne;
        for (int i = 0; i < kTaken; ++i) {
            const QString key = NextTableSerial(conn(), options, table, QStringLiteral("SupplierNo"), 6);
            const qint64 change = NextCounterValue(conn(), table, QStringLiteral("DownLogNo"));
            oneByOne << QStringLiteral("%1/%2").arg(key).arg(change);
            store(key, change);
        }
        const QStringList countersOneByOne = counters();

        reset(c);
        // Given a count, the call returns the first key of a block and the caller adds 1 for each
        // further key. No row is stored in this half, so the counters are the only record of what
        // was taken.
        const qint64 firstKey = NextTableSerial(conn(), options, table, QStringLiteral("SupplierNo"), 6, kTaken).toLongLong();
        const qint64 firstChange = NextCounterValue(conn(), table, QStringLiteral("DownLogNo"), kTaken);
        QStringList together;
        for (int i = 0; i < kTaken; ++i)
            together << QStringLiteral("%1/%2").arg(firstKey + i).arg(firstChange + i);
        EXPECT_EQ(together, oneByOne);
        // A counter left on the first key of the block would hand out the other three again.
        EXPECT_EQ(counters(), countersOneByOne);
    }
}

// The next code is one above the highest code that has exactly the given width and consists of
// digits.
TEST_P(KeysTest, NumericCodesSkipOtherLengthsAndLetters)
{
    struct Case {
        std::vector<const char*> codes;
        int width;
        const char* expected;
    };
    // In the first case 123 is too short and 9999A has a letter, so 00012 leads to 00013. The last
    // case shows that a full range grows by a digit: 999 is followed by 1000, not by 000.
    const Case cases[] = {
        {{"00012", "ABCDE", "123", "9999A"}, 5, "00013"},
        {{"123", "AB"}, 5, "00001"},
        {{}, 3, "001"},
        {{"999"}, 3, "1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        conn().execute(QStringLiteral("DELETE FROM JBGoods"));
        // The running number gives each row a distinct GoodsNo, independent of the code under
        // test.
        int n = 0;
        for (const char* code : c.codes)
            conn().execute(QStringLiteral("INSERT INTO JBGoods (GoodsNo, GoodsCode, GoodsName) VALUES (?, ?, ?)"),
                           {QString::number(++n), QString::fromLatin1(code), QString::fromLatin1(code)});
        EXPECT_EQ(NextNumericCode(conn(), QStringLiteral("JBGoods"), QStringLiteral("GoodsCode"), c.width), QString::fromLatin1(c.expected));
    }
}

// Parameterised tests run only when they are instantiated; this supplies the database backends
// they run on.
LUMORA_INSTANTIATE_BACKENDS(KeysTest);

} // namespace
