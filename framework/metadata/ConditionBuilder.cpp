/*
 * Builds single SQL conditions from a column name and a typed value. Each public builder sends the
 * name through column() and the value through a check or through quoteText(), then joins the
 * pieces into text. Dates are cut to days and compared as ranges. Refused input leaves as a
 * ConditionError, so a caller gets a whole condition or none.
 */
#include "framework/metadata/ConditionBuilder.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>

#include "platform/db/Dialect.h"

namespace lumora::metadata::cond {

namespace {

QString operatorText(Compare op)
{
    switch (op) {
    case Compare::Equal:
        return QStringLiteral("=");
    case Compare::NotEqual:
        return QStringLiteral("<>");
    case Compare::Greater:
        return QStringLiteral(">");
    case Compare::Less:
        return QStringLiteral("<");
    case Compare::GreaterOrEqual:
        return QStringLiteral(">=");
    case Compare::LessOrEqual:
        return QStringLiteral("<=");
    }
    return QStringLiteral("=");
}

QDate dayOf(const QString& text)
{
    if (!isDateText(text))
        throw ConditionError(QStringLiteral("日期格式不正确"));
    // The time is cut off here: "2024-03-05 14:30" gives 2024-03-05.
    return QDate::fromString(text.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
}

QString dayText(const QDate& day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// Dates are kept as "YYYY-MM-DD HH:MM:SS" texts, so a day is the half-open range of texts from the
// day up to the next day; the comparison works the same on both engines.
QString dayRange(const QString& field, const QDate& first, const QDate& last)
{
    const QString f = column(field);
    // For 2024-01-31 on both ends this is >='2024-01-31' and <'2024-02-01', so '2024-01-31
    // 23:59:59' still matches.
    return QStringLiteral("(%1>=%2 and %1<%3)").arg(f, quoteText(dayText(first)), quoteText(dayText(last.addDays(1))));
}

QString likeTest(const QString& field, const QString& pattern, bool negate)
{
    // The three texts go into one arg() call on purpose. Searching for "1" makes the pattern %1%,
    // which a later chained arg() would take for a placeholder.
    return QStringLiteral("lower(CAST(%1 AS TEXT))%2like lower(%3) escape '\\'")
        .arg(column(field), negate ? QStringLiteral(" not ") : QStringLiteral(" "), quoteText(pattern));
}

} // namespace

QString quoteText(const QString& value)
{
    QString out = value;
    // Both engines end the statement text at a NUL, which would leave the quote open.
    out.remove(QChar(0));
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

QString column(const QString& name)
{
    const QString trimmed = name.trimmed();
    const QStringList parts = trimmed.split(QLatin1Char('.'));
    if (parts.size() > 2)
        throw ConditionError(QStringLiteral("条件字段不正确：") + name);
    for (const QString& part : parts) {
        if (!db::Dialect::isSafeIdentifier(part))
            throw ConditionError(QStringLiteral("条件字段不正确：") + name);
    }
    // Only the outer spaces are dropped; an alias and the letter case stay as given.
    return trimmed;
}

bool isNumberText(const QString& text)
{
    // Accepts "12", "-3.5", "5." and ".5"; refuses "1e5", "1,000" and empty text.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    return pattern.match(text.trimmed()).hasMatch();
}

bool isDateText(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}( \\d{2}:\\d{2}(:\\d{2})?)?$"));
    const QString t = text.trimmed();
    if (!pattern.match(t).hasMatch())
        return false;
    // The pattern checks only the shape; this refuses days such as 2023-02-30.
    return QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd")).isValid();
}

QString number(const QString& text)
{
    if (!isNumberText(text))
        throw ConditionError(QStringLiteral("您输入的不是数字"));
    // The number goes into the SQL without quotes, so the check above is what keeps other text
    // out.
    return text.trimmed();
}

namespace {

const QString& fitting(const QString& text)
{
    // The length is counted before escaping, in characters: 1000 pass, 1001 throw.
    if (text.size() > kMaxConditionText)
        throw ConditionError(QString::fromUtf8("查询内容太长！"));
    return text;
}

} // namespace

QString textCompare(const QString& field, Compare op, const QString& value)
{
    // Called only for its exception; the value is then compared untrimmed.
    fitting(value);
    return column(field) + operatorText(op) + quoteText(value);
}

QString textLike(const QString& field, TextMatch match, const QString& value)
{
    // Escape first, add the wildcards after: for "50%" only the outer signs added below stay wild.
    const QString escaped = db::Dialect::escapeLike(fitting(value));
    switch (match) {
    case TextMatch::Contains:
        return likeTest(field, QLatin1Char('%') + escaped + QLatin1Char('%'), false);
    case TextMatch::NotContains:
        return likeTest(field, QLatin1Char('%') + escaped + QLatin1Char('%'), true);
    case TextMatch::EndsWith:
        return likeTest(field, QLatin1Char('%') + escaped, false);
    case TextMatch::StartsWith:
        return likeTest(field, escaped + QLatin1Char('%'), false);
    }
    return {};
}

QString numberCompare(const QString& field, Compare op, const QString& value)
{
    return column(field) + operatorText(op) + number(value);
}

QString dateBetween(const QString& field, const QString& from, const QString& to)
{
    return dayRange(field, dayOf(from), dayOf(to));
}

QString dateSpan(const QString& field, const QString& from, const QString& to)
{
    const bool open = from.trimmed().isEmpty();
    const bool openEnd = to.trimmed().isEmpty();
    // Two empty ends also go to dateBetween, where dayOf refuses the empty text.
    if (open == openEnd)
        return dateBetween(field, from, to);
    const QString f = column(field);
    if (open)
        return QStringLiteral("(%1<%2)").arg(f, quoteText(dayText(dayOf(to).addDays(1))));
    return QStringLiteral("(%1>=%2)").arg(f, quoteText(dayText(dayOf(from))));
}

QString dateOn(const QString& field, const QString& date)
{
    const QDate day = dayOf(date);
    return dayRange(field, day, day);
}

QString codePrefix(const QString& field, const QString& code)
{
    // Code "01" finds "01" and "0102" alike. Unlike likeTest, the column is neither cast nor
    // lowered.
    return column(field) + QStringLiteral(" like ") + quoteText(db::Dialect::escapeLike(code) + QLatin1Char('%'))
        + QStringLiteral(" escape '\\'");
}

} // namespace lumora::metadata::cond
