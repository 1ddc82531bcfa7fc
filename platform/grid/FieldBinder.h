#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/dataset/DataSet.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;

namespace lumora::grid {

// Binds header controls to fields of a dataset's current row, both ways: the controls show the
// current row (after every move, write and reload), and a change the operator makes is written to
// the field (running its change handler). Line edits write when editing finishes and only when the
// text was changed; combo boxes with item data write the data of the chosen item, else its text.
//
// A line edit over a number field shows the number with grouped digits ("1,234.50") and takes it
// typed with or without the grouping commas. Date editors write a text field in the stored form
// "YYYY-MM-DD HH:MM:SS". Text typed but not yet written is pending input of the dataset: it is
// written before the dataset posts or moves, and by commitPending.
class FieldBinder : public QObject {
    Q_OBJECT
public:
    explicit FieldBinder(data::DataSet* dataSet, QObject* parent = nullptr);

    void bind(QLineEdit* edit, const QString& fieldName);
    void bind(QComboBox* combo, const QString& fieldName);
    void bind(QDateEdit* edit, const QString& fieldName);
    void bind(QDateTimeEdit* edit, const QString& fieldName);
    void bind(QCheckBox* box, const QString& fieldName);
    // A check box storing `checked` when ticked and `unchecked` when not; it shows ticked for a
    // value equal to `checked` (compared as text: "1" and 1 are one value).
    void bind(QCheckBox* box, const QString& fieldName, const QVariant& checked, const QVariant& unchecked);
    void bind(QPlainTextEdit* edit, const QString& fieldName);

    // True when the control shows a field of this binder.
    bool binds(const QWidget* control) const;

    // Browsing windows make every bound control read-only, except those kept read-only in every
    // mode by setControlReadOnly.
    void setReadOnly(bool readOnly);
    // Keeps one bound control read-only whatever setReadOnly says (true), or lets it follow it again.
    void setControlReadOnly(QWidget* control, bool readOnly);
    // Shows the current row in every bound control.
    void refresh();
    // Writes the text typed into bound line edits (and editable combo boxes) that was not written
    // yet, as leaving the control would; false when a bound date edit refused the text typed.
    bool commitPending();

protected:
    // Selects the text of a number edit as it is entered.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Kind { LineEdit, Combo, Date, DateTime, Check, PlainText };
    struct Binding {
        QPointer<QWidget> widget;
        QString fieldName;
        Kind kind;
        bool keepReadOnly = false;
        // A check box's stored values; invalid: 1 and 0, shown ticked for any value but 0.
        QVariant checkedValue;
        QVariant uncheckedValue;
    };

    void add(QWidget* widget, const QString& fieldName, Kind kind);
    void add(Binding binding);
    // Shows the current row; keepTyped leaves line edits with typed text alone (the row itself is
    // the same, only another field of it was written).
    void showRow(bool keepTyped);
    void show(const Binding& binding);
    void write(const QString& fieldName, const QVariant& value);
    QVariant typedValue(QLineEdit* edit, const QString& fieldName) const;
    void writeText(QLineEdit* edit, const QString& fieldName);
    void writeDateTime(const QString& fieldName, const QDateTime& value);
    static void showsNoDateBlank(QDateTimeEdit* edit);
    void applyReadOnly(const Binding& binding) const;
    data::Field* field(const QString& fieldName) const;

    QPointer<data::DataSet> m_dataSet;
    QList<Binding> m_bindings;
    bool m_updating = false;
    bool m_readOnly = false;
};

} // namespace lumora::grid
