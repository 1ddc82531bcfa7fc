#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "framework/metadata/ConditionBuilder.h"

namespace lumora::data {
class DataSet;
}

// The filter conditions of list and pick windows: the rows the condition dialog composes (shape of
// XTFilterTemp), what the dialog offers per field, and the WHERE fragment built from the rows.
namespace lumora::metadata {

// The kinds of value of a filter field (XTFCondition.DataType).
enum FilterDataType { FilterText = 1, FilterNumber = 2, FilterDate = 3, FilterCodePrefix = 4, FilterTextKey = 5, FilterNumberKey = 6 };

// One condition row.
struct FilterCondition {
    QString FieldsName; // column expression, from the metadata
    QString CFieldName; // caption
    int DataType = 0;
    int TypeValue = 0;
    QString Operator;   // the operator's key word in Chinese
    QString OperatorC;  // the operator as shown
    QString AndOr;      // the connective as shown
    QString CValue1;    // the value written into the SQL (a key, a typed value, the start date)
    QString CValue2;    // the end date
    QString CValue;     // the value as the operator saw it
    QString CValueName;
};

struct FilterSql {
    QString sql;     // starts with a connective (" and " / " Or ")
    QString explain; // 【…】 或者 【…】; on an English screen [...] or [...]
};

// The WHERE fragment and its explanation. Values are validated and quoted by the condition builder;
// throws ConditionError for a value that does not fit its kind or a column that is not a name.
// A row whose operator is not offered for its kind adds its connective only.
FilterSql BuildFilterSql(const QList<FilterCondition>& rows);

// Removes a leading connective: "AND " within the first five characters or "OR " within the first
// four (compared in upper case); the text after it is kept.
QString StripLeadingConnective(const QString& sql);

// True when the connective is "或者" (or its English) or "or" in any case.
bool IsOrConnective(const QString& andOr);

// The operator key words offered for a kind, in list order, and the one preselected.
QStringList FilterOperators(int dataType);
QString DefaultFilterOperator(int dataType);

// How the value of a field is entered (XTFCondition.TypeValue).
enum class ValueEntry {
    FreeText, // the edit, typed
    DateRange,
    Picker,   // the edit, read-only, filled by a picker (typed while no picker is installed)
    FixedList,
    Unchanged // unknown kinds keep the controls as they were
};
ValueEntry FilterValueEntry(int typeValue);
// The key items of the fixed lists 31–34 (the shown items are their translations, except for
// 34, whose shown items are "1" and "0").
struct FixedItem {
    QString key;   // written into the SQL
    QString shown; // untranslated; pass through Translate to show
};
QList<FixedItem> FilterFixedList(int typeValue);

// The value a condition compares when it was picked: a category's path code (the condition takes
// the categories below it too), the key for a key column (name ending in "No"), the code for a code
// column (ending in "Code"), else the name the condition line shows, so that a name column is
// compared with a name.
QString PickedFilterValue(const QString& fieldsName, bool category, const QString& key, const QString& code, const QString& name);

// Condition rows of a dataset of XTFilterTemp's shape, in order, and back.
QList<FilterCondition> ReadFilterConditions(data::DataSet& rows);
void AppendFilterCondition(data::DataSet& rows, const FilterCondition& condition);

// The first required field (DemandFlag 1 in the field rows) without a condition row, compared
// exactly on FieldsName; empty when every required field has one.
QString MissingDemandField(data::DataSet& fields, const QList<FilterCondition>& rows);

} // namespace lumora::metadata
