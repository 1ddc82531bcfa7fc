/*
 * Builds the bound controls of a header panel and arranges them in a grid of captioned cells. The
 * methods that create and place a control in one step bind it to its field first and then pass it
 * to add(), which records it in a list of cells. That list alone holds the reading order. After an
 * insertion or a change of span, layOut() rebuilds the whole grid from the list, so a grid
 * position is derived and must not be relied on between calls.
 */
#include "documents/bill/HeaderFields.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

#include "platform/grid/DateEdit.h"
#include "platform/grid/FieldBinder.h"

namespace lumora::documents {

namespace {

// A cell is a caption, its control and the control's button.
constexpr int kColumnsPerCell = 3;

} // namespace

HeaderFields::HeaderFields(QWidget* panel, grid::FieldBinder* binder, int controlsPerRow)
    : m_panel(panel)
    , m_binder(binder)
    , m_grid(qobject_cast<QGridLayout*>(panel->layout()))
    , m_perRow(controlsPerRow)
{
    // An existing grid is reused with its margins; a panel without a layout gets a new grid, which
    // the panel then owns.
    if (!m_grid) {
        m_grid = new QGridLayout(panel);
        m_grid->setContentsMargins(0, 0, 0, 0);
    }
}

QLineEdit* HeaderFields::lineEdit(const QString& objectName, const QString& field, LookupTag tag, bool readOnly)
{
    auto* edit = new QLineEdit(m_panel);
    edit->setObjectName(objectName);
    if (tag != LookupTag::None)
        edit->setProperty("Tag", int(tag));
    m_binder->bind(edit, field);
    // Two separate locks: the binder holds the edit read-only through its mode changes, and
    // disabling it also keeps the focus out.
    if (readOnly) {
        m_binder->setControlReadOnly(edit, true);
        edit->setEnabled(false);
    }
    return edit;
}

QToolButton* HeaderFields::button(const QString& objectName, LookupTag tag)
{
    auto* button = new QToolButton(m_panel);
    button->setObjectName(objectName);
    button->setText(QStringLiteral("..."));
    if (tag != LookupTag::None)
        button->setProperty("Tag", int(tag));
    return button;
}

QLabel* HeaderFields::label(const QString& caption, const QString& objectName)
{
    auto* label = new QLabel(caption, m_panel);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    return label;
}

// The control needs its object name before it comes here, because the caption's name is made from
// it ("lbl" plus the name).
void HeaderFields::add(const QString& caption, QWidget* control, QAbstractButton* button, int position)
{
    QLabel* captionLabel = label(caption, QStringLiteral("lbl") + control->objectName());
    captionLabel->setBuddy(control);
    const Cell cell{captionLabel, control, button};
    // A negative position, or one at or past the end, appends: with 4 cells both -1 and 4 give the
    // fifth place, while 1 makes the cell the second.
    if (position < 0 || position >= m_cells.size())
        m_cells.append(cell);
    else
        m_cells.insert(position, cell);
    layOut();
}

QLineEdit* HeaderFields::addEdit(const QString& caption, const QString& objectName, const QString& field, LookupTag tag, bool readOnly,
                                 int position)
{
    QLineEdit* edit = lineEdit(objectName, field, tag, readOnly);
    add(caption, edit, tag != LookupTag::None ? button(objectName + QStringLiteral("Button"), tag) : nullptr, position);
    return edit;
}

QDateEdit* HeaderFields::addDateEdit(const QString& caption, const QString& objectName, const QString& field, bool readOnly,
                                     int position)
{
    auto* edit = new grid::DateEdit(m_panel);
    edit->setObjectName(objectName);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    m_binder->bind(edit, field);
    if (readOnly)
        m_binder->setControlReadOnly(edit, true);
    add(caption, edit, nullptr, position);
    return edit;
}

QCheckBox* HeaderFields::addCheckBox(const QString& caption, const QString& objectName, const QString& field, const QVariant& checked,
                                     const QVariant& unchecked, bool readOnly, int position)
{
    auto* box = new QCheckBox(caption, m_panel);
    box->setObjectName(objectName);
    m_binder->bind(box, field, checked, unchecked);
    if (readOnly)
        m_binder->setControlReadOnly(box, true);
    add(QString(), box, nullptr, position);
    return box;
}

void HeaderFields::setSpan(const QWidget* control, int cells)
{
    for (Cell& cell : m_cells) {
        if (cell.control == control) {
            cell.span = cells;
            layOut();
            return;
        }
    }
}

QLabel* HeaderFields::labelOf(const QWidget* control) const
{
    for (const Cell& cell : m_cells) {
        if (cell.control == control)
            return cell.label;
    }
    return nullptr;
}

void HeaderFields::layOut()
{
    // Takes the widgets out of the grid only; they stay children of the panel and keep their state
    // and bindings.
    for (const Cell& cell : m_cells) {
        for (QWidget* widget : {static_cast<QWidget*>(cell.label), cell.control, static_cast<QWidget*>(cell.button)}) {
            if (widget)
                m_grid->removeWidget(widget);
        }
    }
    int row = 0;
    int cellInRow = 0;
    for (const Cell& cell : m_cells) {
        const int span = std::clamp(cell.span, 1, m_perRow);
        if (cellInRow + span > m_perRow) {
            ++row;
            cellInRow = 0;
        }
        const int column = cellInRow * kColumnsPerCell;
        // With 3 cells to a row, a span of 2 starting in the second cell gives column 3 and
        // lastColumn 8: the caption takes 3, the control 4 to 7, the button 8. Without a button,
        // column 8 stays free, so the controls of all rows line up.
        const int lastColumn = column + span * kColumnsPerCell - 1;
        m_grid->addWidget(cell.label, row, column);
        m_grid->addWidget(cell.control, row, column + 1, 1, lastColumn - column - 1);
        if (cell.button)
            m_grid->addWidget(cell.button, row, lastColumn);
        cellInRow += span;
    }
}

} // namespace lumora::documents
