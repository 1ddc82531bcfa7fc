/*
 * Renders cell values as text by interpreting spreadsheet format codes, and supplies the codes of
 * the built-in format ids. render() splits a code at its semicolons, picks a section by the
 * value's type and sign, and passes it to renderDate() or renderNumber(). Both cut the section up
 * with tokenize(), so that quoted or escaped characters are not taken for placeholders. Whether a
 * number is shown as a date depends on the first section alone. No state is kept between calls.
 */
#include "platform/workbook/NumberFormat.h"

#include <QLocale>

#include <cmath>
#include <vector>

namespace lumora::workbook::NumberFormat {

namespace {

// One piece of a format section: a literal text or a format letter run.
struct Token {
    enum Kind { Literal, Code } kind;
    QString text;
};

// Splits a section into literal pieces (quoted text, escaped characters, fill and padding
// markers, brackets) and the code characters between them.
std::vector<Token> tokenize(const QString& section)
{
    // Neighbouring pieces of the same kind are merged, so literal and code tokens alternate.
    // Multi-character codes such as AM/PM therefore stay within one token.
    std::vector<Token> tokens;
    auto addLiteral = [&](const QString& s) {
        if (!tokens.empty() && tokens.back().kind == Token::Literal)
            tokens.back().text += s;
        else
            tokens.push_back({Token::Literal, s});
    };
    auto addCode = [&](QChar c) {
        if (!tokens.empty() && tokens.back().kind == Token::Code)
            tokens.back().text += c;
        else
            tokens.push_back({Token::Code, QString(c)});
    };
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == QLatin1Char('"')) {
            const int end = section.indexOf(QLatin1Char('"'), i + 1);
            // A quote without its partner runs to the end of the section; setting i to the size
            // then ends the loop.
            addLiteral(section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1));
            i = end < 0 ? section.size() : end;
        } else if (c == QLatin1Char('\\') && i + 1 < section.size()) {
            addLiteral(QString(section[++i]));
        } else if (c == QLatin1Char('_') && i + 1 < section.size()) {
            // An underscore asks for a gap as wide as the next character; one space stands for it,
            // and that character is skipped.
            addLiteral(QStringLiteral(" "));
            ++i;
        } else if (c == QLatin1Char('*') && i + 1 < section.size()) {
            // The repeat-to-fill marker needs a column width, which is not known here, so it is
            // dropped with its character.
            ++i;
        } else if (c == QLatin1Char('[')) {
            const int end = section.indexOf(QLatin1Char(']'), i + 1);
            const QString inside = section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1);
            // Elapsed-time brackets ([h], [mm], [ss]) are codes; colours and locales are dropped.
            if (!inside.isEmpty() && QStringLiteral("hHmMsS").contains(inside[0]))
                for (const QChar ch : inside)
                    addCode(ch);
            i = end < 0 ? section.size() : end;
        } else {
            addCode(c);
        }
    }
    return tokens;
}

// Semicolons inside quotes or after a backslash do not separate. The result has at least one
// section, even for an empty code, so callers may use front() without a check.
QStringList splitSections(const QString& code)
{
    QStringList sections;
    QString current;
    bool quoted = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('\\') && i + 1 < code.size()) {
            // The backslash is kept because tokenize() still has to see the escape. Taking both
            // characters at once also stops an escaped quote from toggling the quoted state.
            current += c;
            current += code[++i];
            continue;
        }
        if (!quoted && c == QLatin1Char(';')) {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

// Only code characters count: the d in a quoted "days" or in the dropped [Red] does not make a
// number format a date format.
bool sectionIsDate(const QString& section)
{
    for (const Token& t : tokenize(section)) {
        if (t.kind != Token::Code)
            continue;
        if (t.text.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0)
            continue;
        for (const QChar c : t.text) {
            if (QStringLiteral("dmyhsDMYHS").contains(c))
                return true;
        }
    }
    return false;
}

QString generalNumber(double v)
{
    // Whole numbers are printed in full; with the ten digits used below, 12345678901 would turn
    // into 1.23456789e+10. The limit also keeps the cast to qint64 within range.
    if (v == std::floor(v) && std::abs(v) < 1e15)
        return QString::number(qint64(v));
    QString s = QString::number(v, 'g', 10);
    return s;
}

// Renders a number with the digit placeholders of one section.
QString renderNumber(double v, const QString& section, bool withSign)
{
    std::vector<Token> tokens = tokenize(section);
    QString code;
    for (const Token& t : tokens)
        if (t.kind == Token::Code)
            code += t.text;
    // Each percent sign multiplies by 100, and the sign itself is copied to the output later:
    // 0.256 with 0.0% gives 25.6%.
    int percents = int(code.count(QLatin1Char('%')));
    for (int i = 0; i < percents; ++i)
        v *= 100;

    // intZeros is the least number of integer digits. decMin and decMax bound the decimals: #
    // raises only the upper bound, while 0 and ? raise both.
    int intZeros = 0;
    int decMin = 0;
    int decMax = 0;
    bool afterPoint = false;
    bool thousands = false;
    bool seenDigit = false;
    for (const QChar c : code) {
        if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('?')) {
            seenDigit = true;
            if (afterPoint) {
                ++decMax;
                if (c != QLatin1Char('#'))
                    ++decMin;
            } else if (c != QLatin1Char('#')) {
                ++intZeros;
            }
        } else if (c == QLatin1Char(',') && seenDigit && !afterPoint) {
            thousands = true;
        }
    }

    QString digits;
    bool negative = false;
    // A section without digit placeholders shows only its other characters, with neither number
    // nor minus sign.
    if (!seenDigit) {
        digits = QString();
    } else {
        const double scale = std::pow(10.0, decMax);
        // Rounds halves away from zero on the magnitude, so 0.125 with 0.00 gives 0.13.
        const double rounded = std::round(std::abs(v) * scale) / scale;
        QString fixed = QString::number(rounded, 'f', decMax);
        QString whole = fixed.section(QLatin1Char('.'), 0, 0);
        QString frac = decMax > 0 ? fixed.section(QLatin1Char('.'), 1, 1) : QString();
        // Drops only the zeros that # made optional: 1.5 with 0.0# goes from 1.50 to 1.5.
        while (frac.size() > decMin && frac.endsWith(QLatin1Char('0')))
            frac.chop(1);
        // Without a required integer digit the leading zero disappears: 0.5 with #.00 gives .50.
        if (whole == QLatin1String("0") && intZeros == 0)
            whole.clear();
        // Padding comes before grouping so that added zeros are grouped too: 5 with 0,000 gives
        // 0,005.
        while (whole.size() < intZeros)
            whole.prepend(QLatin1Char('0'));
        if (thousands) {
            // Inserting from the right leaves the remaining positions valid: 1234567 gets a comma
            // at 4, then at 1, giving 1,234,567.
            for (int i = whole.size() - 3; i > 0; i -= 3)
                whole.insert(i, QLatin1Char(','));
        }
        digits = whole;
        if (decMax > 0 && (!frac.isEmpty() || decMin > 0 || code.contains(QLatin1Char('.'))))
            digits += QLatin1Char('.') + frac;
        // Testing the rounded value avoids a negative zero: -0.001 with 0.00 gives 0.00.
        negative = withSign && v < 0 && rounded != 0;
    }

    // Literals stay where they stand; the placeholders are replaced once by the number.
    QString out;
    bool numberWritten = false;
    for (const Token& t : tokens) {
        if (t.kind == Token::Literal) {
            out += t.text;
            continue;
        }
        for (const QChar c : t.text) {
            if (QStringLiteral("0#?.,").contains(c)) {
                if (!numberWritten) {
                    out += digits;
                    numberWritten = true;
                }
            } else {
                out += c;
            }
        }
    }
    // The minus goes before leading literals as well, so -5 with "$"0 gives -$5.
    return negative ? QLatin1Char('-') + out : out;
}

QString renderDate(const QDateTime& dt, const QString& section)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    std::vector<Token> tokens = tokenize(section);
    // Has to be known before any hour is written, because the AM/PM marker usually follows the
    // hour it affects.
    bool twelveHour = false;
    for (const Token& tk : tokens)
        if (tk.kind == Token::Code
            && (tk.text.contains(QStringLiteral("AM/PM"), Qt::CaseInsensitive)
                || tk.text.contains(QStringLiteral("A/P"), Qt::CaseInsensitive)))
            twelveHour = true;

    // Flatten into runs of one letter so that month and minute can be told apart.
    struct Run {
        // A count of 0 marks a literal. The letters A and a stand for the AM/PM and A/P markers;
        // they cannot clash with ordinary runs, which hold only y, m, d, h, s or 0.
        QChar letter;
        int count;
        QString literal;
    };
    std::vector<Run> runs;
    for (const Token& tk : tokens) {
        if (tk.kind == Token::Literal) {
            runs.push_back({QChar(), 0, tk.text});
            continue;
        }
        const QString& s = tk.text;
        for (int i = 0; i < s.size();) {
            // Tested before single letters, otherwise the M of the marker would start a month run.
            if (s.mid(i, 5).compare(QStringLiteral("AM/PM"), Qt::CaseInsensitive) == 0) {
                runs.push_back({QChar('A'), 5, QString()});
                i += 5;
                continue;
            }
            if (s.mid(i, 3).compare(QStringLiteral("A/P"), Qt::CaseInsensitive) == 0) {
                runs.push_back({QChar('a'), 3, QString()});
                i += 3;
                continue;
            }
            // Lower case makes MM and mm the same run. Other characters, such as colons and
            // dashes, are copied unchanged below.
            const QChar c = s[i].toLower();
            if (QStringLiteral("ymdhs0").contains(c)) {
                int n = 0;
                while (i + n < s.size() && s[i + n].toLower() == c)
                    ++n;
                runs.push_back({c, n, QString()});
                i += n;
            } else {
                runs.push_back({QChar(), 0, QString(s[i])});
                ++i;
            }
        }
    }

    QString out;
    // The last time part written, used to tell minutes from months and fractions from plain zeros.
    // Date parts do not change it.
    QChar lastTime;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run& r = runs[i];
        if (r.count == 0) {
            out += r.literal;
            continue;
        }
        // The C locale gives English month and day names whatever the operator's language.
        const QLocale c = QLocale::c();
        switch (r.letter.unicode()) {
        case 'y':
            out += r.count <= 2 ? QString::number(d.year() % 100).rightJustified(2, QLatin1Char('0'))
                                : QString::number(d.year()).rightJustified(4, QLatin1Char('0'));
            break;
        case 'm': {
            // An m run means minutes when the last time part was an hour, or when the next run
            // that is not literal is seconds. In yyyy-mm-dd hh:mm:ss the first mm is followed by d
            // and gives the month, while the second comes after the hour. In mm:ss the look-ahead
            // decides.
            bool minute = lastTime == QLatin1Char('h');
            for (std::size_t j = i + 1; !minute && j < runs.size(); ++j) {
                if (runs[j].count == 0)
                    continue;
                minute = runs[j].letter == QLatin1Char('s');
                break;
            }
            // Three or more letters give a month name even after an hour.
            if (minute && r.count <= 2) {
                out += QString::number(t.minute()).rightJustified(r.count, QLatin1Char('0'));
                // Replaces the h, so a later m run can be a month again.
                lastTime = QLatin1Char('m');
            } else if (r.count <= 2) {
                out += QString::number(d.month()).rightJustified(r.count, QLatin1Char('0'));
            } else if (r.count == 3) {
                out += c.monthName(d.month(), QLocale::ShortFormat);
            } else {
                out += c.monthName(d.month(), QLocale::LongFormat);
            }
            break;
        }
        case 'd':
            if (r.count <= 2)
                out += QString::number(d.day()).rightJustified(r.count, QLatin1Char('0'));
            else
                out += c.dayName(d.dayOfWeek(), r.count == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case 'h': {
            int h = t.hour();
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            if (twelveHour)
                h = h % 12 == 0 ? 12 : h % 12;
            out += QString::number(h).rightJustified(std::min(r.count, 2), QLatin1Char('0'));
            lastTime = QLatin1Char('h');
            break;
        }
        case 's':
            out += QString::number(t.second()).rightJustified(std::min(r.count, 2), QLatin1Char('0'));
            lastTime = QLatin1Char('s');
            break;
        case '0':
            // Zeros after seconds are their fraction, cut off rather than rounded: 678 ms gives 6
            // for one zero and 67 for two. Padding to three digits first keeps 7 ms from reading
            // as 7 tenths.
            if (lastTime == QLatin1Char('s'))
                out += QString::number(t.msec()).rightJustified(3, QLatin1Char('0')).left(r.count);
            else
                out += QString(r.count, QLatin1Char('0'));
            break;
        case 'A':
            out += t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            break;
        case 'a':
            out += t.hour() < 12 ? QStringLiteral("A") : QStringLiteral("P");
            break;
        default:
            break;
        }
    }
    return out;
}

} // namespace

bool isDateFormat(const QString& code)
{
    return sectionIsDate(splitSections(code).front());
}

QString builtinCode(int id)
{
    switch (id) {
    case 0: return QStringLiteral("General");
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 12: return QStringLiteral("# ?/?");
    case 13: return QStringLiteral("# ?\?/?\?");
    case 14: return QStringLiteral("mm-dd-yy");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("m/d/yy h:mm");
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mmss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    default:
        break;
    }
    // The East Asian built-in date formats.
    if ((id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return QStringLiteral("yyyy-mm-dd");
    // Any other id gives an empty code, which render() treats like General.
    return {};
}

QString render(const CellValue& value, const QString& code)
{
    const QStringList sections = splitSections(code);
    const bool general = code.isEmpty() || code.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0;
    switch (value.type()) {
    case CellValue::Type::Empty:
    case CellValue::Type::UncalculatedFormula:
        return {};
    case CellValue::Type::Text:
        // The fourth section is for text, with @ standing for the cell's own text.
        if (sections.size() >= 4)
            return QString(sections[3]).replace(QLatin1Char('@'), value.asText());
        return value.asText();
    case CellValue::Type::Boolean:
        return value.asBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case CellValue::Type::DateTime:
        // A date under a format without date letters falls back to its plain text form.
        if (general || !sectionIsDate(sections.front()))
            return value.toString();
        return renderDate(value.asDateTime(), sections.front());
    case CellValue::Type::Number:
        break;
    }
    const double v = value.asNumber();
    if (general || code == QLatin1String("@"))
        return generalNumber(v);
    // Dates stored as plain numbers are turned back here: 45292.5 with yyyy-mm-dd h:mm gives
    // 2024-01-01 12:00. This comes before the choice by sign, as date codes use the first section
    // only.
    if (sectionIsDate(sections.front()))
        return renderDate(CellValue::fromSerial(v), sections.front());
    // The second section carries its own mark for negatives, so it gets the magnitude: -5 with
    // 0;(0) gives (5).
    if (v < 0 && sections.size() >= 2)
        return renderNumber(-v, sections[1], false);
    // With fewer than three sections zero uses the first.
    if (v == 0 && sections.size() >= 3)
        return renderNumber(v, sections[2], false);
    return renderNumber(v, sections.front(), true);
}

} // namespace lumora::workbook::NumberFormat
