/*
 * Writes amounts and numbers out in words, in Chinese capital numerals or in English. Money is
 * first rounded to whole cents as an integer, so the units and the cents come from the same
 * rounded figure. The Chinese side cuts the digits into groups of four and works on decimal text;
 * the English side cuts the integer into groups of three and recurses on the remainder. In both,
 * the helpers return an empty text for a zero group, and their callers rely on that to leave it
 * out.
 */
#include "framework/words/AmountInWords.h"

#include <QStringList>

#include <array>
#include <cmath>
#include <limits>

namespace lumora {

namespace {

const std::array<QString, 10> kDigits = {
    QStringLiteral("零"), QStringLiteral("壹"), QStringLiteral("贰"), QStringLiteral("叁"), QStringLiteral("肆"),
    QStringLiteral("伍"), QStringLiteral("陆"), QStringLiteral("柒"), QStringLiteral("捌"), QStringLiteral("玖"),
};
const QString kZero = QStringLiteral("零");

// Amounts of 10^15 and more are beyond exact cents in a double.
constexpr double kCentLimit = 1e15;

// Cents of an amount, half away from zero. The nudge of a few ulps makes a typed 1.005 (stored as
// 1.00499…) round up like the decimal it stands for.
std::int64_t roundToCents(double magnitude)
{
    const double scaled = magnitude * 100;
    return std::llround(scaled + scaled * 4 * std::numeric_limits<double>::epsilon());
}

// The character must be an ASCII digit, as it becomes the index without a check.
QString digit(QChar c)
{
    return kDigits[static_cast<std::size_t>(c.unicode() - u'0')];
}

// One group of up to four digits; 0 gives an empty text.
QString groupText(int value)
{
    const int d1 = value / 1000 % 10, d2 = value / 100 % 10, d3 = value / 10 % 10, d4 = value % 10;
    // A zero between digits is spoken once: 1005 gets 零 from the empty hundreds and nothing from
    // the tens, giving 壹仟零伍.
    QString thousands = d1 ? kDigits[d1] + QStringLiteral("仟") : QString();
    QString hundreds = d2 ? kDigits[d2] + QStringLiteral("佰") : (d1 ? kZero : QString());
    QString tens;
    // 10 to 19 standing alone drop the leading one: 12 is 拾贰, but 112 is 壹佰壹拾贰.
    if (d3)
        tens = (d1 == 0 && d2 == 0 && d3 == 1) ? QStringLiteral("拾") : kDigits[d3] + QStringLiteral("拾");
    else if (d2)
        tens = kZero;
    QString units = d4 ? kDigits[d4] : QString();
    // Takes back the 零 set above when nothing follows it: 1000 is 壹仟 and 1200 is 壹仟贰佰.
    if (value % 1000 == 0)
        hundreds.clear(), tens.clear(), units.clear();
    else if (value % 100 == 0)
        tens.clear(), units.clear();
    else if (value % 10 == 0)
        units.clear();
    return thousands + hundreds + tens + units;
}

// The last group after 万 or 亿: led by 零 when below 1000.
QString lowGroupText(int value)
{
    if (value == 0)
        return {};
    return value < 1000 ? kZero + groupText(value) : groupText(value);
}

// The whole part, a text of digits without leading zeros.
QString wholeText(const QString& w)
{
    const int n = static_cast<int>(w.size());
    if (n <= 4) {
        const int value = w.toInt();
        return value == 0 ? kZero : groupText(value);
    }
    // Up to eight digits split before the last four: 120005 becomes "12" and 5, read as 拾贰万零伍.
    if (n <= 8)
        return wholeText(w.left(n - 4)) + QStringLiteral("万") + lowGroupText(w.right(4).toInt());
    // The part above the last eight digits goes through this function again, so it may itself hold
    // 万 or 亿.
    QString text = wholeText(w.left(n - 8)) + QStringLiteral("亿");
    const int middle = w.mid(n - 8, 4).toInt();
    const int low = w.right(4).toInt();
    if (middle != 0)
        text += (middle < 1000 ? kZero : QString()) + groupText(middle) + QStringLiteral("万");
    else if (low >= 1000)
        text += kZero;
    return text + lowGroupText(low);
}

// Plain decimal text of a non-negative value with up to 15 significant digits, never with an
// exponent.
QString plainDecimalText(double magnitude)
{
    // Fifteen digits hide the binary noise of a double, but this format turns to an exponent for
    // very small and very large values, which are then written again in fixed form: 0.00001234
    // first comes out as 1.234e-05.
    QString text = QString::number(magnitude, 'g', 15);
    if (!text.contains(QLatin1Char('e')))
        return text;
    text = QString::number(magnitude, 'f', magnitude < 1 ? 15 : 0);
    // Zeros are cut only behind a decimal point; in a large whole number they are part of the
    // value.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

const std::array<const char*, 20> kSmall = {"", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight",
                                            "Nine", "Ten", "Eleven", "Twelve", "Thirteen", "Fourteen", "Fifteen",
                                            "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
// The first two entries are blank because numbers below 20 come from kSmall.
const std::array<const char*, 10> kTens = {"", "", "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy",
                                           "Eighty", "Ninety"};
const std::array<const char*, 5> kScales = {"", "Thousand", "Million", "Billion", "Trillion"};

} // namespace

// Mode 0 reads the value as money with 元, 角 and 分; any other mode reads it as a plain number with
// its decimals spoken digit by digit after 点, so 12.05 is 拾贰点零伍.
QString NumberToChineseCapital(int mode, double value)
{
    const bool money = mode == 0;
    const double magnitude = std::fabs(value);
    QString whole;
    QString decimals;
    if (money && magnitude < kCentLimit) {
        const std::int64_t cents = roundToCents(magnitude);
        whole = QString::number(cents / 100);
        // The decimals are either empty or exactly two digits, padded so that 5 cents is "05"; the
        // 角 and 分 steps below index both places.
        if (cents % 100 != 0)
            decimals = QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
        if (cents == 0)
            return QStringLiteral("零元整"); // no sign on an amount that rounds to nothing
    } else {
        // From kCentLimit on, money is stated in whole units without cents.
        const QString text = money ? QString::number(magnitude, 'f', 0) : plainDecimalText(magnitude);
        const int point = static_cast<int>(text.indexOf(QLatin1Char('.')));
        whole = point < 0 ? text : text.left(point);
        if (point >= 0) {
            decimals = text.mid(point + 1);
            if (decimals.count(QLatin1Char('0')) == decimals.size())
                decimals.clear();
        }
    }
    const QString sign = value < 0 ? QStringLiteral("负") : QString();
    const QString wholeWords = wholeText(whole);

    if (!money) {
        if (decimals.isEmpty())
            return sign + wholeWords;
        QString digits;
        for (QChar c : decimals)
            digits += digit(c);
        return sign + wholeWords + QStringLiteral("点") + digits;
    }
    if (decimals.isEmpty())
        return sign + wholeWords + QStringLiteral("元整");
    QString decimalWords;
    if (decimals[0] != QLatin1Char('0'))
        decimalWords += digit(decimals[0]) + QStringLiteral("角");
    else if (wholeWords != kZero)
        decimalWords += kZero;
    if (decimals[1] != QLatin1Char('0'))
        decimalWords += digit(decimals[1]) + QStringLiteral("分");
    if (wholeWords == kZero)
        return sign + decimalWords;
    return sign + wholeWords + QStringLiteral("元") + decimalWords;
}

QString AmountToChinese(double amount)
{
    return NumberToChineseCapital(0, amount);
}

QString HundredsToEnglishWords(int n)
{
    // The empty text for zero lets callers drop the " and " before a missing rest.
    if (n <= 0)
        return {};
    if (n >= 100) {
        // 342 splits into 3 and 42: "Three Hundred and Forty Two".
        QString words = HundredsToEnglishWords(n / 100) + QStringLiteral(" Hundred");
        const QString rest = HundredsToEnglishWords(n % 100);
        return rest.isEmpty() ? words : words + QStringLiteral(" and ") + rest;
    }
    if (n < 20)
        return QString::fromLatin1(kSmall[static_cast<std::size_t>(n)]);
    QString words = QString::fromLatin1(kTens[static_cast<std::size_t>(n / 10)]);
    if (n % 10)
        words += QLatin1Char(' ') + QString::fromLatin1(kSmall[static_cast<std::size_t>(n % 10)]);
    return words;
}

QString NumberToEnglishWords(std::int64_t n)
{
    if (n < 1)
        return {};
    std::int64_t power = 1'000'000'000'000;
    int k = 4;
    // Stops at the largest scale not above n. For 12345 that is 1000 with k = 1, giving "Twelve
    // Thousand" and then the words of 345.
    while (k > 0 && n < power) {
        power /= 1000;
        --k;
    }
    QString words = HundredsToEnglishWords(static_cast<int>(n / power));
    if (k > 0)
        words += QLatin1Char(' ') + QString::fromLatin1(kScales[static_cast<std::size_t>(k)]);
    // The remainder is smaller than power, so the recursion ends; below 1000 power is 1 and the
    // remainder is 0.
    const QString rest = NumberToEnglishWords(n % power);
    return rest.isEmpty() ? words : words + QStringLiteral(" and ") + rest;
}

QString AmountToEnglish(const QString& unit, const QString& subUnit, double amount)
{
    const QString unitWord = unit.isEmpty() ? QStringLiteral("Yuan") : unit;
    const QString subUnitWord = subUnit.isEmpty() ? QStringLiteral("Fen") : subUnit;
    // Rounded without the sign: 1234.05 gives 123405 cents, read as "One Thousand and Two Hundred
    // and Thirty Four Yuan and Five Fen" with the default units.
    const std::int64_t cents = roundToCents(std::fabs(amount));
    // Every amount is stated in full: nothing whole is "Zero", never left blank.
    const QString wholeWords = cents / 100 == 0 ? QStringLiteral("Zero") : NumberToEnglishWords(cents / 100);
    QString text = wholeWords + QLatin1Char(' ') + unitWord;
    const QString centWords = NumberToEnglishWords(cents % 100);
    if (!centWords.isEmpty())
        text += QStringLiteral(" and ") + centWords + QLatin1Char(' ') + subUnitWord;
    // An amount that rounds to nothing gets no sign: -0.001 is "Zero Yuan".
    if (amount < 0 && cents != 0)
        text = QStringLiteral("Minus ") + text;
    return text;
}

QString ChangeToCh(double amount)
{
    return AmountToChinese(amount);
}

QString ChangeToEn(double amount, const QString& unit, const QString& subUnit)
{
    // The amount comes first in this function but last in AmountToEnglish.
    return AmountToEnglish(unit, subUnit, amount);
}

} // namespace lumora
