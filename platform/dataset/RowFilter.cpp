/*
 * Turns a filter text such as "Qty > 5 and (Name = 'A' or Name = null)" into a tree and tests rows
 * against it. RowFilter::parse() runs a recursive-descent Parser, whose methods call each other
 * from the loosest binding (or) to the tightest (a single comparison). Field names are resolved to
 * column numbers and types while parsing, so a tree fits only the field layout it was parsed
 * against. matches() walks the tree and fetches values through a callback, which lets the same
 * tree test a stored row or a loose list of values.
 */
#include "platform/dataset/RowFilter.h"

namespace lumora::data {

enum class CompareOp { Eq, Ne, Lt, Gt, Le, Ge };

// And and Or nodes use left and right, which are then both set; Compare nodes use the members
// below them.
struct RowFilter::Node {
    enum class Kind { And, Or, Compare } kind = Kind::Compare;
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right;
    // Compare
    int field = -1;
    // Copied from the field, so that evaluating needs no Field object to be alive.
    FieldType type = FieldType::Text;
    CompareOp op = CompareOp::Eq;
    QVariant literal; // invalid for Null

    // The result is plain true or false, without SQL's "unknown". A Null field fails any
    // comparison with a real literal, "<>" included: for a Null Qty, "Qty <> 5" is false.
    bool eval(const std::function<QVariant(int field)>& valueOf) const
    {
        switch (kind) {
        case Kind::And: return left->eval(valueOf) && right->eval(valueOf);
        case Kind::Or: return left->eval(valueOf) || right->eval(valueOf);
        case Kind::Compare: break;
        }
        const QVariant v = valueOf(field);
        const bool isNull = v.isNull() || !v.isValid();
        // Against the literal null only "=" and "<>" have a meaning; "<", ">", "<=" and ">=" match
        // no row.
        if (!literal.isValid()) {
            if (op == CompareOp::Eq)
                return isNull;
            if (op == CompareOp::Ne)
                return !isNull;
            return false;
        }
        if (isNull)
            return false;
        int c = 0;
        // A number literal compares by value only for fields that are not text or blob. On a text
        // field it falls to the text comparison, where "10" comes before "9".
        if (literal.typeId() == QMetaType::Double && type != FieldType::Text && type != FieldType::Blob) {
            const double a = v.toDouble(), b = literal.toDouble();
            c = a < b ? -1 : (a > b ? 1 : 0);
        } else if (literal.typeId() == QMetaType::QDateTime) {
            const QDateTime a = v.toDateTime(), b = literal.toDateTime();
            c = a < b ? -1 : (a > b ? 1 : 0);
        } else {
            // Compares case-sensitively by character code, using the unformatted text of the
            // value. An integer 5 therefore equals '5' but not '5.0'. A date field gets here when
            // its literal is not a full date: '2024-03' sorts before "2024-03-15".
            c = QString::compare(formatValue(type, v, {}), literal.toString());
        }
        switch (op) {
        case CompareOp::Eq: return c == 0;
        case CompareOp::Ne: return c != 0;
        case CompareOp::Lt: return c < 0;
        case CompareOp::Gt: return c > 0;
        case CompareOp::Le: return c <= 0;
        case CompareOp::Ge: return c >= 0;
        }
        return false;
    }
};

namespace {

// Serves one parse: it keeps references to the text and the lookup, so both must outlive it. m_pos
// is the only state; each method starts reading there and leaves it behind what it consumed.
// Errors leave by exception, and the unique_ptrs free the half-built tree.
class Parser {
public:
    Parser(const QString& text, const std::function<const Field*(const QString&)>& findField)
        : m_text(text)
        , m_find(findField)
    {
    }

    std::unique_ptr<RowFilter::Node> parseAll()
    {
        auto node = parseOr();
        skipSpace();
        // Without this test the rest of a text would be silently ignored: "A = 1 B = 2" stops at B
        // and fails with position 7.
        if (m_pos < m_text.size())
            fail(QStringLiteral("unexpected text"));
        return node;
    }

private:
    [[noreturn]] void fail(const QString& why) const
    {
        throw DataSetError(QStringLiteral("filter \"%1\": %2 at position %3").arg(m_text, why).arg(m_pos + 1));
    }

    void skipSpace()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }

    bool isWordChar(QChar c) const { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.'); }

    // Moves past the word only when it matches; leading spaces are skipped either way, which is
    // harmless to the next attempt.
    bool keyword(QLatin1StringView word)
    {
        skipSpace();
        const qsizetype n = word.size();
        if (m_pos + n > m_text.size() || QStringView(m_text).mid(m_pos, n).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        // Only a whole word counts, so "or" is not found at the start of "order".
        if (m_pos + n < m_text.size() && isWordChar(m_text[m_pos + n]))
            return false;
        m_pos += n;
        return true;
    }

    std::unique_ptr<RowFilter::Node> combine(RowFilter::Node::Kind kind, std::unique_ptr<RowFilter::Node> l,
                                             std::unique_ptr<RowFilter::Node> r)
    {
        auto node = std::make_unique<RowFilter::Node>();
        node->kind = kind;
        node->left = std::move(l);
        node->right = std::move(r);
        return node;
    }

    // "or" binds loosest because its operands are whole "and" chains: "A = 1 or B = 2 and C = 3"
    // means A = 1 or (B = 2 and C = 3). Repeated operators group from the left.
    std::unique_ptr<RowFilter::Node> parseOr()
    {
        auto node = parseAnd();
        while (keyword(QLatin1StringView("or")))
            node = combine(RowFilter::Node::Kind::Or, std::move(node), parseAnd());
        return node;
    }

    std::unique_ptr<RowFilter::Node> parseAnd()
    {
        auto node = parsePrimary();
        while (keyword(QLatin1StringView("and")))
            node = combine(RowFilter::Node::Kind::And, std::move(node), parsePrimary());
        return node;
    }

    // A parenthesis starts again at parseOr(), so a group may hold any expression and nest.
    std::unique_ptr<RowFilter::Node> parsePrimary()
    {
        skipSpace();
        if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('(')) {
            ++m_pos;
            auto node = parseOr();
            skipSpace();
            if (m_pos >= m_text.size() || m_text[m_pos] != QLatin1Char(')'))
                fail(QStringLiteral("missing )"));
            ++m_pos;
            return node;
        }
        return parseComparison();
    }

    std::unique_ptr<RowFilter::Node> parseComparison()
    {
        skipSpace();
        QString name;
        // Brackets allow names with spaces or other signs; everything up to the first "]" is taken
        // as it stands, without trimming.
        if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('[')) {
            const qsizetype end = m_text.indexOf(QLatin1Char(']'), m_pos);
            if (end < 0)
                fail(QStringLiteral("missing ]"));
            name = m_text.mid(m_pos + 1, end - m_pos - 1);
            m_pos = end + 1;
        } else {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == QLatin1Char('_')))
                ++m_pos;
            name = m_text.mid(start, m_pos - start);
        }
        if (name.isEmpty())
            fail(QStringLiteral("field name expected"));
        const Field* field = m_find(name);
        if (!field)
            fail(QStringLiteral("no field %1").arg(name));

        auto node = std::make_unique<RowFilter::Node>();
        node->field = field->index();
        node->type = field->type();
        skipSpace();
        const QStringView rest = QStringView(m_text).mid(m_pos);
        // The two-character operators must be tested before "<" and ">". Otherwise "<=" would be
        // read as "<" and leave "=" where a literal is expected.
        if (rest.startsWith(u"<>")) {
            node->op = CompareOp::Ne;
            m_pos += 2;
        } else if (rest.startsWith(u"<=")) {
            node->op = CompareOp::Le;
            m_pos += 2;
        } else if (rest.startsWith(u">=")) {
            node->op = CompareOp::Ge;
            m_pos += 2;
        } else if (rest.startsWith(u"=")) {
            node->op = CompareOp::Eq;
            m_pos += 1;
        } else if (rest.startsWith(u"<")) {
            node->op = CompareOp::Lt;
            m_pos += 1;
        } else if (rest.startsWith(u">")) {
            node->op = CompareOp::Gt;
            m_pos += 1;
        } else {
            fail(QStringLiteral("comparison expected"));
        }
        node->literal = parseLiteral(node->type);
        return node;
    }

    // Gives an invalid QVariant for null, a QString or QDateTime for quoted text and a double for
    // a bare number. eval() chooses its way of comparing from that type.
    QVariant parseLiteral(FieldType type)
    {
        skipSpace();
        if (keyword(QLatin1StringView("null")))
            return {};
        if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('\'')) {
            QString value;
            ++m_pos;
            for (;;) {
                if (m_pos >= m_text.size())
                    fail(QStringLiteral("unterminated text"));
                if (m_text[m_pos] == QLatin1Char('\'')) {
                    // A doubled quote stands for one quote within the text: 'O''Brien' gives
                    // O'Brien.
                    if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == QLatin1Char('\'')) {
                        value += QLatin1Char('\'');
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                value += m_text[m_pos++];
            }
            // A quoted text that is no date stays text instead of failing, and eval() then
            // compares it with the date's text form.
            if (type == FieldType::DateTime && !value.isEmpty()) {
                const QDateTime dt = parseDateTimeText(value);
                if (dt.isValid())
                    return dt;
            }
            return value;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == QLatin1Char('.') ||
                                         m_text[m_pos] == QLatin1Char('-') || m_text[m_pos] == QLatin1Char('+')))
            ++m_pos;
        bool ok = false;
        const double number = m_text.mid(start, m_pos - start).toDouble(&ok);
        if (!ok)
            fail(QStringLiteral("value expected"));
        return number;
    }

    const QString& m_text;
    const std::function<const Field*(const QString&)>& m_find;
    qsizetype m_pos = 0;
};

} // namespace

RowFilter::RowFilter(std::unique_ptr<Node> root)
    : m_root(std::move(root))
{
}

// Defined here because deleting the root through its unique_ptr needs the complete Node type,
// which this file defines.
RowFilter::~RowFilter() = default;

// A blank text gives null, not a filter that matches everything, so callers must test the result
// before calling matches(). Parse errors come as DataSetError.
std::unique_ptr<RowFilter> RowFilter::parse(const QString& text, const std::function<const Field*(const QString&)>& findField)
{
    if (text.trimmed().isEmpty())
        return nullptr;
    Parser parser(text, findField);
    return std::unique_ptr<RowFilter>(new RowFilter(parser.parseAll()));
}

bool RowFilter::matches(const ColumnStore& rows, size_t row) const
{
    return m_root->eval([&rows, row](int field) { return rows.value(row, field); });
}

// The list must be ordered by field index and long enough for each column the filter names; the
// access is not range-checked.
bool RowFilter::matches(const std::vector<QVariant>& values) const
{
    return m_root->eval([&values](int field) { return values[static_cast<size_t>(field)]; });
}

} // namespace lumora::data
