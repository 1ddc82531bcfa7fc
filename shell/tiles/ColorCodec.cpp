/*
 * Translates colours between a 32-bit stored value, its text and a QColor. Reading goes from text
 * to value to QColor through StringToColor and ColorToQColor; writing goes back through
 * ColorFromQColor and ColorToString. Both text functions use one name table, so a name that is
 * written can be read again. System colours are resolved against the application palette on the
 * way to a QColor, and the way back gives plain red, green and blue or clNone.
 */
#include "shell/tiles/ColorCodec.h"

#include "platform/ini/IniFile.h"

#include <QGuiApplication>
#include <QPalette>


namespace lumora::shell {

namespace {

struct NamedColor {
    const char* name;
    quint32 value;
};

// High byte that marks a system colour. The low byte is then the index for systemColorOf: clWindow
// is 0xFF000005, so its index is 5.
constexpr quint32 systemColor = 0xFF000000u;

// In the order the names are looked up: the first name of a value wins.
constexpr NamedColor namedColors[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clActiveBorder", systemColor | 10},
    {"clActiveCaption", systemColor | 2},
    {"clAppWorkSpace", systemColor | 12},
    {"clBackground", systemColor | 1},
    {"clBtnFace", systemColor | 15},
    {"clBtnHighlight", systemColor | 20},
    {"clBtnShadow", systemColor | 16},
    {"clBtnText", systemColor | 18},
    {"clCaptionText", systemColor | 9},
    {"clDefault", 0x20000000},
    {"clGradientActiveCaption", systemColor | 27},
    {"clGradientInactiveCaption", systemColor | 28},
    {"clGrayText", systemColor | 17},
    {"clHighlight", systemColor | 13},
    {"clHighlightText", systemColor | 14},
    {"clHotLight", systemColor | 26},
    {"clInactiveBorder", systemColor | 11},
    {"clInactiveCaption", systemColor | 3},
    {"clInactiveCaptionText", systemColor | 19},
    {"clInfoBk", systemColor | 24},
    {"clInfoText", systemColor | 23},
    {"clMenu", systemColor | 4},
    {"clMenuBar", systemColor | 30},
    {"clMenuHighlight", systemColor | 29},
    {"clMenuText", systemColor | 7},
    {"clNone", 0x1FFFFFFF},
    {"clScrollBar", systemColor | 0},
    {"clWindow", systemColor | 5},
    {"clWindowFrame", systemColor | 6},
    {"clWindowText", systemColor | 8},
    {"cl3DDkShadow", systemColor | 21},
    {"cl3DLight", systemColor | 22},
};

// Several indexes share one palette role, and those without a case, such as 15 for clBtnFace, take
// the Button colour. The palette is read on each call, so a QColor obtained earlier does not
// follow a later palette change.
QColor systemColorOf(int index)
{
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
    case 5: case 24: return palette.color(QPalette::Base);
    case 7: case 8: case 18: case 23: return palette.color(QPalette::Text);
    case 9: case 14: return palette.color(QPalette::HighlightedText);
    case 2: case 13: case 26: case 27: case 29: return palette.color(QPalette::Highlight);
    case 16: case 21: return palette.color(QPalette::Dark);
    case 17: return palette.color(QPalette::PlaceholderText);
    case 20: case 22: return palette.color(QPalette::Light);
    default: return palette.color(QPalette::Button);
    }
}

} // namespace

QString ColorToString(ColorValue color)
{
    // System colours are negative as ColorValue; the unsigned cast lets them match the table's
    // values.
    const auto value = static_cast<quint32>(color);
    for (const NamedColor& named : namedColors)
        if (named.value == value)
            return QString::fromLatin1(named.name);
    return QStringLiteral("$%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<ColorValue> StringToColor(const QString& text)
{
    const QString trimmed = text.trimmed();
    for (const NamedColor& named : namedColors)
        if (trimmed.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
            return static_cast<ColorValue>(named.value);

    QString digits = trimmed;
    bool negative = false;
    if (digits.startsWith(QLatin1Char('-'))) {
        negative = true;
        digits.remove(0, 1);
    }
    int base = 10;
    if (digits.startsWith(QLatin1Char('$'))) {
        base = 16;
        digits.remove(0, 1);
    } else if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        digits.remove(0, 2);
    }
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 number = digits.toLongLong(&ok, base);
    // Hexadecimal may use all 32 bits, but a positive decimal must fit a signed 32-bit value:
    // "$FF00000F" is accepted and "4278190095" is not, while "-16777201" gives the same bits as
    // the first.
    if (!ok || number > 0xFFFFFFFFLL || (base == 10 && number > 0x7FFFFFFF && !negative))
        return std::nullopt;
    const auto bits = static_cast<quint32>(negative ? -number : number);
    return static_cast<ColorValue>(bits);
}

ColorValue ColorFromQColor(const QColor& color)
{
    if (!color.isValid())
        return clNone;
    // Red goes into the low byte: QColor(255, 251, 240) becomes 0xF0FBFF, which ColorToString
    // writes as clCream. Alpha is dropped.
    return static_cast<ColorValue>(color.red() | (color.green() << 8) | (color.blue() << 16));
}

QColor ColorToQColor(ColorValue color)
{
    const auto value = static_cast<quint32>(color);
    // Has to come before the byte split below, which would turn clNone into white and clDefault
    // into black.
    if (value == static_cast<quint32>(clNone) || value == static_cast<quint32>(clDefault))
        return {};
    if ((value & 0xFF000000u) == systemColor)
        return systemColorOf(static_cast<int>(value & 0xFF));
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

QColor ReadColorKey(const IniFile& ini, const QString& section, const QString& key, const QColor& fallback)
{
    const QString text = ini.readString(section, key);
    if (text.trimmed().isEmpty())
        return fallback;
    const std::optional<ColorValue> value = StringToColor(text);
    if (!value)
        return fallback;
    const QColor color = ColorToQColor(*value);
    // clNone and clDefault are readable but give an invalid QColor, so they end in the fallback
    // too.
    return color.isValid() ? color : fallback;
}

bool WriteColorKey(IniFile& ini, const QString& section, const QString& key, const QColor& color)
{
    // An invalid colour is stored as clNone, which ReadColorKey answers with its fallback. A
    // system colour that was read into a QColor is written back as a fixed colour value.
    return ini.writeString(section, key, ColorToString(ColorFromQColor(color)));
}

} // namespace lumora::shell
