/*
 * Checks how one flag or text field of a document header is read and written by document number.
 * The tests work on three CKJHCheck rows added to the stock fixture's data. The reads run with no
 * transaction open, while the successful writes need one and are read back through the same
 * connection.
 */
#include <gtest/gtest.h>

#include "documents/state/DocumentState.h"
#include "tests/documents/postings/stock/StockFixture.h"

using namespace lumora;
using namespace lumora::documents;
using test::TestLine;

namespace {

class StateReadsTest : public test::StockFixture {
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that call, so this check
        // keeps the insert from running on a database that was not set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        // R1 and R2 share P1 but hold opposite flags, so a lookup by P1 shows which row answered.
        // The doubled quote stores PAY'1.
        conn().execute(QStringLiteral("INSERT INTO CKJHCheck (OrderNo, CheckFlag, HasRed, BillOrderNo, JHPayOrderNO) VALUES "
                                      "('R1', 1, 0, 'P1', 'PAY''1'), ('R2', 0, 1, 'P1', NULL), ('R3', 2, 0, NULL, NULL)"));
    }
};

// Flags read as true only when 1; a missing document reads false, empty text or nothing at all.
TEST_P(StateReadsTest, ReadsAndMissingRows)
{
    EXPECT_TRUE(GetOrderFlag(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("CheckFlag"), QStringLiteral("R1")));
    // R3 holds 2, so a read that took every non-zero value as true would fail here.
    EXPECT_FALSE(GetOrderFlag(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("CheckFlag"), QStringLiteral("R3")));
    EXPECT_FALSE(GetOrderFlag(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("CheckFlag"), QStringLiteral("R9")));
    // Pasted into the SQL, this number would make the condition true for every row; taken as a
    // plain value it matches no document.
    EXPECT_FALSE(GetOrderFlag(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("CheckFlag"), QStringLiteral("R1' OR '1'='1")));

    // The first document generated from P1 by number is R1, which is not reversed.
    EXPECT_FALSE(IsFlagSetByBillOrderNo(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("HasRed"), QStringLiteral("P1")));
    EXPECT_TRUE(IsFlagSetByBillOrderNo(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("CheckFlag"), QStringLiteral("P1")));
    EXPECT_FALSE(IsFlagSetByBillOrderNo(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("CheckFlag"), QStringLiteral("P9")));

    EXPECT_EQ(GetOrderFieldText(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("JHPayOrderNO"), QStringLiteral("R1")),
              QStringLiteral("PAY'1"));
    // QString() compares equal to both null and empty text, so a Null column and a missing row are
    // only shown to read as empty.
    EXPECT_EQ(GetOrderFieldText(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("JHPayOrderNO"), QStringLiteral("R2")), QString());
    EXPECT_EQ(GetOrderFieldText(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("JHPayOrderNO"), QStringLiteral("R9")), QString());

    EXPECT_THROW(GetOrderFlag(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("CheckFlag FROM JBUser --"), QStringLiteral("R1")),
                 db::DbException);
    EXPECT_THROW(GetOrderFieldText(conn(), QStringLiteral("CKJHCheck;"), QStringLiteral("Memo"), QStringLiteral("R1")), db::DbException);
}

// Writing a link: a typed value as it stands, an empty value as empty text (not Null), and only in
// the caller's transaction.
TEST_P(StateReadsTest, SetOrderField)
{
    EXPECT_THROW(SetOrderField(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("R1"), QStringLiteral("X"), QStringLiteral("JHPayOrderNO")),
                 db::DbException);
    db::Transaction tx(conn());
    // The value comes before the field name here, while the reads take the field before the
    // number; all are strings, so a swap would still compile.
    SetOrderField(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("R2"), QStringLiteral("O'Neil"), QStringLiteral("JHPayOrderNO"));
    EXPECT_EQ(GetOrderFieldText(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("JHPayOrderNO"), QStringLiteral("R2")),
              QStringLiteral("O'Neil"));
    // A null QString would normally bind as Null, which ='' does not match, and the count would be
    // 0.
    for (const QString& empty : {QString(), QStringLiteral("")}) {
        SetOrderField(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("R1"), empty, QStringLiteral("JHPayOrderNO"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck WHERE OrderNo='R1' AND JHPayOrderNO=''")), 1);
    }
    EXPECT_THROW(SetOrderField(conn(), QStringLiteral("CKJHCheck"), QStringLiteral("R1"), QStringLiteral("X"), QStringLiteral("a=b")),
                 db::DbException);
}

LUMORA_INSTANTIATE_BACKENDS(StateReadsTest);

} // namespace
