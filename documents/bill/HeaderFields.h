#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include "documents/kind/LookupTag.h"

class QAbstractButton;
class QCheckBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace lumora::grid {
class FieldBinder;
}

namespace lumora::documents {

// The header controls of a document window: captioned controls in reading order, a fixed number
// to a row, each optionally with a button beside it, on the window's header panel. Edits are bound
// to the header through the window's binder so that they follow its mode; an edit and a button
// with a lookup Tag (see TfrmRootOrderBill) are answered by the window's header lookups.
class HeaderFields {
public:
    HeaderFields(QWidget* panel, grid::FieldBinder* binder, int controlsPerRow = 3);

    // An edit named objectName bound to field, with the lookup Tag unless None; read-only edits
    // stay read-only (and disabled) in every mode.
    QLineEdit* lineEdit(const QString& objectName, const QString& field, LookupTag tag = LookupTag::None, bool readOnly = false);
    // A "..." button: with a lookup Tag the window's lookups answer it, with None the window connects it.
    QToolButton* button(const QString& objectName, LookupTag tag = LookupTag::None);
    QLabel* label(const QString& caption, const QString& objectName = {});

    // Places a captioned control (and its button) at position in reading order (-1: after the
    // others); the controls after it move on by one cell.
    void add(const QString& caption, QWidget* control, QAbstractButton* button = nullptr, int position = -1);
    // A captioned edit bound to field with its lookup button ("<objectName>Button") unless the tag is None.
    QLineEdit* addEdit(const QString& caption, const QString& objectName, const QString& field, LookupTag tag = LookupTag::None,
                       bool readOnly = false,
                       int position = -1);
    // A captioned date edit bound to field (the date without time; a field without a date shows blank).
    QDateEdit* addDateEdit(const QString& caption, const QString& objectName, const QString& field, bool readOnly = false,
                           int position = -1);
    // A check box bound to field, storing `checked` when ticked and `unchecked` when not; its caption
    // is its own text, the caption cell beside it stays empty.
    QCheckBox* addCheckBox(const QString& caption, const QString& objectName, const QString& field, const QVariant& checked,
                           const QVariant& unchecked, bool readOnly = false, int position = -1);
    // Widens a placed control over `cells` cells of its row (1 to a whole row), e.g. a memo across
    // the row; its button keeps the last button column. A control wider than what is left of its
    // row starts the next row, and the controls after it move on.
    void setSpan(const QWidget* control, int cells);

    QWidget* panel() const { return m_panel; }
    QGridLayout* grid() const { return m_grid; }
    // The caption placed with a control; null for a control not placed here.
    QLabel* labelOf(const QWidget* control) const;

private:
    struct Cell {
        QLabel* label;
        QWidget* control;
        QAbstractButton* button;
        int span = 1;
    };
    void layOut();

    QWidget* m_panel;
    grid::FieldBinder* m_binder;
    QGridLayout* m_grid;
    int m_perRow;
    QList<Cell> m_cells;
};

} // namespace lumora::documents
