#pragma once

#include "shell/tiles/TileStyle.h"
#include "shell/tiles/TileTable.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <vector>

class QGridLayout;
class QLabel;
class QStackedWidget;

namespace lumora::shell {

class MainMenuHost;
class PictureStore;

// One tile: a command of the main menu, the opening of a further frame, or a label.
class TTile : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { Command, Opening, Label, Hidden };

    TTile(const TileDef& def, Kind kind, QWidget* parent);

    const TileDef& def() const { return m_def; }
    Kind kind() const { return m_kind; }
    void setPicture(const QPixmap& picture) { m_picture = picture; update(); }
    const QPixmap& picture() const { return m_picture; }
    void setStyle(const TileStyle& style) { m_style = style; update(); }
    const TileStyle& style() const { return m_style; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TileDef m_def;
    Kind m_kind;
    QPixmap m_picture;
    TileStyle m_style;
};

// What every frame of one navigation pane shares.
struct TileEnvironment {
    MainMenuHost* host = nullptr;
    const PictureStore* pictures = nullptr;
    const TileTable* table = nullptr;
    TileStyle style;
};

// A frame of tiles built from its data. Command tiles follow the visibility and caption of their
// main-menu item and click it; an opening tile shows its sub-frame in the frame's place (created
// once, on the first click, named after the tile with "DetailControl"); label tiles only show
// their text.
class TTileFrame : public QWidget {
    Q_OBJECT
public:
    TTileFrame(const TileFrameDef& def, TileEnvironment environment, QWidget* parent = nullptr);

    const TileFrameDef& def() const { return m_def; }
    TTile* tile(const QString& name) const;
    const std::vector<TTile*>& tiles() const { return m_tiles; }

    // Runs a tile as a click does.
    void clickTile(TTile* tile);
    // The sub-frame an opening tile shows, once it has been opened.
    TTileFrame* detailFrame(const QString& tileName) const;
    // The page shown: null for the frame's own tiles, else the open sub-frame.
    TTileFrame* currentDetail() const;
    void showTiles();

    // New colours (and pictures) for this frame's tiles; open sub-frames keep theirs.
    void ApplyTileStyle(const TileStyle& style);

private:
    TTile::Kind kindOf(const TileDef& def) const;
    void syncTile(TTile* tile);
    void relayout();

    TileFrameDef m_def;
    TileEnvironment m_env;
    std::vector<TTile*> m_tiles;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_tilePage = nullptr;
    QGridLayout* m_grid = nullptr;
    QWidget* m_detailPage = nullptr;
    QLabel* m_detailTitle = nullptr;
    QStackedWidget* m_detailStack = nullptr;
};

} // namespace lumora::shell
