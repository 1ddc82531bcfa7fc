/*
 * Stores a query condition on each panel control as dynamic properties, and turns the values
 * collected from the panel into filter rows. The setters write the properties and the getters read
 * them back; PanelConditionRows works on PanelValue copies, so it touches no widget. The tag picks
 * data type and operator, except that a category lookup kind overrides it.
 */
#include "reports/base/PanelConditions.h"

#include <QVariant>
#include <QWidget>

#include "framework/metadata/ConditionBuilder.h"
#include "framework/translation/Translate.h"

namespace lumora::reports {

namespace {

// Property names shared by the setters and getters; a name that differed between them would read
// back as an empty text or 0.
constexpr char kHint[] = "Hint";
constexpr char kHelpKeyword[] = "HelpKeyword";
constexpr char kTag[] = "Tag";
constexpr char kHelpContext[] = "HelpContext";

// Indexed by the code minus the first code of its group, so the order must follow the PanelTag
// values: 13 - 11 = 2 gives "大于", and in the text list 23 - 21 = 2 gives "包含".
const char* const kNumberOperators[] = {"等于", "不等于", "大于", "小于", "大于等于", "小于等于"};
const char* const kTextOperators[] = {"等于", "不等于", "包含", "不包含", "左包含", "右包含"};

} // namespace

void SetPanelCondition(QWidget* control, const QString& hint, const QString& caption, int tag, int lookupKind)
{
    control->setProperty(kHint, hint);
    control->setProperty(kHelpKeyword, caption);
    control->setProperty(kTag, tag);
    control->setProperty(kHelpContext, lookupKind);
}

void SetPanelTag(QWidget* control, int tag)
{
    control->setProperty(kTag, tag);
}

QString PanelHint(const QWidget* control)
{
    return control->property(kHint).toString();
}

QString PanelCaption(const QWidget* control)
{
    return control->property(kHelpKeyword).toString();
}

// A control without the property gives 0, which is no operator code and so yields no row.
int PanelTag(const QWidget* control)
{
    return control->property(kTag).toInt();
}

int PanelLookupKind(const QWidget* control)
{
    return control->property(kHelpContext).toInt();
}

QString PeriodExplanation(const char* periodName)
{
    // The marks and the colon of the line a query leaves (BuildFilterSql), so the line reads alike
    // before and after a query.
    return Translate("【") + Translate("时间段") + Translate("：") + Translate(QString::fromUtf8(periodName)) + Translate("】");
}

QList<metadata::FilterCondition> PanelConditionRows(const QList<PanelValue>& values, const PickedCategories& categories)
{
    QList<metadata::FilterCondition> rows;
    for (const PanelValue& control : values) {
        int code = control.tag;
        QString value = control.value.trimmed();
        switch (control.lookupKind) {
        case LookupKindSupplierType:
        case LookupKindClientType:
        case LookupKindGoodsType: {
            code = TagCategory;
            const QString& key = control.lookupKind == LookupKindSupplierType ? categories.supplier
                                 : control.lookupKind == LookupKindClientType ? categories.client
                                                                              : categories.goods;
            // A cleared edit stays empty even if a key is still held, and a text without a key
            // becomes empty too; neither gives a row.
            if (!value.isEmpty())
                value = key;
            break;
        }
        default:
            break;
        }
        if (control.dateText && !metadata::cond::isDateText(value))
            value.clear();
        if (control.hint.trimmed().isEmpty() || value.isEmpty())
            continue;

        // The rows are shown by the filter dialog too: caption and operator in the screen's language.
        metadata::FilterCondition row;
        row.FieldsName = control.hint;
        row.CFieldName = Translate(control.caption);
        row.CValue1 = value;
        row.CValue = value;
        if (code >= TagNumberEqual && code <= TagNumberLessOrEqual) {
            row.DataType = metadata::FilterNumber;
            row.Operator = QString::fromUtf8(kNumberOperators[code - TagNumberEqual]);
        } else if (code >= TagTextEqual && code <= TagTextStartsWith) {
            row.DataType = metadata::FilterText;
            row.Operator = QString::fromUtf8(kTextOperators[code - TagTextEqual]);
            if (code == TagTextEqual)
                row.CValueName = control.shownText;
        } else if (code == TagCategory) {
            row.DataType = metadata::FilterCodePrefix;
            row.Operator = QString::fromUtf8("右包含");
        } else if (code == TagDateFrom || code == TagDateTo) {
            // Only a date row of the same column is reused, so periods on two columns stay apart.
            auto existing = std::find_if(rows.begin(), rows.end(), [&](const metadata::FilterCondition& r) {
                return r.DataType == metadata::FilterDate && r.FieldsName == control.hint;
            });
            // emplaceBack runs only when no row was found. The reference points into rows and may
            // dangle after the next append, so it is used up within this pass.
            metadata::FilterCondition& range = existing != rows.end() ? *existing : rows.emplaceBack();
            // The row stands for the period of both edits, whichever caption each carries.
            range.FieldsName = control.hint;
            range.CFieldName = Translate("时间段");
            range.DataType = metadata::FilterDate;
            range.Operator = QString::fromUtf8("属于");
            range.OperatorC = Translate(range.Operator);
            (code == TagDateFrom ? range.CValue1 : range.CValue2) = value;
            // Rebuilt for each end: a start A alone gives "A - ", and an end B then makes it "A -
            // B".
            range.CValue = range.CValue1 + QStringLiteral(" - ") + range.CValue2;
            // The range already sits in rows; going on to the append below would add the
            // half-filled row as well.
            continue;
        } else {
            continue;
        }
        row.OperatorC = Translate(row.Operator);
        rows.append(row);
    }
    return rows;
}

} // namespace lumora::reports
