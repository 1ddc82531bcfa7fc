/*
 * Checks how amounts are written out in words, as Chinese capital numerals and as English. Amounts
 * arrive as double, so the cases dwell on rounding to the cent, on the sign, and on zeros that are
 * either read or left out. AmountToChinese and ChangeToCh must agree on each case, and so must
 * AmountToEnglish and ChangeToEn, although that pair takes its arguments in a different order. The
 * Chinese amounts are groups of values fed to one parameterised test; the other tests loop over
 * tables.
 */
#include "framework/words/AmountInWords.h"

#include <gtest/gtest.h>

namespace {

using namespace lumora;

struct ChineseCase {
    double amount;
    const char* words;
};

void PrintTo(const ChineseCase& c, std::ostream* os)
{
    *os << c.amount;
}

class AmountToChineseTest : public ::testing::TestWithParam<ChineseCase> {};

// Readable, stable case names: 1234.56 -> "1234p56", -8.5 -> "minus8p5".
std::string caseName(const ::testing::TestParamInfo<ChineseCase>& info)
{
    // Three decimals keep the finest amounts apart, such as 0.994 and -0.004. Fewer would round
    // them and could make two names in a group equal.
    std::string name = QString::number(info.param.amount, 'f', 3).toStdString();
    // The point stops this loop, so zeros of the whole part survive: "20000.000" becomes "20000."
    // and then "20000".
    while (name.back() == '0')
        name.pop_back();
    if (name.back() == '.')
        name.pop_back();
    std::string out;
    // Test names may not hold a point or a minus sign, so both are spelled out.
    for (char c : name)
        out += c == '-' ? std::string("minus") : c == '.' ? std::string("p") : std::string(1, c);
    return out;
}

TEST_P(AmountToChineseTest, WritesCapitalNumerals)
{
    EXPECT_EQ(AmountToChinese(GetParam().amount), QString::fromUtf8(GetParam().words)) << GetParam().amount;
    EXPECT_EQ(ChangeToCh(GetParam().amount), QString::fromUtf8(GetParam().words));
}

// Zeros between digits are read once, however many there are, and zeros at the end of a group are
// not read: 1001 has a single 零 and 1100 has none. A group that begins with ten drops the 壹, as in
// 15 and at the end of 10011, while 1010 keeps it.
INSTANTIATE_TEST_SUITE_P(Whole, AmountToChineseTest,
                         ::testing::Values(ChineseCase{0, "零元整"}, ChineseCase{10, "拾元整"}, ChineseCase{15, "拾伍元整"},
                                           ChineseCase{101, "壹佰零壹元整"}, ChineseCase{1001, "壹仟零壹元整"},
                                           ChineseCase{1010, "壹仟零壹拾元整"}, ChineseCase{1100, "壹仟壹佰元整"},
                                           ChineseCase{11000, "壹万壹仟元整"}, ChineseCase{20000, "贰万元整"},
                                           ChineseCase{1000000, "壹佰万元整"}, ChineseCase{10011, "壹万零拾壹元整"},
                                           ChineseCase{10500, "壹万零伍佰元整"}),
                         caseName);

// The digits are read in groups of four. An empty group gets no unit of its own: 100001000 goes
// from 亿 straight to 零壹仟. 1200000000000 is 12000 times 亿, so 万 appears inside the count of 亿.
INSTANTIATE_TEST_SUITE_P(HundredMillions, AmountToChineseTest,
                         ::testing::Values(ChineseCase{123456789, "壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元整"},
                                           ChineseCase{100001000, "壹亿零壹仟元整"},
                                           ChineseCase{105000000, "壹亿零伍佰万元整"},
                                           ChineseCase{110000000, "壹亿壹仟万元整"},
                                           ChineseCase{100000005, "壹亿零伍元整"},
                                           ChineseCase{1200000000000.0, "壹万贰仟亿元整"}),
                         caseName);

// Without a whole part neither 零元 nor a leading 零 is written, so 0.05 is 伍分, whereas 1.05 needs
// the 零 before 伍分. 整 closes just those amounts that have no cents.
INSTANTIATE_TEST_SUITE_P(Cents, AmountToChineseTest,
                         ::testing::Values(ChineseCase{1234.56, "壹仟贰佰叁拾肆元伍角陆分"}, ChineseCase{1.05, "壹元零伍分"},
                                           ChineseCase{0.05, "伍分"}, ChineseCase{0.5, "伍角"},
                                           ChineseCase{0.56, "伍角陆分"}, ChineseCase{20.3, "贰拾元叁角"}),
                         caseName);

// Halves go up by their decimal value: 1.005 is stored slightly below itself and still has to give
// 1.01. 3.999 carries into the whole part. The sign is decided after rounding, so -0.004 is plain
// zero without 负.
INSTANTIATE_TEST_SUITE_P(SignAndRounding, AmountToChineseTest,
                         ::testing::Values(ChineseCase{-8.5, "负捌元伍角"}, ChineseCase{-1234.56, "负壹仟贰佰叁拾肆元伍角陆分"},
                                           ChineseCase{3.999, "肆元整"}, ChineseCase{1.005, "壹元零壹分"},
                                           ChineseCase{2.675, "贰元陆角捌分"}, ChineseCase{0.994, "玖角玖分"},
                                           ChineseCase{-0.004, "零元整"}),
                         caseName);

TEST(NumberToChineseCapital, PlainNumberModeReadsEveryDecimalDigit)
{
    // With mode 1 there is no currency unit and no 整. Each decimal digit is read alone, zeros
    // included, and a zero whole part is written: -0.05 is 负零点零伍.
    const struct {
        double value;
        const char* words;
    } cases[] = {{0, "零"}, {12, "拾贰"}, {3.14159, "叁点壹肆壹伍玖"}, {-0.05, "负零点零伍"}, {10011, "壹万零拾壹"}, {2.5, "贰点伍"}};
    for (const auto& c : cases)
        EXPECT_EQ(NumberToChineseCapital(1, c.value), QString::fromUtf8(c.words)) << c.value;
}

TEST(NumberToEnglishWords, ScalesJoinedWithAnd)
{
    // "and" joins the hundreds to the rest and one scale to the next, and empty groups are
    // skipped: 2000000001 is "Two Billion and One". Zero gives an empty text, so a caller that
    // wants a word for it must supply one.
    const struct {
        std::int64_t n;
        const char* words;
    } cases[] = {{0, ""},
                 {7, "Seven"},
                 {19, "Nineteen"},
                 {20, "Twenty"},
                 {45, "Forty Five"},
                 {100, "One Hundred"},
                 {115, "One Hundred and Fifteen"},
                 {1001, "One Thousand and One"},
                 {1000000, "One Million"},
                 {2000000001, "Two Billion and One"},
                 {3000000000000, "Three Trillion"}};
    for (const auto& c : cases)
        EXPECT_EQ(NumberToEnglishWords(c.n), QString::fromLatin1(c.words)) << c.n;
    EXPECT_EQ(HundredsToEnglishWords(0), QString());
    EXPECT_EQ(HundredsToEnglishWords(999), QStringLiteral("Nine Hundred and Ninety Nine"));
}

// Every amount is stated in full, its whole part included when it is nothing, in one currency's
// words throughout.
TEST(AmountToEnglish, WholePartUnitAndRoundedCents)
{
    // The amount is rounded before it is split, so 19.999 becomes 20.00 and has no cents to state.
    // Minus is kept for -0.5 although its whole part is zero, and dropped for -0.001, which rounds
    // to nothing. Empty unit names stand for Yuan and Fen.
    const struct {
        double amount;
        const char* unit;
        const char* subUnit;
        const char* words;
    } cases[] = {
        {1234.56, "Dollars", "Cents", "One Thousand and Two Hundred and Thirty Four Dollars and Fifty Six Cents"},
        {1234, "Dollars", "Cents", "One Thousand and Two Hundred and Thirty Four Dollars"},
        {0.5, "Dollars", "Cents", "Zero Dollars and Fifty Cents"},
        {0, "Dollars", "Cents", "Zero Dollars"},
        {0.29, "Dollars", "Cents", "Zero Dollars and Twenty Nine Cents"}, // 0.29 * 100 is 28.999…
        {19.999, "Dollars", "Cents", "Twenty Dollars"},
        {10000, "Dollars", "Cents", "Ten Thousand Dollars"},
        {-12.5, "Dollars", "Cents", "Minus Twelve Dollars and Fifty Cents"},
        {-0.5, "Dollars", "Cents", "Minus Zero Dollars and Fifty Cents"},
        {0, "Yuan", "Fen", "Zero Yuan"},
        {0.2, "Yuan", "Fen", "Zero Yuan and Twenty Fen"},
        {-0.5, "Yuan", "Fen", "Minus Zero Yuan and Fifty Fen"},
        {-0.001, "Yuan", "Fen", "Zero Yuan"},
        {-3, "Yuan", "Fen", "Minus Three Yuan"},
        {0.2, "", "", "Zero Yuan and Twenty Fen"},
        {7.05, "", "", "Seven Yuan and Five Fen"},
    };
    for (const auto& c : cases) {
        const QString unit = QString::fromLatin1(c.unit);
        const QString subUnit = QString::fromLatin1(c.subUnit);
        EXPECT_EQ(AmountToEnglish(unit, subUnit, c.amount), QString::fromLatin1(c.words)) << c.amount << " " << c.unit;
        EXPECT_EQ(ChangeToEn(c.amount, unit, subUnit), QString::fromLatin1(c.words));
    }
}

} // namespace
