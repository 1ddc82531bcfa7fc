#pragma once

#include <QString>

namespace lumora {

// The text in the session language: TranslatePhrase(text, SessionLanguage()).
QString Translate(const QString& text);
// The same for a UTF-8 literal of the source ("保存").
QString Translate(const char* text);

// The text in language 0 (Chinese: unchanged) or 1 (English). A phrase of the table is replaced
// whole; otherwise a tail of ASCII letters, digits and accelerator signs is kept as it is, the rest
// is looked up (also without blanks, and in its parts around "|"), and a phrase the table lacks is
// returned unchanged.
QString TranslatePhrase(const QString& text, int language);

// Joins the pieces of a composed message. Each piece is translated on its own; where two English
// words would run together ("Create Account Set" + "Succeeded"), a sentence would start right after
// an English stop ("Failed!" + "Please log in again"), or a word would touch a square bracket
// ("Please select" + "[Goods]" + "cannot be empty"), a space goes between them, so the same
// composition reads right in both languages.
QString JoinPhrases(const QStringList& pieces);

// A message composed of untranslated pieces: each translated on its own, then joined as
// JoinPhrases joins them. The signs are pieces too: on an English screen a caption between "【" and
// "】" stands in square brackets apart from the words around it and "！" is "!" ("请选择" "【" "部门车间"
// "】" "！" reads "Please select [Department/Workshop]!"); a Chinese screen shows the pieces as they are.
QString TranslatePieces(const QStringList& pieces);

// The column of the language of the first table row whose Chinese text equals the text exactly;
// empty when no row matches.
QString LookupTranslation(const QString& chinese, int language);

// After trimming, every character is an ASCII digit (letter); an empty text counts as true.
bool IsAllDigits(const QString& text);
bool IsAllLetters(const QString& text);
bool IsDigitOrLetter(const QString& text);

// Built-in names that are translated when shown: the administrator, the income/expense kinds and
// the accounting subjects supplied with the account set.
QString AdminDisplayName(const QString& text);
QString ItemKindDisplayName(const QString& text);
QString SubjectDisplayName(const QString& text);
// The accounting subjects supplied with the account set, comma-separated.
QString SubjectNameList();

} // namespace lumora
