/*
 * Turns Chinese screen texts into the session language through the built-in phrase table.
 * Translate supplies the session language to TranslatePhrase, which tries the whole text first,
 * then sets aside a tail of ASCII signs, splits the rest at "|" and looks up the parts. What the
 * table lacks stays as it was given. Composed messages are translated piece by piece and then
 * joined, and built-in names are translated only when they equal an entry of a fixed list.
 */
#include "framework/translation/Translate.h"

#include "framework/translation/SessionLanguage.h"
#include "framework/translation/TranslationTable.h"

#include <optional>

namespace lumora {

namespace {

std::optional<QString> lookup(const QString& text, int language)
{
    return TranslationTable::builtIn().find(text, language);
}

// Captions are often spaced for width ("保  存"): retry without the blanks.
QString translatePart(const QString& part, int language)
{
    if (auto found = lookup(part, language))
        return *found;
    QString compact = part;
    compact.remove(QLatin1Char(' '));
    if (compact != part) {
        if (auto found = lookup(compact, language))
            return *found;
    }
    // The part goes back with its blanks, not as compact, so an unknown caption keeps its spacing.
    return part;
}

bool isTailChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x20)
        return true;
    if ((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'))
        return true;
    switch (u) {
    case u'(': case u')': case u'&': case u' ': case u'[': case u']': case u'%': case u':': case u'+':
        return true;
    default:
        return false;
    }
}

} // namespace

QString Translate(const QString& text)
{
    return TranslatePhrase(text, SessionLanguage());
}

QString JoinPhrases(const QStringList& pieces)
{
    // Chinese characters lie above 0x2E80 and do not count as words here, so Chinese pieces join
    // without a gap.
    const auto word = [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 0x2E80; };
    QString text;
    for (const QString& piece : pieces) {
        // Both sides of the seam decide: "Please select" + "[" gets a space, "[" + "Goods" gets
        // none because "[" is not among the closing signs.
        if (!text.isEmpty() && !piece.isEmpty() && (word(piece.front()) || piece.front() == QLatin1Char('['))
            && (word(text.back()) || QStringLiteral("!.:;?]").contains(text.back())))
            text += QLatin1Char(' ');
        text += piece;
    }
    return text;
}

QString TranslatePieces(const QStringList& pieces)
{
    QStringList translated;
    translated.reserve(pieces.size());
    for (const QString& piece : pieces)
        translated << Translate(piece);
    return JoinPhrases(translated);
}

QString Translate(const char* text)
{
    return Translate(QString::fromUtf8(text));
}

QString TranslatePhrase(const QString& text, int language)
{
    if (language == LanguageChinese)
        return text;
    // The whole text comes first, so a table phrase that itself ends in ASCII signs or holds a "|"
    // is not taken apart.
    if (auto whole = lookup(text, language))
        return *whole;

    int headEnd = static_cast<int>(text.size());
    // Walks back from the end: "保存(&S)" gives the head "保存" and the tail "(&S)".
    while (headEnd > 0 && isTailChar(text[headEnd - 1]))
        --headEnd;
    if (headEnd == 0)
        return text;
    QString head = text.left(headEnd);
    const QString tail = text.mid(headEnd);

    std::optional<QString> second;
    const int bar = static_cast<int>(head.indexOf(QLatin1Char('|')));
    if (bar >= 0) {
        second = head.mid(bar + 1);
        head.truncate(bar);
    }

    QString result = translatePart(head, language);
    if (second) {
        result += QLatin1Char('|');
        // Only the first bar was split off above. With more bars the remainder goes through
        // TranslatePhrase again; it is shorter each time, so the recursion ends.
        result += second->contains(QLatin1Char('|')) ? TranslatePhrase(*second, language) : translatePart(*second, language);
    }
    return result + tail;
}

QString LookupTranslation(const QString& chinese, int language)
{
    return lookup(chinese, language).value_or(QString());
}

namespace {
template <typename Pred>
bool allOf(const QString& text, Pred pred)
{
    // Blanks inside the text stay, so "12 3" does not pass as all digits.
    const QString trimmed = text.trimmed();
    return std::all_of(trimmed.begin(), trimmed.end(), pred);
}
} // namespace

bool IsAllDigits(const QString& text)
{
    return allOf(text, [](QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; });
}

bool IsAllLetters(const QString& text)
{
    return allOf(text, [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
    });
}

bool IsDigitOrLetter(const QString& text)
{
    // The text must be wholly of one kind: "A1" gives false.
    return IsAllDigits(text) || IsAllLetters(text);
}

QString AdminDisplayName(const QString& text)
{
    return text == QStringLiteral("系统管理员") ? Translate(text) : text;
}

QString ItemKindDisplayName(const QString& text)
{
    static const QStringList kinds = {QStringLiteral("收入类"), QStringLiteral("支出类"), QStringLiteral("对方垫付"),
                                      QStringLiteral("我方垫付"), QStringLiteral("自营费用")};
    return kinds.contains(text) ? Translate(text) : text;
}

QString SubjectNameList()
{
    return QStringLiteral("固定资产,负债类,权益类,收入类,支出类,资产类,主营业收入,营业外收入,其他收入,"
                          "主营业成本,费用支出,其他支出,流动资产,现金,银行存款,应收款,预付款,货币资金");
}

QString SubjectDisplayName(const QString& text)
{
    static const QStringList subjects = SubjectNameList().split(QLatin1Char(','));
    return subjects.contains(text) ? Translate(text) : text;
}

} // namespace lumora
