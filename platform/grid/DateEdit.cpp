#include "platform/grid/DateEdit.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

namespace lumora::grid {

std::optional<QDateTime> ParseTypedDate(const QString& text, bool withTime)
{
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})(?:([-/.])(\\d{1,2})\\2(\\d{1,2})|(\\d{2})(\\d{2}))(?:[ T]+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const bool separated = !match.captured(2).isEmpty();
    const QDate date(match.captured(1).toInt(), (separated ? match.captured(3) : match.captured(5)).toInt(),
                     (separated ? match.captured(4) : match.captured(6)).toInt());
    if (!date.isValid())
        return std::nullopt;
    if (match.captured(7).isEmpty())
        return QDateTime(date, QTime(0, 0));
    if (!withTime)
        return std::nullopt;
    const QTime time(match.captured(7).toInt(), match.captured(8).toInt(), match.captured(9).toInt());
    if (!time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

std::optional<QDateTime> ParseTypedMonth(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{4})(?:[-/.](\\d{1,2})|(\\d{2}))$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QDate first(match.captured(1).toInt(), (match.captured(2).isEmpty() ? match.captured(3) : match.captured(2)).toInt(), 1);
    if (!first.isValid())
        return std::nullopt;
    return QDateTime(first, QTime(0, 0));
}

template <class Base>
std::optional<QDateTime> TypedDateEdit<Base>::parse(const QString& text) const
{
    if (text.trimmed() == this->textFromDateTime(this->dateTime()).trimmed())
        return this->dateTime();
    if (!this->displayFormat().contains(QLatin1Char('d'))) {
        if (const std::optional<QDateTime> month = ParseTypedMonth(text))
            return month;
    }
    return ParseTypedDate(text, kWithTime);
}

template <class Base>
TypedDateEdit<Base>::TypedDateEdit(QWidget* parent)
    : Base(parent)
{
    this->setDisplayFormat(kWithTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd"));
    this->setCalendarPopup(true);
    // No date shows as blank, not as the earliest date.
    this->setSpecialValueText(QStringLiteral(" "));
    // The cursor moves freely in the text typed: the edit's own handler would move it from section
    // to section of the display format, which a date typed in another form does not have.
    QObject::disconnect(this->lineEdit(), SIGNAL(cursorPositionChanged(int,int)), this, nullptr);
    // A date is taken whole, when the edit is left or Enter pressed, never a part typed so far.
    this->setKeyboardTracking(false);
}

template <class Base>
bool TypedDateEdit<Base>::commitTyped()
{
    if (this->isReadOnly())
        return true;
    if (refuseUnreadable())
        return false;
    this->interpretText();
    return true;
}

template <class Base>
void TypedDateEdit<Base>::clear()
{
    this->setDateTime(this->minimumDateTime());
}

template <class Base>
bool TypedDateEdit<Base>::isEmpty() const
{
    return this->dateTime() == this->minimumDateTime();
}

template <class Base>
QValidator::State TypedDateEdit<Base>::validate(QString& input, int&) const
{
    if (input.trimmed().isEmpty() || parse(input))
        return QValidator::Acceptable;
    // Anything else may still become a date while it is typed; leaving the edit refuses it.
    return input.size() <= 40 ? QValidator::Intermediate : QValidator::Invalid;
}

template <class Base>
void TypedDateEdit<Base>::fixup(QString&) const
{
}

template <class Base>
QDateTime TypedDateEdit<Base>::dateTimeFromText(const QString& text) const
{
    if (text.trimmed().isEmpty())
        return this->minimumDateTime();
    const std::optional<QDateTime> typed = parse(text);
    // The clock reading typed, in the edit's own kind of time (local or UTC).
    return typed ? QDateTime(typed->date(), typed->time(), this->timeSpec()) : this->dateTime();
}

template <class Base>
bool TypedDateEdit<Base>::refuseUnreadable()
{
    const QString typed = this->lineEdit()->text();
    if (m_refusing || typed.trimmed().isEmpty() || parse(typed))
        return false;
    m_refusing = true;
    // The edit shows its date again before the operator is told.
    this->setDateTime(this->dateTime());
    if (onRefused)
        onRefused(typed.trimmed());
    m_refusing = false;
    return true;
}

template <class Base>
void TypedDateEdit<Base>::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (refuseUnreadable()) {
            event->accept();
            return;
        }
        Base::keyPressEvent(event);
        return;
    }
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool typing = !command && !event->text().isEmpty() && event->text().at(0).isPrint();
    if (typing || key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        // Typed text goes to the text as a whole, not section by section; a blank edit starts over.
        if (typing && this->lineEdit()->text().trimmed().isEmpty())
            this->lineEdit()->selectAll();
        QAbstractSpinBox::keyPressEvent(event);
        return;
    }
    Base::keyPressEvent(event);
}

template <class Base>
void TypedDateEdit<Base>::focusInEvent(QFocusEvent* event)
{
    Base::focusInEvent(event);
    // A date typed on entry replaces the whole date, not one part of it.
    this->selectAll();
}

template <class Base>
void TypedDateEdit<Base>::focusOutEvent(QFocusEvent* event)
{
    refuseUnreadable();
    Base::focusOutEvent(event);
}

template <class Base>
void TypedDateEdit<Base>::mousePressEvent(QMouseEvent* event)
{
    const bool empty = isEmpty();
    Base::mousePressEvent(event);
    QCalendarWidget* calendar = this->calendarWidget();
    if (empty && calendar && calendar->isVisible()) {
        const QDate day = today ? today() : QDate::currentDate();
        calendar->setCurrentPage(day.year(), day.month());
    }
}

template class TypedDateEdit<QDateEdit>;
template class TypedDateEdit<QDateTimeEdit>;

} // namespace lumora::grid
