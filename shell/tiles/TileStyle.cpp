/*
 * Fills a TileStyle from the colour keys of one ini section, starting from the defaults the struct
 * is built with.
 */
#include "shell/tiles/TileStyle.h"

#include "shell/tiles/ColorCodec.h"

namespace lumora::shell {

TileStyle TileStyle::read(const IniFile& ini)
{
    TileStyle style;
    const QString section = QStringLiteral("TileColor");
    // Passes the field's present value in as the fallback, so the default must be set before the
    // key is read.
    auto read = [&](const char* key, QColor& color) { color = ReadColorKey(ini, section, QLatin1String(key), color); };
    read("DHForm1", style.focused);
    read("DHForm2", style.backgroundBegin);
    read("DHForm3", style.backgroundEnd);
    read("BtOne", style.smallBegin);
    read("BtTwo", style.smallBorder);
    read("BtThree", style.smallEnd);
    read("BtLOne", style.largeBegin);
    read("BtLTwo", style.largeBorder);
    read("BtLThree", style.largeEnd);
    read("BtFont", style.font);
    return style;
}

} // namespace lumora::shell
