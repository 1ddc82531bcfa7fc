#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace lumora {
class IniFile;
}

namespace lumora::shell {

// Colours in their stored textual form: a colour name such as "clWhite" when the value has one,
// else "$" and eight hexadecimal digits of the value $00BBGGRR. Values with the high byte $FF are
// system colours (clBtnFace and the like); clNone and clDefault stand for "no colour".
using ColorValue = qint32;

inline constexpr ColorValue clBlack = 0x000000;
inline constexpr ColorValue clWhite = 0xFFFFFF;
inline constexpr ColorValue clNone = 0x1FFFFFFF;
inline constexpr ColorValue clDefault = 0x20000000;

QString ColorToString(ColorValue color);
// A colour name (any case) or a number ("$hex", "0xhex" or decimal); empty when unreadable.
std::optional<ColorValue> StringToColor(const QString& text);

ColorValue ColorFromQColor(const QColor& color);
// An invalid QColor for clNone and clDefault; system colours from the application's palette.
QColor ColorToQColor(ColorValue color);

// A colour key of an INI file: fallback when the key is missing, empty or unreadable.
QColor ReadColorKey(const IniFile& ini, const QString& section, const QString& key, const QColor& fallback);
bool WriteColorKey(IniFile& ini, const QString& section, const QString& key, const QColor& color);

} // namespace lumora::shell
