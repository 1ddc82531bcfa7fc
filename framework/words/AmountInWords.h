#pragma once

#include <QString>

#include <cstdint>

namespace lumora {

// Amounts in words for printed documents.

// Chinese capital numerals. Mode 0 (money): rounded to the cent, "元", "角", "分", "元整";
// mode 1 (plain number): the digits after "点" one by one. A negative value starts with "负".
QString NumberToChineseCapital(int mode, double value);
QString AmountToChinese(double amount);

// English words: "One Thousand and Two Hundred and Thirty Four"; empty for 0.
QString HundredsToEnglishWords(int n);
QString NumberToEnglishWords(std::int64_t n);
// The whole part in words ("Zero" when there is none), a blank and the unit word; when the cents
// are not zero, " and ", the cents in words, a blank and the sub-unit word. The unit words are
// "Yuan" and "Fen" when not given. Cents are rounded half away from zero; a negative amount starts
// with "Minus ", one that rounds to nothing has no sign.
QString AmountToEnglish(const QString& unit, const QString& subUnit, double amount);

// The report functions of document templates.
QString ChangeToCh(double amount);
QString ChangeToEn(double amount, const QString& unit, const QString& subUnit);

} // namespace lumora
