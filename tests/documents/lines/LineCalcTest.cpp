/*
 * Checks the arithmetic of a document line on plain values, with no dataset or database behind it.
 * A test builds a LineValues that already holds the typed value, passes it to a calculation with
 * the name of the changed field, and inspects the CalcResult: the recomputed line, the list of
 * assigned fields and the note that tells how the step ended. Tables of cases drive the detail,
 * derived price and unit tests, while small helpers turn field names into members so that a row
 * can be written as text and numbers. Amounts and discounts are compared with a tolerance, but
 * derived prices must match to the last bit.
 */
#include <gtest/gtest.h>

#include "documents/lines/LineCalc.h"

using namespace lumora::documents::lines;

namespace {

// A purchase line with every field of the arithmetic, in the base unit.
LineValues purchaseLine()
{
    // The numbers agree with each other: 2 x 50 = 100, 13 % of it is 13, together 113, and the
    // cost is 2 x 30 = 60. A case that overrides one input therefore shows what the step makes of
    // that input alone.
    LineValues v;
    v.Quantity = 2;
    v.UnitQuantity = 2;
    v.UnitRate = 1;
    v.OrigPrice = 50;
    v.Price = 50;
    v.UnitPrice = 50;
    v.Discount = 100;
    v.TaxRate = 13;
    v.BuyAmount = 100;
    v.TaxAmount = 13;
    v.Amount = 113;
    v.CKPrice = 30;
    v.CKAmount = 60;
    v.Unit = QStringLiteral("box");
    v.MixUnit = QStringLiteral("2box");
    return v;
}

LineValues salesLine()
{
    LineValues v = purchaseLine();
    // An empty optional means the line has no such field, which is different from a field holding
    // 0. Without this reset the line would carry both amounts and would no longer stand for a
    // sales line.
    v.BuyAmount.reset();
    v.SaleAmount = 100;
    return v;
}

// The name is resolved by LineNumberMember, so only numeric fields can be listed; texts such as
// MixUnit need a check of their own.
struct Expect {
    const char* field;
    double value;
};

// The line is the state after typing: it holds the new value of the changed field next to the old
// values of the others. The last two members have defaults, so a row for a normal step ends after
// its expected values. When note is not Done, expected is not read and stays empty.
struct DetailCase {
    const char* name;
    LineValues line;
    const char* changed;
    CalcOptions options;
    std::vector<Expect> expected;
    CalcNote note = CalcNote::Done;
    bool discountReset = false;
};

// Takes the line by value, so the base line stays as it was and the call can stand inside a table
// row. Assigning a number also fills an optional that was empty, which is how the stock count row
// gets its RealQuantity.
LineValues with(LineValues v, std::initializer_list<std::pair<const char*, double>> values)
{
    for (const auto& [field, value] : values)
        v.*LineNumberMember(QLatin1String(field)) = value;
    return v;
}

// Checks only the fields listed, so a row says nothing about a field it leaves out. The ASSERT
// ends this helper at the first empty field and protects the dereference after it; the calling
// test goes on.
void expectValues(const CalcResult& result, const std::vector<Expect>& expected)
{
    for (const Expect& e : expected) {
        const std::optional<double>& got = result.line.*LineNumberMember(QLatin1String(e.field));
        ASSERT_TRUE(got.has_value()) << e.field;
        // The tolerance is narrow enough to notice rounding: a discount of 250/3 cut to six
        // decimals would be off by about 3e-7 and fail.
        EXPECT_NEAR(*got, e.value, 1e-9) << e.field;
    }
}

// Compares the optionals themselves, so a field that was empty must still be empty. The assigned
// list is checked too, because a step that wrote back an equal value would pass the comparison of
// values.
void expectUnchanged(const CalcResult& result, const LineValues& before)
{
    EXPECT_TRUE(result.assigned.isEmpty()) << result.assigned.join(QLatin1Char(',')).toStdString();
    for (const QString& name : LineNumberFields())
        EXPECT_EQ(result.line.*LineNumberMember(name), before.*LineNumberMember(name)) << name.toStdString();
}

class DetailCalcCases : public ::testing::TestWithParam<DetailCase> {};

// The worked examples of the line arithmetic, the errors that end a step, and the division
// guards: an early end leaves every value as it was.
TEST_P(DetailCalcCases, RecomputesTheLineFromTheChangedField)
{
    const DetailCase& c = GetParam();
    const CalcResult result = DetailCalc(c.line, QLatin1String(c.changed), c.options);
    EXPECT_EQ(result.note, c.note);
    // Checked in each row, also where a row leaves it at false. A typed discount of 0 becomes 100
    // without reporting a reset; goods that may not be discounted report one.
    EXPECT_EQ(result.discountReset, c.discountReset);
    if (c.note != CalcNote::Done)
        expectUnchanged(result, c.line);
    else
        expectValues(result, c.expected);
}

// The flags are positional: the first selects the stock count, the second says whether the goods
// may be discounted. The defaults mean an ordinary line of discountable goods, so each of the
// other two constants differs from them in one flag.
const CalcOptions kPlain{};
const CalcOptions kStockCount{true, true};
const CalcOptions kNotDiscountable{false, false};

// UnitRate counts packages per base unit, so 36 pieces at rate 12 are 36 / 12 = 3 boxes, and a
// unit price of 4 makes 4 x 12 = 48 a box, 96 % of 50. An amount with tax is divided back: 226 /
// 1.13 = 200, over 2 boxes 100 each. Typing Amount leaves the discount at 95, while typing Price
// recomputes it and gives 100 when there is no list price. A zero quantity ends with QuantityZero
// when Quantity or BuyAmount was typed, but with DivisionByZero when Amount was.
INSTANTIATE_TEST_SUITE_P(
    Examples, DetailCalcCases,
    ::testing::Values(
        DetailCase{"DiscountEighty", with(purchaseLine(), {{"Discount", 80}}), "Discount", kPlain,
                   {{"Price", 40}, {"BuyAmount", 80}, {"TaxAmount", 10.4}, {"Amount", 90.4}, {"UnitPrice", 40}, {"Discount", 80}}},
        DetailCase{"DiscountZeroKeepsThePrice", with(purchaseLine(), {{"Price", 45}, {"Discount", 0}}), "DisCount", kPlain,
                   {{"Discount", 100}, {"Price", 45}, {"BuyAmount", 90}, {"Amount", 101.7}}},
        DetailCase{"DiscountOnGoodsThatMayNotBeDiscounted", with(purchaseLine(), {{"Discount", 80}}), "Discount", kNotDiscountable,
                   {{"Discount", 100}, {"Price", 50}, {"BuyAmount", 100}}, CalcNote::Done, true},
        DetailCase{"PriceGivesTheDiscount", with(purchaseLine(), {{"Price", 45}}), "Price", kPlain,
                   {{"Discount", 90}, {"BuyAmount", 90}, {"TaxAmount", 11.7}, {"Amount", 101.7}, {"UnitPrice", 45}}},
        DetailCase{"PriceWithoutListPrice", with(purchaseLine(), {{"Price", 45}, {"OrigPrice", 0}}), "Price", kPlain,
                   {{"Discount", 100}, {"BuyAmount", 90}}},
        DetailCase{"AmountWithTax", with(purchaseLine(), {{"Amount", 113}, {"Discount", 95}, {"BuyAmount", 0}}), "Amount", kPlain,
                   {{"BuyAmount", 100}, {"TaxAmount", 13}, {"Price", 50}, {"Discount", 95}, {"UnitPrice", 50}}},
        DetailCase{"AmountOnASalesLine", with(salesLine(), {{"Amount", 226}}), "Amount", kPlain,
                   {{"SaleAmount", 200}, {"TaxAmount", 26}, {"Price", 100}}},
        DetailCase{"BuyAmountOverListPrice", with(purchaseLine(), {{"BuyAmount", 200}, {"Quantity", 4}, {"OrigPrice", 60}}), "BuyAmount",
                   kPlain, {{"Price", 50}, {"Discount", 250.0 / 3}, {"TaxAmount", 26}, {"Amount", 226}, {"UnitPrice", 50}}},
        DetailCase{"SaleAmountWithoutListPrice", with(salesLine(), {{"SaleAmount", 90}, {"OrigPrice", 0}, {"Discount", 70}}),
                   "SaleAmount", kPlain, {{"Price", 45}, {"Discount", 70}, {"TaxAmount", 11.7}, {"Amount", 101.7}}},
        DetailCase{"Quantity", with(purchaseLine(), {{"Quantity", 3}}), "Quantity", kPlain,
                   {{"BuyAmount", 150}, {"TaxAmount", 19.5}, {"Amount", 169.5}, {"CKAmount", 90}}},
        DetailCase{"QuantityAmountsRoundedAsStored", with(purchaseLine(), {{"Quantity", 3}, {"Price", 0.33333}, {"TaxRate", 0}}),
                   "Quantity", kPlain, {{"BuyAmount", 1}, {"TaxAmount", 0}, {"Amount", 1}}},
        DetailCase{"UnitQuantityOnASmallUnitLine", with(purchaseLine(), {{"UnitRate", 12}, {"UnitQuantity", 36}}), "UnitQuantity",
                   kPlain, {{"Quantity", 3}, {"BuyAmount", 150}, {"CKAmount", 90}}},
        DetailCase{"UnitQuantityOfAThirdRate", with(purchaseLine(), {{"UnitRate", 1.0 / 3}, {"UnitQuantity", 1}}), "UnitQuantity",
                   kPlain, {{"Quantity", 3}}},
        DetailCase{"UnitQuantityInTheStockCount", with(purchaseLine(), {{"RealQuantity", 0}, {"UnitRate", 12}, {"UnitQuantity", 36}}),
                   "UnitQuantity", kStockCount, {{"RealQuantity", 3}, {"Quantity", 2}}},
        DetailCase{"UnitPrice", with(purchaseLine(), {{"UnitRate", 12}, {"UnitPrice", 4}}), "UnitPrice", kPlain,
                   {{"Price", 48}, {"Discount", 96}, {"BuyAmount", 96}}},
        DetailCase{"OrigPriceChangesNothing", with(purchaseLine(), {{"OrigPrice", 80}}), "OrigPrice", kPlain,
                   {{"Price", 50}, {"Discount", 100}, {"BuyAmount", 100}}},
        // Errors and guards: the line stays as it was.
        DetailCase{"ZeroQuantity", with(purchaseLine(), {{"Quantity", 0}}), "Quantity", kPlain, {}, CalcNote::QuantityZero},
        DetailCase{"ZeroQuantityWithAnAmount", with(purchaseLine(), {{"Quantity", 0}, {"BuyAmount", 50}}), "BuyAmount", kPlain, {},
                   CalcNote::QuantityZero},
        DetailCase{"TaxRateOfMinusHundred", with(purchaseLine(), {{"TaxRate", -100}, {"Amount", 50}}), "Amount", kPlain, {},
                   CalcNote::TaxRateNotPositive},
        DetailCase{"AmountOverZeroQuantity", with(purchaseLine(), {{"Quantity", 0}, {"Amount", 50}}), "Amount", kPlain, {},
                   CalcNote::DivisionByZero},
        DetailCase{"PriceOverZeroRate", with(purchaseLine(), {{"UnitRate", 0}, {"Price", 45}}), "Price", kPlain, {},
                   CalcNote::DivisionByZero},
        DetailCase{"UnitQuantityOverZeroRate", with(purchaseLine(), {{"UnitRate", 0}, {"UnitQuantity", 5}}), "UnitQuantity", kPlain,
                   {}, CalcNote::DivisionByZero},
        DetailCase{"DiscountOverZeroRate", with(purchaseLine(), {{"UnitRate", 0}, {"Discount", 80}}), "Discount", kPlain, {},
                   CalcNote::DivisionByZero}),
    [](const ::testing::TestParamInfo<DetailCase>& info) { return std::string(info.param.name); });

// Here changed is the field the operator typed and field is the one worked out from it.
struct DerivedPriceCase {
    const char* name;
    LineValues line;
    const char* changed;
    const char* field;
    double expected; // the decimal the operator meant, exactly as a double holds it
};

class DerivedPriceCases : public ::testing::TestWithParam<DerivedPriceCase> {};

// A price worked out from a case price, a discount or an amount is stored at the price decimals:
// the double of the decimal, not a neighbour of it that shows the same on the screen.
TEST_P(DerivedPriceCases, AreStoredAtThePriceDecimals)
{
    const DerivedPriceCase& c = GetParam();
    const CalcResult result = DetailCalc(c.line, QLatin1String(c.changed));
    ASSERT_TRUE(result.completed());
    const std::optional<double>& got = result.line.*LineNumberMember(QLatin1String(c.field));
    ASSERT_TRUE(got.has_value());
    // Exact equality is intended: a tolerance would accept 0.8499999999999999 for 0.85. Seventeen
    // digits in the message are enough to tell neighbouring doubles apart.
    EXPECT_EQ(*got, c.expected) << QString::number(*got, 'g', 17).toStdString();
}

// Water: 20.4 a case of 24 bottles.
const double kCaseOf24 = 1.0 / 24;

// The thirds show the number of price decimals: 1 / 3 is kept as 0.333333, and 113 / 1.13 / 3 as
// 33.333333. The case rows go both ways, 20.4 x 1/24 = 0.85 and 0.85 / (1/24) = 20.4.
INSTANTIATE_TEST_SUITE_P(
    Prices, DerivedPriceCases,
    ::testing::Values(
        DerivedPriceCase{"CasePriceGivesTheBottlePrice",
                         with(purchaseLine(), {{"Quantity", 24}, {"UnitRate", kCaseOf24}, {"UnitPrice", 20.4}, {"OrigPrice", 0.85}}),
                         "UnitPrice", "Price", 0.85},
        DerivedPriceCase{"CasePriceGivesTheAmount",
                         with(purchaseLine(), {{"Quantity", 24}, {"UnitRate", kCaseOf24}, {"UnitPrice", 20.4}, {"TaxRate", 0}}),
                         "UnitPrice", "BuyAmount", 20.4},
        DerivedPriceCase{"BottlePriceGivesTheCasePrice", with(purchaseLine(), {{"UnitRate", kCaseOf24}, {"Price", 0.85}}), "Price",
                         "UnitPrice", 20.4},
        DerivedPriceCase{"DiscountGivesThePrice", with(purchaseLine(), {{"OrigPrice", 4.1}, {"Discount", 30}}), "Discount", "Price", 1.23},
        DerivedPriceCase{"AmountBeforeTaxGivesThePrice", with(purchaseLine(), {{"Quantity", 3}, {"BuyAmount", 1}}), "BuyAmount", "Price",
                         0.333333},
        DerivedPriceCase{"AmountWithTaxGivesThePrice", with(salesLine(), {{"Quantity", 3}, {"Amount", 113}}), "Amount", "Price",
                         33.333333}),
    [](const ::testing::TestParamInfo<DerivedPriceCase>& info) { return std::string(info.param.name); });

// In the stock count a zero quantity is a count like any other.
TEST(DetailCalcTest, StockCountTakesAZeroQuantity)
{
    // Under kPlain the same line ends with QuantityZero and keeps its amounts; here they must drop
    // from 100, 113 and 60 to 0.
    const CalcResult result = DetailCalc(with(purchaseLine(), {{"Quantity", 0}}), QStringLiteral("Quantity"), kStockCount);
    EXPECT_TRUE(result.completed());
    expectValues(result, {{"BuyAmount", 0}, {"Amount", 0}, {"CKAmount", 0}});
}

// Only what a step assigns is written back; a field the line lacks is never assigned.
TEST(DetailCalcTest, AssignsOnlyFieldsTheLineHas)
{
    LineValues line;
    line.Quantity = 4;
    line.Price = 2.5;
    // The 0 makes the field present, so the step may fill it with 4 x 2.5 = 10. Amount is left
    // empty and must stay so.
    line.SaleAmount = 0;
    const CalcResult result = DetailCalc(line, QStringLiteral("Quantity"));
    EXPECT_EQ(result.assigned, QStringList{QStringLiteral("SaleAmount")});
    EXPECT_DOUBLE_EQ(*result.line.SaleAmount, 10);
    EXPECT_FALSE(result.line.Amount.has_value());
    EXPECT_TRUE(DetailCalc(line, QStringLiteral("Memo")).assigned.isEmpty());
}

TEST(TaxCalcTest, RateAndAmountOfTax)
{
    const CalcResult byAmount = TaxCalc(with(purchaseLine(), {{"TaxAmount", 6}}), QStringLiteral("TaxAmount"));
    expectValues(byAmount, {{"TaxRate", 6}, {"Amount", 106}, {"BuyAmount", 100}});

    // No rate can be worked out from a tax of 6 on an amount of 0, so the step must leave the line
    // alone instead of dividing.
    const LineValues zero = with(purchaseLine(), {{"BuyAmount", 0}, {"TaxAmount", 6}});
    expectUnchanged(TaxCalc(zero, QStringLiteral("TaxAmount")), zero);

    // A sales line has no BuyAmount, so the tax has to be taken from SaleAmount: 17 % of 100 is
    // 17, together 117.
    const CalcResult byRate = TaxCalc(with(salesLine(), {{"TaxRate", 17}}), QStringLiteral("TaxRate"));
    expectValues(byRate, {{"TaxAmount", 17}, {"Amount", 117}, {"SaleAmount", 100}});
}

TEST(CollateCalcTest, AmountIsPaidPlusAdjustment)
{
    LineValues line;
    line.NowCollated = 80.25;
    line.Adjust = -0.25;
    // Starting from 0 shows that the 80 comes from the step: 80.25 - 0.25.
    line.Amount = 0;
    expectValues(CollateCalc(line, QStringLiteral("Adjust")), {{"Amount", 80}});
    EXPECT_TRUE(CollateCalc(line, QStringLiteral("Memo")).assigned.isEmpty());
}

// The two factors point in opposite directions: 12 pieces make one box, but 10 boxes make one
// crate. A rate is therefore 12 for the piece and 1 / 10 for the crate.
GoodsUnits boxOfTwelve()
{
    GoodsUnits u;
    u.BaseUnit = QStringLiteral("box");
    u.SmallUnit = QStringLiteral("pc");
    u.BigUnit = QStringLiteral("crate");
    u.SmallUnitQty = 12;
    u.BigUnitQty = 10;
    u.SUBRefPrice = 4.5;
    u.SUSRefPrice = 6;
    u.BUBRefPrice = 480;
    u.BUSRefPrice = 600;
    return u;
}

// A rate of 0 marks a row in which the unit cannot be applied; its price, quantity and text
// columns are then not read.
struct UnitCase {
    const char* name;
    const char* unit;
    UnitPriceSide side;
    double bigUnitQty;
    double rate;
    double unitPrice;
    double unitQuantity;
    const char* mixUnit;
};

class UnitFieldsCases : public ::testing::TestWithParam<UnitCase> {};

// A unit change in both directions: into a package the rate, the package's price of the window's
// side (or the price per base unit kept, outside the trade windows), the quantity in the package;
// back to the base unit the line's price again.
TEST_P(UnitFieldsCases, FollowTheChosenUnit)
{
    const UnitCase& c = GetParam();
    GoodsUnits units = boxOfTwelve();
    // Lets a row take the crate's factor away while the goods still name the crate as a unit.
    units.BigUnitQty = c.bigUnitQty;
    LineValues line = purchaseLine();
    // A price of 48 differs from the 4.5 and 6 of the goods once divided by 12, so the piece rows
    // show which source the unit price came from.
    line.Price = 48;
    // Only the unit name changes before the call; rate, unit price, unit quantity and text still
    // belong to the box.
    line.Unit = QString::fromUtf8(c.unit);
    const CalcResult result = UnitFieldsForUnit(line, units, c.side);
    if (c.rate == 0) {
        EXPECT_TRUE(result.assigned.isEmpty());
        return;
    }
    // List equality includes the order, so UnitPrice must come before UnitQuantity. Price and
    // Quantity are absent: choosing a unit does not touch them here, even when 4.5 x 12 = 54
    // differs from the line's 48.
    EXPECT_EQ(result.assigned, (QStringList{QStringLiteral("UnitRate"), QStringLiteral("UnitPrice"), QStringLiteral("UnitQuantity"),
                                            QStringLiteral("MixUnit")}));
    EXPECT_DOUBLE_EQ(*result.line.UnitRate, c.rate);
    EXPECT_DOUBLE_EQ(*result.line.UnitPrice, c.unitPrice);
    EXPECT_DOUBLE_EQ(*result.line.UnitQuantity, c.unitQuantity);
    EXPECT_EQ(*result.line.MixUnit, QString::fromUtf8(c.mixUnit));
}

// Two boxes are 2 x 12 = 24 pieces or 2 x 0.1 = 0.2 crates. With side None the price is 48 / 12 =
// 4 a piece or 48 / 0.1 = 480 a crate.
INSTANTIATE_TEST_SUITE_P(
    Units, UnitFieldsCases,
    ::testing::Values(UnitCase{"SmallUnitPurchase", "pc", UnitPriceSide::Purchase, 10, 12, 4.5, 24, "24pc"},
                      UnitCase{"SmallUnitSales", "pc", UnitPriceSide::Sales, 10, 12, 6, 24, "24pc"},
                      UnitCase{"SmallUnitElsewhereKeepsThePrice", "pc", UnitPriceSide::None, 10, 12, 4, 24, "24pc"},
                      UnitCase{"BigUnitPurchase", "crate", UnitPriceSide::Purchase, 10, 0.1, 480, 0.2, "0.2crate"},
                      UnitCase{"BigUnitElsewhereKeepsThePrice", "crate", UnitPriceSide::None, 10, 0.1, 480, 0.2, "0.2crate"},
                      UnitCase{"BigUnitWithoutFactor", "crate", UnitPriceSide::Purchase, 0, 0, 0, 0, ""},
                      UnitCase{"BackToTheBaseUnit", "box", UnitPriceSide::Sales, 10, 1, 48, 2, "2box"},
                      UnitCase{"UnknownUnit", "kg", UnitPriceSide::Sales, 10, 0, 0, 0, ""}),
    [](const ::testing::TestParamInfo<UnitCase>& info) { return std::string(info.param.name); });

// Outside the trade windows the package price is the line's price over the rate, at the price
// decimals: a bottle of 0.85 makes a case of 24 cost 20.4.
TEST(UnitFieldsTest, PackagePriceAtThePriceDecimals)
{
    GoodsUnits units = boxOfTwelve();
    units.BigUnitQty = 24;
    LineValues line = with(purchaseLine(), {{"Price", 0.85}});
    line.Unit = QStringLiteral("crate");
    // With side None the goods' own crate price of 480 must not be used; 0.85 / (1/24) gives the
    // 20.4.
    const CalcResult result = UnitFieldsForUnit(line, units, UnitPriceSide::None);
    ASSERT_TRUE(result.line.UnitPrice.has_value());
    EXPECT_EQ(*result.line.UnitPrice, 20.4) << QString::number(*result.line.UnitPrice, 'g', 17).toStdString();
}

TEST(SyncUnitFieldsTest, UnitQuantityFollowsQuantity)
{
    // The rate of 1 is stale for a line in pieces. The result must take 12 from the goods' units,
    // give 3 x 12 = 36 and leave the price at 50.
    LineValues line = with(purchaseLine(), {{"Quantity", 3}, {"UnitRate", 1}});
    line.Unit = QStringLiteral("pc");
    const CalcResult small = SyncUnitFields(line, boxOfTwelve());
    expectValues(small, {{"UnitRate", 12}, {"UnitQuantity", 36}, {"Price", 50}});
    EXPECT_EQ(*small.line.MixUnit, QStringLiteral("36pc"));

    line.Unit = QStringLiteral("crate");
    line.Quantity = 1;
    GoodsUnits thirds = boxOfTwelve();
    // One box is then a third of a crate, which has no finite decimal form. The quantity is kept
    // at six decimals, and the text is built from that rounded value.
    thirds.BigUnitQty = 3;
    const CalcResult big = SyncUnitFields(line, thirds);
    expectValues(big, {{"UnitQuantity", 0.333333}});
    EXPECT_EQ(*big.line.MixUnit, QStringLiteral("0.333333crate"));
}

TEST(UnitRateOfTest, FactorsOfTheGoodsUnits)
{
    const GoodsUnits units = boxOfTwelve();
    EXPECT_EQ(UnitRateOf(units, QStringLiteral("box")), 1.0);
    EXPECT_EQ(UnitRateOf(units, QStringLiteral("pc")), 12.0);
    EXPECT_EQ(UnitRateOf(units, QStringLiteral("crate")), 0.1);
    // An unknown unit gives an empty result, not 0, so a caller has to test it before multiplying
    // or dividing by it.
    EXPECT_FALSE(UnitRateOf(units, QStringLiteral("kg")));
    GoodsUnits noSmall = units;
    // A package without a factor counts as unknown too, although its name still matches.
    noSmall.SmallUnitQty = 0;
    EXPECT_FALSE(UnitRateOf(noSmall, QStringLiteral("pc")));
}

TEST(NumberTextTest, ShortestWithoutGrouping)
{
    EXPECT_EQ(NumberText(24), QStringLiteral("24"));
    EXPECT_EQ(NumberText(0.2), QStringLiteral("0.2"));
    // Neither thousands separators nor an exponent may appear, which a six-digit general format
    // would produce as 1.23457e+06.
    EXPECT_EQ(NumberText(1234567), QStringLiteral("1234567"));
    EXPECT_EQ(NumberText(RoundQuantity(2.0 / 3)), QStringLiteral("0.666667"));
    // Money has four decimals, and a half in the fifth goes away from zero on both sides.
    EXPECT_DOUBLE_EQ(RoundMoney(1.00005), 1.0001);
    EXPECT_DOUBLE_EQ(RoundMoney(-2.00005), -2.0001);
}

} // namespace
