/*
 * Cuts SQL scripts into batches and statements and runs them one at a time over a Connection.
 * ExecSqlScriptFile reads the text, ExecSqlScript splits it at GO lines and then at semicolons,
 * and the first failing statement ends the run. Both splitters rely on SqlScanner, whose state
 * carries over from character to character, so that separators inside quotes and comments do not
 * count. IsSingleStatement stands apart: it has its own reader, which follows PostgreSQL's lexical
 * rules, and only answers whether a second statement follows a semicolon.
 */
#include "platform/db/SqlScript.h"

#include <QFile>

#include "platform/db/Connection.h"

namespace lumora::db {

namespace {

// Where a scanner stands between two characters of a script.
enum class Lex { Code, SingleQuote, DoubleQuote, LineComment, BlockComment, DollarQuote };

// Letters and digits of any script count, so a table name in Chinese characters is one word.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Walks SQL text character by character and knows whether each character is code, quoted text or
// comment. Call step() with the text and the index; it returns how many characters it consumed.
class SqlScanner {
public:
    Lex state() const { return m_state; }

    // The index must lie inside the text, and calls must follow one another without gaps, since
    // the state describes everything read so far. The result is at least 1, so a caller's loop
    // moves on.
    qsizetype step(const QString& s, qsizetype i)
    {
        const QChar c = s.at(i);
        // At the end of the text next is a null character, which matches none of the marks below.
        const QChar next = i + 1 < s.size() ? s.at(i + 1) : QChar();
        switch (m_state) {
        case Lex::Code:
            if (c == QLatin1Char('\'')) {
                m_state = Lex::SingleQuote;
            } else if (c == QLatin1Char('"')) {
                m_state = Lex::DoubleQuote;
            } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
                m_state = Lex::LineComment;
                return 2;
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                m_state = Lex::BlockComment;
                return 2;
            } else if (c == QLatin1Char('$') && (i == 0 || !isWordChar(s.at(i - 1)))) {
                // Looks ahead for a second "$" after letters or underscores: "$$" and "$fn$" open
                // a quote, while in "$1" the search stops at the digit and the "$" stays code.
                qsizetype j = i + 1;
                while (j < s.size() && (s.at(j).isLetter() || s.at(j) == QLatin1Char('_')))
                    ++j;
                if (j < s.size() && s.at(j) == QLatin1Char('$')) {
                    m_tag = s.mid(i, j - i + 1);
                    m_state = Lex::DollarQuote;
                    return j - i + 1;
                }
            }
            return 1;
        case Lex::SingleQuote:
        case Lex::DoubleQuote: {
            const QChar quote = m_state == Lex::SingleQuote ? QLatin1Char('\'') : QLatin1Char('"');
            if (c == quote) {
                // In 'it''s' the middle pair is consumed as one, so the state never drops to code
                // between the two quotes.
                if (next == quote)
                    return 2; // a doubled quote stays inside
                m_state = Lex::Code;
            }
            return 1;
        }
        case Lex::LineComment:
            if (c == QLatin1Char('\n'))
                m_state = Lex::Code;
            return 1;
        case Lex::BlockComment:
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                m_state = Lex::Code;
                return 2;
            }
            return 1;
        case Lex::DollarQuote:
            // Only the same tag closes the quote: inside "$fn$" a "$$" or a single "$" is body
            // text, as are semicolons and quotes.
            if (c == QLatin1Char('$') && QStringView(s).mid(i).startsWith(m_tag)) {
                m_state = Lex::Code;
                return m_tag.size();
            }
            return 1;
        }
        return 1;
    }

private:
    Lex m_state = Lex::Code;
    // The opening tag with both its "$" signs, meaningful only while the state is DollarQuote.
    QString m_tag;
};

// True when the text holds nothing but blanks and comments.
bool isBlankSql(const QString& text)
{
    SqlScanner scanner;
    for (qsizetype i = 0; i < text.size();) {
        // The state is compared before and after the step because one character may switch it: the
        // "-" that opens a comment is not content, but a quote that opens a text is.
        const Lex before = scanner.state();
        const qsizetype n = scanner.step(text, i);
        if (before == Lex::Code && scanner.state() == Lex::Code && !text.at(i).isSpace())
            return false;
        if (before == Lex::Code && (scanner.state() == Lex::SingleQuote || scanner.state() == Lex::DoubleQuote
                                    || scanner.state() == Lex::DollarQuote))
            return false;
        i += n;
    }
    return true;
}

} // namespace

// The scanner lives across lines, so a GO line inside a block comment or a quoted text stays part
// of its batch. Only a line with GO alone separates, in either case and with blanks around it.
QStringList SplitSqlBatches(const QString& script)
{
    QStringList batches;
    QString batch;
    SqlScanner scanner;
    QString text = script;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (scanner.state() == Lex::Code && line.trimmed().compare(QLatin1String("GO"), Qt::CaseInsensitive) == 0) {
            if (!isBlankSql(batch))
                batches << batch;
            batch.clear();
            continue;
        }
        // The break is put back before scanning because it is what ends a "--" comment; without it
        // the comment would run on and hide a following GO line.
        const QString withBreak = line + QLatin1Char('\n');
        for (qsizetype i = 0; i < withBreak.size();)
            i += scanner.step(withBreak, i);
        batch += withBreak;
    }
    // The last batch needs no GO after it.
    if (!isBlankSql(batch))
        batches << batch;
    return batches;
}

// Returns the statements without their closing semicolons. Comments ahead of a statement stay in
// its text, and a piece that holds only blanks or comments, as between two semicolons, is dropped.
QStringList SplitSqlStatements(const QString& batch)
{
    QStringList statements;
    SqlScanner scanner;
    qsizetype start = 0;
    // Words of the current statement outside quotes and comments, for CREATE … TRIGGER bodies.
    QStringList leadingWords;
    bool trigger = false;
    int depth = 0;
    // Closes the statement that runs from start up to end, skips the semicolon at end and resets
    // the trigger tracking for the next one.
    auto finish = [&](qsizetype end) {
        const QString statement = batch.mid(start, end - start).trimmed();
        if (!isBlankSql(statement))
            statements << statement;
        start = end + 1;
        leadingWords.clear();
        trigger = false;
        depth = 0;
    };
    for (qsizetype i = 0; i < batch.size();) {
        const Lex before = scanner.state();
        const qsizetype n = scanner.step(batch, i);
        // Passes over quoted text, comments and their opening and closing marks, so that only
        // plain code reaches the tests below.
        if (before != Lex::Code || scanner.state() != Lex::Code) {
            i += n;
            continue;
        }
        const QChar c = batch.at(i);
        if (c == QLatin1Char(';')) {
            // Inside a trigger body semicolons separate inner statements. A trigger without a
            // BEGIN block keeps depth 0 and ends at its first semicolon.
            if (!trigger || depth <= 0)
                finish(i);
            ++i;
            continue;
        }
        if (isWordChar(c) && (i == 0 || !isWordChar(batch.at(i - 1)))) {
            qsizetype j = i;
            while (j < batch.size() && isWordChar(batch.at(j)))
                ++j;
            const QString word = batch.mid(i, j - i).toUpper();
            // The TRIGGER keyword is looked for only among the first words, so the same word later
            // in a statement does not switch the tracking on.
            if (leadingWords.size() < 4) {
                leadingWords << word;
                // CREATE [TEMP|TEMPORARY] TRIGGER
                if (word == QLatin1String("TRIGGER") && leadingWords.first() == QLatin1String("CREATE")
                    && (leadingWords.size() == 2
                        || (leadingWords.size() == 3
                            && (leadingWords.at(1) == QLatin1String("TEMP") || leadingWords.at(1) == QLatin1String("TEMPORARY")))))
                    trigger = true;
            }
            // BEGIN, CASE, END, END takes depth through 1, 2, 1, 0, and the next semicolon ends
            // the trigger. Outside triggers nothing is counted, so a plain "BEGIN;" is a statement
            // of its own.
            if (trigger) {
                if (word == QLatin1String("BEGIN") || word == QLatin1String("CASE"))
                    ++depth;
                else if (word == QLatin1String("END"))
                    --depth;
            }
            // The rest of the word bypasses the scanner, which is harmless because word characters
            // never change its state in code.
            i = j;
            continue;
        }
        i += n;
    }
    // Takes what follows the last semicolon; after a closing semicolon this is empty and adds
    // nothing.
    finish(batch.size());
    return statements;
}

namespace {

// PostgreSQL's letters of names and dollar-quote tags: ASCII letters, "_" and every character
// beyond ASCII.
bool isNameStart(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_')
        || c.unicode() >= 0x80;
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The end (one past the closing quote) of a quoted text or identifier opened at `open`; a doubled
// quote stays inside, and in an escape string a backslash takes the next character along.
qsizetype quotedEnd(QStringView text, qsizetype open, bool backslashEscapes)
{
    // For 'it''s' opened at 0, the pair at 3 and 4 is stepped over and the quote at 6 closes, so
    // the result is 7.
    const QChar quote = text.at(open);
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        if (backslashEscapes && text.at(i) == QLatin1Char('\\')) {
            ++i;
        } else if (text.at(i) == quote) {
            if (i + 1 < text.size() && text.at(i + 1) == quote)
                ++i;
            else
                return i + 1;
        }
    }
    // An unclosed quote reaches to the end of the text, which also ends the caller's loop.
    return text.size();
}

} // namespace

// "SELECT 1; -- done" and "SELECT 1;;" count as single, "SELECT 1; SELECT 2" does not. A semicolon
// within quotes is no separator.
bool IsSingleStatement(const QString& sql)
{
    const QStringView text(sql);
    if (!text.contains(QLatin1Char(';')))
        return true;
    // Read as PostgreSQL reads a text (standard conforming strings on): names take "$" after their
    // first letter, escape strings, dollar quotes with their tags, parameters, nested comments.
    bool ended = false;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // Blanks and comments are consumed before the test of ended, so they may follow the final
        // semicolon.
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), i);
            i = lineEnd < 0 ? text.size() : lineEnd + 1;
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            int depth = 1;
            i += 2;
            while (i < text.size() && depth > 0) {
                if (text.mid(i).startsWith(QLatin1String("/*"))) {
                    ++depth;
                    i += 2;
                } else if (text.mid(i).startsWith(QLatin1String("*/"))) {
                    --depth;
                    i += 2;
                } else {
                    ++i;
                }
            }
            continue;
        }
        if (c == QLatin1Char(';')) {
            ended = true;
            ++i;
            continue;
        }
        // Anything else after a ";" is a second statement.
        if (ended)
            return false;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = quotedEnd(text, i, false);
        } else if (isNameStart(c)) {
            qsizetype j = i + 1;
            // Taking "$" into the name keeps a name such as a$b$ from opening a dollar quote
            // halfway through.
            while (j < text.size() && (isNameStart(text.at(j)) || isDigit(text.at(j)) || text.at(j) == QLatin1Char('$')))
                ++j;
            // E'…' alone is an escape string; U&'…', B'…', X'…', N'…' quote as plain texts do.
            if (j < text.size() && text.at(j) == QLatin1Char('\'') && j - i == 1)
                i = quotedEnd(text, j, c == QLatin1Char('E') || c == QLatin1Char('e'));
            else
                i = j;
        } else if (isDigit(c)) {
            while (i < text.size() && (isDigit(text.at(i)) || text.at(i) == QLatin1Char('.')))
                ++i;
        } else if (c == QLatin1Char('$')) {
            qsizetype j = i + 1;
            // A digit cannot start a tag, so "$12" is a parameter and is passed over whole.
            if (j < text.size() && isDigit(text.at(j))) {
                while (j < text.size() && isDigit(text.at(j)))
                    ++j;
                i = j;
                continue;
            }
            if (j < text.size() && isNameStart(text.at(j))) {
                ++j;
                while (j < text.size() && (isNameStart(text.at(j)) || isDigit(text.at(j))))
                    ++j;
            }
            if (j < text.size() && text.at(j) == QLatin1Char('$')) {
                const QStringView tag = text.mid(i, j - i + 1);
                // The search starts behind the opening tag and jumps past the closing one without
                // reading the body. An unclosed quote takes the rest of the text.
                const qsizetype close = text.indexOf(tag, j + 1);
                i = close < 0 ? text.size() : close + tag.size();
            } else {
                ++i;
            }
        } else {
            ++i;
        }
    }
    return true;
}

// No transaction is opened here, so statements that ran before the failing one are not undone by
// this function. Only a DbException becomes false; other exceptions pass through. errorText may be
// null and is left alone on success.
bool ExecSqlScript(Connection& connection, const QString& script, QString* errorText)
{
    try {
        for (const QString& batch : SplitSqlBatches(script)) {
            for (const QString& statement : SplitSqlStatements(batch))
                connection.exec(statement);
        }
    } catch (const DbException& e) {
        if (errorText)
            *errorText = e.errorText();
        return false;
    }
    return true;
}

bool ExecSqlScriptFile(Connection& connection, const QString& filePath, QString* errorText)
{
    QFile file(filePath);
    if (!file.exists()) {
        if (errorText)
            *errorText = QStringLiteral("【%1】不存在!").arg(filePath);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    // The bytes are decoded as UTF-8, so a script has to be saved in that encoding. An empty file
    // yields no statements and counts as success.
    return ExecSqlScript(connection, QString::fromUtf8(file.readAll()), errorText);
}

} // namespace lumora::db
