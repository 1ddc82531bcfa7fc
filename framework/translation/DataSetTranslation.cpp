/*
 * Connects the value translators to data::DataSet: the free functions wrap the dataset in a
 * DataSetTranslation, keep its views quiet and call the translator of the same name, which reads
 * fields and rows back through the adapter. The outcome arrives in showTranslated, which puts a
 * display translator with row conditions on the field. Those conditions are kept by the field, so
 * the adapter can be short-lived.
 */
#include "framework/translation/DataSetTranslation.h"

#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"

namespace lumora {

bool DataSetTranslation::isOpen() const
{
    return m_dataSet.isActive();
}

int DataSetTranslation::recordCount() const
{
    return m_dataSet.recordCount();
}

bool DataSetTranslation::isEmpty() const
{
    return m_dataSet.isEmpty();
}

bool DataSetTranslation::hasField(const QString& name) const
{
    return m_dataSet.findField(name) != nullptr;
}

int DataSetTranslation::fieldSize(const QString&) const
{
    // 0 stands for no limit, so the size check passes at once and TranslateFieldsByValue skips its
    // scan of the rows.
    return 0;
}

QString DataSetTranslation::text(int row, const QString& field) const
{
    const data::Field& f = m_dataSet.field(field);
    return f.format(m_dataSet.valueAt(row, f.index()));
}

void DataSetTranslation::showTranslated(const QString& field, const QString& rowCondition)
{
    data::Field& f = m_dataSet.field(field);
    if (f.type() != data::FieldType::Text)
        return;
    QStringList conditions;
    if (f.displayTranslator()) {
        // Conditions already on the field are extended: after [K]='a', a call with [K]='b' leaves
        // both in the list, and a repeat of [K]='a' returns early. The match is by exact text.
        conditions = f.displayRowConditions();
        // Every row shows so already, or these rows do.
        if (conditions.isEmpty() || conditions.contains(rowCondition))
            return;
    }
    // A blank condition means all rows, which an empty list expresses, so the narrower conditions
    // are dropped.
    if (rowCondition.trimmed().isEmpty())
        conditions.clear();
    else
        conditions << rowCondition;
    // English is fixed here rather than taken from the session; the translators check the session
    // language before they call this method.
    f.setDisplayTranslator([](const QString& text) { return TranslatePhrase(text, LanguageEnglish); }, conditions);
}

QString DataSetTranslation::filterText() const
{
    return m_dataSet.filter();
}

bool DataSetTranslation::isFiltered() const
{
    return !m_dataSet.filter().isEmpty();
}

namespace {

// The views reload once, after the translators have gone in.
template <typename Translation>
void quietly(data::DataSet& dataSet, Translation translate)
{
    // Both objects live for this one call. The lambdas take the adapter as TranslatableDataSet&,
    // which selects the interface overload instead of calling the dataset version again.
    DataSetTranslation adapter(dataSet);
    data::ControlsDisabled quiet(dataSet);
    translate(adapter);
}

} // namespace

void TranslateFieldValue(data::Field& field)
{
    data::DataSet& dataSet = field.dataSet();
    // A negative record number means there is no current row to take the text from.
    const int row = dataSet.recNo();
    if (row >= 0)
        quietly(dataSet, [&](TranslatableDataSet& adapter) { TranslateFieldValue(adapter, row, field.name()); });
}

void TranslateFieldsByValue(data::DataSet& dataSet, const QString& fieldNames, const QString& values)
{
    quietly(dataSet, [&](TranslatableDataSet& adapter) { TranslateFieldsByValue(adapter, fieldNames, values); });
}

void TranslateDataSetFields(data::DataSet& dataSet, const QString& fieldNames)
{
    quietly(dataSet, [&](TranslatableDataSet& adapter) { TranslateDataSetFields(adapter, fieldNames); });
}

void TranslateAccountNames(data::DataSet& dataSet, const QString& fieldNames)
{
    quietly(dataSet, [&](TranslatableDataSet& adapter) { TranslateAccountNames(adapter, fieldNames); });
}

void TranslateSubjectNames(data::DataSet& dataSet, const QString& fieldNames)
{
    quietly(dataSet, [&](TranslatableDataSet& adapter) { TranslateSubjectNames(adapter, fieldNames); });
}

void TranslateItemKindNames(data::DataSet& dataSet, const QString& fieldNames)
{
    quietly(dataSet, [&](TranslatableDataSet& adapter) { TranslateItemKindNames(adapter, fieldNames); });
}

void TranslateAdminName(data::DataSet& dataSet, const QString& fieldNames)
{
    quietly(dataSet, [&](TranslatableDataSet& adapter) { TranslateAdminName(adapter, fieldNames); });
}

void TranslateFieldsWhere(data::DataSet& dataSet, const QString& fieldNames, const QString& condition)
{
    quietly(dataSet, [&](TranslatableDataSet& adapter) { TranslateFieldsWhere(adapter, fieldNames, condition); });
}

} // namespace lumora
