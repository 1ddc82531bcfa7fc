#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace lumora::report {

// A template that cannot be evaluated: a syntax error or an unknown function, with its text.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Functions that templates may call, by name without regard to case. The engine brings the
// standard ones; amounts in words ("ChangeToCh", "ChangeToEn") are registered by their owner.
class ReportFunctionRegistry {
public:
    using Function = std::function<QVariant(const QVariantList& arguments)>;

    struct Entry {
        QString name;
        int minArguments = 0;
        int maxArguments = 0;
        Function function;
    };

    // Adds or replaces a function taking between minArguments and maxArguments arguments.
    void add(const QString& name, int minArguments, int maxArguments, Function function);
    const Entry* find(const QString& name) const;
    QStringList names() const;

    // FormatFloat, FormatDateTime, Copy, Length, Trim, UpperCase, LowerCase, Round, Abs, IIF, Str,
    // Date, Time, Now.
    static ReportFunctionRegistry standard();

private:
    std::map<QString, Entry> m_entries; // keyed by the lower-case name
};

struct ExpressionNode;
using ExpressionPtr = std::shared_ptr<const ExpressionNode>;

// What an expression sees while it is evaluated: names (fields, variables, page numbers), the
// functions, and the rows an aggregate (Sum, Count, Avg, Min, Max) walks.
class EvaluationScope {
public:
    virtual ~EvaluationScope() = default;
    virtual QVariant lookup(const QString& name, bool* found) = 0;
    virtual const ReportFunctionRegistry& functions() const = 0;
    virtual const std::vector<int>& aggregateRows() const = 0;
    virtual int currentRow() const = 0;
    virtual void setCurrentRow(int row) = 0;
    // While an aggregate walks its rows, bare names mean fields of those rows.
    virtual void setInAggregate(bool inside) {}
};

// Parses an expression: literals ('text', 12.5), names (GoodsName, Lines.Amount, 操作员), the
// operators + - * / = <> < > <= >= and or not, parentheses and function calls. Throws ReportError.
ExpressionPtr parseExpression(const QString& text);
QVariant evaluate(const ExpressionNode& node, EvaluationScope& scope);

// A text with expressions in square brackets; "[[" stands for a literal "[".
struct TextSegment {
    QString literal;
    ExpressionPtr expression; // null for a literal segment
};
std::vector<TextSegment> parseTextTemplate(const QString& text);

// Numbers by a display format of the usual kind ("0.00", "#,##0.00", "0.###", "******"), dates by
// "yyyy-mm-dd hh:nn:ss" patterns; without a format numbers drop trailing zeros.
QString formatValue(const QVariant& value, const QString& format = {});
QString formatFloat(const QString& format, double value);
// A display format that hides the value ("******", a cost price the operator may not see): it is
// printed instead of the value, whatever format a template asks for.
bool isMaskFormat(const QString& format);
// The value of a field the operator may not see (its display format masks it), as the engine reads
// it: whatever an expression makes of it (a sum, a product, a comparison, words) is masked too and
// prints as the mask, so no figure computed from it reaches the paper.
struct MaskedValue {
    QString mask;
    bool operator==(const MaskedValue&) const = default;
};
QVariant maskedValue(const QString& mask);
// The mask a value carries; empty for a value that may be shown.
QString maskOf(const QVariant& value);
bool isNumeric(const QVariant& value);
bool toBool(const QVariant& value);
// Orders two values: numerically when both are numbers, else as texts. Nulls come first.
int compareValues(const QVariant& a, const QVariant& b);

} // namespace lumora::report

Q_DECLARE_METATYPE(lumora::report::MaskedValue)

namespace lumora::report {
// The name an expression consists of, when it is nothing but a name ("GoodsName"); else empty.
QString bareName(const ExpressionNode& node);
// Every name an expression reads, inside function calls and operators too.
QStringList namesIn(const ExpressionNode& node);
} // namespace lumora::report
