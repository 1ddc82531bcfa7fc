#pragma once

#include "framework/translation/DataSetTranslator.h"
#include "platform/dataset/DataSet.h"

namespace lumora {

// The value translators over a dataset of the dataset layer. A translation is a shown value: it
// goes into the row as if it had been fetched so, the row is not marked as changed, no change
// handler runs and a batch applied later never writes it (DataSet::setShownValueAt). A value with
// a pending change of its own stays as it is. Text fields only; a dataset holds text of any length,
// so no translation is refused for its size.
class DataSetTranslation : public TranslatableDataSet {
public:
    explicit DataSetTranslation(data::DataSet& dataSet) : m_dataSet(dataSet) {}

    bool isOpen() const override;
    int recordCount() const override;
    bool hasField(const QString& name) const override;
    int fieldSize(const QString& name) const override;
    QString text(int row, const QString& field) const override;
    void setDisplayText(int row, const QString& field, const QString& value) override;
    QString filterText() const override;
    bool isFiltered() const override;
    void setFilter(const QString& text, bool filtered) override;
    // Posts an edit in progress (as moving off the row does), keeps the current row and pauses the
    // views; endWalk goes back to that row and lets the views reload once.
    void beginWalk() override;
    void endWalk() override;

private:
    data::DataSet& m_dataSet;
    data::DataSet::Bookmark m_bookmark = data::DataSet::kNoBookmark;
};

// The current row's value of the field.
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
