#include "framework/translation/DataSetTranslation.h"

namespace lumora {

bool DataSetTranslation::isOpen() const
{
    return m_dataSet.isActive();
}

int DataSetTranslation::recordCount() const
{
    return m_dataSet.recordCount();
}

bool DataSetTranslation::hasField(const QString& name) const
{
    return m_dataSet.findField(name) != nullptr;
}

int DataSetTranslation::fieldSize(const QString&) const
{
    return 0;
}

QString DataSetTranslation::text(int row, const QString& field) const
{
    const data::Field& f = m_dataSet.field(field);
    return f.format(m_dataSet.valueAt(row, f.index()));
}

void DataSetTranslation::setDisplayText(int row, const QString& field, const QString& value)
{
    const data::Field& f = m_dataSet.field(field);
    if (f.type() == data::FieldType::Text)
        m_dataSet.setShownValueAt(row, f.index(), value);
}

QString DataSetTranslation::filterText() const
{
    return m_dataSet.filter();
}

bool DataSetTranslation::isFiltered() const
{
    return !m_dataSet.filter().isEmpty();
}

void DataSetTranslation::setFilter(const QString& text, bool filtered)
{
    m_dataSet.setFilter(filtered ? text : QString());
}

void DataSetTranslation::beginWalk()
{
    m_dataSet.checkBrowseMode();
    m_bookmark = m_dataSet.bookmark();
    m_dataSet.disableControls();
}

void DataSetTranslation::endWalk()
{
    if (m_dataSet.bookmarkValid(m_bookmark))
        m_dataSet.gotoBookmark(m_bookmark);
    m_dataSet.enableControls();
}

void TranslateFieldValue(data::Field& field)
{
    data::DataSet& dataSet = field.dataSet();
    dataSet.checkBrowseMode();
    if (dataSet.recNo() < 0)
        return;
    DataSetTranslation adapter(dataSet);
    TranslateFieldValue(adapter, dataSet.recNo(), field.name());
}

void TranslateFieldsByValue(data::DataSet& dataSet, const QString& fieldNames, const QString& values)
{
    DataSetTranslation adapter(dataSet);
    TranslateFieldsByValue(adapter, fieldNames, values);
}

void TranslateDataSetFields(data::DataSet& dataSet, const QString& fieldNames)
{
    DataSetTranslation adapter(dataSet);
    TranslateDataSetFields(adapter, fieldNames);
}

void TranslateAccountNames(data::DataSet& dataSet, const QString& fieldNames)
{
    DataSetTranslation adapter(dataSet);
    TranslateAccountNames(adapter, fieldNames);
}

void TranslateSubjectNames(data::DataSet& dataSet, const QString& fieldNames)
{
    DataSetTranslation adapter(dataSet);
    TranslateSubjectNames(adapter, fieldNames);
}

void TranslateItemKindNames(data::DataSet& dataSet, const QString& fieldNames)
{
    DataSetTranslation adapter(dataSet);
    TranslateItemKindNames(adapter, fieldNames);
}

void TranslateAdminName(data::DataSet& dataSet, const QString& fieldNames)
{
    DataSetTranslation adapter(dataSet);
    TranslateAdminName(adapter, fieldNames);
}

void TranslateFieldsWhere(data::DataSet& dataSet, const QString& fieldNames, const QString& condition)
{
    DataSetTranslation adapter(dataSet);
    TranslateFieldsWhere(adapter, fieldNames, condition);
}

} // namespace lumora
