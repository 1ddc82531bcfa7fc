/*
 * Turns the text and expressions of a report template into trees and computes them against the
 * data of a print. The path runs from parseTextTemplate, which cuts a text into literals and
 * bracketed expressions, through Parser, which builds ExpressionNode trees, to evaluate, which
 * walks a tree and asks an EvaluationScope for field values, functions and the rows of a total.
 * Values travel as QVariant, and formatValue turns them into printed text. A hidden value travels
 * as a MaskedValue that carries only its mask, and evaluate hands it upward in place of a result
 * computed from it. Syntax errors surface while parsing, but unknown names, unknown functions and
 * wrong argument counts surface only when evaluate reaches them, all as ReportError.
 */
#include "platform/report/ReportExpression.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace lumora::report {

// One node of a parsed expression, where the type decides which fields count. A Literal uses value
// alone, a Name uses name alone, a Unary has one child, a Binary has two in reading order, and a
// Call has one child per argument, possibly none. evaluate indexes the children on that basis
// without checking, so code that builds nodes must keep these counts.
struct ExpressionNode {
    enum class Type { Literal, Name, Unary, Binary, Call };
    Type type = Type::Literal;
    QVariant value;
    QString name; // name, operator or function
    std::vector<ExpressionPtr> children;
};

namespace {

// ---- parsing ----------------------------------------------------------------------------------

struct Token {
    enum class Type { End, Number, String, Name, Operator, LParen, RParen, Comma };
    Type type = Type::End;
    QString text;
    double number = 0;
};

// Recursive descent parser with one token of lookahead. Each parse method starts with m_token on
// its first token and leaves it on the first token it did not use. Precedence comes from the call
// chain, loosest first: or, and, comparison, + and -, * and /, then unary. So A = 1 and B = 2
// needs no parentheses, while not A = B reads as (not A) = B.
class Parser {
public:
    // The first token is loaded here because the parse methods expect m_token to be ready.
    explicit Parser(const QString& text) : m_text(text) { advance(); }

    ExpressionPtr parseAll()
    {
        ExpressionPtr node = parseOr();
        // The binary loops simply stop at a token they do not know, so leftovers such as the
        // second number in "1 2" are caught only by this check.
        if (m_token.type != Token::Type::End)
            fail(QCoreApplication::translate("Report", "多余的内容“%1”").arg(m_token.text));
        return node;
    }

private:
    // Puts the whole expression into the message so the faulty one can be found in a template.
    // Being noreturn, it can also end a branch that has no value to return.
    [[noreturn]] void fail(const QString& what) const
    {
        throw ReportError(QCoreApplication::translate("Report", "表达式错误 [%1]：%2").arg(m_text, what));
    }

    // isLetter follows Unicode, so Chinese field names need no quoting.
    static bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
    // The dot belongs to the name, which keeps a qualified name such as Header.X a single token
    // that scope.lookup receives whole.
    static bool isNamePart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.'); }

    // Replaces m_token with the next token and moves m_pos just past it. At the end of the text it
    // leaves an End token, and calling it again there is harmless.
    void advance()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
        m_token = Token();
        if (m_pos >= m_text.size())
            return;
        const QChar c = m_text.at(m_pos);
        // A dot starts a number only when a digit follows, so .5 is a number and a lone dot falls
        // through to the invalid character error.
        if (c.isDigit() || (c == QLatin1Char('.') && m_pos + 1 < m_text.size() && m_text.at(m_pos + 1).isDigit())) {
            const int start = m_pos;
            while (m_pos < m_text.size() && (m_text.at(m_pos).isDigit() || m_text.at(m_pos) == QLatin1Char('.')))
                ++m_pos;
            m_token.type = Token::Type::Number;
            m_token.text = m_text.mid(start, m_pos - start);
            bool ok = false;
            m_token.number = m_token.text.toDouble(&ok);
            if (!ok)
                fail(QCoreApplication::translate("Report", "无效的数字“%1”").arg(m_token.text));
            return;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const QChar quote = c;
            QString value;
            ++m_pos;
            for (;;) {
                if (m_pos >= m_text.size())
                    fail(QCoreApplication::translate("Report", "字符串缺少结束引号"));
                const QChar ch = m_text.at(m_pos++);
                if (ch == quote) {
                    // A doubled quote stands for one quote character, so 'it''s' gives it's. The
                    // other kind of quote needs no doubling inside the string.
                    if (m_pos < m_text.size() && m_text.at(m_pos) == quote) {
                        value += quote;
                        ++m_pos;
                        continue;
                    }
                    break;
                }
                value += ch;
            }
            m_token.type = Token::Type::String;
            m_token.text = value;
            return;
        }
        if (isNameStart(c)) {
            const int start = m_pos;
            while (m_pos < m_text.size() && isNamePart(m_text.at(m_pos)))
                ++m_pos;
            m_token.type = Token::Type::Name;
            m_token.text = m_text.mid(start, m_pos - start);
            return;
        }
        ++m_pos;
        switch (c.unicode()) {
        case '(': m_token.type = Token::Type::LParen; m_token.text = c; return;
        case ')': m_token.type = Token::Type::RParen; m_token.text = c; return;
        case ',': m_token.type = Token::Type::Comma; m_token.text = c; return;
        case '+': case '-': case '*': case '/': case '=':
            m_token.type = Token::Type::Operator;
            m_token.text = c;
            return;
        case '<': case '>':
            m_token.type = Token::Type::Operator;
            m_token.text = c;
            // Joins <=, >= and <> into one token, since parseComparison compares whole operator
            // texts. The pair >< is not joined and ends as a syntax error.
            if (m_pos < m_text.size() && (m_text.at(m_pos) == QLatin1Char('=') || (c == QLatin1Char('<') && m_text.at(m_pos) == QLatin1Char('>'))))
                m_token.text += m_text.at(m_pos++);
            return;
        default:
            fail(QCoreApplication::translate("Report", "无效的字符“%1”").arg(c));
        }
    }

    // Keywords are ordinary Name tokens recognised by position, in any letter case.
    bool isKeyword(const char* word) const
    {
        return m_token.type == Token::Type::Name && m_token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isOperator(const char* op) const { return m_token.type == Token::Type::Operator && m_token.text == QLatin1String(op); }

    static ExpressionPtr binary(const QString& op, ExpressionPtr a, ExpressionPtr b)
    {
        auto node = std::make_shared<ExpressionNode>();
        node->type = ExpressionNode::Type::Binary;
        node->name = op;
        node->children = {std::move(a), std::move(b)};
        return node;
    }

    // The loop makes the operator left-associative, and the node gets the lower-case spelling that
    // binaryOp compares with, whatever case the template used.
    ExpressionPtr parseOr()
    {
        ExpressionPtr left = parseAnd();
        while (isKeyword("or")) {
            advance();
            left = binary(QStringLiteral("or"), left, parseAnd());
        }
        return left;
    }
    ExpressionPtr parseAnd()
    {
        ExpressionPtr left = parseComparison();
        while (isKeyword("and")) {
            advance();
            left = binary(QStringLiteral("and"), left, parseComparison());
        }
        return left;
    }
    ExpressionPtr parseComparison()
    {
        ExpressionPtr left = parseAdditive();
        while (isOperator("=") || isOperator("<>") || isOperator("<") || isOperator(">") || isOperator("<=") || isOperator(">=")) {
            // Copied because advance() overwrites the token that holds the operator text.
            const QString op = m_token.text;
            advance();
            left = binary(op, left, parseAdditive());
        }
        return left;
    }
    ExpressionPtr parseAdditive()
    {
        ExpressionPtr left = parseMultiplicative();
        while (isOperator("+") || isOperator("-")) {
            // Folding to the left matters here: 10 - 4 - 3 becomes (10 - 4) - 3 = 3, where a
            // right-hand recursion would give 9.
            const QString op = m_token.text;
            advance();
            left = binary(op, left, parseMultiplicative());
        }
        return left;
    }
    ExpressionPtr parseMultiplicative()
    {
        ExpressionPtr left = parseUnary();
        while (isOperator("*") || isOperator("/")) {
            const QString op = m_token.text;
            advance();
            left = binary(op, left, parseUnary());
        }
        return left;
    }
    ExpressionPtr parseUnary()
    {
        if (isOperator("-") || isKeyword("not")) {
            // Lower case because evaluate tests for "not" exactly; NOT in a template would
            // otherwise be computed as a negation of a number.
            const QString op = m_token.text.toLower();
            advance();
            auto node = std::make_shared<ExpressionNode>();
            node->type = ExpressionNode::Type::Unary;
            node->name = op;
            // Recursing into itself allows chains such as not not A or - -5.
            node->children = {parseUnary()};
            return node;
        }
        return parsePrimary();
    }
    ExpressionPtr parsePrimary()
    {
        auto node = std::make_shared<ExpressionNode>();
        switch (m_token.type) {
        case Token::Type::Number:
            node->value = m_token.number;
            advance();
            return node;
        case Token::Type::String:
            node->value = m_token.text;
            advance();
            return node;
        case Token::Type::LParen: {
            advance();
            // Restarts at the loosest level, so anything may stand in parentheses. The inner node
            // is returned as it is, and the tree keeps no trace of the parentheses.
            ExpressionPtr inner = parseOr();
            if (m_token.type != Token::Type::RParen)
                fail(QCoreApplication::translate("Report", "缺少“)”"));
            advance();
            return inner;
        }
        case Token::Type::Name: {
            node->name = m_token.text;
            advance();
            // Only a following parenthesis makes a call. A bare Date stays a Name, and evaluate
            // decides later whether it is a field or a function.
            if (m_token.type != Token::Type::LParen) {
                node->type = ExpressionNode::Type::Name;
                return node;
            }
            node->type = ExpressionNode::Type::Call;
            advance();
            // Date() skips the argument loop. After a comma another argument is required, so F(1,)
            // fails in parsePrimary on the closing parenthesis.
            if (m_token.type != Token::Type::RParen) {
                for (;;) {
                    node->children.push_back(parseOr());
                    if (m_token.type == Token::Type::Comma) {
                        advance();
                        continue;
                    }
                    break;
                }
            }
            if (m_token.type != Token::Type::RParen)
                fail(QCoreApplication::translate("Report", "缺少“)”"));
            advance();
            return node;
        }
        default:
            fail(m_token.type == Token::Type::End ? QCoreApplication::translate("Report", "表达式不完整") : QCoreApplication::translate("Report", "意外的“%1”").arg(m_token.text));
        }
    }

    // A reference, not a copy: the text has to outlive the parser. parseExpression keeps to this
    // by using the parser only within its own call.
    const QString& m_text;
    int m_pos = 0;
    Token m_token;
};

// ---- evaluation -------------------------------------------------------------------------------

bool isAggregate(const QString& name)
{
    static const QStringList names{QStringLiteral("sum"), QStringLiteral("count"), QStringLiteral("avg"),
                                   QStringLiteral("min"), QStringLiteral("max")};
    return names.contains(name.toLower());
}

bool isTextValue(const QVariant& v)
{
    const int id = v.metaType().id();
    return id == QMetaType::QString || id == QMetaType::QChar || id == QMetaType::QByteArray;
}

// Lenient number for arithmetic: null and text that is not a number count as 0, so an empty field
// does not stop a sum.
double toDouble(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0;
}

// Computes a total by moving the scope's current row over aggregateRows() and evaluating the
// argument at each one. Nulls are skipped, so avg over 2, null and 4 is 6 / 2 = 3. With nothing to
// total, sum and count give 0, while avg, min and max give an empty value that prints as nothing.
QVariant aggregate(const ExpressionNode& node, EvaluationScope& scope)
{
    const QString name = node.name.toLower();
    // count is exempt because count() without an argument is allowed and counts the rows.
    if (name != QLatin1String("count") && node.children.size() != 1)
        throw ReportError(QCoreApplication::translate("Report", "函数 %1 需要一个参数").arg(node.name));
    const std::vector<int> rows = scope.aggregateRows();
    // Puts the current row back and clears the aggregate flag however the function is left: at the
    // end, by the early return for a hidden value, or when evaluate throws. Without it the rest of
    // the band would print from the last row visited.
    struct Walk {
        EvaluationScope& scope;
        int saved;
        ~Walk()
        {
            scope.setCurrentRow(saved);
            scope.setInAggregate(false);
        }
    } walk{scope, scope.currentRow()};
    scope.setInAggregate(true);
    double sum = 0;
    int count = 0;
    QVariant best;
    for (int row : rows) {
        scope.setCurrentRow(row);
        // No argument is evaluated here, so neither nulls nor hidden values affect a plain row
        // count.
        if (node.children.empty()) {
            ++count;
            continue;
        }
        const QVariant v = evaluate(*node.children.front(), scope);
        if (!maskOf(v).isEmpty())
            return v; // one hidden row hides the whole total
        if (!v.isValid() || v.isNull())
            continue;
        ++count;
        sum += toDouble(v);
        // The strict comparison keeps the first of equal values. best is tracked for every
        // aggregate but returned only for min and max.
        if (!best.isValid() || (name == QLatin1String("min") ? compareValues(v, best) < 0 : compareValues(v, best) > 0))
            best = v;
    }
    if (name == QLatin1String("sum"))
        return sum;
    if (name == QLatin1String("count"))
        return count;
    if (name == QLatin1String("avg"))
        return count == 0 ? QVariant() : QVariant(sum / count);
    return best;
}

// Applies an operator to two values already computed and known not to be hidden; evaluate has
// returned masks before this point.
QVariant binaryOp(const QString& op, const QVariant& a, const QVariant& b)
{
    if (op == QLatin1String("and"))
        return toBool(a) && toBool(b);
    if (op == QLatin1String("or"))
        return toBool(a) || toBool(b);
    if (op == QLatin1String("+")) {
        // One text operand is enough to make + join instead of add: '1' + 2 gives 12, and 1 + 2
        // gives 3. A null operand adds nothing either way, as empty text or as 0.
        if (isTextValue(a) || isTextValue(b))
            return formatValue(a) + formatValue(b);
        return toDouble(a) + toDouble(b);
    }
    if (op == QLatin1String("-"))
        return toDouble(a) - toDouble(b);
    if (op == QLatin1String("*"))
        return toDouble(a) * toDouble(b);
    if (op == QLatin1String("/")) {
        const double d = toDouble(b);
        // Dividing by zero gives an empty value, so the field prints blank and the report goes on.
        return d == 0 ? QVariant() : QVariant(toDouble(a) / d);
    }
    // compareValues yields -1, 0 or 1, and the operators below only read its sign. The last return
    // serves >=, the one operator left.
    const int c = compareValues(a, b);
    if (op == QLatin1String("="))
        return c == 0;
    if (op == QLatin1String("<>"))
        return c != 0;
    if (op == QLatin1String("<"))
        return c < 0;
    if (op == QLatin1String(">"))
        return c > 0;
    if (op == QLatin1String("<="))
        return c <= 0;
    return c >= 0;
}

// Maps Delphi letters to Qt ones. The main difference is that m is the month and n the minute,
// whereas Qt uses M and m: yyyy-mm-dd hh:nn becomes yyyy-MM-dd HH:mm. H asks Qt for the 24-hour
// clock.
QString delphiDateFormatToQt(const QString& format)
{
    QString out;
    for (QChar c : format) {
        switch (c.unicode()) {
        case 'm': case 'M': out += QLatin1Char('M'); break;
        case 'n': case 'N': out += QLatin1Char('m'); break;
        case 'h': case 'H': out += QLatin1Char('H'); break;
        case 'Y': out += QLatin1Char('y'); break;
        case 'D': out += QLatin1Char('d'); break;
        case 'S': out += QLatin1Char('s'); break;
        default: out += c;
        }
    }
    return out;
}

// A date format names the year or the day; number formats are made of digit places.
bool isDateFormat(const QString& format)
{
    return format.contains(QLatin1Char('y'), Qt::CaseInsensitive) || format.contains(QLatin1Char('d'), Qt::CaseInsensitive);
}

// Reads a date from a date value or from stored text. Text is tried with its time first, then by
// its first ten characters as a date at midnight. If both fail the result is invalid, which
// callers have to check.
QDateTime toDateTime(const QVariant& v)
{
    if (v.metaType().id() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    const QString s = v.toString();
    QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return dt;
}

} // namespace

ExpressionPtr parseExpression(const QString& text)
{
    Parser parser(text);
    return parser.parseAll();
}

QVariant evaluate(const ExpressionNode& node, EvaluationScope& scope)
{
    switch (node.type) {
    case ExpressionNode::Type::Literal:
        return node.value;
    case ExpressionNode::Type::Name: {
        bool found = false;
        // Fields and variables are looked up before functions, so a field called Date wins over
        // the function of that name.
        QVariant v = scope.lookup(node.name, &found);
        if (found)
            return v;
        // A function without arguments may be named without parentheses (Date, Time).
        if (const auto* entry = scope.functions().find(node.name); entry && entry->minArguments == 0)
            return entry->function({});
        throw ReportError(QCoreApplication::translate("Report", "未知的字段或变量：%1").arg(node.name));
    }
    case ExpressionNode::Type::Unary: {
        const QVariant v = evaluate(*node.children.front(), scope);
        if (!maskOf(v).isEmpty())
            return v;
        if (node.name == QLatin1String("not"))
            return !toBool(v);
        return -toDouble(v);
    }
    case ExpressionNode::Type::Binary: {
        // Both sides are computed before the operator is looked at, so and and or do not
        // short-circuit: an unknown name on the right throws even when the left side already
        // decides.
        const QVariant a = evaluate(*node.children[0], scope);
        const QVariant b = evaluate(*node.children[1], scope);
        // A comparison with a hidden value would tell it as surely as the value itself.
        if (!maskOf(a).isEmpty())
            return a;
        if (!maskOf(b).isEmpty())
            return b;
        return binaryOp(node.name, a, b);
    }
    case ExpressionNode::Type::Call: {
        if (isAggregate(node.name))
            return aggregate(node, scope);
        const auto* entry = scope.functions().find(node.name);
        if (!entry)
            throw ReportError(QCoreApplication::translate("Report", "未知的函数：%1").arg(node.name));
        const int n = int(node.children.size());
        if (n < entry->minArguments || n > entry->maxArguments)
            throw ReportError(QCoreApplication::translate("Report", "函数 %1 的参数个数不对").arg(entry->name));
        QVariantList arguments;
        // All arguments are computed before the call, including both choices of IIF. A hidden
        // value in the choice not taken therefore hides the result too. A guard such as IIF(B = 0,
        // 0, A / B) still works, because division by zero gives an empty value instead of an
        // error.
        for (const ExpressionPtr& child : node.children) {
            arguments << evaluate(*child, scope);
            if (!maskOf(arguments.last()).isEmpty())
                return arguments.last(); // words, rounding or a choice made from it are as hidden
        }
        return entry->function(arguments);
    }
    }
    return {};
}

// Splits a text into segments in reading order; a segment with a null expression is literal text.
// "Sum: [sum(F1)]" gives the literal "Sum: " and then the parsed sum(F1). A closing bracket
// outside an expression is ordinary text, and an empty text gives no segments.
std::vector<TextSegment> parseTextTemplate(const QString& text)
{
    std::vector<TextSegment> segments;
    QString literal;
    int i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('[')) {
            literal += c;
            ++i;
            continue;
        }
        // "[[" writes one literal opening bracket, so "[[A]" prints as [A].
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('[')) {
            literal += c;
            i += 2;
            continue;
        }
        // Find the closing bracket outside quotes.
        int j = i + 1;
        // A null QChar means outside quotes. Tracking them lets an expression contain a quoted
        // "]", and a doubled quote merely closes and reopens the string, so the scan stays in step
        // with Parser.
        QChar quote;
        while (j < text.size()) {
            const QChar ch = text.at(j);
            if (!quote.isNull()) {
                if (ch == quote)
                    quote = QChar();
            } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
                quote = ch;
            } else if (ch == QLatin1Char(']')) {
                break;
            }
            ++j;
        }
        if (j >= text.size())
            throw ReportError(QCoreApplication::translate("Report", "文本缺少“]”：%1").arg(text));
        // The pending literal goes out before the expression to keep the order of the text.
        if (!literal.isEmpty()) {
            segments.push_back({literal, nullptr});
            literal.clear();
        }
        segments.push_back({QString(), parseExpression(text.mid(i + 1, j - i - 1))});
        i = j + 1;
    }
    if (!literal.isEmpty())
        segments.push_back({literal, nullptr});
    return segments;
}

// Goes by the stored type, not the content: the text "12" is not numeric, and neither is a Bool.
bool isNumeric(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool toBool(const QVariant& value)
{
    // A condition on a hidden value holds for no row, whatever the value.
    if (!value.isValid() || value.isNull() || !maskOf(value).isEmpty())
        return false;
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    if (isNumeric(value))
        return value.toDouble() != 0;
    // Text counts as true unless it is blank, 0 or false, so "0.0" is true although the number 0.0
    // is not.
    const QString s = value.toString().trimmed();
    return !s.isEmpty() && s != QLatin1String("0") && s.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
}

// Three-way comparison behind the comparison operators and min and max. Nulls are equal to each
// other and come before any value.
int compareValues(const QVariant& a, const QVariant& b)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    bool okA = false;
    bool okB = false;
    const double da = a.toDouble(&okA);
    const double db = b.toDouble(&okB);
    // One real number is enough for a numeric comparison if the other side converts: 10 against
    // "9" gives 1. Two texts compare as text, so "10" against "9" gives -1.
    if ((isNumeric(a) || isNumeric(b)) && okA && okB)
        return da < db ? -1 : (da > db ? 1 : 0);
    const int c = a.toString().compare(b.toString());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Formats a number by a Delphi-style pattern. "#,##0.00" with 1234.5 has at least one integer
// digit and exactly two decimals: the digits are "1234.50", the whole part becomes "1,234", and
// the result is 1,234.50. Only the first two sections, separated by semicolons, are used.
QString formatFloat(const QString& format, double value)
{
    QStringList sections = format.split(QLatin1Char(';'));
    QString section = sections.value(0);
    bool negativeSection = false;
    // The second section replaces the minus sign, so -5 with "0.00;(0.00)" gives (5.00). An empty
    // second section falls back to the first, with a minus.
    if (value < 0 && sections.size() > 1 && !sections.at(1).isEmpty()) {
        section = sections.at(1);
        negativeSection = true;
    }
    // Literal prefix and suffix around the number pattern; quoted text stays literal.
    QString prefix;
    QString suffix;
    QString pattern;
    bool inQuote = false;
    bool seenPattern = false;
    for (QChar c : section) {
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            inQuote = !inQuote;
            continue;
        }
        const bool patternChar = !inQuote && (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') || c == QLatin1Char('.'));
        // Once suffix text has begun, later pattern characters belong to it, so the number is
        // written in one place only.
        if (patternChar && suffix.isEmpty()) {
            pattern += c;
            seenPattern = true;
        } else if (!seenPattern) {
            prefix += c;
        } else {
            suffix += c;
        }
    }
    // Without a digit place there is nowhere to put the number, and the format's own text is the
    // result.
    if (!pattern.contains(QLatin1Char('0')) && !pattern.contains(QLatin1Char('#')))
        return prefix + pattern + suffix;
    const int point = pattern.indexOf(QLatin1Char('.'));
    const QString intPart = point < 0 ? pattern : pattern.left(point);
    const QString fracPart = point < 0 ? QString() : pattern.mid(point + 1);
    const bool thousands = intPart.contains(QLatin1Char(','));
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int maxDec = int(fracPart.count(QLatin1Char('0')) + fracPart.count(QLatin1Char('#')));
    int minDec = 0;
    // Zeros before the first # are decimals that must appear; the rest may be dropped. "0.0#"
    // needs one and allows two, so 1.5 prints as 1.5 and 1.25 as 1.25.
    for (QChar c : fracPart) {
        if (c == QLatin1Char('0'))
            ++minDec;
        else if (c == QLatin1Char('#'))
            break;
    }
    const double scale = std::pow(10.0, maxDec);
    // Half away from zero; the small nudge keeps 2.675 from rounding down through binary error.
    const double magnitude = std::floor(std::abs(value) * scale + 0.5 + 1e-9) / scale;
    QString digits = QString::number(magnitude, 'f', maxDec);
    QString whole = digits;
    QString fraction;
    if (maxDec > 0) {
        whole = digits.section(QLatin1Char('.'), 0, 0);
        fraction = digits.section(QLatin1Char('.'), 1, 1);
        while (fraction.size() > minDec && fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
    }
    // Without a 0 before the point the leading zero is dropped: "#.##" prints 0.5 as .5.
    if (whole == QLatin1String("0") && minInt == 0)
        whole.clear();
    while (whole.size() < minInt)
        whole.prepend(QLatin1Char('0'));
    // Runs after the padding so that the padded zeros are grouped too: "0,000" prints 7 as 0,007.
    // Going from right to left keeps the remaining positions valid while commas are inserted.
    if (thousands) {
        for (int i = int(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char(','));
    }
    QString result = whole;
    if (!fraction.isEmpty())
        result += QLatin1Char('.') + fraction;
    // Reached when "#" formats leave neither a whole part nor a fraction; a zero still prints as
    // 0.
    if (result.isEmpty())
        result = QStringLiteral("0");
    // Tests the rounded magnitude, so -0.001 with "0.00" prints 0.00 and not -0.00.
    const bool negative = value < 0 && magnitude != 0 && !negativeSection;
    return prefix + (negative ? QStringLiteral("-") : QString()) + result + suffix;
}

bool isMaskFormat(const QString& format)
{
    // The emptiness test is needed because all_of is true for an empty range, which would make a
    // column without a format look hidden.
    return !format.isEmpty() && std::all_of(format.begin(), format.end(), [](QChar c) { return c == QLatin1Char('*'); });
}

// Keeps only the mask, so nothing further along can get back to the value it replaces. The mask
// must not be empty, since maskOf reports an empty mask as not hidden.
QVariant maskedValue(const QString& mask)
{
    return QVariant::fromValue(MaskedValue{mask});
}

// Empty for any ordinary value, which is why callers test the result with isEmpty().
QString maskOf(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<MaskedValue>() ? value.value<MaskedValue>().mask : QString();
}

// The text of a value as printed, also used for joining with + and by the text functions. The mask
// is tested first so that no format can act on a hidden value; null and binary values give empty
// text.
QString formatValue(const QVariant& value, const QString& format)
{
    if (const QString mask = maskOf(value); !mask.isEmpty())
        return mask;
    if (!value.isValid() || value.isNull())
        return {};
    const int id = value.metaType().id();
    if (id == QMetaType::QByteArray)
        return {};
    if (isNumeric(value)) {
        if (!format.isEmpty())
            return formatFloat(format, value.toDouble());
        // Up to eight decimals without trailing zeros: 12.0 prints as 12, and 0.1 + 0.2 as 0.3.
        if (id == QMetaType::Double || id == QMetaType::Float)
            return formatFloat(QStringLiteral("0.########"), value.toDouble());
        return value.toString();
    }
    if (id == QMetaType::QDate || id == QMetaType::QDateTime) {
        const QDateTime dt = toDateTime(value);
        if (!format.isEmpty())
            return dt.toString(delphiDateFormatToQt(format));
        if (id == QMetaType::QDate || dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    if (id == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    // Dates are stored as "yyyy-MM-dd HH:mm:ss" text: a date without a time of day prints as a date.
    const QString text = value.toString();
    // A cheap check of length and separators that spares most texts the date parsing below.
    if (text.size() == 19 && text.at(4) == QLatin1Char('-') && text.at(10) == QLatin1Char(' ')) {
        const QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (dt.isValid() && isDateFormat(format))
            return dt.toString(delphiDateFormatToQt(format));
        if (dt.isValid() && format.isEmpty() && dt.time() == QTime(0, 0))
            return text.left(10);
    }
    if (!format.isEmpty()) {
        // Numbers and dates stored as text still follow the column's format.
        bool ok = false;
        const double d = value.toString().toDouble(&ok);
        // Only a format with a digit place is applied, so "007" prints as 7.00 under "0.00" but
        // stays 007 without a format.
        if (ok && (format.contains(QLatin1Char('0')) || format.contains(QLatin1Char('#'))))
            return formatFloat(format, d);
    }
    return value.toString();
}

// ---- functions --------------------------------------------------------------------------------

void ReportFunctionRegistry::add(const QString& name, int minArguments, int maxArguments, Function function)
{
    // The lower-case key makes names case-insensitive, while the entry keeps the given spelling
    // for messages and names(). Adding a name again replaces the earlier function.
    m_entries[name.toLower()] = Entry{name, minArguments, maxArguments, std::move(function)};
}

// Returns null for an unknown name. The pointer refers to the registry's own entry, so it must not
// be kept beyond the registry.
const ReportFunctionRegistry::Entry* ReportFunctionRegistry::find(const QString& name) const
{
    const auto it = m_entries.find(name.toLower());
    return it == m_entries.end() ? nullptr : &it->second;
}

QStringList ReportFunctionRegistry::names() const
{
    QStringList out;
    for (const auto& [key, entry] : m_entries)
        out << entry.name;
    return out;
}

// The built-in functions. They rely on evaluate having checked the argument count and returned
// early for hidden values, so they index their arguments directly and do not look for masks.
ReportFunctionRegistry ReportFunctionRegistry::standard()
{
    ReportFunctionRegistry r;
    r.add(QStringLiteral("FormatFloat"), 2, 2, [](const QVariantList& a) { return QVariant(formatFloat(a[0].toString(), toDouble(a[1]))); });
    r.add(QStringLiteral("FormatDateTime"), 2, 2, [](const QVariantList& a) {
        const QDateTime dt = toDateTime(a[1]);
        return QVariant(dt.isValid() ? dt.toString(delphiDateFormatToQt(a[0].toString())) : QString());
    });
    // The start counts from 1: Copy('ABCDE', 2, 3) takes three characters from index 1, giving
    // BCD. A start below 1 is treated as 1, and a negative length gives empty text.
    r.add(QStringLiteral("Copy"), 3, 3, [](const QVariantList& a) {
        return QVariant(formatValue(a[0]).mid(std::max(0, a[1].toInt() - 1), std::max(0, a[2].toInt())));
    });
    r.add(QStringLiteral("Length"), 1, 1, [](const QVariantList& a) { return QVariant(int(formatValue(a[0]).size())); });
    r.add(QStringLiteral("Trim"), 1, 1, [](const QVariantList& a) { return QVariant(formatValue(a[0]).trimmed()); });
    r.add(QStringLiteral("UpperCase"), 1, 1, [](const QVariantList& a) { return QVariant(formatValue(a[0]).toUpper()); });
    r.add(QStringLiteral("LowerCase"), 1, 1, [](const QVariantList& a) { return QVariant(formatValue(a[0]).toLower()); });
    r.add(QStringLiteral("Str"), 1, 1, [](const QVariantList& a) { return QVariant(formatValue(a[0])); });
    // Rounds the magnitude and then restores the sign, so halves go away from zero as in
    // formatFloat: Round(-2.5) is -3. A negative digit count rounds to tens or hundreds:
    // Round(1234, -2) is 1200.
    r.add(QStringLiteral("Round"), 1, 2, [](const QVariantList& a) {
        const double scale = std::pow(10.0, a.size() > 1 ? a[1].toInt() : 0);
        const double v = toDouble(a[0]);
        return QVariant(std::copysign(std::floor(std::abs(v) * scale + 0.5 + 1e-9), v) / scale);
    });
    r.add(QStringLiteral("Abs"), 1, 1, [](const QVariantList& a) { return QVariant(std::abs(toDouble(a[0]))); });
    r.add(QStringLiteral("IIF"), 3, 3, [](const QVariantList& a) { return toBool(a[0]) ? a[1] : a[2]; });
    r.add(QStringLiteral("Date"), 0, 0, [](const QVariantList&) { return QVariant(QDate::currentDate()); });
    r.add(QStringLiteral("Time"), 0, 0, [](const QVariantList&) { return QVariant(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))); });
    r.add(QStringLiteral("Now"), 0, 0, [](const QVariantList&) { return QVariant(QDateTime::currentDateTime()); });
    return r;
}

} // namespace lumora::report

namespace lumora::report {
// The name if the whole expression is a single name, otherwise empty. Parentheses leave no node,
// so (F1) still counts as bare, while F1 + 1 does not.
QString bareName(const ExpressionNode& node)
{
    return node.type == ExpressionNode::Type::Name ? node.name : QString();
}

// Collects names from left to right and keeps duplicates. The name of a function called with
// parentheses is left out, but one written without them, such as Date, is included because the
// tree holds it as a Name.
QStringList namesIn(const ExpressionNode& node)
{
    QStringList names;
    if (node.type == ExpressionNode::Type::Name)
        names << node.name;
    for (const ExpressionPtr& child : node.children)
        names << namesIn(*child);
    return names;
}
} // namespace lumora::report
