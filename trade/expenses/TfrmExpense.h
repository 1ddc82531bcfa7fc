#pragma once

#include "documents/bill/TfrmRootOrderBill.h"
#include "trade/expenses/ExpenseKind.h"
#include "trade/side/TradeHeader.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace lumora::trade {

// The expense window, one for both sides: a partner, who carried the cost, the "结款" box with
// its settlement account, and lines of expense items with amounts. The kind (ExpenseKind)
// validates, saves, deletes and posts; the window only binds it to its controls.
class TfrmExpense : public documents::TfrmRootOrderBill {
    Q_OBJECT
public:
    TfrmExpense(const ExpenseKind& kind, const forms::FormContext& context, QWidget* parent = nullptr);

    const ExpenseKind& kind() const { return m_kind; }

    QLineEdit* suidbPartner;    // the supplier (Tag 1) or client (Tag 2)
    QLineEdit* suidbDepartment; // Tag 5
    QLineEdit* suidbCounterMan; // Tag 6
    QComboBox* suidbExpenseType;
    QCheckBox* chkCollateMoney;
    QLabel* lblRePayType;
    QLineEdit* suidbRePayType;  // Tag 4
    QToolButton* btSelectRePay;
    QLineEdit* suidbMemo;

    // The lines carry no goods arithmetic.
    void SetCalcEvents() override {}
    void bAddExecute() override;
    void dtsMainAfterOpen() override;

private:
    const ExpenseKind& m_kind;
    // Its label, edit and button follow the "结款" box.
    RePayAccount m_account;
};

class TfrmJHExpense : public TfrmExpense {
    Q_OBJECT
public:
    explicit TfrmJHExpense(const forms::FormContext& context, QWidget* parent = nullptr);
};

class TfrmXSExpense : public TfrmExpense {
    Q_OBJECT
public:
    explicit TfrmXSExpense(const forms::FormContext& context, QWidget* parent = nullptr);
};

} // namespace lumora::trade
