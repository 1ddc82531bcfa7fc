/*
 * Turns the rows of the condition dialog into WHERE text and a readable explanation, and decides
 * which operators, value controls and fixed items a field gets. ReadFilterConditions and
 * AppendFilterCondition move rows between a dataset and FilterCondition values. BuildFilterSql
 * joins such rows, leaving the condition of each to the cond builders, whose ConditionError passes
 * through to the caller. Its SQL starts with a connective, which StripLeadingConnective can take
 * off.
 */
#include "framework/metadata/FilterSql.h"

#include "framework/translation/Translate.h"
#include "platform/dataset/DataSet.h"

namespace lumora::metadata {

namespace {

bool is(const QString& op, const char* word)
{
    // An exact comparison, so "大于" does not match "大于等于" and a translated operator word is not
    // recognised.
    return op == QString::fromUtf8(word);
}

// The SQL and explanation of one row; empty SQL for an operator its kind does not offer.
void appendFragment(const FilterCondition& row, QString& sql, QString& explain)
{
    const QString& f = row.FieldsName;
    // CValue1 goes into the SQL, while CValue and CValueName are used only for the explanation.
    const QString& v1 = row.CValue1;
    const QString& op = row.Operator;
    const QString c = Translate(row.CFieldName);
    switch (row.DataType) {
    case FilterText:
        if (is(op, "等于")) {
            sql += cond::textCompare(f, Compare::Equal, v1);
            explain += c + QStringLiteral(" = ") + (row.CValueName.isEmpty() ? row.CValue : row.CValueName);
        } else if (is(op, "不等于")) {
            sql += cond::textCompare(f, Compare::NotEqual, v1);
            explain += c + QStringLiteral(" <> ") + row.CValue;
        } else if (is(op, "包含") || is(op, "不包含") || is(op, "左包含") || is(op, "右包含")) {
            // The side names where the wildcard stands: "左包含" gives %value, a match at the end of
            // the text, and "右包含" gives value%, a match at its start.
            const TextMatch match = is(op, "包含")     ? TextMatch::Contains
                                    : is(op, "不包含") ? TextMatch::NotContains
                                    : is(op, "左包含") ? TextMatch::EndsWith
                                                       : TextMatch::StartsWith;
            sql += cond::textLike(f, match, v1);
            explain += c + QLatin1Char(' ') + Translate(op) + QLatin1Char(' ') + row.CValue;
        }
        break;
    case FilterNumber: {
        static const QList<std::pair<const char*, std::pair<Compare, const char*>>> ops = {
            {"大于", {Compare::Greater, " > "}},        {"小于", {Compare::Less, " < "}},
            {"大于等于", {Compare::GreaterOrEqual, " >= "}}, {"小于等于", {Compare::LessOrEqual, " <= "}},
            {"等于", {Compare::Equal, " = "}},          {"不等于", {Compare::NotEqual, " <> "}},
        };
        // The words in the table are distinct, so at most one entry adds a condition.
        for (const auto& [word, how] : ops) {
            if (is(op, word)) {
                sql += cond::numberCompare(f, how.first, v1);
                explain += c + QString::fromLatin1(how.second) + row.CValue;
            }
        }
        break;
    }
    case FilterDate:
        if (is(op, "属于")) {
            // Either end may be empty, which leaves the range open on that side.
            sql += cond::dateSpan(f, v1, row.CValue2);
            explain += c + Translate("：") + row.CValue;
        } else if (is(op, "等于")) {
            sql += cond::dateOn(f, v1);
            explain += QStringLiteral(" = ") + row.CValue;
        }
        break;
    // The operator is not looked at for this kind. FilterOperators offers "等于", yet the test is a
    // prefix match, and the explanation says "属于" accordingly.
    case FilterCodePrefix:
        sql += cond::codePrefix(f, v1);
        explain += c + QLatin1Char(' ') + Translate("属于") + QLatin1Char(' ') + row.CValue;
        break;
    case FilterTextKey:
        sql += cond::textCompare(f, Compare::Equal, v1);
        explain += c + Translate("：") + row.CValue;
        break;
    case FilterNumberKey:
        sql += cond::numberCompare(f, Compare::Equal, v1);
        explain += c + Translate("：") + row.CValue;
        break;
    default:
        break;
    }
}

QString text(data::DataSet& rows, const char* name)
{
    const data::Field* field = rows.findField(QString::fromLatin1(name));
    // A column the dataset lacks reads as empty text, so a rowset with fewer columns can still be
    // read.
    return field ? field->asString() : QString();
}

int integer(data::DataSet& rows, const char* name)
{
    const data::Field* field = rows.findField(QString::fromLatin1(name));
    return field ? static_cast<int>(field->asInteger()) : 0;
}

} // namespace

bool IsOrConnective(const QString& andOr)
{
    const QString word = andOr.trimmed();
    // AndOr holds the connective as shown, so the Chinese word, its translation and a plain "or"
    // must all be recognised.
    return word == QString::fromUtf8("或者") || word == Translate("或者") || word.compare(QLatin1String("or"), Qt::CaseInsensitive) == 0;
}

FilterSql BuildFilterSql(const QList<FilterCondition>& rows)
{
    FilterSql out;
    bool first = true;
    for (const FilterCondition& row : rows) {
        const QString andOr = row.AndOr.isEmpty() ? QString::fromUtf8("并且") : row.AndOr;
        // The first row gets a connective in the SQL but not in the explanation. Rows are joined
        // without brackets, so SQL precedence applies: A or B and C means A or (B and C).
        out.sql += IsOrConnective(andOr) ? QStringLiteral(" Or ") : QStringLiteral(" and ");
        // The marks are translated like the words: an English line reads "[Period: ...]".
        out.explain += first ? Translate("【") : QLatin1Char(' ') + Translate(andOr) + QLatin1Char(' ') + Translate("【");
        appendFragment(row, out.sql, out.explain);
        out.explain += Translate("】") + QLatin1Char(' ');
        first = false;
    }
    return out;
}

QString StripLeadingConnective(const QString& sql)
{
    // The upper-case copy serves only to find the connective; the result is cut from the original,
    // so values keep their case. For " and F=1" the match is at 1 and the text from 5 on, "F=1",
    // is returned.
    const QString upper = sql.toUpper();
    const qsizetype andAt = upper.indexOf(QLatin1String("AND "));
    if (andAt >= 0 && andAt < 5)
        return sql.mid(andAt + 4);
    const qsizetype orAt = upper.indexOf(QLatin1String("OR "));
    if (orAt >= 0 && orAt < 4)
        return sql.mid(orAt + 3);
    return sql;
}

QStringList FilterOperators(int dataType)
{
    auto list = [](std::initializer_list<const char*> words) {
        QStringList out;
        for (const char* w : words)
            out << QString::fromUtf8(w);
        return out;
    };
    // These words are what appendFragment compares with, so a word changed here must change there
    // too.
    switch (dataType) {
    case FilterText:
        return list({"等于", "包含", "不等于", "不包含", "左包含", "右包含"});
    case FilterNumber:
        return list({"等于", "大于", "大于等于", "小于", "小于等于", "不等于"});
    case FilterDate:
        return list({"属于"});
    case FilterCodePrefix:
    case FilterTextKey:
    case FilterNumberKey:
        return list({"等于"});
    default:
        return {};
    }
}

QString DefaultFilterOperator(int dataType)
{
    // The preselected word is not always the first of FilterOperators: for text it is "包含", the
    // second. It must be one of the words offered for the kind.
    switch (dataType) {
    case FilterText:
        return QString::fromUtf8("包含");
    case FilterDate:
        return QString::fromUtf8("属于");
    case FilterNumber:
    case FilterCodePrefix:
    case FilterTextKey:
    case FilterNumberKey:
        return QString::fromUtf8("等于");
    default:
        return {};
    }
}

ValueEntry FilterValueEntry(int typeValue)
{
    if (typeValue == 1)
        return ValueEntry::FreeText;
    if (typeValue == 2)
        return ValueEntry::DateRange;
    // Numbers between the groups, such as 5 or 28, fall through to Unchanged.
    if ((typeValue >= 10 && typeValue <= 26))
        return ValueEntry::Picker;
    // This range must agree with the cases of FilterFixedList, which returns an empty list for
    // other numbers.
    if (typeValue >= 31 && typeValue <= 34)
        return ValueEntry::FixedList;
    return ValueEntry::Unchanged;
}

QList<FixedItem> FilterFixedList(int typeValue)
{
    auto same = [](std::initializer_list<const char*> words) {
        QList<FixedItem> out;
        for (const char* w : words)
            out.append({QString::fromUtf8(w), QString::fromUtf8(w)});
        return out;
    };
    switch (typeValue) {
    case 31:
        return same({"进货订单", "进货退回单"});
    case 32:
        return same({"销售订单", "销售退回单"});
    case 33:
        return same({"进货订单", "进货单", "进货退货单", "付款单", "销售订单", "销售单", "现款销售单", "销售退货单", "收款单",
                     "仓库盘点单", "仓库调拨单", "组装/拆卸单", "其他出入库", "费用单", "其他收入单", "银行存取款"});
    case 34:
        // Here key and shown text differ: the SQL compares "1" or "0" while the user picks a word.
        return {{QStringLiteral("1"), QString::fromUtf8("已审核")}, {QStringLiteral("0"), QString::fromUtf8("未审核")}};
    default:
        return {};
    }
}

QString PickedFilterValue(const QString& fieldsName, bool category, const QString& key, const QString& code, const QString& name)
{
    // Tested before the column name, because the prefix condition needs the path code even when
    // the column ends in "No".
    if (category)
        return code;
    // The column without its table alias.
    const QString column = fieldsName.mid(fieldsName.lastIndexOf(QLatin1Char('.')) + 1).trimmed();
    // "a.ItemNo" is cut to "ItemNo" and takes the key. Without a dot lastIndexOf gives -1, so the
    // cut starts at 0 and keeps the whole name.
    if (column.endsWith(QLatin1String("No"), Qt::CaseInsensitive))
        return key;
    if (column.endsWith(QLatin1String("Code"), Qt::CaseInsensitive))
        return code;
    return name;
}

QList<FilterCondition> ReadFilterConditions(data::DataSet& rows)
{
    QList<FilterCondition> out;
    if (!rows.isActive())
        return out;
    rows.checkBrowseMode();
    // The loop below leaves the cursor at the end, so the position is kept and set again
    // afterwards.
    const int keep = rows.recNo();
    // Lives until the function returns, so it covers the move back to the kept row as well.
    data::ControlsDisabled quiet(rows);
    for (rows.first(); !rows.eof(); rows.next()) {
        FilterCondition c;
        c.FieldsName = text(rows, "FieldsName");
        c.CFieldName = text(rows, "CFieldName");
        c.DataType = integer(rows, "DataType");
        c.TypeValue = integer(rows, "TypeValue");
        c.Operator = text(rows, "Operator");
        c.OperatorC = text(rows, "OperatorC");
        c.AndOr = text(rows, "AndOr");
        c.CValue1 = text(rows, "CValue1");
        c.CValue2 = text(rows, "CValue2");
        c.CValue = text(rows, "CValue");
        c.CValueName = text(rows, "CValueName");
        out.append(c);
    }
    if (keep >= 0)
        rows.setRecNo(keep);
    return out;
}

void AppendFilterCondition(data::DataSet& rows, const FilterCondition& c)
{
    rows.append();
    // Columns the dataset lacks are skipped, the counterpart of text() and integer() when reading.
    auto set = [&rows](const char* name, const QVariant& value) {
        if (data::Field* field = rows.findField(QString::fromLatin1(name)))
            field->setValue(value);
    };
    set("FieldsName", c.FieldsName);
    set("CFieldName", c.CFieldName);
    set("DataType", c.DataType);
    set("TypeValue", c.TypeValue);
    set("Operator", c.Operator);
    set("OperatorC", c.OperatorC);
    set("AndOr", c.AndOr);
    set("CValue1", c.CValue1);
    set("CValue2", c.CValue2);
    set("CValue", c.CValue);
    set("CValueName", c.CValueName);
    // Posted only after the values are set, so the row is stored as a whole.
    rows.post();
}

QString MissingDemandField(data::DataSet& fields, const QList<FilterCondition>& rows)
{
    if (!fields.isActive())
        return {};
    const int keep = fields.recNo();
    QString missing;
    // Stops at the first required field without a row, so the order of the field rows decides
    // which one is reported.
    for (fields.first(); !fields.eof() && missing.isEmpty(); fields.next()) {
        if (integer(fields, "DemandFlag") != 1)
            continue;
        const QString name = text(fields, "FieldsName");
        // Case and table alias count: "a.Name" does not satisfy a required "Name".
        const bool present = std::any_of(rows.begin(), rows.end(), [&](const FilterCondition& r) { return r.FieldsName == name; });
        if (!present)
            missing = name;
    }
    if (keep >= 0)
        fields.setRecNo(keep);
    return missing;
}

} // namespace lumora::metadata
