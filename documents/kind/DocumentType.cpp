/*
 * Decides which lines of a document count and whether the document may be saved, working from the
 * data held in a DocumentType. A line counts when none of its key columns is blank; removing
 * lines, checking figures and requiring lines all rest on that rule. ValidateDocument ties the
 * parts together: date, figures, the kind's own checks, then the lines, stopping at the first
 * failure. Checks are closures holding their own copies of texts and keys, so they can outlive the
 * call that built them.
 */
#include "documents/kind/DocumentType.h"

#include <algorithm>
#include <cmath>

#include "documents/state/DocumentMessages.h"
#include "framework/translation/Translate.h"
#include "platform/core/Currency.h"

namespace lumora::documents {

namespace {

// Text of spaces alone is blank, but a zero is not, since it reads as "0".
bool blank(const QVariant& value)
{
    return value.isNull() || value.toString().trimmed().isEmpty();
}

// Reads by row index, so the dataset's current row stays where it is. A negative index stands for
// a key column the dataset lacks, and then no row counts.
bool rowCounts(const data::DataSet& lines, const QList<int>& columns, int row)
{
    for (const int column : columns) {
        if (column < 0 || blank(lines.valueAt(row, column)))
            return false;
    }
    return true;
}

} // namespace

DocumentCheck HeaderCheck(const QString& control, std::function<QStringList(const data::DataSet& header)> failure)
{
    // `failure` runs each time the check does, not here. It must hold a callable: an empty
    // std::function would throw only when a document is validated.
    return [control, failure = std::move(failure)](const data::DataSet& header, const data::DataSet&) -> DocumentValidation {
        const QStringList parts = failure(header);
        if (parts.isEmpty())
            return {};
        return {TranslatePieces(parts), control};
    };
}

DocumentCheck RequiredField(const QString& field, const QString& caption, const QString& control)
{
    return [field, caption, control](const data::DataSet& header, const data::DataSet&) -> DocumentValidation {
        // A header without the column at all fails just as a blank value does.
        const data::Field* value = header.findField(field);
        if (value && !blank(value->value()))
            return {};
        return {RequiredText(caption), control};
    };
}

DocumentType::DocumentType(const QString& className)
    : DocumentNames(DeclaredDocument(className))
{
}

DocumentType::DocumentType(const DocumentNames& names)
    : DocumentNames(names)
{
}

// A member added to DocumentKind keeps its default for every kind until it is also set here.
DocumentKind DocumentType::kind() const
{
    DocumentKind result;
    result.traits = traits;
    result.headerTable = headerTable;
    result.lineTable = lineTable;
    result.counterKey = counterKey;
    result.redCopy = redCopy;
    result.generatedBy = generatedBy;
    return result;
}

// Keys GoodsNo and StoreNo would give "GoodsNo<>Null And StoreNo<>Null"; without keys the text is
// empty.
QString DocumentType::lineFilter() const
{
    QStringList parts;
    for (const QString& key : lineKeys)
        parts << key + QStringLiteral("<>Null");
    return parts.join(QStringLiteral(" And "));
}

// Judges the row the dataset stands on, so a caller walking the lines must position it first, as
// DropUncountedLines does.
bool LineCounts(const DocumentType& type, const data::DataSet& lines)
{
    for (const QString& key : type.lineKeys) {
        const data::Field* field = lines.findField(key);
        if (!field || blank(field->value()))
            return false;
    }
    return true;
}

bool LineCounts(const DocumentType& type, const QVariantMap& line)
{
    for (const QString& key : type.lineKeys) {
        // A scan instead of a map lookup, because QVariantMap finds keys by exact case: "goodsno"
        // must satisfy the key "GoodsNo".
        const auto filled = [&key](const auto& column) {
            return column.first.compare(key, Qt::CaseInsensitive) == 0 && !blank(column.second);
        };
        if (std::none_of(line.constKeyValueBegin(), line.constKeyValueEnd(), filled))
            return false;
    }
    return true;
}

namespace {

// Takes bare keys rather than a DocumentType so that LinesRequired can use it too. Column indexes
// are resolved once, before the rows are walked; a closed dataset has no counting line.
bool hasCountingLine(const QStringList& lineKeys, const data::DataSet& lines)
{
    if (!lines.isActive())
        return false;
    QList<int> columns;
    for (const QString& key : lineKeys)
        columns << lines.fieldIndex(key);
    for (int row = 0; row < lines.recordCount(); ++row) {
        if (rowCounts(lines, columns, row))
            return true;
    }
    return false;
}

} // namespace

bool HasCountingLine(const DocumentType& type, const data::DataSet& lines)
{
    return hasCountingLine(type.lineKeys, lines);
}

DocumentCheck LinesRequired(const QStringList& lineKeys)
{
    // The keys are copied when the check is built. Changing a kind's lineKeys afterwards does not
    // reach a check already in its list.
    return [lineKeys](const data::DataSet&, const data::DataSet& lines) -> DocumentValidation {
        if (hasCountingLine(lineKeys, lines))
            return {};
        return {LinesRequiredText(), QStringLiteral("dbgDetail")};
    };
}

void DropUncountedLines(const DocumentType& type, data::DataSet& lines)
{
    if (!lines.isActive())
        return;
    lines.checkBrowseMode();
    // Runs from the last row to the first because a removal shifts the rows behind it. With rows
    // 0, 1, 2, removing row 1 moves row 2 into its place, and that one has been judged already.
    for (int row = lines.recordCount() - 1; row >= 0; --row) {
        lines.setRecNo(row);
        if (!LineCounts(type, lines))
            lines.remove();
    }
    lines.first();
}

double RoundedFigure(double value)
{
    return Currency::inRange(value) ? Currency::fromDouble(value).toDouble() : value;
}

DocumentValidation CheckFigures(const DocumentType& type, const data::DataSet& header, const data::DataSet& lines,
                                const ColumnCaptions& captions)
{
    // Null passes, as a figure not given. Text that is no number, NaN and infinity are refused;
    // exactly 1e11 still passes.
    const auto outOfRange = [](const QVariant& value) {
        if (value.isNull() || !value.isValid())
            return false;
        bool number = false;
        const double figure = value.toDouble(&number);
        return !number || !std::isfinite(figure) || std::fabs(figure) > kLargestFigure;
    };
    const auto refusal = [&captions, &type](const data::Field& field, const QString& control) {
        const QString column = field.name().toLower();
        // The caller's captions win, then the kind's headerCaptions, then the plain field name.
        // Both tables are keyed in lower case, hence the lowered column name.
        const QString caption = captions.value(column, type.headerCaptions.value(column, field.name()));
        return DocumentValidation{
            TranslatePieces({QStringLiteral("【"), caption, QStringLiteral("】"), QStringLiteral("数值超出范围"), QStringLiteral("！")}), control};
    };
    // The lines first: the header's totals are made from them.
    QList<int> keys;
    for (const QString& key : type.lineKeys)
        keys << lines.fieldIndex(key);
    for (int row = 0; lines.isActive() && row < lines.recordCount(); ++row) {
        // A line that does not count is not stored, so a bad figure in it must not block the save.
        if (!rowCounts(lines, keys, row))
            continue;
        for (int column = 0; column < lines.fieldCount(); ++column) {
            const data::Field& field = lines.fieldAt(column);
            if (field.type() == data::FieldType::Double && outOfRange(lines.valueAt(row, column)))
                return refusal(field, QStringLiteral("dbgDetail"));
        }
    }
    if (header.isActive() && !header.isEmpty()) {
        for (int column = 0; column < header.fieldCount(); ++column) {
            const data::Field& field = header.fieldAt(column);
            // No control is named for a header figure, so the refusal carries an empty one.
            if (field.type() == data::FieldType::Double && outOfRange(field.value()))
                return refusal(field, QString());
        }
    }
    return {};
}

DocumentValidation ValidateDocument(const DocumentType& type, const data::DataSet& header, const data::DataSet& lines,
                                    const ColumnCaptions& captions)
{
    // A closed or empty header and one without an OrderDate column end in the same refusal as a
    // blank date.
    const data::Field* date = header.isActive() && !header.isEmpty() ? header.findField(QStringLiteral("OrderDate")) : nullptr;
    if (!date || date->isNull() || date->asString().trimmed().isEmpty())
        return {DateRequiredText(), QStringLiteral("dbOrderDate")};
    // Before the kind's checks, so that those can compute with figures already known to be finite
    // and within range.
    if (DocumentValidation figures = CheckFigures(type, header, lines, captions); figures.failed())
        return figures;
    for (const DocumentCheck& check : type.checks) {
        DocumentValidation failed = check(header, lines);
        if (failed.failed())
            return failed;
    }
    // A check built on the spot from the current lineKeys. A kind that sets headerOnly can still
    // place LinesRequired among its own checks to have it run earlier.
    if (!type.headerOnly && !type.lineTable.isEmpty())
        return LinesRequired(type.lineKeys)(header, lines);
    return {};
}

} // namespace lumora::documents
