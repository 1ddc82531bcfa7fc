#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

#include <vector>

#include "platform/report/ReportTemplate.h"

namespace lumora::report {

// The grab points of a selected object, clockwise from the top-left corner.
enum class ResizeHandle { TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };

// Mouse placement and resizing land on this grid.
constexpr double kDesignGridMm = 1.0;
// Arrow keys move the selected object by these steps (Shift: the coarse one).
constexpr double kNudgeFineMm = 0.1;
constexpr double kNudgeCoarseMm = 1.0;

// The object's geometry after dragging one handle to `pointMm` (band coordinates): the dragged
// edges land on the grid and stay inside the band's left and top; the box keeps at least one grid
// step, except the thickness of a line, which may be nothing.
QRectF resizedGeometry(const QRectF& geometry, ResizeHandle handle, const QPointF& pointMm, ObjectKind kind);
// The top-left corner after a drag by `deltaMm`, on the grid and inside the band's left and top.
QPointF movedTopLeft(const QRectF& geometry, const QPointF& deltaMm);

// What the designer edits: the template, the selection, and the steps that can be undone.
// Every change is one step; selecting is not a change.
class ReportDesignModel {
public:
    explicit ReportDesignModel(ReportTemplate report);

    const ReportTemplate& reportTemplate() const { return m_report; }
    int selectedBand() const { return m_band; }
    int selectedObject() const { return m_object; }
    const ReportBand* selectedBandValue() const;
    const ReportObject* selectedObjectValue() const;

    // Selects a band (object -1), an object, or nothing (band -1); out-of-range values select nothing.
    void select(int band, int object);

    // Returns the band's index; bands keep their printing order, one band of each kind but groups.
    int addBand(BandKind kind);
    int addObject(int band, ObjectKind kind);
    // A text object showing the field: on the data band for a line field, else on the title band.
    // Selects it; one step.
    void insertField(const QString& field);
    // Removes the selected object, or the selected band with its objects.
    void removeSelected();
    void updateObject(int band, int object, const ReportObject& value);
    void updateBand(int band, const ReportBand& value);
    void setPage(const PageSetup& page);
    void moveObject(int band, int object, const QPointF& deltaMm);
    void resizeObject(int band, int object, ResizeHandle handle, const QPointF& pointMm);
    // Moves the selected object by steps of kNudgeFineMm (or kNudgeCoarseMm), not below 0.
    void nudgeSelected(int dx, int dy, bool coarse);

    bool canUndo() const { return m_position > 0; }
    bool canRedo() const { return m_position < m_steps.size(); }
    QString undoText() const { return canUndo() ? m_steps[m_position - 1].caption : QString(); }
    QString redoText() const { return canRedo() ? m_steps[m_position].caption : QString(); }
    void undo();
    void redo();

    // Changed since it was opened or since the last markSaved (undoing back to it counts as unchanged).
    bool isModified() const { return m_position != m_savedPosition; }
    void markSaved() { m_savedPosition = m_position; }

private:
    struct State {
        ReportTemplate report;
        int band = -1;
        int object = -1;
    };
    struct Step {
        QString caption;
        State before;
        State after;
    };

    // Records the change from `before` to the current state; a change that changed nothing is no step.
    void record(const QString& caption, State before);
    State state() const { return {m_report, m_band, m_object}; }
    void restore(const State& state);
    void sortBands();
    bool validObject(int band, int object) const;
    int appendBand(BandKind kind);
    int appendObject(int band, ObjectKind kind);

    ReportTemplate m_report;
    int m_band = -1;
    int m_object = -1;
    std::vector<Step> m_steps;
    size_t m_position = 0; // steps before it are done
    // Where the saved template lies; none when its step was overwritten.
    size_t m_savedPosition = 0;
};

} // namespace lumora::report
