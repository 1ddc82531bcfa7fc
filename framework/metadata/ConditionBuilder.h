#pragma once

#include <QString>

#include <stdexcept>

// The one place of the program that writes a value into the text of a SQL condition. Conditions
// travel between windows as text (list conditions, "%s" templates of the module statements, pending
// queries, the filter dialog's WHERE fragment), so they cannot carry bound values; instead every
// value is validated for its kind and written as a literal that cannot leave its quotes, and every
// column comes from the metadata and must be a plain (optionally qualified) identifier.
namespace lumora::metadata {

// A value or column that cannot be written into a condition. message() is the system's Chinese
// text; the window translates it.
class ConditionError : public std::runtime_error {
public:
    explicit ConditionError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

enum class Compare { Equal, NotEqual, Greater, Less, GreaterOrEqual, LessOrEqual };
enum class TextMatch { Contains, NotContains, EndsWith, StartsWith };

namespace cond {

// A text compared in a condition is at most this long: no code or name is longer, and SQLite
// refuses a LIKE pattern of some 50,000 bytes. A longer text is refused before the query
// ("查询内容太长！") instead of failing there with the statement.
constexpr qsizetype kMaxConditionText = 1000;

// 'text' with every quote doubled and any NUL character left out.
QString quoteText(const QString& value);
// A column name or "alias.column" whose parts pass Dialect::isSafeIdentifier; throws otherwise.
QString column(const QString& name);
// True for a decimal number: optional sign, digits, optional fraction (no exponent, no grouping).
bool isNumberText(const QString& text);
// True for a calendar date "YYYY-MM-DD" (a time part after it is allowed and ignored).
bool isDateText(const QString& text);
// The number as written (trimmed), refused with "您输入的不是数字" when it is not one.
QString number(const QString& text);

// F=' V ' and the other comparisons of a text.
QString textCompare(const QString& field, Compare op, const QString& value);
// A LIKE test that ignores case; % and _ of the value match literally.
QString textLike(const QString& field, TextMatch match, const QString& value);
// F op number.
QString numberCompare(const QString& field, Compare op, const QString& value);
// The day of F lies from `from` to `to`, both days included (dates are "YYYY-MM-DD..." texts).
QString dateBetween(const QString& field, const QString& from, const QString& to);
// As dateBetween, with either end left empty for a range open on that side (both empty: refused).
QString dateSpan(const QString& field, const QString& from, const QString& to);
// The day of F is the date.
QString dateOn(const QString& field, const QString& date);
// F begins with the code (category key chains).
QString codePrefix(const QString& field, const QString& code);

} // namespace cond

} // namespace lumora::metadata
