#pragma once

#include <QColor>

namespace lumora {
class IniFile;
}

namespace lumora::shell {

// The operator's tile colours ([TileColor] of ConfigServer.ini); keys that are missing, empty or
// unreadable keep the defaults below.
struct TileStyle {
    QColor focused{0x2F, 0x6F, 0xA6};      // DHForm1
    QColor backgroundBegin{Qt::white};     // DHForm2
    QColor backgroundEnd{0xF2, 0xF5, 0xF9}; // DHForm3
    QColor smallBegin{0xEA, 0xF2, 0xFC};   // BtOne
    QColor smallBorder{0x8D, 0xB3, 0xDD};  // BtTwo
    QColor smallEnd{0xC9, 0xDD, 0xF3};     // BtThree
    QColor largeBegin{0xFD, 0xF3, 0xE4};   // BtLOne
    QColor largeBorder{0xE0, 0xA4, 0x58};  // BtLTwo
    QColor largeEnd{0xF8, 0xD9, 0xAE};     // BtLThree
    QColor font{Qt::black};                // BtFont

    static TileStyle read(const IniFile& ini);
};

} // namespace lumora::shell
