/*
 * Computes how the numbers of one goods line follow from a changed one, without touching a dataset
 * or database. Each public step wraps the incoming line in a Step, tests which field changed,
 * assigns the dependent values in order and returns the line with the names it assigned. Later
 * assignments in a step read the values set earlier, so their order is part of the arithmetic. A
 * step that cannot finish returns the original line with a note instead. The unit steps turn a
 * goods' package factors into a rate and derive the unit fields from it.
 */
#include "documents/lines/LineCalc.h"

#include <QLocale>

#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/core/Currency.h"

namespace lumora::documents::lines {

namespace {

struct NamedNumber {
    const char* name;
    LineNumber member;
};

// This one table drives reading a row, finding a member by name and recording assignments. A new
// number in LineValues needs an entry here, or currentValues will not read it and LineNumberMember
// will return null for it.
const std::array kNumbers{
    NamedNumber{"Quantity", &LineValues::Quantity},       NamedNumber{"UnitQuantity", &LineValues::UnitQuantity},
    NamedNumber{"UnitRate", &LineValues::UnitRate},       NamedNumber{"RealQuantity", &LineValues::RealQuantity},
    NamedNumber{"OrigPrice", &LineValues::OrigPrice},     NamedNumber{"Price", &LineValues::Price},
    NamedNumber{"UnitPrice", &LineValues::UnitPrice},     NamedNumber{"Discount", &LineValues::Discount},
    NamedNumber{"TaxRate", &LineValues::TaxRate},         NamedNumber{"TaxAmount", &LineValues::TaxAmount},
    NamedNumber{"BuyAmount", &LineValues::BuyAmount},     NamedNumber{"SaleAmount", &LineValues::SaleAmount},
    NamedNumber{"Amount", &LineValues::Amount},           NamedNumber{"CKPrice", &LineValues::CKPrice},
    NamedNumber{"CKAmount", &LineValues::CKAmount},       NamedNumber{"NowCollated", &LineValues::NowCollated},
    NamedNumber{"Adjust", &LineValues::Adjust},
};

bool is(const QString& changed, const char* name)
{
    return changed.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Infinity and NaN come back unchanged. For prices, 0.8499999999999999 is scaled to just under
// 850000, rounds to 850000 and returns as 0.85. The nudge takes the sign of the value, so negative
// numbers mirror positive ones.
double roundTo(double value, double scale)
{
    if (!std::isfinite(value))
        return value;
    const double scaled = value * scale;
    // A few ulps towards the outside, so a typed half (1.00005 stored as 1.0000499…) rounds up.
    const double nudged = scaled + std::copysign(std::abs(scaled) * 4 * std::numeric_limits<double>::epsilon(), scaled);
    return std::round(nudged) / scale;
}

// Builds one step's result: reads through `in`, assigns into `out` and records what it assigned.
class Step {
public:
    // The result starts as a copy of the line and is changed in place, so get returns a value
    // assigned earlier in the same step rather than the one that came in.
    explicit Step(const LineValues& line)
        : m_result{line, {}, CalcNote::Done, false}
    {
    }

    LineValues& line() { return m_result.line; }
    bool has(LineNumber member) const { return (m_result.line.*member).has_value(); }
    // An absent field reads as 0, so a line without TaxRate is calculated with no tax. Where 0
    // would be a wrong source, callers ask has first.
    double get(LineNumber member) const { return (m_result.line.*member).value_or(0.0); }
    // The factor to UnitQuantity; a Null rate is the base unit's.
    double rate() const { return m_result.line.UnitRate.value_or(1.0); }

    // Assigns where the line has the field.
    void set(LineNumber member, double value)
    {
        if (!has(member))
            return;
        m_result.line.*member = value;
        record(nameOf(member));
    }
    void setMixUnit(const QString& text)
    {
        if (!m_result.line.MixUnit)
            return;
        m_result.line.MixUnit = text;
        record(QStringLiteral("MixUnit"));
    }
    void setDiscountReset() { m_result.discountReset = true; }

    // X := Quantity × Price for each amount before tax the line has; TaxAmount and Amount from it.
    void recomputeAmounts()
    {
        // Price must already be final and rounded. Quantity 3 at Price 0.85 with a TaxRate of 13
        // gives 2.55 before tax, 0.3315 tax and an Amount of 2.8815. A line with neither amount
        // field keeps its TaxAmount and Amount.
        for (LineNumber x : {&LineValues::BuyAmount, &LineValues::SaleAmount}) {
            if (!has(x))
                continue;
            const double net = RoundMoney(get(&LineValues::Quantity) * get(&LineValues::Price));
            set(x, net);
            setTaxFrom(net);
        }
    }
    // TaxAmount and Amount from an amount before tax; Amount is their sum, so the three agree
    // to the cent once stored.
    void setTaxFrom(double net)
    {
        const double tax = RoundMoney(net * get(&LineValues::TaxRate) / 100.0);
        set(&LineValues::TaxAmount, tax);
        set(&LineValues::Amount, RoundMoney(net + tax));
    }
    void recomputeDiscount()
    {
        // Price 8.5 against OrigPrice 10 gives 85. Without an original price there is nothing to
        // compare with, so the discount counts as none.
        const double orig = get(&LineValues::OrigPrice);
        set(&LineValues::Discount, orig != 0.0 ? get(&LineValues::Price) / orig * 100.0 : 100.0);
    }
    void setCostAmount()
    {
        // Without this test a line that has CKAmount but no CKPrice would have its amount
        // overwritten with 0.
        if (has(&LineValues::CKPrice))
            set(&LineValues::CKAmount, RoundMoney(get(&LineValues::CKPrice) * get(&LineValues::Quantity)));
    }
    // UnitPrice := Price / UnitRate; false when the rate is 0.
    bool setUnitPrice()
    {
        // A line without UnitPrice needs no division, so a zero rate does not fail the step there.
        if (!has(&LineValues::UnitPrice))
            return true;
        if (rate() == 0.0)
            return false;
        set(&LineValues::UnitPrice, RoundPrice(get(&LineValues::Price) / rate()));
        return true;
    }

    // Ends the step early: the line as it came in, nothing assigned.
    CalcResult stop(const LineValues& original, CalcNote note)
    {
        // Everything assigned so far is dropped. The Price step, for example, has already set
        // Discount and the amounts when it meets a zero rate, and none of that may reach the row.
        return CalcResult{original, {}, note, false};
    }
    // Moves the result out, so this must be the last call on a Step.
    CalcResult done() { return std::move(m_result); }

private:
    static QString nameOf(LineNumber member)
    {
        for (const NamedNumber& n : kNumbers)
            if (n.member == member)
                return QLatin1String(n.name);
        return {};
    }
    void record(const QString& name)
    {
        // A field set twice keeps its first place in the write order but carries its last value,
        // since values are taken from the line and not from this list.
        if (!m_result.assigned.contains(name))
            m_result.assigned << name;
    }

    CalcResult m_result;
};

} // namespace

QStringList LineNumberFields()
{
    QStringList names;
    for (const NamedNumber& n : kNumbers)
        names << QLatin1String(n.name);
    return names;
}

// Unit and MixUnit are texts and give null as well, so a name from elsewhere must be checked
// before the pointer is used to reach a value.
LineNumber LineNumberMember(const QString& fieldName)
{
    for (const NamedNumber& n : kNumbers)
        if (is(fieldName, n.name))
            return n.member;
    return nullptr;
}

double RoundQuantity(double value)
{
    return roundTo(value, 1e6);
}

double RoundPrice(double value)
{
    return roundTo(value, std::pow(10.0, kPriceDecimals));
}

double RoundMoney(double value)
{
    // A value outside Currency's range is returned unrounded instead of being converted.
    return Currency::inRange(value) ? Currency::fromDouble(value).toDouble() : value;
}

QString NumberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The changed field is the source and the branch decides what follows from it. Where Price
// changes, it is settled before the amounts that depend on it. A name without a branch returns
// Done with nothing assigned.
CalcResult DetailCalc(const LineValues& line, const QString& changed, const CalcOptions& options)
{
    Step s(line);
    const auto quantity = [&s] { return s.get(&LineValues::Quantity); };

    if (is(changed, "Quantity")) {
        if (quantity() == 0.0 && !options.stockCount)
            return s.stop(line, CalcNote::QuantityZero);
        s.recomputeAmounts();
        s.setCostAmount();
    } else if (is(changed, "Price")) {
        s.recomputeDiscount();
        s.recomputeAmounts();
        if (!s.setUnitPrice())
            return s.stop(line, CalcNote::DivisionByZero);
    } else if (is(changed, "UnitQuantity")) {
        if (s.rate() == 0.0)
            return s.stop(line, CalcNote::DivisionByZero);
        const double base = RoundQuantity(s.get(&LineValues::UnitQuantity) / s.rate());
        // With a rate of 1/24, a typed 2 becomes 48 base units. In the stock count they go to
        // RealQuantity, and the amounts below still use the unchanged Quantity.
        s.set(options.stockCount ? &LineValues::RealQuantity : &LineValues::Quantity, base);
        if (s.line().Unit)
            s.setMixUnit(NumberText(s.get(&LineValues::UnitQuantity)) + *s.line().Unit);
        s.recomputeAmounts();
        s.setCostAmount();
    } else if (is(changed, "UnitPrice")) {
        // Price is rounded before Discount and the amounts use it, so they agree with the price
        // that is stored: 20.4 at a rate of 1/24 counts as 0.85.
        s.set(&LineValues::Price, RoundPrice(s.get(&LineValues::UnitPrice) * s.rate()));
        s.recomputeDiscount();
        s.recomputeAmounts();
    } else if (is(changed, "Discount")) {
        // Putting Discount back to 100 comes before the price is worked out, so Price returns to
        // OrigPrice in the same step.
        if (!options.discountable && s.get(&LineValues::Discount) != 100.0) {
            s.set(&LineValues::Discount, 100.0);
            s.setDiscountReset();
        }
        // A Discount of 0 does not make the goods free: Price stays as it is and Discount goes
        // back to 100.
        if (s.get(&LineValues::Discount) != 0.0)
            s.set(&LineValues::Price, RoundPrice(s.get(&LineValues::OrigPrice) * s.get(&LineValues::Discount) / 100.0));
        else
            s.set(&LineValues::Discount, 100.0);
        s.recomputeAmounts();
        if (!s.setUnitPrice())
            return s.stop(line, CalcNote::DivisionByZero);
    } else if (is(changed, "BuyAmount") || is(changed, "SaleAmount")) {
        if (quantity() == 0.0)
            return s.stop(line, CalcNote::QuantityZero);
        const LineNumber x = is(changed, "BuyAmount") ? &LineValues::BuyAmount : &LineValues::SaleAmount;
        // The typed amount stays the base for tax and is not rebuilt from the rounded price. For
        // 10000 over a Quantity of 30000, Price is 0.333333, and multiplying back would give
        // 9999.99.
        const double net = s.get(x);
        s.set(&LineValues::Price, RoundPrice(net / quantity()));
        // Unlike a typed Price, a typed amount leaves Discount alone when there is no OrigPrice.
        if (s.get(&LineValues::OrigPrice) != 0.0)
            s.recomputeDiscount();
        s.setTaxFrom(net);
        if (!s.setUnitPrice())
            return s.stop(line, CalcNote::DivisionByZero);
    } else if (is(changed, "Amount")) {
        const double factor = s.get(&LineValues::TaxRate) / 100.0 + 1.0;
        // Written as a negated comparison so that NaN is refused too. The factor stops being
        // positive at a TaxRate of -100 or below, so smaller negative rates pass.
        if (!(factor > 0.0))
            return s.stop(line, CalcNote::TaxRateNotPositive);
        if (quantity() == 0.0)
            return s.stop(line, CalcNote::DivisionByZero);
        const double amount = s.get(&LineValues::Amount);
        const double net = amount / factor;
        s.set(&LineValues::Price, RoundPrice(net / quantity()));
        for (LineNumber x : {&LineValues::BuyAmount, &LineValues::SaleAmount}) {
            if (!s.has(x))
                continue;
            const double rounded = RoundMoney(net);
            s.set(x, rounded);
            // Tax is the remainder, not a product, so both parts add up to the typed Amount. An
            // Amount of 100 at 13 per cent gives 88.4956 before tax and 11.5044 tax.
            s.set(&LineValues::TaxAmount, RoundMoney(amount - rounded));
        }
        if (!s.setUnitPrice())
            return s.stop(line, CalcNote::DivisionByZero);
    }
    return s.done();
}

CalcResult TaxCalc(const LineValues& line, const QString& changed)
{
    Step s(line);
    for (LineNumber x : {&LineValues::BuyAmount, &LineValues::SaleAmount}) {
        if (!s.has(x))
            continue;
        const double net = s.get(x);
        if (is(changed, "TaxRate")) {
            s.setTaxFrom(net);
        } else if (is(changed, "TaxAmount") && net != 0.0) {
            // A tax of 13 on 100 gives a TaxRate of 13. The rate is not rounded, so a later
            // calculation from it comes back to the typed tax as closely as a double allows.
            const double tax = s.get(&LineValues::TaxAmount);
            s.set(&LineValues::TaxRate, tax / net * 100.0);
            s.set(&LineValues::Amount, RoundMoney(net + tax));
        }
    }
    return s.done();
}

CalcResult CollateCalc(const LineValues& line, const QString& changed)
{
    Step s(line);
    // Amount is assigned only where the line has it, and an absent summand counts as 0.
    if (is(changed, "NowCollated") || is(changed, "Adjust"))
        s.set(&LineValues::Amount, RoundMoney(s.get(&LineValues::NowCollated) + s.get(&LineValues::Adjust)));
    return s.done();
}

// Unit names must match exactly, including case. The isEmpty tests keep a blank Unit from matching
// a package the goods does not have.
std::optional<double> UnitRateOf(const GoodsUnits& units, const QString& unit)
{
    if (unit == units.BaseUnit)
        return 1.0;
    if (!units.SmallUnit.isEmpty() && unit == units.SmallUnit)
        return units.SmallUnitQty != 0.0 ? std::optional<double>(units.SmallUnitQty) : std::nullopt;
    if (!units.BigUnit.isEmpty() && unit == units.BigUnit)
        return units.BigUnitQty != 0.0 ? std::optional<double>(1.0 / units.BigUnitQty) : std::nullopt;
    return std::nullopt;
}

// Without a rate the step still ends as Done, with nothing assigned, so callers cannot tell an
// unknown unit from the note.
CalcResult UnitFieldsForUnit(const LineValues& line, const GoodsUnits& units, UnitPriceSide side)
{
    Step s(line);
    const QString unit = line.Unit.value_or(QString());
    const std::optional<double> rate = UnitRateOf(units, unit);
    if (!rate)
        return s.done();
    const double price = s.get(&LineValues::Price);
    // Dividing by the rate keeps the value of the goods: Price 0.85 at 1/24 becomes 20.4 for the
    // package. For a package on the purchase or sales side the reference price replaces this, even
    // when it is 0.
    double unitPrice = RoundPrice(price / *rate);
    if (unit != units.BaseUnit && side != UnitPriceSide::None) {
        const bool small = unit == units.SmallUnit;
        if (side == UnitPriceSide::Purchase)
            unitPrice = small ? units.SUBRefPrice : units.BUBRefPrice;
        else
            unitPrice = small ? units.SUSRefPrice : units.BUSRefPrice;
    }
    // UnitRate has to be assigned before UnitPrice and UnitQuantity. Their writes can run
    // DetailCalc, which reads the rate from the row and would otherwise calculate with the
    // previous unit's.
    s.set(&LineValues::UnitRate, *rate);
    s.set(&LineValues::UnitPrice, unitPrice);
    const double unitQuantity = RoundQuantity(s.get(&LineValues::Quantity) * *rate);
    s.set(&LineValues::UnitQuantity, unitQuantity);
    s.setMixUnit(NumberText(unitQuantity) + unit);
    return s.done();
}

CalcResult SyncUnitFields(const LineValues& line, const GoodsUnits& units)
{
    Step s(line);
    const QString unit = line.Unit.value_or(QString());
    const std::optional<double> rate = UnitRateOf(units, unit);
    if (!rate)
        return s.done();
    // Quantity 36 with 24 to the package gives 1.5, and MixUnit shows that number followed by the
    // unit name. Quantity itself is not assigned, so the typed value stays exact.
    const double unitQuantity = RoundQuantity(s.get(&LineValues::Quantity) * *rate);
    s.set(&LineValues::UnitRate, *rate);
    s.setMixUnit(NumberText(unitQuantity) + unit);
    s.set(&LineValues::UnitQuantity, unitQuantity);
    return s.done();
}

} // namespace lumora::documents::lines
