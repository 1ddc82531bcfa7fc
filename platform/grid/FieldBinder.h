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
class QLineEdit;
class QPlainTextEdit;

namespace lumora::grid {

// Binds header controls to fields of a dataset's current row, both ways: the controls show the
// current row (after every move, write and reload), and a change the operator makes is written to
// the field (running its change handler). Line edits write when editing finishes and only when the
// text was changed; combo boxes with item data write the data of the chosen item, else its text.
class FieldBinder : public QObject {
    Q_OBJECT
public:
    explicit FieldBinder(data::DataSet* dataSet, QObject* parent = nullptr);

    void bind(QLineEdit* edit, const QString& fieldName);
    void bind(QComboBox* combo, const QString& fieldName);
    void bind(QDateEdit* edit, const QString& fieldName);
    void bind(QCheckBox* box, const QString& fieldName);
    void bind(QPlainTextEdit* edit, const QString& fieldName);

    // Browsing windows make every bound control read-only.
    void setReadOnly(bool readOnly);
    // Shows the current row in every bound control.
    void refresh();

private:
    enum class Kind { LineEdit, Combo, Date, Check, PlainText };
    struct Binding {
        QPointer<QWidget> widget;
        QString fieldName;
        Kind kind;
    };

    void add(QWidget* widget, const QString& fieldName, Kind kind);
    void show(const Binding& binding);
    void write(const QString& fieldName, const QVariant& value);
    data::Field* field(const QString& fieldName) const;

    QPointer<data::DataSet> m_dataSet;
    QList<Binding> m_bindings;
    bool m_updating = false;
};

} // namespace lumora::grid
