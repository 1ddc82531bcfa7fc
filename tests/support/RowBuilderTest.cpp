/*
 * Checks the row builder against a real account database on each backend. The first case follows
 * one builder through four inserts, so its expected keys and codes depend on the order of the
 * calls. The second feeds it a missing key and malformed names, then confirms that the table still
 * holds only the seeded row.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "framework/rights/Rights.h"
#include "tests/support/AccountDatabaseTest.h"

using namespace lumora;

namespace {

using RowBuilderTest = test::AccountDatabaseTest;

TEST_P(RowBuilderTest, OperatorsGetRunningKeysAndDefaultsBesideTheSeededAdministrator)
{
    test::RowBuilder operators = test::OperatorBuilder(conn());
    EXPECT_EQ(operators.insertMany(2), (QVariantList{QStringLiteral("002"), QStringLiteral("003")}));
    // This is the third row, so n + 1 gives "004". The quote in the name shows that values are
    // bound and not pasted into the SQL.
    EXPECT_EQ(operators.insert({{QStringLiteral("UserName"), QStringLiteral("O'Hara")}, {QStringLiteral("SystemFlag"), 1}}),
              QVariant(QStringLiteral("004")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBUser")), 4) << "the administrator and three operators";
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT UserCode FROM JBUser WHERE UserNo='003'")).toString(), QStringLiteral("user3"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT UserName FROM JBUser WHERE UserNo='004'")).toString(), QStringLiteral("O'Hara"));
    EXPECT_TRUE(IsSystemAdmin(conn(), QStringLiteral("user4")));
    EXPECT_FALSE(IsSystemAdmin(conn(), QStringLiteral("user2")));
    EXPECT_TRUE(CheckUserPassword(conn(), QStringLiteral("user2"), QStringLiteral("")));

    // A key given by the case wins over the running one.
    EXPECT_EQ(operators.insert({{QStringLiteral("UserNo"), QStringLiteral("900")}}), QVariant(QStringLiteral("900")));
    // The fourth row takes its key from the case, yet its code still runs on: n = 4 plus the
    // offset 1 gives "user5".
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT UserCode FROM JBUser WHERE UserNo='900'")).toString(), QStringLiteral("user5"));
}

TEST_P(RowBuilderTest, RefusesRowsWithoutKeyAndNamesThatAreNotIdentifiers)
{
    test::RowBuilder keyless(conn(), QStringLiteral("JBUser"), QStringLiteral("UserNo"));
    keyless.with(QStringLiteral("UserCode"), QStringLiteral("x"));
    EXPECT_THROW(keyless.insert(), std::logic_error);
    EXPECT_ANY_THROW(test::RowBuilder(conn(), QStringLiteral("JBUser; DROP TABLE JBUser"), QStringLiteral("UserNo")));
    test::RowBuilder operators = test::OperatorBuilder(conn());
    // Override names are checked inside insert(), before the statement is built, so this throws
    // without reaching the database.
    EXPECT_ANY_THROW(operators.insert({{QStringLiteral("UserName) VALUES ('x'); --"), QStringLiteral("x")}}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBUser")), 1);
}

LUMORA_INSTANTIATE_BACKENDS(RowBuilderTest);

} // namespace
