#pragma once

#include <QList>
#include <QString>

#include "framework/metadata/FilterSql.h"

class QWidget;

// The condition panel of the query windows: each control carries its condition in four properties
// (Hint: the column; HelpKeyword: the caption; Tag: the operator code; HelpContext: the lookup
// kind), and the panel's values become condition rows for the filter builder.
namespace lumora::reports {

// Operator codes (the controls' Tag).
enum PanelTag {
    TagNumberEqual = 11, // 11..16: number comparisons
    TagNumberLessOrEqual = 16,
    TagTextEqual = 21, // 21..26: text comparisons
    TagTextNotEqual = 22,
    TagTextContains = 23,
    TagTextNotContains = 24,
    TagTextEndsWith = 25,
    TagTextStartsWith = 26,
    TagCategory = 4,
    TagDateFrom = 31,
    TagDateTo = 32,
};

// Lookup kinds (the controls' HelpContext).
enum LookupKind {
    LookupKindSupplier = 1,
    LookupKindClient = 2,
    LookupKindStore = 3,
    LookupKindOutStore = 31,
    LookupKindInStore = 32,
    LookupKindAccSubject = 4,
    LookupKindDepartment = 5,
    LookupKindEmployee = 6,
    LookupKindGuide = 60,
    LookupKindGoods = 7,
    LookupKindSupplierType = 8,
    LookupKindClientType = 9,
    LookupKindGoodsType = 10,
    LookupKindExpense = 11,
    LookupKindShop = 12,
    LookupKindCashier = 13,
};

// Gives a panel control its condition.
void SetPanelCondition(QWidget* control, const QString& hint, const QString& caption, int tag, int lookupKind = 0);
void SetPanelTag(QWidget* control, int tag);
QString PanelHint(const QWidget* control);
QString PanelCaption(const QWidget* control);
int PanelTag(const QWidget* control);
int PanelLookupKind(const QWidget* control);

// The explanation of a period of the date menu ("本月"): 【时间段：本月】, on an English screen
// [Period: This Month]; the marks of the condition line a query leaves.
QString PeriodExplanation(const char* periodName);

// What one control of the panel holds when the query runs.
struct PanelValue {
    QString hint;
    QString caption;
    int tag = 0;
    int lookupKind = 0;
    QString value;     // the text, the picked key, the date as "yyyy-MM-dd"
    QString shownText; // a keyed list's shown item (the explanation names it)
    bool dateText = false; // a typed date: a text that is not a date gives no condition
};

// The category keys picked by the category lookups.
struct PickedCategories {
    QString supplier;
    QString client;
    QString goods;
};

// The condition rows of the panel's values, in order: one row per control with a column and a
// value, the two date ends of one column joined into one range row ("时间段") whichever comes
// first. Captions and operators are in the screen's language, as the filter dialog shows them. A
// category edit compares its column with the picked category key (its text only says that one was
// picked). Other codes give no row.
QList<metadata::FilterCondition> PanelConditionRows(const QList<PanelValue>& values, const PickedCategories& categories);

} // namespace lumora::reports
