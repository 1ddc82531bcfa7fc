#pragma once

#include <QDate>

#include "framework/forms/TfrmRootBases.h"
#include "framework/windows/SessionServices.h"
#include "framework/windows/WindowRegistry.h"
#include "masterdata/bases/RootBaseInfo.h"
#include "masterdata/pickers/TfrmSelect.h"
#include "platform/dataset/DataSet.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lumora::grid {
class FieldBinder;
}

namespace lumora::retail {

const masterdata::ListDeclaration& CardList();
const masterdata::ListDeclaration& CardDiscountList();
const masterdata::ListDeclaration& AddCardAmountList();
const masterdata::ListDeclaration& VoucherList();
const masterdata::SelectDeclaration& SelectCardsDeclaration();

// The card list. A pending condition given when it is made (the desktop's one member) narrows
// the list for this window only; the next window made without one shows every card.
class TfrmCardsInfo : public masterdata::TfrmRootBaseInfo {
    Q_OBJECT
public:
    TfrmCardsInfo(const forms::FormContext& context, const masterdata::ListServices& services, QWidget* parent = nullptr);

    QString strPendingQuery;

    void IniForm() override;
};

// The top-up list: a delete takes the top-up's amount off its card in the same transaction.
class TfrmAddCardAmount : public masterdata::TfrmRootBaseInfo {
    Q_OBJECT
public:
    TfrmAddCardAmount(const forms::FormContext& context, const masterdata::ListServices& services, QWidget* parent = nullptr);

    void bDeleteOrderExecute() override;
};

// The voucher list in its two modes: every voucher with "新增" and the batch generator, or, when
// made with a pending condition, only the vouchers taken through WeChat, without either button.
class TfrmVoucherInfo : public masterdata::TfrmRootBaseInfo {
    Q_OBJECT
public:
    TfrmVoucherInfo(const forms::FormContext& context, const masterdata::ListServices& services, QWidget* parent = nullptr);

    QString strPendingQuery;
    QAction* bAllAddVoucher; // "批量生成礼券"

    void IniForm() override;
    // Opens the batch generator modally and reopens the list after it.
    void bAllAddVoucherClick();

private:
    bool m_weChat = false;
};

// The batch generator of vouchers: start code, count, face value and validity.
class TfrmAllAddVoucher : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    explicit TfrmAllAddVoucher(const forms::FormContext& context, QWidget* parent = nullptr);

    QLineEdit* edtStartCode;
    QLineEdit* edtCount;
    QLineEdit* edtAmount;
    QDateEdit* dtpBeginDate;
    QDateEdit* dtpEndDate;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // "确定": the checks, then every voucher stored or none; closes without a message.
    void btnOKClick();
};

// The settings of the mobile client: the one row of MB_SysSet.
class TfrmMobileSet : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    explicit TfrmMobileSet(const forms::FormContext& context, QWidget* parent = nullptr);

    QLineEdit* suidbRptLines;
    QLineEdit* suidbAddGoodsCount;
    QCheckBox* suidbChart3D;
    // Each pair: the choice stored as 0 and the one stored as 1.
    QRadioButton* rbByDay;
    QRadioButton* rbByMonth;
    QRadioButton* rbByAmount;
    QRadioButton* rbByQuantity;
    QRadioButton* rbLine;
    QRadioButton* rbBar;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    data::DataSet dtsMobile;
    grid::FieldBinder* dsMobile;

    void IniForm() override;
    void btnOKClick();

private:
    void addChoice(QRadioButton* zero, QRadioButton* one, const QString& field);
    void showChoices();
    QList<std::tuple<QRadioButton*, QRadioButton*, QString>> m_choices;
};

// Registers the card, band, top-up and voucher lists, their dialogs, the card picker, the batch
// generator and the mobile settings.
void RegisterRetailCardWindows(windows::WindowRegistry& registry, const windows::SessionServices& services);

} // namespace lumora::retail
