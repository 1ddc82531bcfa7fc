/*
 * Checks money amounts kept as whole ten-thousandths: how doubles and variants become units, how
 * units print with two decimals, and which amounts are refused. Rounding happens twice, once into
 * units and again when printing, so each rounding case gives both results.
 */
#include <gtest/gtest.h>

#include "platform/core/Currency.h"

using lumora::Currency;

namespace {

struct RoundCase {
    double value;
    std::int64_t units;
    const char* text2;
};

class CurrencyRounding : public ::testing::TestWithParam<RoundCase> {};

TEST_P(CurrencyRounding, RoundsHalfAwayFromZeroToFourDecimals)
{
    const RoundCase c = GetParam();
    const Currency money = Currency::fromDouble(c.value);
    EXPECT_EQ(money.units(), c.units) << c.value;
    EXPECT_EQ(money.toString(2).toStdString(), c.text2) << c.value;
}

// 2.675 becomes 26750 units and prints as 2.68, although the double itself lies a little below
// 2.675. -0.004 is -40 units, yet prints without a minus sign.
INSTANTIATE_TEST_SUITE_P(Cases, CurrencyRounding,
                         ::testing::Values(RoundCase{0.0, 0, "0.00"}, RoundCase{1.00005, 10001, "1.00"},
                                           RoundCase{-1.00005, -10001, "-1.00"}, RoundCase{2.675, 26750, "2.68"},
                                           RoundCase{0.1 + 0.2, 3000, "0.30"}, RoundCase{1234.56, 12345600, "1234.56"},
                                           RoundCase{-0.00004, 0, "0.00"}, RoundCase{-0.004, -40, "0.00"},
                                           RoundCase{99999999.99995, 999999999999 + 1, "100000000.00"}));

TEST(Currency, SumsExactlyAndReadsNullAsZero)
{
    Currency total;
    // Adding 0.1 ten times as doubles ends slightly below 1.0; ten times 1000 units is exactly
    // 10000.
    for (int i = 0; i < 10; ++i)
        total += Currency::fromDouble(0.1);
    EXPECT_EQ(total, Currency::fromDouble(1.0));
    EXPECT_TRUE(Currency::fromVariant(QVariant()).isZero());
    EXPECT_TRUE(Currency::fromVariant(QStringLiteral("abc")).isZero());
    EXPECT_EQ(Currency::fromVariant(QStringLiteral("12.34567")).units(), 123457);
    EXPECT_LT(-Currency::fromDouble(5), Currency::fromDouble(-4.9999).abs());
    EXPECT_TRUE(lumora::roundMoney(QVariant()).isNull());
    EXPECT_DOUBLE_EQ(lumora::roundMoney(3.14159).toDouble(), 3.1416);
}

TEST(Currency, RefusesAmountsNoMoneyColumnHolds)
{
    // 1e14 would be 1e18 units, which still fits a 64-bit integer, so the limit lies below the
    // point of overflow.
    for (const double bad : {1e15, -1e15, 1e14, std::numeric_limits<double>::infinity(), std::nan("")})
        EXPECT_THROW(Currency::fromDouble(bad), std::out_of_range) << bad;
    EXPECT_EQ(Currency::fromDouble(9999999999.99).toString(2), QStringLiteral("9999999999.99"));
    // Written values out of range reach the database unchanged, never wrapped into another amount.
    EXPECT_DOUBLE_EQ(lumora::roundMoney(1e15).toDouble(), 1e15);
}

} // namespace
