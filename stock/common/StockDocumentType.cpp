/*
 * Applies the rules a StockDocumentType describes: which lines count, which checks a header must
 * pass, and what the step runner needs to know of a kind. The line predicate exists for a
 * dataset's current row, for a row by index and for a map of columns, and the three must agree,
 * since saving and validating use different ones. Validation stops at the first failure and
 * returns its translated message with the control to focus.
 */
#include "stock/common/StockDocumentType.h"

#include <algorithm>

#include "framework/translation/Translate.h"

namespace lumora::stock {

namespace {

// Text of spaces only is blank; a number 0 is not, since its text is "0".
bool blank(const QVariant& value)
{
    return value.isNull() || value.toString().trimmed().isEmpty();
}

// A composite message: each Chinese part translated on its own.
QString joinTranslated(const QStringList& parts)
{
    QString text;
    for (const QString& part : parts)
        text += Translate(part);
    return text;
}

// Reads the row by index, so the dataset's current row does not move. A negative column stands for
// a key the dataset lacks, and then no row counts.
bool rowCounts(const data::DataSet& lines, const QList<int>& columns, int row)
{
    for (const int column : columns) {
        if (column < 0 || blank(lines.valueAt(row, column)))
            return false;
    }
    return true;
}

// Looks the key columns up once, so that hasRealLine need not search by name for each row.
QList<int> keyColumns(const StockDocumentType& type, const data::DataSet& lines)
{
    QList<int> columns;
    for (const QString& key : type.lineKeys)
        columns << lines.fieldIndex(key);
    return columns;
}

bool hasRealLine(const StockDocumentType& type, const data::DataSet& lines)
{
    if (!lines.isActive())
        return false;
    const QList<int> columns = keyColumns(type, lines);
    for (int row = 0; row < lines.recordCount(); ++row) {
        if (rowCounts(lines, columns, row))
            return true;
    }
    return false;
}

} // namespace

StockCheck RequiredField(const QString& field, const QString& caption, const QString& control)
{
    // The lambda keeps its own copies of field and caption, because the check is stored in the
    // type and runs much later. A header without the field fails just like a blank one.
    return StockCheck{control, [field, caption](const data::DataSet& header) -> QStringList {
                          const data::Field* value = header.findField(field);
                          if (value && !blank(value->value()))
                              return {};
                          return {QStringLiteral("【"), caption, QStringLiteral("】"), QStringLiteral("不能为空"), QStringLiteral("！")};
                      }};
}

StockDocumentType::StockDocumentType(const QString& className)
    : documents::DocumentNames(documents::DeclaredDocument(className))
{
}

// The line filter is not part of the result; whoever runs a step sets it on the lines, as
// StockDocumentService::runStep does.
documents::DocumentKind StockDocumentType::kind() const
{
    documents::DocumentKind result;
    result.traits = documents::TraitsOfModule(moduleNo);
    result.headerTable = headerTable;
    result.lineTable = lineTable;
    result.counterKey = counterKey;
    result.redCopy = redCopy;
    return result;
}

// Two keys A and B give "A<>Null And B<>Null": every key must be filled for a line to pass.
QString StockDocumentType::lineFilter() const
{
    QStringList parts;
    for (const QString& key : lineKeys)
        parts << key + QStringLiteral("<>Null");
    return parts.join(QStringLiteral(" And "));
}

bool LineCounts(const StockDocumentType& type, const data::DataSet& lines)
{
    for (const QString& key : type.lineKeys) {
        const data::Field* field = lines.findField(key);
        if (!field || blank(field->value()))
            return false;
    }
    return true;
}

bool LineCounts(const StockDocumentType& type, const QVariantMap& line)
{
    for (const QString& key : type.lineKeys) {
        // A key that the map lacks finds no match and so is treated as blank, while "goodsno"
        // satisfies the key "GoodsNo".
        const auto filled = [&key](const auto& column) {
            return column.first.compare(key, Qt::CaseInsensitive) == 0 && !blank(column.second);
        };
        if (std::none_of(line.constKeyValueBegin(), line.constKeyValueEnd(), filled))
            return false;
    }
    return true;
}

void DropUncountedLines(const StockDocumentType& type, data::DataSet& lines)
{
    if (!lines.isActive())
        return;
    lines.checkBrowseMode();
    // Goes from the last row to the first, because removing a row moves up those after it: with
    // row 3 gone, rows 2, 1 and 0 keep their numbers.
    for (int row = lines.recordCount() - 1; row >= 0; --row) {
        lines.setRecNo(row);
        if (!LineCounts(type, lines))
            lines.remove();
    }
    lines.first();
}

StockValidation ValidateStockDocument(const StockDocumentType& type, const data::DataSet& header, const data::DataSet& lines)
{
    // A closed or empty header has no date to read and gets the same message as a blank date.
    const data::Field* date = header.isActive() && !header.isEmpty() ? header.findField(QStringLiteral("OrderDate")) : nullptr;
    if (!date || date->isNull() || date->asString().trimmed().isEmpty())
        return {Translate("开单日期不能为空！"), QStringLiteral("dbOrderDate")};
    for (const StockCheck& check : type.checks) {
        const QStringList parts = check.failure(header);
        if (!parts.isEmpty())
            return {joinTranslated(parts), check.control};
    }
    // Runs last, so a header mistake is reported before missing lines.
    if (!type.headerOnly && !hasRealLine(type, lines))
        return {Translate("单据明细不能为空！"), QStringLiteral("dbgDetail")};
    return {};
}

} // namespace lumora::stock
