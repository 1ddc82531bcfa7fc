#pragma once

#include <QList>

#include "masterdata/bases/RootSet.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lumora::retail {

// "【" + the translated field name + "】" + the translated rest: the refusals of the retail dialogs.
QString FieldRefusal(const char* field, const char* rest);

// Fills a drop-down with the rows of a statement: the first column is the item's data (the key
// written into the row), the second its text.
void FillChoices(QComboBox* combo, db::Connection& connection, const QString& sql);

// The retail shop dialog: code (at most 8 characters), name, the shop's warehouse with "新增" for
// a new warehouse, tax rate, memo and "已使用".
class TfrmShopInfoEdit : public masterdata::TfrmRootSet {
    Q_OBJECT
public:
    explicit TfrmShopInfoEdit(const forms::FormContext& context, QWidget* owner = nullptr);

    static constexpr int kShopCodeLength = 8;

    QLineEdit* suidbShopCode;
    QLineEdit* suidbShopNAme;
    QComboBox* suidbStoreNo;
    QPushButton* btnAddStore;
    QLineEdit* suidbTaxRate;
    QCheckBox* suidbIsRegist;

    void IniForm() override;
    // "新增": a new warehouse through the warehouse dialog; the warehouse saved there becomes the
    // shop's. Nothing changes when the dialog saved none.
    void btnAddStoreClick();

protected:
    bool CheckInput() override;
    void AfterAddData() override;
};

// The counter dialog: code, name and the shop it belongs to.
class TfrmShopTemEdit : public masterdata::TfrmRootSet {
    Q_OBJECT
public:
    explicit TfrmShopTemEdit(const forms::FormContext& context, QWidget* owner = nullptr);

    QLineEdit* suidbShopTemCode;
    QLineEdit* suidbShopTemName;
    QComboBox* suidbShopNo;

    void IniForm() override;

protected:
    bool CheckInput() override;
};

// The cashier dialog: code, name, shop (with "新增" for a new shop), password, the basis and rate
// of his bonus, and the twenty front-end rights, saved with the cashier in one transaction.
class TfrmCashierEdit : public masterdata::TfrmRootSet {
    Q_OBJECT
public:
    explicit TfrmCashierEdit(const forms::FormContext& context, QWidget* owner = nullptr);

    QLineEdit* suidbCashierCode;
    QLineEdit* suidbCashierName;
    QComboBox* suidbShopNo;
    QPushButton* btnAddShop;
    QLineEdit* suidbPassword;
    QRadioButton* rbGrossSales; // "毛销售额", PremiumType 0
    QRadioButton* rbNetSales;   // "净销售额", PremiumType 1
    QLineEdit* suidbPremiumRate;
    QGroupBox* gbRights;
    QPushButton* btnSelectAll;
    QPushButton* btnClearAll;
    // The right boxes in the order of CashierRightBoxes().
    QList<QCheckBox*> rightBoxes;

    void IniForm() override;
    // "全选" (true) and "全清" (false): every right box of the group but those tagged 1; nothing
    // while a cashier is only shown.
    void SetAllRights(bool checked);
    // The ticked rights, in the order of the boxes.
    QList<int> CheckedRights() const;
    // "新增": a new shop through the shop dialog; the shop saved there becomes the cashier's.
    void btnAddShopClick();

protected:
    bool CheckInput() override;
    void SaveDetails() override;
    void AfterAddData() override;

private:
    void showPremiumType();
};

} // namespace lumora::retail
