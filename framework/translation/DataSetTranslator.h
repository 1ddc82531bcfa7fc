#pragma once

#include <QString>

namespace lumora {

// What the value translators need of a dataset; the dataset layer supplies the adapter. Rows are
// the rows visible under the current filter, numbered from 0. A translation is shown, never stored.
class TranslatableDataSet {
public:
    virtual ~TranslatableDataSet() = default;
    virtual bool isOpen() const = 0;
    virtual int recordCount() const = 0;
    // Without counting the rows (a dataset reading in pages would first read them all).
    virtual bool isEmpty() const { return recordCount() == 0; }
    virtual bool hasField(const QString& name) const = 0;
    // The size of a text field in bytes of the Chinese code page (2 per Chinese character); 0 when
    // the field has no limit.
    virtual int fieldSize(const QString& name) const = 0;
    // The stored text of a row.
    virtual QString text(int row, const QString& field) const = 0;
    // From now on the field shows its texts in English in the rows that meet the condition (a
    // filter text on the stored values; empty: every row), besides the rows it already shows so.
    // Throws when the condition does not read, showing nothing more.
    virtual void showTranslated(const QString& field, const QString& rowCondition) = 0;
    virtual QString filterText() const = 0;
    virtual bool isFiltered() const = 0;
};

// All of these do nothing unless the session language is English. Field names and value lists are
// separated by ","; names that are not fields of the dataset are dropped. What they translate is
// shown so from then on, in the rows fetched later too; the stored values never change.

// The text of one row, shown in English wherever the field holds it; when its English does not fit
// the field, the error box names it and it stays.
void TranslateFieldValue(TranslatableDataSet& dataSet, int row, const QString& field);
// Every row; with a value list only the values listed. Texts whose English does not fit the field
// are named in the error box (once per row) and stay.
void TranslateFieldsByValue(TranslatableDataSet& dataSet, const QString& fieldNames, const QString& values = {});
void TranslateDataSetFields(TranslatableDataSet& dataSet, const QString& fieldNames);
// The names the program creates with an account set.
void TranslateAccountNames(TranslatableDataSet& dataSet, const QString& fieldNames);
void TranslateSubjectNames(TranslatableDataSet& dataSet, const QString& fieldNames);
void TranslateItemKindNames(TranslatableDataSet& dataSet, const QString& fieldNames);
void TranslateAdminName(TranslatableDataSet& dataSet, const QString& fieldNames);
// The rows that meet the condition and the filter in force (joined with " and "), without the size
// check; the filter stays as it is.
void TranslateFieldsWhere(TranslatableDataSet& dataSet, const QString& fieldNames, const QString& condition);

// Bytes of a text in the Chinese code page: 1 for ASCII, 2 for any other character.
int CodePageByteCount(const QString& text);

} // namespace lumora
