#include "platform/grid/FieldBinder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace lumora::grid {

using data::DataSet;
using data::Field;

FieldBinder::FieldBinder(DataSet* dataSet, QObject* parent)
    : QObject(parent)
    , m_dataSet(dataSet)
{
    connect(dataSet, &DataSet::currentChanged, this, &FieldBinder::refresh);
    connect(dataSet, &DataSet::rowChanged, this, [this](int position) {
        if (position == m_dataSet->recNo())
            refresh();
    });
    connect(dataSet, &DataSet::layoutReset, this, &FieldBinder::refresh);
}

Field* FieldBinder::field(const QString& fieldName) const
{
    return m_dataSet ? m_dataSet->findField(fieldName) : nullptr;
}

void FieldBinder::add(QWidget* widget, const QString& fieldName, Kind kind)
{
    m_bindings.append({widget, fieldName, kind});
    show(m_bindings.back());
}

void FieldBinder::write(const QString& fieldName, const QVariant& value)
{
    if (m_updating)
        return;
    Field* f = field(fieldName);
    if (!f || f->isReadOnly())
        return;
    m_updating = true;
    try {
        f->setValue(value);
    } catch (const data::DataSetError&) {
        // A text that does not convert leaves the field as it was; the control shows it again.
    }
    m_updating = false;
    refresh();
}

void FieldBinder::bind(QLineEdit* edit, const QString& fieldName)
{
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, fieldName] {
        if (!edit->isModified())
            return;
        edit->setModified(false);
        // An empty edit is an empty text, not Null, for text fields; number and date fields take Null.
        write(fieldName, edit->text().isEmpty() ? QVariant(QStringLiteral("")) : QVariant(edit->text()));
    });
    add(edit, fieldName, Kind::LineEdit);
}

void FieldBinder::bind(QComboBox* combo, const QString& fieldName)
{
    connect(combo, &QComboBox::activated, this, [this, combo, fieldName](int index) {
        const QVariant data = combo->itemData(index);
        write(fieldName, data.isValid() ? data : QVariant(combo->itemText(index)));
    });
    if (combo->isEditable()) {
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this, [this, combo, fieldName] {
            if (combo->lineEdit()->isModified()) {
                combo->lineEdit()->setModified(false);
                write(fieldName, combo->currentText());
            }
        });
    }
    add(combo, fieldName, Kind::Combo);
}

void FieldBinder::bind(QDateEdit* edit, const QString& fieldName)
{
    connect(edit, &QDateEdit::dateChanged, this, [this, fieldName](QDate date) {
        Field* f = field(fieldName);
        if (!f)
            return;
        if (f->type() == data::FieldType::DateTime)
            write(fieldName, QDateTime(date, QTime(0, 0)));
        else
            write(fieldName, date.toString(QStringLiteral("yyyy-MM-dd")));
    });
    add(edit, fieldName, Kind::Date);
}

void FieldBinder::bind(QCheckBox* box, const QString& fieldName)
{
    connect(box, &QCheckBox::toggled, this, [this, fieldName](bool on) { write(fieldName, qlonglong(on ? 1 : 0)); });
    add(box, fieldName, Kind::Check);
}

void FieldBinder::bind(QPlainTextEdit* edit, const QString& fieldName)
{
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, fieldName] { write(fieldName, edit->toPlainText()); });
    add(edit, fieldName, Kind::PlainText);
}

void FieldBinder::setReadOnly(bool readOnly)
{
    for (const Binding& b : std::as_const(m_bindings)) {
        if (!b.widget)
            continue;
        switch (b.kind) {
        case Kind::LineEdit: static_cast<QLineEdit*>(b.widget.data())->setReadOnly(readOnly); break;
        case Kind::Date: static_cast<QDateEdit*>(b.widget.data())->setReadOnly(readOnly); break;
        case Kind::PlainText: static_cast<QPlainTextEdit*>(b.widget.data())->setReadOnly(readOnly); break;
        case Kind::Combo:
        case Kind::Check: b.widget->setEnabled(!readOnly); break;
        }
    }
}

void FieldBinder::refresh()
{
    if (m_updating)
        return;
    m_updating = true;
    for (const Binding& b : std::as_const(m_bindings))
        show(b);
    m_updating = false;
}

void FieldBinder::show(const Binding& b)
{
    if (!b.widget)
        return;
    const bool wasUpdating = m_updating;
    m_updating = true;
    const Field* f = field(b.fieldName);
    const QVariant value = f ? f->value() : QVariant();
    switch (b.kind) {
    case Kind::LineEdit: {
        auto* edit = static_cast<QLineEdit*>(b.widget.data());
        const QString text = f ? f->displayText() : QString();
        if (edit->text() != text)
            edit->setText(text);
        edit->setModified(false);
        break;
    }
    case Kind::Combo: {
        auto* combo = static_cast<QComboBox*>(b.widget.data());
        int index = value.isNull() ? -1 : combo->findData(value);
        if (index < 0 && !value.isNull())
            index = combo->findText(value.toString());
        if (index >= 0)
            combo->setCurrentIndex(index);
        else if (combo->isEditable())
            combo->setEditText(value.toString());
        else
            combo->setCurrentIndex(-1);
        break;
    }
    case Kind::Date: {
        auto* edit = static_cast<QDateEdit*>(b.widget.data());
        QDate date;
        if (f)
            date = f->asDateTime().date();
        edit->setDate(date.isValid() ? date : edit->minimumDate());
        break;
    }
    case Kind::Check:
        static_cast<QCheckBox*>(b.widget.data())->setChecked(!value.isNull() && value.toLongLong() != 0);
        break;
    case Kind::PlainText: {
        auto* edit = static_cast<QPlainTextEdit*>(b.widget.data());
        const QString text = value.toString();
        if (edit->toPlainText() != text)
            edit->setPlainText(text);
        break;
    }
    }
    m_updating = wasUpdating;
}

} // namespace lumora::grid
