#pragma once

#include "documents/bill/TfrmRootOrderBill.h"
#include "trade/payments/PaymentKind.h"
#include "trade/side/TradeHeader.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace lumora::trade {

class TfrmSelectPayDetail;

// The payment window, one for both sides: a partner, the pay type, the settlement account and
// the amount, and for the kinds that settle documents the lines picked from the partner's
// outstanding documents ("选 单") and filled by the automatic allocation. The kind (PaymentKind)
// validates, saves, deletes and posts; the window only binds it to its controls.
class TfrmPay : public documents::TfrmRootOrderBill {
    Q_OBJECT
public:
    TfrmPay(const PaymentKind& kind, const forms::FormContext& context, QWidget* parent = nullptr);

    const PaymentKind& kind() const { return m_kind; }

    QLineEdit* suidbPartner;    // the supplier (Tag 1) or client (Tag 2)
    QLineEdit* suidbDepartment; // Tag 5
    QLineEdit* suidbCounterMan; // Tag 6
    QComboBox* suicmbPayType;
    QLabel* lblRePayType;
    QLineEdit* suidbRePayType;  // Tag 4
    QToolButton* btSelectRePay;
    QLineEdit* suidbPayAmount;
    QLineEdit* suidbMemo;
    QToolButton* spbtAutoPay;

    // The pay type chosen in the combo is stored, the entry brought into its stored shape
    // (NormalisePayment), then the kind's save runs.
    void SaveOrder(int flag, QString& error) override;
    // The lines carry no goods arithmetic (NowCollated and Adjust still make Amount).
    void SetCalcEvents() override {}
    void bAddExecute() override;
    void bEditExecute() override;
    void bCancelExecute() override;
    void dtsMainAfterOpen() override;

    void suicmbPayTypeChange(int index);
    // "选 单": the partner's outstanding documents become lines.
    void btBBClick();
    // "自动付款": the amount is spread over the lines.
    void spbtAutoPayClick();
    void PickOutstandingDocuments(const QString& partnerNo);

private:
    const PaymentKind& m_kind;
    // Kept by the pay types that settle through an account.
    RePayAccount m_account;
};

class TfrmJHPay : public TfrmPay {
    Q_OBJECT
public:
    explicit TfrmJHPay(const forms::FormContext& context, QWidget* parent = nullptr);
};

class TfrmXSPay : public TfrmPay {
    Q_OBJECT
public:
    explicit TfrmXSPay(const forms::FormContext& context, QWidget* parent = nullptr);
};

} // namespace lumora::trade
