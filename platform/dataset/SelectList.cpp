/*
 * Reads the column list of a SELECT without a full SQL parser. selectListItems() finds the first
 * SELECT word, cuts the text at top-level commas up to FROM and hands each piece to selectItem().
 * There splitItem() parts the column's name from its expression, and declaredType() looks in that
 * expression for a cast or a literal. The functions share no state, and a piece they cannot make
 * out yields empty strings rather than an error.
 */
#include "platform/dataset/SelectList.h"

#include <QRegularExpression>

namespace lumora::data {

namespace {

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Matches a whole word, whatever its case: a letter, digit or underscore on either side rules it
// out, so "from" is not found in "from_date" or "valid_from". The length check comes first because
// the later steps index into the text.
bool wordAt(const QString& text, qsizetype pos, QLatin1StringView word)
{
    if (pos + word.size() > text.size())
        return false;
    if (QStringView(text).mid(pos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return false;
    if (pos > 0 && isIdentChar(text[pos - 1]))
        return false;
    const qsizetype end = pos + word.size();
    return end >= text.size() || !isIdentChar(text[end]);
}

QString unquote(QString name)
{
    // The size check keeps a lone quote from counting as both ends of a pair. Doubled quotes
    // inside the name stay as written.
    if (name.size() >= 2 && ((name.front() == QLatin1Char('"') && name.back() == QLatin1Char('"')) ||
                             (name.front() == QLatin1Char('[') && name.back() == QLatin1Char(']'))))
        return name.mid(1, name.size() - 2);
    return name;
}

// The name an item of the column list gives its column (empty when none), and the expression
// before that name when it is an alias.
struct ItemParts {
    QString name;
    QString expression;
};

ItemParts splitItem(QString item)
{
    item = item.trimmed();
    if (item.isEmpty() || item.endsWith(QLatin1Char('*')))
        return {{}, item};
    // Trailing identifier: an alias ("expr AS Name", "expr Name") or the column itself.
    qsizetype end = item.size();
    qsizetype start = end;
    if (item.back() == QLatin1Char('"') || item.back() == QLatin1Char(']')) {
        const QChar open = item.back() == QLatin1Char('"') ? QLatin1Char('"') : QLatin1Char('[');
        // Searching from end - 2 passes over the closing character, which for a double quote looks
        // the same as the opening one.
        start = item.lastIndexOf(open, end - 2);
        if (start < 0)
            return {{}, item};
    } else {
        while (start > 0 && isIdentChar(item[start - 1]))
            --start;
    }
    const QString last = unquote(item.mid(start));
    // Nothing is left here for an item such as "COUNT(*)", and a leading digit means a number such
    // as 12; neither gives a name.
    if (last.isEmpty() || last.front().isDigit())
        return {{}, item};
    const QString before = item.left(start).trimmed();
    if (before.isEmpty())
        return {last, item}; // a bare column
    if (before.endsWith(QLatin1Char('.'))) {
        // qualified column "a.Name": the whole item must be a reference
        const QString qualifier = before.left(before.size() - 1).trimmed();
        for (const QChar c : qualifier)
            if (!isIdentChar(c) && c != QLatin1Char('.') && c != QLatin1Char('"'))
                return {{}, item};
        return {last, item};
    }
    // an alias follows an expression, with or without AS
    QString expression = before;
    // "CAST(x AS INTEGER) AS Total" leaves "CAST(x AS INTEGER)" as the expression. wordAt() asks
    // for a word boundary, so an expression ending in "alias" is not cut.
    if (expression.size() >= 2 && wordAt(expression, expression.size() - 2, QLatin1StringView("as")))
        expression = expression.left(expression.size() - 2).trimmed();
    return {last, expression};
}

// The type an expression declares: that of an outer CAST, or of a literal number or text.
QString declaredType(QString expression)
{
    expression = expression.trimmed();
    for (const auto word : {QLatin1StringView("distinct"), QLatin1StringView("all")}) {
        if (wordAt(expression, 0, word)) {
            expression = expression.mid(word.size()).trimmed();
            break;
        }
    }
    if (wordAt(expression, 0, QLatin1StringView("cast"))) {
        qsizetype open = 4;
        while (open < expression.size() && expression[open].isSpace())
            ++open;
        if (open >= expression.size() || expression[open] != QLatin1Char('('))
            return {};
        // An AS counts at depth 1 alone, and the bracket that brings the depth back to 0 must be
        // the last character. In "CAST(Price AS NUMERIC(18,4))" AS stands at 11 and that bracket
        // at 27, so mid(13, 14), trimmed, gives "NUMERIC(18,4)". With " + 1" behind the bracket
        // the cast is not the outer expression and the result is empty.
        int depth = 0;
        QChar quote;
        qsizetype as = -1;
        for (qsizetype i = open; i < expression.size(); ++i) {
            const QChar c = expression[i];
            // A doubled quote closes the quoted stretch and reopens it at once, so brackets and AS
            // within quoted text stay uncounted.
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
            } else if (c == QLatin1Char('(')) {
                ++depth;
            } else if (c == QLatin1Char(')')) {
                if (--depth == 0)
                    return i == expression.size() - 1 && as > 0 ? expression.mid(as + 2, i - as - 2).trimmed() : QString();
            } else if (depth == 1 && wordAt(expression, i, QLatin1StringView("as"))) {
                as = i;
            }
        }
        return {};
    }
    // "-5" is an INTEGER, "1." and ".5" are NUMERIC; "1e3" matches none of the patterns and
    // declares nothing.
    static const QRegularExpression integer(QStringLiteral("^[+-]?\\d+$"));
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.\\d*|\\.\\d+)$"));
    static const QRegularExpression text(QStringLiteral("^'([^']|'')*'$"));
    if (integer.match(expression).hasMatch())
        return QStringLiteral("INTEGER");
    if (decimal.match(expression).hasMatch())
        return QStringLiteral("NUMERIC");
    if (text.match(expression).hasMatch())
        return QStringLiteral("TEXT");
    return {};
}

SelectItem selectItem(const QString& text)
{
    const ItemParts parts = splitItem(text);
    SelectItem item;
    item.name = parts.name;
    item.star = parts.expression.endsWith(QLatin1Char('*'));
    if (!item.star)
        item.declaredType = declaredType(parts.expression);
    return item;
}

} // namespace

QList<SelectItem> selectListItems(const QString& sql)
{
    QList<SelectItem> items;
    qsizetype pos = -1;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        if (wordAt(sql, i, QLatin1StringView("select"))) {
            pos = i + 6;
            break;
        }
    }
    if (pos < 0)
        return items;
    // The depth starts at 0 right behind the SELECT word, so commas and FROM inside brackets are
    // passed over: "SELECT a, (SELECT b FROM t) c FROM u" gives the items "a" and "(SELECT b FROM
    // t) c".
    int depth = 0;
    QChar quote;
    qsizetype itemStart = pos;
    for (qsizetype i = pos; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (depth == 0 && c == QLatin1Char(',')) {
            items << selectItem(sql.mid(itemStart, i - itemStart));
            itemStart = i + 1;
        } else if (depth == 0 && wordAt(sql, i, QLatin1StringView("from"))) {
            items << selectItem(sql.mid(itemStart, i - itemStart));
            // Marks the last item as closed by FROM. Without a FROM, as in "SELECT 1", the text
            // left after the loop is the last item.
            itemStart = -1;
            break;
        }
    }
    if (itemStart >= 0)
        items << selectItem(sql.mid(itemStart));
    return items;
}

QStringList selectListNames(const QString& sql)
{
    // "DISTINCT" and "TOP n" belong to the first item's text, not to its name.
    QStringList names;
    for (const SelectItem& item : selectListItems(sql))
        if (!item.name.isEmpty())
            names << item.name;
    return names;
}

} // namespace lumora::data
