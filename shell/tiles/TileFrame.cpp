/*
 * Shows a page of clickable tiles built from a definition table, with a second page behind it for
 * the tile frames that some tiles open. The constructor creates the tiles, fixes the kind of each,
 * and then sets texts, visibility, style and grid positions. The menu state supplies captions and
 * visibility, and its change signal updates the affected tiles and rebuilds the grid. A click
 * either goes to the menu host as a menu command or opens a nested frame, which is created on
 * first use and kept.
 */
#include "shell/tiles/TileFrame.h"

#include "framework/translation/Translate.h"
#include "shell/menu/MainMenuHost.h"
#include "shell/menu/MenuState.h"
#include "shell/tiles/PictureStore.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace lumora::shell {

namespace {

constexpr int tileSize = 112;
constexpr int tileSpacing = 6;
constexpr int rowsPerColumn = 3;

// Menu captions carry accelerators ("资料管理(&A)"); a tile shows the words only.
QString tileText(QString caption)
{
    static const QRegularExpression accelerator(QStringLiteral("\\(&\\w\\)"));
    caption.remove(accelerator);
    // An escaped "&&" is parked as a control character while single accelerator marks are removed,
    // so "A && B" ends as "A & B" and "&File" as "File".
    caption.replace(QLatin1String("&&"), QLatin1String("\x01"));
    caption.remove(QLatin1Char('&'));
    caption.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return caption.trimmed();
}

// The shipped picture of a tile that has none of its own, by what it opens.
QString kindPicture(const TileDef& def, TTile::Kind kind, const MenuItemDef* item)
{
    if (kind == TTile::Kind::Label)
        return QStringLiteral("tiles/label");
    // The null test on item guards the rule checks below it: a tile without a menu item gets the
    // folder picture.
    if (kind == TTile::Kind::Opening || !item || item->rule == OpenRule::Submenu || item->rule == OpenRule::Menu)
        return QStringLiteral("tiles/folder");
    if (item->rule == OpenRule::Action)
        return QStringLiteral("tiles/tool");
    if (item->rule == OpenRule::Modal)
        return QStringLiteral("tiles/dialog");
    // The prefix test runs before the "Info" and "Type" tests, so a query target that also
    // contains one of those words still gets the report picture.
    if (item->target.startsWith(QLatin1String("TfrmQry")) || item->target.startsWith(QLatin1String("TfrmMBQry")))
        return QStringLiteral("tiles/report");
    if (item->target.contains(QLatin1String("Info")) || item->target.contains(QLatin1String("Type")))
        return QStringLiteral("tiles/list");
    Q_UNUSED(def);
    return QStringLiteral("tiles/document");
}

} // namespace

// The size is fixed from sizeHint, which reads m_def, so the definition has to be stored before
// the body runs.
TTile::TTile(const TileDef& def, Kind kind, QWidget* parent) : QAbstractButton(parent), m_def(def), m_kind(kind)
{
    setObjectName(def.name);
    setCursor(kind == Kind::Label ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

QSize TTile::sizeHint() const
{
    // A large tile covers two small ones and the gap between them: 2 * 112 + 6 = 230 pixels, which
    // keeps it flush with the two grid columns it spans.
    return QSize(m_def.large ? 2 * tileSize + tileSpacing : tileSize, tileSize);
}

void TTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres a one-pixel antialiased border on whole pixels and keeps it
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient gradient(box.topLeft(), box.bottomLeft());
    gradient.setColorAt(0, m_def.large ? m_style.largeBegin : m_style.smallBegin);
    gradient.setColorAt(1, m_def.large ? m_style.largeEnd : m_style.smallEnd);
    painter.setBrush(gradient);
    QPen border(underMouse() || hasFocus() ? m_style.focused : (m_def.large ? m_style.largeBorder : m_style.smallBorder));
    border.setWidthF(underMouse() || hasFocus() ? 2.0 : 1.0);
    painter.setPen(border);
    painter.drawRoundedRect(box, 4, 4);

    const int textHeight = 34;
    if (!m_picture.isNull()) {
        // On a small tile the room is 96 by 66 pixels, cut to 56 by 56 for the picture. A square
        // picture then starts at x = (112 - 56) / 2 = 28 and y = 10 + (66 - 56) / 2 = 15. The
        // device-independent size keeps high-resolution pixmaps at the same shown size.
        const QSize room(width() - 16, height() - textHeight - 12);
        const QSize shown = m_picture.deviceIndependentSize().toSize().scaled(room.boundedTo(QSize(56, 56)),
                                                                               Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - shown.width()) / 2, 10 + (room.height() - shown.height()) / 2), shown);
        painter.drawPixmap(target, m_picture);
    }
    QFont tileFont = font();
    tileFont.setPointSize(9);
    painter.setFont(tileFont);
    painter.setPen(m_style.font);
    painter.drawText(QRect(4, height() - textHeight - 4, width() - 8, textHeight),
                     Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap, text());
}

TTileFrame::TTileFrame(const TileFrameDef& def, TileEnvironment environment, QWidget* parent)
    : QWidget(parent), m_def(def), m_env(std::move(environment))
{
    setObjectName(def.className.mid(1));
    setAutoFillBackground(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages);

    auto* scroll = new QScrollArea(m_pages);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_tilePage = new QWidget(scroll);
    m_tilePage->setObjectName(QStringLiteral("pnlMain"));
    auto* pageLayout = new QVBoxLayout(m_tilePage);
    pageLayout->setContentsMargins(16, 16, 16, 16);
    auto* gridHolder = new QHBoxLayout;
    m_grid = new QGridLayout;
    m_grid->setSpacing(tileSpacing);
    gridHolder->addLayout(m_grid);
    gridHolder->addStretch(1);
    pageLayout->addLayout(gridHolder);
    pageLayout->addStretch(1);
    scroll->setWidget(m_tilePage);
    // The tile page must be added first, because showTiles returns to it by index 0.
    m_pages->addWidget(scroll);

    m_detailPage = new QWidget(m_pages);
    auto* detailLayout = new QVBoxLayout(m_detailPage);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(8, 6, 8, 0);
    auto* back = new QToolButton(m_detailPage);
    back->setObjectName(QStringLiteral("btnBack"));
    back->setArrowType(Qt::LeftArrow);
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, &TTileFrame::showTiles);
    m_detailTitle = new QLabel(m_detailPage);
    QFont titleFont = m_detailTitle->font();
    titleFont.setPointSize(titleFont.pointSize() + 2);
    titleFont.setBold(true);
    m_detailTitle->setFont(titleFont);
    header->addWidget(back);
    header->addWidget(m_detailTitle, 1);
    detailLayout->addLayout(header);
    m_detailStack = new QStackedWidget(m_detailPage);
    detailLayout->addWidget(m_detailStack, 1);
    m_pages->addWidget(m_detailPage);

    // The order of the definitions is kept in m_tiles; ApplyTileStyle numbers the picture files by
    // it.
    for (const TileDef& tileDef : m_def.tiles) {
        auto* tile = new TTile(tileDef, kindOf(tileDef), m_tilePage);
        m_tiles.push_back(tile);
        connect(tile, &QAbstractButton::clicked, this, [this, tile] { clickTile(tile); });
    }
    // Only text, visibility and layout follow the menu state afterwards; a tile's kind stays as
    // kindOf set it here. The grid is rebuilt only when the changed item belongs to a tile of this
    // frame.
    if (m_env.host)
        connect(&m_env.host->menuState(), &MenuState::visibilityChanged, this, [this](const QString& name, bool) {
            bool concerned = false;
            for (TTile* tile : m_tiles)
                if (tile->def().name.compare(name, Qt::CaseInsensitive) == 0) {
                    syncTile(tile);
                    concerned = true;
                }
            if (concerned)
                relayout();
        });
    // Visibility has to be set before relayout, which places only the tiles that are shown.
    for (TTile* tile : m_tiles)
        syncTile(tile);
    ApplyTileStyle(m_env.style);
    relayout();
}

// A label wins over everything else. Command and Opening are given only when a host exists and its
// menu contains the name, so syncTile and clickTile may use m_env.host for these kinds without a
// null check.
TTile::Kind TTileFrame::kindOf(const TileDef& def) const
{
    if (!def.label.isEmpty())
        return TTile::Kind::Label;
    const bool inMenu = m_env.host && m_env.host->menuState().contains(def.name);
    if (!def.opens.isEmpty())
        return inMenu ? TTile::Kind::Opening : TTile::Kind::Hidden;
    return inMenu ? TTile::Kind::Command : TTile::Kind::Hidden;
}

void TTileFrame::syncTile(TTile* tile)
{
    switch (tile->kind()) {
    case TTile::Kind::Label:
        tile->setText(Translate(tile->def().label));
        tile->setVisible(true);
        break;
    case TTile::Kind::Hidden:
        tile->setVisible(false);
        break;
    case TTile::Kind::Command:
    case TTile::Kind::Opening: {
        const MenuState& state = m_env.host->menuState();
        tile->setText(tileText(state.caption(tile->def().name)));
        tile->setVisible(state.isVisible(tile->def().name));
        break;
    }
    }
}

// Rebuilds the grid from nothing, so tiles that became hidden leave no holes. Groups run left to
// right by number, and each fills pairs of columns downwards, three rows to a pair.
void TTileFrame::relayout()
{
    // Deleting the layout items leaves the tiles themselves alone; they belong to m_tilePage.
    while (QLayoutItem* item = m_grid->takeAt(0))
        delete item;

    std::map<int, std::vector<TTile*>> groups;
    // isVisibleTo asks whether the tile would show if its page did, so the layout also works
    // before the window is shown or while a detail page is in front. Tiles with a negative group
    // get no cell.
    for (TTile* tile : m_tiles)
        if (tile->isVisibleTo(m_tilePage) && tile->def().group >= 0)
            groups[tile->def().group].push_back(tile);

    int baseColumn = 0;
    for (auto& [group, tiles] : groups) {
        // The stable sort keeps tiles of equal position in definition order.
        std::stable_sort(tiles.begin(), tiles.end(),
                         [](const TTile* a, const TTile* b) { return a->def().position < b->def().position; });
        int pair = 0;
        int row = 0;
        int cell = 0;
        auto nextRow = [&] {
            cell = 0;
            if (++row == rowsPerColumn) {
                row = 0;
                ++pair;
            }
        };
        for (TTile* tile : tiles) {
            if (tile->def().large) {
                // A large tile needs both cells, so a half-filled row is closed first and its
                // second cell stays empty.
                if (cell != 0)
                    nextRow();
                m_grid->addWidget(tile, row, baseColumn + 2 * pair, 1, 2);
                nextRow();
            } else {
                m_grid->addWidget(tile, row, baseColumn + 2 * pair + cell);
                if (++cell == 2)
                    nextRow();
            }
        }
        // Counts the last pair only if something stands in it. Six small tiles end with pair 1,
        // row 0, cell 0 and use one pair; a seventh makes it two, so from column 0 the gap is
        // column 4 and the next group starts at column 5.
        const int usedPairs = pair + (row > 0 || cell > 0 ? 1 : 0);
        baseColumn += 2 * usedPairs;
        m_grid->setColumnMinimumWidth(baseColumn, 24); // the gap between two groups
        ++baseColumn;
    }
}

TTile* TTileFrame::tile(const QString& name) const
{
    for (TTile* tile : m_tiles)
        if (tile->def().name.compare(name, Qt::CaseInsensitive) == 0)
            return tile;
    return nullptr;
}

void TTileFrame::clickTile(TTile* tile)
{
    switch (tile->kind()) {
    case TTile::Kind::Command:
        m_env.host->clickMenuItem(tile->def().name);
        break;
    case TTile::Kind::Opening: {
        TTileFrame* detail = detailFrame(tile->def().name);
        if (!detail) {
            // Without a table, or when it has no such definition, the click leaves the current
            // page as it is.
            const TileFrameDef* subDef = m_env.table ? m_env.table->find(tile->def().opens) : nullptr;
            if (!subDef)
                return;
            detail = new TTileFrame(*subDef, m_env, m_detailStack);
            // Replaces the name set by the constructor; detailFrame finds the frame by this one on
            // the next click, so both must build it the same way.
            detail->setObjectName(tile->def().name + QStringLiteral("DetailControl"));
            m_detailStack->addWidget(detail);
        }
        m_detailStack->setCurrentWidget(detail);
        m_detailTitle->setText(tile->text());
        m_pages->setCurrentWidget(m_detailPage);
        break;
    }
    case TTile::Kind::Label:
    case TTile::Kind::Hidden:
        break;
    }
}

TTileFrame* TTileFrame::detailFrame(const QString& tileName) const
{
    const QString name = tileName + QStringLiteral("DetailControl");
    // The cast is valid because clickTile puts nothing but TTileFrame objects into this stack.
    for (int i = 0; i < m_detailStack->count(); ++i)
        if (m_detailStack->widget(i)->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<TTileFrame*>(m_detailStack->widget(i));
    return nullptr;
}

TTileFrame* TTileFrame::currentDetail() const
{
    // The stack keeps its last frame after a return to the tiles, so the visible page decides
    // whether there is a current detail.
    return m_pages->currentWidget() == m_detailPage ? static_cast<TTileFrame*>(m_detailStack->currentWidget())
                                                    : nullptr;
}

// Detail frames stay in their stack, so a reopened one appears as it was left, including any
// deeper page it was showing.
void TTileFrame::showTiles()
{
    m_pages->setCurrentIndex(0);
}

void TTileFrame::ApplyTileStyle(const TileStyle& style)
{
    // Kept in the environment because clickTile hands that to new detail frames, which then start
    // with this style.
    m_env.style = style;
    QPalette background = palette();
    // The gradient runs over a fixed 600 pixels; anything lower on the page has the end colour.
    QLinearGradient gradient(0, 0, 0, 600);
    gradient.setColorAt(0, style.backgroundBegin);
    gradient.setColorAt(1, style.backgroundEnd);
    background.setBrush(QPalette::Window, gradient);
    setPalette(background);
    // The tile page lies over the frame and needs the same background itself.
    m_tilePage->setPalette(background);
    m_tilePage->setAutoFillBackground(true);

    // Each tile takes its own picture; one that is missing leaves only that tile with the shipped one.
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        TTile* tile = m_tiles[i];
        tile->setStyle(style);
        QPixmap picture;
        // The number is the tile's place in the definition, counting hidden tiles and labels, so
        // it does not shift with visibility. With the style key "ZDH" the fourth tile asks for
        // "ZDH/3.png"; load also tries the shipped picture of that name before the picture by kind
        // is used.
        if (m_env.pictures)
            picture = m_env.pictures->load(QStringLiteral("%1/%2.png").arg(m_def.styleKey).arg(i));
        if (picture.isNull()) {
            const MenuItemDef* item = m_env.host ? m_env.host->menuState().table().find(tile->def().name) : nullptr;
            picture = PictureStore::builtIn(kindPicture(tile->def(), tile->kind(), item), QSize(56, 56));
        }
        tile->setPicture(picture);
    }
}

} // namespace lumora::shell
