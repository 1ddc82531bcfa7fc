#pragma once

#include "framework/translation/DataSetTranslator.h"
#include "platform/dataset/DataSet.h"

namespace lumora {

// The value translators over a dataset of the dataset layer. A translation is a display
// translator of the field (data::Field::setDisplayTranslator): grids, header controls, printing and
// export show the English, while the row keeps the stored text, so nothing translated is ever
// written, and a value typed later is shown the same way as a fetched one. Text fields only; a
// dataset holds text of any length, so no translation is refused for its size.
class DataSetTranslation : public TranslatableDataSet {
public:
    explicit DataSetTranslation(data::DataSet& dataSet) : m_dataSet(dataSet) {}

    bool isOpen() const override;
    int recordCount() const override;
    bool isEmpty() const override;
    bool hasField(const QString& name) const override;
    int fieldSize(const QString& name) const override;
    QString text(int row, const QString& field) const override;
    void showTranslated(const QString& field, const QString& rowCondition) override;
    QString filterText() const override;
    bool isFiltered() const override;

private:
    data::DataSet& m_dataSet;
};

// The current row's text of the field, shown in English wherever the field holds it.
void TranslateFieldValue(data::Field& field);
void TranslateFieldsByValue(data::DataSet& dataSet, const QString& fieldNames, const QString& values = {});
void TranslateDataSetFields(data::DataSet& dataSet, const QString& fieldNames);
void TranslateAccountNames(data::DataSet& dataSet, const QString& fieldNames);
void TranslateSubjectNames(data::DataSet& dataSet, const QString& fieldNames);
void TranslateItemKindNames(data::DataSet& dataSet, const QString& fieldNames);
void TranslateAdminName(data::DataSet& dataSet, const QString& fieldNames);
// The condition is a filter text of the dataset ("Kind='收入类'").
void TranslateFieldsWhere(data::DataSet& dataSet, const QString& fieldNames, const QString& condition);

} // namespace lumora
