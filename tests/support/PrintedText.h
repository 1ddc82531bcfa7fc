#pragma once

#include <QString>

namespace lumora::test {

// True when a line of a printed text ends inside a word: a line may end only after a blank, after
// a slash before a letter ("Department/" over "Workshop"), or next to a Chinese character.
inline bool brokenInsideAWord(const QString& text)
{
    for (qsizetype i = text.indexOf(QLatin1Char('\n')); i > 0; i = text.indexOf(QLatin1Char('\n'), i + 1)) {
        const QChar before = text.at(i - 1);
        const QChar after = i + 1 < text.size() ? text.at(i + 1) : QChar(u' ');
        const bool slash = before == QLatin1Char('/') && after.isLetter();
        if (before != QLatin1Char(' ') && !slash && before.unicode() < 0x2E80 && after.unicode() < 0x2E80)
            return true;
    }
    return false;
}

} // namespace lumora::test
