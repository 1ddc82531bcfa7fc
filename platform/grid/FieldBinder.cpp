/*
 * Ties input widgets to fields of a dataset's current row, in both directions. Each bind()
 * connects the widget's change signal to write() and records a Binding; show() puts the field's
 * value back into the widget according to the binding's kind. Both directions share m_updating:
 * while it is set, write() and showRow() return at once, so a value being shown is not taken for
 * input. Line edits and editable combos hold typed text until they are left, and commitPending()
 * collects such text earlier when asked.
 */
#include "platform/grid/FieldBinder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

#include "platform/grid/DateEdit.h"

namespace lumora::grid {

using data::DataSet;
using data::Field;
using data::FieldType;

namespace {

const QString kStoredDateTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// A null field counts as no number, so callers can pass the result of field() unchecked.
bool isNumber(const Field* f)
{
    return f && (f->type() == FieldType::Integer || f->type() == FieldType::Double);
}

// A number as the operator types it: "1,234.5" is 1234.5. Commas that do not group thousands are
// left for the field to refuse.
QString withoutGrouping(const QString& text)
{
    // "1,234,567" matches and becomes 1234567; "12,34" does not match and keeps its comma. Text
    // without commas does not match either and passes through unchanged.
    static const QRegularExpression grouped(QStringLiteral("^\\s*[+-]?\\d{1,3}(,\\d{3})+(\\.\\d*)?\\s*$"));
    return grouped.match(text).hasMatch() ? QString(text).remove(QLatin1Char(',')) : text;
}

// A number field shows its own display format, else its digits grouped (money with two decimals).
QString numberText(const Field& f)
{
    // An Integer 1234567 without a format of its own shows as "1,234,567", and a Double 1234.5 as
    // "1,234.50". The commas shown here are the ones withoutGrouping() takes out when the text is
    // read back.
    if (!f.displayFormat().isEmpty())
        return f.displayText();
    if (f.type() == FieldType::Integer)
        return data::formatValue(f.type(), f.value(), QStringLiteral("#,##0"));
    return data::formatValue(f.type(), f.value(), data::IsMoneyFieldName(f.name()) ? data::kMoneyDisplayFormat : QStringLiteral("#,##0.00##"));
}

} // namespace

FieldBinder::FieldBinder(DataSet* dataSet, QObject* parent)
    : QObject(parent)
    , m_dataSet(dataSet)
{
    connect(dataSet, &DataSet::currentChanged, this, &FieldBinder::refresh);
    // A change within the current row keeps text still being typed, while a move to another row or
    // a new layout shows every control afresh.
    connect(dataSet, &DataSet::rowChanged, this, [this](int position) {
        if (position == m_dataSet->recNo())
            showRow(true);
    });
    connect(dataSet, &DataSet::layoutReset, this, &FieldBinder::refresh);
    // Registers a way for the dataset to have typed text written that would otherwise reach its
    // field only when the edit is left.
    dataSet->addPendingInput(this, [this] { commitPending(); });
}

Field* FieldBinder::field(const QString& fieldName) const
{
    // The field is looked up by name on each call, so no pointer is held across a change of the
    // dataset's layout.
    return m_dataSet ? m_dataSet->findField(fieldName) : nullptr;
}

void FieldBinder::add(QWidget* widget, const QString& fieldName, Kind kind)
{
    // The empty checked and unchecked values make show() tick a box for any nonzero number.
    add(Binding{widget, fieldName, kind, false, {}, {}});
}

void FieldBinder::add(Binding binding)
{
    m_bindings.append(std::move(binding));
    // The widget's signals are connected by now, but show() sets m_updating, so this first display
    // is not written back to the field.
    show(m_bindings.back());
}

void FieldBinder::write(const QString& fieldName, const QVariant& value)
{
    // Widgets also signal changes that show() makes; those calls end here.
    if (m_updating)
        return;
    Field* f = field(fieldName);
    if (!f || f->isReadOnly())
        return;
    // While the flag is set, a rowChanged caused by this write does not redraw the controls
    // midway; showRow() below does it once.
    m_updating = true;
    try {
        f->setValue(value);
    } catch (const data::DataSetError&) {
        // A text that does not convert leaves the field as it was; the control shows it again.
    }
    // The flag must be cleared first, or showRow() would return without showing anything. It runs
    // after a refused value too, which puts the field's old value back in the control.
    m_updating = false;
    showRow(true);
}

QVariant FieldBinder::typedValue(QLineEdit* edit, const QString& fieldName) const
{
    const QString text = edit->text();
    // An empty edit is an empty text, not Null, for text fields; number and date fields take Null.
    if (text.isEmpty())
        return QStringLiteral("");
    return isNumber(field(fieldName)) ? withoutGrouping(text) : text;
}

void FieldBinder::writeText(QLineEdit* edit, const QString& fieldName)
{
    // Only text the operator changed is written. A Double 1.23456 shown as "1.2346" therefore
    // keeps all its decimals when the edit is merely entered and left.
    if (!edit->isModified() || m_updating)
        return;
    // Cleared before the write, because showRow(true) skips modified edits and the text would stay
    // as typed instead of taking the field's format.
    edit->setModified(false);
    write(fieldName, typedValue(edit, fieldName));
}

void FieldBinder::writeDateTime(const QString& fieldName, const QDateTime& value)
{
    const Field* f = field(fieldName);
    if (!f)
        return;
    // Any other field type gets text, for example "2024-03-05 00:00:00" for a plain date.
    if (f->type() == FieldType::DateTime)
        write(fieldName, value);
    else
        write(fieldName, value.toString(kStoredDateTime));
}

void FieldBinder::bind(QLineEdit* edit, const QString& fieldName)
{
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, fieldName] { writeText(edit, fieldName); });
    // The filter is needed for eventFilter() to see the edit gain focus.
    edit->installEventFilter(this);
    add(edit, fieldName, Kind::LineEdit);
}

bool FieldBinder::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        // For a watched object that is no line edit, the cast gives null, which could match a
        // binding whose widget is gone; the test of edit below rules that out.
        const auto bound = std::find_if(m_bindings.cbegin(), m_bindings.cend(), [edit](const Binding& b) { return b.widget == edit; });
        // A number is typed over, not after: its text is selected on entry, also when entered by a
        // click (which places the cursor after the focus arrived, hence the queued selection).
        if (edit && !edit->isReadOnly() && bound != m_bindings.cend() && isNumber(field(bound->fieldName)))
            QTimer::singleShot(0, edit, &QLineEdit::selectAll);
    }
    // The event is only observed and goes on to the edit as usual.
    return QObject::eventFilter(watched, event);
}

void FieldBinder::bind(QComboBox* combo, const QString& fieldName)
{
    // The activated signal comes from the operator's choice, not from setCurrentIndex(). An item's
    // data is written when it has any, else its text.
    connect(combo, &QComboBox::activated, this, [this, combo, fieldName](int index) {
        const QVariant data = combo->itemData(index);
        write(fieldName, data.isValid() ? data : QVariant(combo->itemText(index)));
    });
    if (combo->isEditable()) {
        // Text typed into the combo need not match an item, so it is written separately, when its
        // line edit is finished.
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
    showsNoDateBlank(edit);
    // The edit's minimum date stands for no date and is written as Null; show() does the reverse.
    // The minimum itself can thus not be entered as a real date.
    connect(edit, &QDateEdit::dateChanged, this, [this, edit, fieldName](QDate date) {
        if (date == edit->minimumDate())
            write(fieldName, QVariant());
        else
            writeDateTime(fieldName, QDateTime(date, QTime(0, 0)));
    });
    add(edit, fieldName, Kind::Date);
}

void FieldBinder::bind(QDateTimeEdit* edit, const QString& fieldName)
{
    showsNoDateBlank(edit);
    // As for plain dates, the minimum means Null. A value of 10:15:30.250 is written as 10:15:30.
    connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this, edit, fieldName](const QDateTime& value) {
        if (value == edit->minimumDateTime())
            write(fieldName, QVariant());
        else // the stored form keeps whole seconds
            writeDateTime(fieldName, QDateTime(value.date(), QTime(value.time().hour(), value.time().minute(), value.time().second())));
    });
    add(edit, fieldName, Kind::DateTime);
}

void FieldBinder::showsNoDateBlank(QDateTimeEdit* edit)
{
    // A field without a date shows the edit's earliest date, which then reads as blank (not as
    // 1752-09-14, the edit's default minimum).
    if (edit->specialValueText().isEmpty())
        edit->setSpecialValueText(QStringLiteral(" "));
}

void FieldBinder::bind(QCheckBox* box, const QString& fieldName)
{
    connect(box, &QCheckBox::toggled, this, [this, fieldName](bool on) { write(fieldName, qlonglong(on ? 1 : 0)); });
    add(box, fieldName, Kind::Check);
}

void FieldBinder::bind(QCheckBox* box, const QString& fieldName, const QVariant& checked, const QVariant& unchecked)
{
    // The pair is also kept in the binding, where show() compares the field's value with the
    // checked one.
    connect(box, &QCheckBox::toggled, this, [this, fieldName, checked, unchecked](bool on) { write(fieldName, on ? checked : unchecked); });
    add(Binding{box, fieldName, Kind::Check, false, checked, unchecked});
}

void FieldBinder::bind(QPlainTextEdit* edit, const QString& fieldName)
{
    // This writes on every change of the text, not on leaving, so the edit never holds pending
    // text and commitPending() passes it over.
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, fieldName] { write(fieldName, edit->toPlainText()); });
    add(edit, fieldName, Kind::PlainText);
}

// Writes text that is typed but not yet taken, and returns false when a date edit refused what it
// holds. During a write or a redraw it does nothing and reports success.
bool FieldBinder::commitPending()
{
    if (m_updating)
        return true;
    // Every typed text is taken before the first is written: a write shows the row again.
    std::vector<std::pair<QString, QVariant>> typed;
    for (const Binding& b : std::as_const(m_bindings)) {
        if (!b.widget || b.keepReadOnly)
            continue;
        if (b.kind == Kind::LineEdit) {
            auto* edit = static_cast<QLineEdit*>(b.widget.data());
            if (edit->isModified() && !edit->isReadOnly()) {
                // Clearing the flag also keeps a later editingFinished from writing the same text
                // again.
                edit->setModified(false);
                typed.emplace_back(b.fieldName, typedValue(edit, b.fieldName));
            }
        } else if (b.kind == Kind::Combo) {
            auto* combo = static_cast<QComboBox*>(b.widget.data());
            if (combo->isEditable() && combo->isEnabled() && combo->lineEdit()->isModified()) {
                combo->lineEdit()->setModified(false);
                typed.emplace_back(b.fieldName, combo->currentText());
            }
        }
    }
    // With edits A and B both typed in, writing A redraws B from its field, since B no longer
    // counts as modified. B's text survives only in this list.
    for (const auto& [fieldName, value] : typed)
        write(fieldName, value);
    bool taken = true;
    for (const Binding& b : std::as_const(m_bindings)) {
        // Dates come last and are not written here: commitTyped() makes the edit take its text,
        // and the resulting change signal leads to write(). An edit that is no TypedDateInput is
        // passed over.
        if (b.widget && !b.keepReadOnly && (b.kind == Kind::Date || b.kind == Kind::DateTime)) {
            if (auto* date = dynamic_cast<TypedDateInput*>(b.widget.data()))
                taken = date->commitTyped() && taken;
        }
    }
    return taken;
}

void FieldBinder::applyReadOnly(const Binding& b) const
{
    if (!b.widget)
        return;
    // Either flag is enough, so lifting one leaves the control locked while the other holds.
    const bool readOnly = m_readOnly || b.keepReadOnly;
    // A read-only edit looks so: its field takes the window's colour instead of the white of an
    // edit that takes typing.
    if (b.kind == Kind::LineEdit || b.kind == Kind::Date || b.kind == Kind::DateTime || b.kind == Kind::PlainText) {
        QPalette palette = b.widget->palette();
        // Both colours come from the parent's palette, because the widget's own Base may already
        // have been replaced by an earlier call; this is how a writable edit gets its normal
        // colour back.
        const QPalette& around = b.widget->parentWidget() ? b.widget->parentWidget()->palette() : QApplication::palette();
        palette.setColor(QPalette::Base, readOnly ? around.color(QPalette::Window) : around.color(QPalette::Base));
        b.widget->setPalette(palette);
    }
    switch (b.kind) {
    case Kind::LineEdit: static_cast<QLineEdit*>(b.widget.data())->setReadOnly(readOnly); break;
    case Kind::Date:
    // QDateEdit derives from QDateTimeEdit, so one cast serves both kinds.
    case Kind::DateTime: static_cast<QDateTimeEdit*>(b.widget.data())->setReadOnly(readOnly); break;
    case Kind::PlainText: static_cast<QPlainTextEdit*>(b.widget.data())->setReadOnly(readOnly); break;
    // Combos and check boxes have no read-only state in Qt, so they are disabled instead.
    case Kind::Combo:
    case Kind::Check: b.widget->setEnabled(!readOnly); break;
    }
}

void FieldBinder::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    for (const Binding& b : std::as_const(m_bindings))
        applyReadOnly(b);
}

void FieldBinder::setControlReadOnly(QWidget* control, bool readOnly)
{
    // The flag is stored in the binding and so outlasts later calls of setReadOnly(). The loop
    // does not stop at the first match, which covers a control bound more than once.
    for (Binding& b : m_bindings) {
        if (b.widget == control) {
            b.keepReadOnly = readOnly;
            applyReadOnly(b);
        }
    }
}

bool FieldBinder::binds(const QWidget* control) const
{
    // The null test matters: a binding whose widget was destroyed holds null and would otherwise
    // match.
    return control && std::any_of(m_bindings.begin(), m_bindings.end(), [control](const Binding& b) { return b.widget == control; });
}

void FieldBinder::refresh()
{
    // Typed text not yet written is replaced, since the row it was meant for may no longer be the
    // current one.
    showRow(false);
}

void FieldBinder::showRow(bool keepTyped)
{
    if (m_updating)
        return;
    m_updating = true;
    for (const Binding& b : std::as_const(m_bindings)) {
        // A write elsewhere in the row leaves text being typed alone; it is written when left.
        if (keepTyped && b.kind == Kind::LineEdit && b.widget && static_cast<QLineEdit*>(b.widget.data())->isModified())
            continue;
        show(b);
    }
    m_updating = false;
}

void FieldBinder::show(const Binding& b)
{
    if (!b.widget)
        return;
    // The earlier state is restored rather than simply cleared: showRow() calls this in a loop
    // with the flag set, and clearing it after the first control would let the next ones write
    // back.
    const bool wasUpdating = m_updating;
    m_updating = true;
    const Field* f = field(b.fieldName);
    // A missing field is shown like Null: blank text, no date, an unticked box.
    const QVariant value = f ? f->value() : QVariant();
    switch (b.kind) {
    case Kind::LineEdit: {
        auto* edit = static_cast<QLineEdit*>(b.widget.data());
        const QString text = !f ? QString() : isNumber(f) ? numberText(*f) : f->displayText();
        // Setting equal text again would move the cursor to the end, so it is left alone.
        if (edit->text() != text)
            edit->setText(text);
        edit->setModified(false);
        break;
    }
    case Kind::Combo: {
        auto* combo = static_cast<QComboBox*>(b.widget.data());
        // Item data is tried before item text, matching what bind() writes. A value found in
        // neither is shown as text in an editable combo and as no selection in a fixed one.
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
        // The minimum date is what shows as blank and what the change handler reads as Null.
        edit->setDate(date.isValid() ? date : edit->minimumDate());
        break;
    }
    case Kind::DateTime: {
        auto* edit = static_cast<QDateTimeEdit*>(b.widget.data());
        const QDateTime dateTime = f ? f->asDateTime() : QDateTime();
        edit->setDateTime(dateTime.isValid() ? dateTime : edit->minimumDateTime());
        break;
    }
    case Kind::Check: {
        // With a checked value given, the two are compared as text, so a field value that is
        // neither of the pair shows unticked. Without one, 2 ticks the box just as 1 does.
        const bool ticked = b.checkedValue.isValid() ? !value.isNull() && value.toString() == b.checkedValue.toString()
                                                     : !value.isNull() && value.toLongLong() != 0;
        static_cast<QCheckBox*>(b.widget.data())->setChecked(ticked);
        break;
    }
    case Kind::PlainText: {
        auto* edit = static_cast<QPlainTextEdit*>(b.widget.data());
        const QString text = value.toString();
        // Each keystroke comes back here through write(); setting the same text again would throw
        // the cursor to the start and clear the undo history.
        if (edit->toPlainText() != text)
            edit->setPlainText(text);
        break;
    }
    }
    m_updating = wasUpdating;
}

} // namespace lumora::grid
