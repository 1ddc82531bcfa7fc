#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include "masterdata/bases/RootSet.h"

class QComboBox;
class QDateEdit;
class QPlainTextEdit;

namespace lumora::crm {

// The base of the dialogs of a client's follow-up records: the edit base with the client whose
// record is edited (strClientNo). Saving gives a new record its key and its client, stores it and
// tells the owner; the log line is the action directly followed by the module name. A record has
// no change counter.
class TfrmRootClientSet : public masterdata::TfrmRootSet {
    Q_OBJECT
public:
    explicit TfrmRootClientSet(const forms::FormContext& context, QWidget* owner = nullptr);

    QString strClientNo;

    void IniForm() override;
    void SaveData() override;

protected:
    // Labelled controls of the body, bound to a column of the record.
    QDateEdit* addDate(const QString& label, const char* objectName, const QString& fieldName);
    QPlainTextEdit* addMemo(const QString& label, const char* objectName, const QString& fieldName);
    // A list of rows (key stored, name shown) filled by fillList whenever the dialog opens.
    QComboBox* addList(const QString& label, const char* objectName, const QString& fieldName);
    // The items: a blank one, then the rows of the statement (bound values).
    void fillList(QComboBox* combo, const QString& sql, const QVariantList& values, const QString& keyField,
                  const QString& nameField);
    // The active operators, and the client's contact persons.
    void fillOperators(QComboBox* combo);
    void fillContactPersons(QComboBox* combo);
    // A column that must hold a value at save, with its label, checked in the order added.
    void addRequiredField(const QString& fieldName, const QString& label, QWidget* control);
    // The dialog's lists, filled before the record opens.
    virtual void FillLists() {}
    // A new record starts with these values (after its date fields are set to the server's day).
    virtual void StartNewRecord() {}
    // The record's date columns that a new record starts on the server's day.
    void setTodayFields(const QStringList& fieldNames) { m_todayFields = fieldNames; }

    // The required columns, then the client of a new record (or the client read back from an
    // edited one).
    bool CheckInput() override;
    void AfterAddData() override;

private:
    struct RequiredField {
        QString fieldName;
        QString label;
        QPointer<QWidget> control;
    };
    QList<RequiredField> m_requiredFields;
    QStringList m_todayFields;
};

} // namespace lumora::crm
