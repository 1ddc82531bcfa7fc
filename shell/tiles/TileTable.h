#pragma once

#include <QString>

#include <vector>

namespace lumora::shell {

struct TileDef {
    QString name;
    int group = 0;
    int position = 0;
    bool large = false;
    QString opens; // frame class opened in the tile's place
    QString label; // Chinese text of a label tile
};

struct TileFrameDef {
    QString className;
    QString styleKey;
    std::vector<TileDef> tiles; // in tile-list order: a tile's index names its picture
};

// The tile frames as data.
class TileTable {
public:
    // Throws std::runtime_error naming the faulty line.
    static TileTable parse(const QString& text);
    static const TileTable& builtIn();

    const std::vector<TileFrameDef>& frames() const { return m_frames; }
    const TileFrameDef* find(const QString& className) const;

private:
    std::vector<TileFrameDef> m_frames;
};

} // namespace lumora::shell
