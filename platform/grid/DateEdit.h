#pragma once

#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QString>

#include <functional>
#include <optional>
#include <type_traits>

namespace lumora::grid {

// A date typed by the operator: "yyyy-MM-dd", "yyyy/MM/dd", "yyyy.MM.dd" or "yyyyMMdd", where a time
// is taken followed by "HH:mm" or "HH:mm:ss" (midnight without one). Nothing for a text that is
// not such a date.
std::optional<QDateTime> ParseTypedDate(const QString& text, bool withTime);
// A month typed by the operator ("yyyy-MM", "yyyy/MM", "yyyy.MM", "yyyyMM") as its first day.
std::optional<QDateTime> ParseTypedMonth(const QString& text);

// What the window gives a date edit: the message for a text it cannot read (the edit keeps its
// date) and the day its calendar opens on while it holds no date (the server's).
class TypedDateInput {
public:
    virtual ~TypedDateInput() = default;
    // Takes the text typed and not yet taken, as leaving the edit would; false when it refused one
    // it cannot read (the operator was told and the edit shows its date again).
    virtual bool commitTyped() = 0;
    // True while the edit holds no date.
    virtual bool isEmpty() const = 0;
    std::function<void(const QString& typed)> onRefused;
    std::function<QDate()> today;
};

// The date edit of every window. It takes a date typed whole in any of the usual forms, shows no
// date (the earliest date it allows) as blank, and refuses a text it cannot read: onRefused is told
// and the edit shows its date again. Its calendar opens on `today` while it holds no date.
template <class Base>
class TypedDateEdit : public Base, public TypedDateInput {
public:
    explicit TypedDateEdit(QWidget* parent = nullptr);

    bool isEmpty() const override;
    bool commitTyped() override;
    // Leaves the edit without a date.
    void clear() override;

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    QDateTime dateTimeFromText(const QString& text) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    static constexpr bool kWithTime = !std::is_same_v<Base, QDateEdit>;
    // The date of a typed text: a form above, a month where the edit shows no day, or the text the
    // edit shows for its own date.
    std::optional<QDateTime> parse(const QString& text) const;
    // Refuses the text shown when it is no date; true when it was refused.
    bool refuseUnreadable();
    bool m_refusing = false;
};

extern template class TypedDateEdit<QDateEdit>;
extern template class TypedDateEdit<QDateTimeEdit>;

using DateEdit = TypedDateEdit<QDateEdit>;
using DateTimeEdit = TypedDateEdit<QDateTimeEdit>;

} // namespace lumora::grid
