#pragma once

#include "masterdata/partners/PartnerEdit.h"

class QCheckBox;
class QComboBox;
class QPlainTextEdit;

namespace lumora::masterdata {

// The client dialog: the partner dialog with the client's level, legal representative and "new
// client" flag, the customer-relations page (kept hidden here, edited by the customer windows),
// the creation time from the server clock and the creator's visibility token, written in the
// save's transaction.
class TfrmClientEdit : public TfrmPartnerEdit {
    Q_OBJECT
public:
    explicit TfrmClientEdit(const forms::FormContext& context, QWidget* owner = nullptr);

    QComboBox* suicmbClientLevel;
    QCheckBox* suidbNewFlag;
    QWidget* tbsDetail;
    QComboBox* suicmbSource;
    QComboBox* suicmbStatus;
    QComboBox* suicmbCredit;
    QComboBox* suicmbClientKind;
    QComboBox* suicmbIndustry;
    QPlainTextEdit* suidbDemand;

    void IniForm() override;

protected:
    void PrepareNewRow(db::Connection& connection) override;
    void AfterRowStored(db::Connection& connection, bool added) override;
    void AfterAddData() override;

private:
    // The items of a list box: a blank one, then the rows of the statement (key, name).
    void fillList(QComboBox* combo, const QString& sql, const QString& keyField, const QString& nameField, bool translate);
};

} // namespace lumora::masterdata
