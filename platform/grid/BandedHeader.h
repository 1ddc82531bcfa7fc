#pragma once

#include <QHeaderView>
#include <QPointer>
#include <QStringList>

namespace lumora::grid {

// The title row of a grid whose captions may have several levels: "Group|Sub" puts "Group" on a band
// over the adjacent columns (in the order shown) whose captions begin with the same levels, and "Sub"
// under it; a caption with fewer levels takes the rows below its last level. Without a "|" in any
// shown caption the header is the plain one.
class BandedHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit BandedHeader(QWidget* parent = nullptr);

    // The levels of a caption, top first ("期初|数量" → 期初, 数量); the sort marker the model appends
    // stays with the last.
    static QStringList TitleLevels(const QString& caption);

    // Columns below this logical index share no band with the others (the frozen columns are drawn
    // apart from the rest).
    void setBandBreak(int logical);
    // The header whose shown columns count the levels (the frozen columns' header follows the grid's,
    // so that the levels of both line up); this one by default.
    void setLevelSource(const BandedHeader* source);
    // The rows of titles: the most levels of a shown caption, at least 1.
    int levelCount() const;
    // Where the title of a column at a level is drawn, in the header's coordinates: a band spans every
    // column sharing it, a column's last level reaches down to the bottom (empty below it).
    QRect titleRect(int logical, int level) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override;
    QSize sectionSizeFromContents(int logical) const override;

private:
    QStringList levelsOf(int logical) const;
    bool shareBand(int logical, int other, int level) const;
    int rowTop(int level) const;

    int m_bandBreak = 0;
    QPointer<const BandedHeader> m_levelSource;
};

} // namespace lumora::grid
