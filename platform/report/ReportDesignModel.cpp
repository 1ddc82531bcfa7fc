/*
 * Edits the report template behind the designer and keeps its undo history. A change copies the
 * state first, alters m_report, and hands the copy to record, which stores a step if the template
 * differs. Undo and redo put back whole states instead of reversing single edits, so a step
 * carries template and selection from both sides. Bands and objects are addressed by index, and
 * adding or removing one shifts its neighbours, so the selection is set again afterwards. The free
 * functions at the top do the grid arithmetic in millimetres.
 */
#include "platform/report/ReportDesignModel.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumora::report {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("lumora::report::ReportDesigner", text); }

// Halves round away from zero: 12.4 mm gives 12, 12.5 mm gives 13.
double onGrid(double mm) { return std::round(mm / kDesignGridMm) * kDesignGridMm; }

// Keeps repeated small steps from collecting binary fractions (0.30000000000000004).
double tidy(double mm) { return std::round(mm * 100) / 100; }

bool moves(ResizeHandle handle, std::initializer_list<ResizeHandle> handles) { return std::find(handles.begin(), handles.end(), handle) != handles.end(); }

} // namespace

// Works on the four edges and moves those the handle owns; the opposite edge stays put and acts as
// the stop. A corner handle passes two of the tests below. For a box from 10 to 30 mm, the left
// handle dragged to 12.4 puts the edge on 12, and dragged to 35 it stops at 29.
QRectF resizedGeometry(const QRectF& geometry, ResizeHandle handle, const QPointF& pointMm, ObjectKind kind)
{
    using H = ResizeHandle;
    // The zero minimum holds in both directions, so a horizontal line can have no height and a
    // vertical one no width.
    const double minimum = kind == ObjectKind::Line ? 0 : kDesignGridMm;
    double left = geometry.left();
    double top = geometry.top();
    double right = geometry.right();
    double bottom = geometry.bottom();
    if (moves(handle, {H::TopLeft, H::Left, H::BottomLeft}))
        left = std::max(0.0, std::min(onGrid(pointMm.x()), right - minimum));
    if (moves(handle, {H::TopRight, H::Right, H::BottomRight}))
        right = std::max(onGrid(pointMm.x()), left + minimum);
    if (moves(handle, {H::TopLeft, H::Top, H::TopRight}))
        top = std::max(0.0, std::min(onGrid(pointMm.y()), bottom - minimum));
    if (moves(handle, {H::BottomLeft, H::Bottom, H::BottomRight}))
        bottom = std::max(onGrid(pointMm.y()), top + minimum);
    return {QPointF(tidy(left), tidy(top)), QPointF(tidy(right), tidy(bottom))};
}

// The sum is rounded, not the delta, so an object that was nudged off the grid returns to it: x
// 10.3 moved by 2.4 gives 12.7 and lands on 13. The axis without movement is rounded as well.
QPointF movedTopLeft(const QRectF& geometry, const QPointF& deltaMm)
{
    return {tidy(std::max(0.0, onGrid(geometry.x() + deltaMm.x()))), tidy(std::max(0.0, onGrid(geometry.y() + deltaMm.y())))};
}

ReportDesignModel::ReportDesignModel(ReportTemplate report) : m_report(std::move(report))
{
    // Sorted before a step exists, so the new order is the starting point and does not count as a
    // modification.
    sortBands();
}

// Null when no band is selected. The pointer leads into m_report, so adding or removing bands
// invalidates it.
const ReportBand* ReportDesignModel::selectedBandValue() const
{
    return m_band >= 0 && m_band < int(m_report.bands.size()) ? &m_report.bands[size_t(m_band)] : nullptr;
}

const ReportObject* ReportDesignModel::selectedObjectValue() const
{
    return validObject(m_band, m_object) ? &m_report.bands[size_t(m_band)].objects[size_t(m_object)] : nullptr;
}

// The band is checked before it is used as an index, so -1 for either value gives false.
bool ReportDesignModel::validObject(int band, int object) const
{
    return band >= 0 && band < int(m_report.bands.size()) && object >= 0 && object < int(m_report.bands[size_t(band)].objects.size());
}

void ReportDesignModel::select(int band, int object)
{
    if (band < 0 || band >= int(m_report.bands.size())) {
        m_band = m_object = -1;
        return;
    }
    m_band = band;
    // A bad object index keeps the band selected; passing -1 is how a caller picks the band
    // itself.
    m_object = validObject(band, object) ? object : -1;
}

void ReportDesignModel::sortBands()
{
    // Kinds compare by their order in BandKind. With levels 0 and 1 the headers stand 0, 1 and the
    // footers 1, 0, so groups nest. Bands that compare equal keep their order, which appendBand
    // needs to find the one it added last.
    std::stable_sort(m_report.bands.begin(), m_report.bands.end(), [](const ReportBand& a, const ReportBand& b) {
        if (a.kind != b.kind)
            return a.kind < b.kind;
        // Group headers open outermost first; group footers close innermost first.
        if (a.kind == BandKind::GroupHeader)
            return a.groupLevel < b.groupLevel;
        if (a.kind == BandKind::GroupFooter)
            return a.groupLevel > b.groupLevel;
        return false;
    });
}

void ReportDesignModel::record(const QString& caption, State before)
{
    // The selection is left out of the comparison: a call that merely moved it adds no step and
    // keeps the redo steps.
    if (before.report == m_report)
        return;
    // A change after an undo drops the steps that could be redone. With 5 steps and position 3,
    // steps 3 and 4 go; a template saved at 5 can then no longer be reached, so the marker takes a
    // value that no position equals.
    m_steps.resize(m_position);
    if (m_savedPosition > m_position)
        m_savedPosition = std::numeric_limits<size_t>::max();
    m_steps.push_back({caption, std::move(before), state()});
    m_position = m_steps.size();
}

void ReportDesignModel::restore(const State& state)
{
    // The template comes first, because select checks the indices against it.
    m_report = state.report;
    select(state.band, state.object);
}

void ReportDesignModel::undo()
{
    if (!canUndo())
        return;
    // Position 3 means steps 0 to 2 are done, so undo goes to 2 and restores what was before step
    // 2. Redo mirrors this: it reads the step, then advances.
    --m_position;
    restore(m_steps[m_position].before);
}

void ReportDesignModel::redo()
{
    if (!canRedo())
        return;
    restore(m_steps[m_position].after);
    ++m_position;
}

// Records nothing, so insertField can join a band and an object into one step.
int ReportDesignModel::appendBand(BandKind kind)
{
    if (kind != BandKind::GroupHeader && kind != BandKind::GroupFooter) {
        for (int i = 0; i < int(m_report.bands.size()); ++i) {
            if (m_report.bands[size_t(i)].kind == kind)
                return i;
        }
    }
    ReportBand band;
    band.kind = kind;
    band.height = kind == BandKind::ReportTitle ? 15 : 8;
    // The level is the number of bands of that kind so far: with headers at 0 and 1 the next one
    // gets 2.
    if (kind == BandKind::GroupHeader || kind == BandKind::GroupFooter)
        band.groupLevel = int(std::count_if(m_report.bands.begin(), m_report.bands.end(), [kind](const ReportBand& b) { return b.kind == kind; }));
    m_report.bands.push_back(band);
    sortBands();
    // Sorting may have moved the new band. It went in last and is empty, so a search from the back
    // meets it before an older empty band of the same kind and level.
    for (int i = int(m_report.bands.size()) - 1; i >= 0; --i) {
        const ReportBand& b = m_report.bands[size_t(i)];
        if (b.kind == kind && b.groupLevel == band.groupLevel && b.objects.empty())
            return i;
    }
    return -1;
}

int ReportDesignModel::appendObject(int band, ObjectKind kind)
{
    if (band < 0 || band >= int(m_report.bands.size()))
        return -1;
    ReportBand& target = m_report.bands[size_t(band)];
    ReportObject object;
    object.kind = kind;
    // In an 8 mm band a text gets 6 and a barcode 8 instead of 15; in a 3 mm band both get 4, and
    // the band grows to 4 below.
    const double height = std::max(4.0, std::min(target.height, kind == ObjectKind::Barcode ? 15.0 : 6.0));
    object.geometry = QRectF(0, 0, kind == ObjectKind::Line ? 50 : 40, kind == ObjectKind::Line ? 0 : height);
    if (kind == ObjectKind::Text)
        object.text = tr("文本");
    if (kind == ObjectKind::Table) {
        object.frame = true;
        object.geometry.setWidth(m_report.page.printableWidth());
    }
    target.height = std::max(target.height, object.geometry.height());
    target.objects.push_back(object);
    return int(target.objects.size()) - 1;
}

int ReportDesignModel::addBand(BandKind kind)
{
    State before = state();
    const int band = appendBand(kind);
    // Indices of the selection move with the bands sorted in before it.
    if (before.band >= 0 && m_report.bands.size() != before.report.bands.size() && band <= before.band)
        select(before.band + 1, before.object);
    record(tr("添加区域"), std::move(before));
    return band;
}

// A bad band index returns -1 and leaves the template as it was, so no step is recorded.
int ReportDesignModel::addObject(int band, ObjectKind kind)
{
    State before = state();
    const int object = appendObject(band, kind);
    record(tr("添加对象"), std::move(before));
    return object;
}

void ReportDesignModel::insertField(const QString& field)
{
    State before = state();
    const bool lineField = field.startsWith(QLatin1String("Lines."), Qt::CaseInsensitive);
    const int band = appendBand(lineField ? BandKind::MasterData : BandKind::ReportTitle);
    const int object = appendObject(band, ObjectKind::Text);
    // Both references hold because no band or object is added after this point.
    ReportBand& target = m_report.bands[size_t(band)];
    ReportObject& value = target.objects[size_t(object)];
    value.text = QStringLiteral("[") + field + QStringLiteral("]");
    // Placed right of what the band already holds.
    double x = 0;
    for (int i = 0; i < object; ++i)
        x = std::max(x, target.objects[size_t(i)].geometry.right());
    // On a printable width of 190 mm a 40 mm text starts at 150 at the latest, so it stays within
    // the page when the band is full.
    value.geometry.moveLeft(std::min(x, std::max(0.0, m_report.page.printableWidth() - value.geometry.width())));
    select(band, object);
    record(tr("插入字段"), std::move(before));
}

void ReportDesignModel::removeSelected()
{
    if (m_band < 0 || m_band >= int(m_report.bands.size()))
        return;
    State before = state();
    auto& objects = m_report.bands[size_t(m_band)].objects;
    if (validObject(m_band, m_object))
        objects.erase(objects.begin() + m_object);
    else
        m_report.bands.erase(m_report.bands.begin() + m_band);
    // Entries behind the removed one move down, so the old index would point at a neighbour.
    select(-1, -1);
    record(tr("删除"), std::move(before));
}

void ReportDesignModel::updateObject(int band, int object, const ReportObject& value)
{
    if (!validObject(band, object))
        return;
    State before = state();
    m_report.bands[size_t(band)].objects[size_t(object)] = value;
    record(tr("修改对象"), std::move(before));
}

void ReportDesignModel::updateBand(int band, const ReportBand& value)
{
    if (band < 0 || band >= int(m_report.bands.size()))
        return;
    State before = state();
    // The objects are part of the value, so a caller starts from a copy of the current band; a
    // fresh ReportBand would drop them.
    m_report.bands[size_t(band)] = value;
    record(tr("修改区域"), std::move(before));
}

void ReportDesignModel::setPage(const PageSetup& page)
{
    State before = state();
    m_report.page = page;
    record(tr("页面设置"), std::move(before));
}

void ReportDesignModel::moveObject(int band, int object, const QPointF& deltaMm)
{
    if (!validObject(band, object))
        return;
    State before = state();
    QRectF& geometry = m_report.bands[size_t(band)].objects[size_t(object)].geometry;
    geometry.moveTopLeft(movedTopLeft(geometry, deltaMm));
    // Selected before recording, so redo brings the moved object back selected.
    select(band, object);
    record(tr("移动"), std::move(before));
}

void ReportDesignModel::resizeObject(int band, int object, ResizeHandle handle, const QPointF& pointMm)
{
    if (!validObject(band, object))
        return;
    State before = state();
    ReportObject& value = m_report.bands[size_t(band)].objects[size_t(object)];
    value.geometry = resizedGeometry(value.geometry, handle, pointMm, value.kind);
    select(band, object);
    record(tr("调整大小"), std::move(before));
}

void ReportDesignModel::nudgeSelected(int dx, int dy, bool coarse)
{
    if (!validObject(m_band, m_object))
        return;
    State before = state();
    const double step = coarse ? kNudgeCoarseMm : kNudgeFineMm;
    QRectF& geometry = m_report.bands[size_t(m_band)].objects[size_t(m_object)].geometry;
    // Skips the grid, so fine steps can leave it: 10 nudged by 0.1 becomes 10.1.
    geometry.moveTopLeft(QPointF(tidy(std::max(0.0, geometry.x() + dx * step)), tidy(std::max(0.0, geometry.y() + dy * step))));
    record(tr("移动"), std::move(before));
}

} // namespace lumora::report
