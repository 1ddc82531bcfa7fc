#include "platform/dataset/SelectList.h"

namespace lumora::data {

namespace {

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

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
    if (name.size() >= 2 && ((name.front() == QLatin1Char('"') && name.back() == QLatin1Char('"')) ||
                             (name.front() == QLatin1Char('[') && name.back() == QLatin1Char(']'))))
        return name.mid(1, name.size() - 2);
    return name;
}

// The name an item of the column list gives its column, or empty.
QString itemName(QString item)
{
    item = item.trimmed();
    if (item.isEmpty() || item.endsWith(QLatin1Char('*')))
        return {};
    // Trailing identifier: an alias ("expr AS Name", "expr Name") or the column itself.
    qsizetype end = item.size();
    qsizetype start = end;
    if (item.back() == QLatin1Char('"') || item.back() == QLatin1Char(']')) {
        const QChar open = item.back() == QLatin1Char('"') ? QLatin1Char('"') : QLatin1Char('[');
        start = item.lastIndexOf(open, end - 2);
        if (start < 0)
            return {};
    } else {
        while (start > 0 && isIdentChar(item[start - 1]))
            --start;
    }
    const QString last = unquote(item.mid(start));
    if (last.isEmpty() || last.front().isDigit())
        return {};
    const QString before = item.left(start).trimmed();
    if (before.isEmpty())
        return last; // a bare column
    if (before.endsWith(QLatin1Char('.'))) {
        // qualified column "a.Name": the whole item must be a reference
        const QString qualifier = before.left(before.size() - 1).trimmed();
        for (const QChar c : qualifier)
            if (!isIdentChar(c) && c != QLatin1Char('.') && c != QLatin1Char('"'))
                return {};
        return last;
    }
    // an alias follows an expression, with or without AS
    return last;
}

} // namespace

QStringList selectListNames(const QString& sql)
{
    QStringList names;
    qsizetype pos = -1;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        if (wordAt(sql, i, QLatin1StringView("select"))) {
            pos = i + 6;
            break;
        }
    }
    if (pos < 0)
        return names;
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
            names << itemName(sql.mid(itemStart, i - itemStart));
            itemStart = i + 1;
        } else if (depth == 0 && wordAt(sql, i, QLatin1StringView("from"))) {
            names << itemName(sql.mid(itemStart, i - itemStart));
            itemStart = -1;
            break;
        }
    }
    if (itemStart >= 0)
        names << itemName(sql.mid(itemStart));
    // "DISTINCT" and "TOP n" belong to the first item's text, not to its name.
    names.removeAll(QString());
    return names;
}

} // namespace lumora::data
