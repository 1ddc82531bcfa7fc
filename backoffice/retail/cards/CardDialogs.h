#pragma once

#include <optional>

#include "backoffice/retail/cards/CardBalance.h"
#include "masterdata/bases/RootSet.h"
#include "platform/core/Currency.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace lumora::retail {

// The texts a card stores for its type and benefit.
inline constexpr const char* kStoredValueCard = "储值卡";
inline constexpr const char* kMemberCard = "普通会员卡";
inline constexpr const char* kFixedDiscount = "固定折扣";

// The member and stored-value card dialog. The balance ("卡内金额") is shown and may be typed over;
// the save adds the difference between the typed balance and the one shown to the card, so that a
// payment at the front end meanwhile is kept.
class TfrmCardsInfoEdit : public masterdata::TfrmRootSet {
    Q_OBJECT
public:
    explicit TfrmCardsInfoEdit(const forms::FormContext& context, QWidget* owner = nullptr);

    QLineEdit* suidbCardsCode;
    QLineEdit* suidbHolderNAme;
    QComboBox* suidbCardType;
    QComboBox* suidbSalesType;
    QLineEdit* suidbPassword;
    QComboBox* suidbSex;
    QDateEdit* suidbSendDate;
    QDateEdit* suidbBeginDate;
    QDateEdit* suidbBirhtDate;
    QLineEdit* suidbDiscount;
    QLineEdit* suidbAmount;
    QLineEdit* suidbSendOperator;
    QLineEdit* suidbTotalSaleCount;
    QLineEdit* suidbTotalSaleAmount;
    QCheckBox* suidbStopFlag;

    void IniForm() override;
    // Stores the card; the balance only by adding the difference to the one shown.
    void SaveData() override;

protected:
    bool CheckInput() override;
    void AfterAddData() override;

private:
    // "卡内金额" for stored-value cards, "折扣率" for the fixed discount.
    void showTypeFields();
    void startRow();

    Currency m_shownAmount;
};

// The discount band dialog: lower and upper bound of accumulated points and the rate.
class TfrmCardDiscountEdit : public masterdata::TfrmRootSet {
    Q_OBJECT
public:
    explicit TfrmCardDiscountEdit(const forms::FormContext& context, QWidget* owner = nullptr);

    QLineEdit* suidbDownAmount;
    QLineEdit* suidbUpAmount;
    QLineEdit* suidbDiscount;

protected:
    bool CheckInput() override;
};

// The top-up dialog of a stored-value card. Its save stores the top-up and brings the cards in
// line with it in one transaction: a new top-up adds its amount, an edit the difference, and a
// change of card moves the amount from the old card to the new one.
class TfrmAddCardAmountEdit : public masterdata::TfrmRootSet {
    Q_OBJECT
public:
    explicit TfrmAddCardAmountEdit(const forms::FormContext& context, QWidget* owner = nullptr);

    QLineEdit* suidbCardsCode;
    QPushButton* btnCard;
    QLineEdit* suidbEndAmount;
    QLineEdit* suidbAmount;
    QLineEdit* suidbOperator;
    QLineEdit* suidbAddDate;
    // The top-up's amount when the dialog opened (0 for a new one).
    Currency fltOldAmount;

    void IniForm() override;
    void SaveData() override;
    void suibtSaveClick() override;
    // The card of the typed number among the stored-value cards not stopped, else the picker's;
    // its number and balance go into the top-up, or both are emptied.
    void ChooseCard();

protected:
    bool CheckInput() override;
    bool FormKeyDown(QWidget* focused, QKeyEvent* key) override;

private:
    void startRow();
};

// The voucher dialog: code, face value, begin and end date, taken back.
class TfrmVoucherEdit : public masterdata::TfrmRootSet {
    Q_OBJECT
public:
    explicit TfrmVoucherEdit(const forms::FormContext& context, QWidget* owner = nullptr);

    QLineEdit* suidbVoucherCode;
    QLineEdit* suidbAmount;
    QDateEdit* suidbBeginDate;
    QDateEdit* suidbEndDate;
    QCheckBox* suidbIsBack;

    void IniForm() override;

protected:
    bool CheckInput() override;
};

} // namespace lumora::retail
