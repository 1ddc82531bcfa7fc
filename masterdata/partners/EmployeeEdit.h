#pragma once

#include "masterdata/partners/PartnerEdit.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace lumora::masterdata {

// The employee dialog: the 3-digit automatic code, the department chooser, sex and diploma boxes,
// and the shop and counter of a shop assistant (the counter list follows the shop). A new
// employee counts as sales staff until the operator clears the box.
class TfrmEmployeeEdit : public TfrmMasterEdit {
    Q_OBJECT
public:
    explicit TfrmEmployeeEdit(const forms::FormContext& context, QWidget* owner = nullptr);

    QLineEdit* suidbEmployeeCode;
    QLineEdit* suidbEmployeeName;
    QLineEdit* suiDepartment;
    QPushButton* btDepartment;
    QComboBox* suicmbSex;
    QComboBox* suicmbDiploma;
    QDateEdit* suidbBirthDay;
    QDateEdit* suidbJoinDate;
    QComboBox* suicmbShop;
    QComboBox* suicmbShopTem;
    QCheckBox* suidbCounterman;
    QCheckBox* suidbStopFlag;
    QCheckBox* suidbQTEmployee;

    void IniForm() override;
    void SaveData() override;
    void btDepartmentClick();
    // The counter list of the chosen shop.
    void dsShopDataChange();

protected:
    bool CheckInput() override;
    void AfterAddData() override;

private:
    void rowInserted();
    void openShops();

    data::DataSet m_picked;
    QString m_savedDepartmentName;
};

} // namespace lumora::masterdata
