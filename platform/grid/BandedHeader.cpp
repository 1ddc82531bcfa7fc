#include "platform/grid/BandedHeader.h"

#include <QPainter>
#include <QStyleOptionHeader>

namespace lumora::grid {

BandedHeader::BandedHeader(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
}

QStringList BandedHeader::TitleLevels(const QString& caption)
{
    return caption.split(QLatin1Char('|'));
}

void BandedHeader::setBandBreak(int logical)
{
    if (m_bandBreak == logical)
        return;
    m_bandBreak = logical;
    viewport()->update();
}

void BandedHeader::setLevelSource(const BandedHeader* source)
{
    m_levelSource = source;
}

QStringList BandedHeader::levelsOf(int logical) const
{
    if (!model())
        return {};
    return TitleLevels(model()->headerData(logical, orientation(), Qt::DisplayRole).toString());
}

int BandedHeader::levelCount() const
{
    const BandedHeader* source = m_levelSource ? m_levelSource.data() : this;
    int levels = 1;
    for (int logical = 0; logical < source->count(); ++logical)
        if (!source->isSectionHidden(logical))
            levels = std::max(levels, static_cast<int>(source->levelsOf(logical).size()));
    return levels;
}

int BandedHeader::rowTop(int level) const
{
    return level * height() / levelCount();
}

bool BandedHeader::shareBand(int logical, int other, int level) const
{
    if ((logical < m_bandBreak) != (other < m_bandBreak))
        return false;
    const QStringList mine = levelsOf(logical);
    const QStringList theirs = levelsOf(other);
    // Both have a level under the band, and every level down to the band's is the same.
    if (mine.size() <= level + 1 || theirs.size() <= level + 1)
        return false;
    for (int i = 0; i <= level; ++i)
        if (mine[i] != theirs[i])
            return false;
    return true;
}

QRect BandedHeader::titleRect(int logical, int level) const
{
    const int last = static_cast<int>(levelsOf(logical).size()) - 1;
    if (level > last || isSectionHidden(logical))
        return {};
    if (level == last) {
        const int top = rowTop(level);
        return QRect(sectionViewportPosition(logical), top, sectionSize(logical), height() - top);
    }
    // The band reaches over its neighbours as far as they share it; hidden columns are passed over.
    const auto reach = [&](int step) {
        int edge = visualIndex(logical);
        for (int visual = edge + step; visual >= 0 && visual < count(); visual += step) {
            const int other = logicalIndex(visual);
            if (isSectionHidden(other))
                continue;
            if (!shareBand(logical, other, level))
                break;
            edge = visual;
        }
        return logicalIndex(edge);
    };
    const int left = reach(-1);
    const int right = reach(1);
    const int x = sectionViewportPosition(left);
    const int top = rowTop(level);
    return QRect(x, top, sectionViewportPosition(right) + sectionSize(right) - x, rowTop(level + 1) - top);
}

void BandedHeader::paintSection(QPainter* painter, const QRect& rect, int logical) const
{
    if (levelCount() <= 1) {
        QHeaderView::paintSection(painter, rect, logical);
        return;
    }
    // Each column draws its part of the bands over it; the text of a band is centred on the whole
    // band, so the parts drawn by its columns make one title.
    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);
    const QStringList levels = levelsOf(logical);
    for (int level = 0; level < levels.size(); ++level) {
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = titleRect(logical, level);
        option.section = logical;
        option.text = levels[level];
        option.textAlignment = Qt::AlignCenter;
        option.position = QStyleOptionHeader::Middle;
        style()->drawControl(QStyle::CE_Header, &option, painter, this);
    }
    painter->restore();
}

QSize BandedHeader::sectionSizeFromContents(int logical) const
{
    const QSize plain = QHeaderView::sectionSizeFromContents(logical);
    const int levels = levelCount();
    if (levels <= 1)
        return plain;
    // As wide as its own (last) title; the band's title is shared by its columns.
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.section = logical;
    option.text = levelsOf(logical).constLast();
    const QSize own = style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
    return QSize(own.width(), own.height() * levels);
}

} // namespace lumora::grid
