#pragma once

#include <QString>

namespace lumora {

// What the value translators need of a dataset; the dataset layer supplies the adapter. Rows are
// the rows visible under the current filter, numbered from 0.
class TranslatableDataSet {
public:
    virtual ~TranslatableDataSet() = default;
    virtual bool isOpen() const = 0;
    virtual int recordCount() const = 0;
    virtual bool hasField(const QString& name) const = 0;
    // The size of a text field in bytes of the Chinese code page (2 per Chinese character); 0 when
    // the field has no limit.
    virtual int fieldSize(const QString& name) const = 0;
    virtual QString text(int row, const QString& field) const = 0;
    // Stores a shown value in memory only, past a read-only flag; never posted to the database.
    virtual void setDisplayText(int row, const QString& field, const QString& value) = 0;
    virtual QString filterText() const = 0;
    virtual bool isFiltered() const = 0;
    virtual void setFilter(const QString& text, bool filtered) = 0;
    // Around a walk over every row: controls disabled, the current row kept and put back.
    virtual void beginWalk() = 0;
    virtual void endWalk() = 0;
};

// All of these do nothing unless the session language is English. Field names and value lists are
// separated by ","; names that are not fields of the dataset are dropped.

// One value; when its English does not fit the field, the error box names it and it stays.
void TranslateFieldValue(TranslatableDataSet& dataSet, int row, const QString& field);
// Every row; with a value list only the values listed.
void TranslateFieldsByValue(TranslatableDataSet& dataSet, const QString& fieldNames, const QString& values = {});
void TranslateDataSetFields(TranslatableDataSet& dataSet, const QString& fieldNames);
// The names the program creates with an account set.
void TranslateAccountNames(TranslatableDataSet& dataSet, const QString& fieldNames);
void TranslateSubjectNames(TranslatableDataSet& dataSet, const QString& fieldNames);
void TranslateItemKindNames(TranslatableDataSet& dataSet, const QString& fieldNames);
void TranslateAdminName(TranslatableDataSet& dataSet, const QString& fieldNames);
// The rows that also meet the condition (joined with " and " to a filter in force), without the
// size check; the previous filter is put back.
void TranslateFieldsWhere(TranslatableDataSet& dataSet, const QString& fieldNames, const QString& condition);

// Bytes of a text in the Chinese code page: 1 for ASCII, 2 for any other character.
int CodePageByteCount(const QString& text);

} // namespace lumora
