#pragma once

#include <QString>
#include <QVariant>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace lumora {

// Money as stored and compared: an exact count of ten-thousandths. Line arithmetic stays double;
// header totals, money comparisons and every money value written to the database pass through
// here, rounded half away from zero to 4 decimals.
class Currency {
public:
    static constexpr std::int64_t kScale = 10000;
    // The largest magnitude a money column (numeric(18,4)) holds.
    static constexpr double kLimit = 1e14;

    static bool inRange(double value) { return std::isfinite(value) && std::abs(value) < kLimit; }

    constexpr Currency() = default;
    // Throws std::out_of_range for a value no money column can hold (and NaN or infinity), rather
    // than wrapping it into a wrong amount.
    static Currency fromDouble(double value)
    {
        if (!inRange(value))
            throw std::out_of_range("amount out of range");
        // Round the scaled value after nudging by a few ulps, so 1.00005 (stored as 1.0000499…)
        // still rounds up as the typed decimal would.
        const double scaled = value * kScale;
        const double nudged = scaled + std::copysign(std::abs(scaled) * 4 * std::numeric_limits<double>::epsilon(), scaled);
        return fromUnits(static_cast<std::int64_t>(std::llround(nudged)));
    }
    static constexpr Currency fromUnits(std::int64_t units)
    {
        Currency c;
        c.m_units = units;
        return c;
    }
    // Null and unreadable values count as 0, as the system reads IsNull(amount,0).
    static Currency fromVariant(const QVariant& value)
    {
        bool ok = false;
        const double d = value.isNull() ? 0.0 : value.toDouble(&ok);
        return ok ? fromDouble(d) : Currency();
    }

    constexpr std::int64_t units() const { return m_units; }
    double toDouble() const { return static_cast<double>(m_units) / kScale; }
    // Fixed text with the given decimals (0..4), rounded half away from zero.
    QString toString(int decimals = 2) const
    {
        std::int64_t divisor = 1;
        for (int i = decimals; i < 4; ++i)
            divisor *= 10;
        const std::int64_t magnitude = (m_units < 0 ? -m_units : m_units);
        const std::int64_t rounded = (magnitude + divisor / 2) / divisor;
        std::int64_t unit = 1;
        for (int i = 0; i < decimals; ++i)
            unit *= 10;
        QString text = QString::number(rounded / unit);
        if (decimals > 0)
            text += QLatin1Char('.') + QStringLiteral("%1").arg(rounded % unit, decimals, 10, QLatin1Char('0'));
        return (m_units < 0 && rounded != 0) ? QLatin1Char('-') + text : text;
    }

    constexpr Currency operator-() const { return fromUnits(-m_units); }
    constexpr Currency operator+(Currency o) const { return fromUnits(m_units + o.m_units); }
    constexpr Currency operator-(Currency o) const { return fromUnits(m_units - o.m_units); }
    constexpr Currency& operator+=(Currency o)
    {
        m_units += o.m_units;
        return *this;
    }
    constexpr Currency& operator-=(Currency o)
    {
        m_units -= o.m_units;
        return *this;
    }
    constexpr auto operator<=>(const Currency&) const = default;
    constexpr Currency abs() const { return fromUnits(m_units < 0 ? -m_units : m_units); }
    constexpr bool isZero() const { return m_units == 0; }

private:
    std::int64_t m_units = 0;
};

// A money value ready to be written: rounded to 4 decimals, Null kept Null. A value out of range is
// passed on as it is, for the database to refuse.
inline QVariant roundMoney(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return value;
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (ok && !Currency::inRange(d))
        return value;
    return Currency::fromVariant(value).toDouble();
}

} // namespace lumora
