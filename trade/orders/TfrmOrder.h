#pragma once

#include <optional>

#include "documents/bill/TfrmRootOrderBill.h"
#include "trade/orders/OrderKind.h"
#include "trade/side/TradeHeader.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QToolButton;

namespace lumora::trade {

// The order window of either side: a purchase order (TfrmBuyOrder) or a sales order
// (TfrmSaleOrder), its partner, warehouse, delivery date, department, salesman, memo and the
// settle type with its prepaid amount and settlement account over the goods lines. Saving,
// deleting, approving, red reversal and un-approval run from its OrderKind, as the document service
// runs them; everything that differs between the sides is read from there.
class TfrmOrder : public documents::TfrmRootOrderBill, public SettleControls {
    Q_OBJECT
public:
    TfrmOrder(const forms::FormContext& context, const OrderKind& kind, QWidget* parent = nullptr);

    const OrderKind& kind() const { return m_kind; }

    QLineEdit* suidbPartner;  // suidbSupplier / suidbClient
    QToolButton* btPartner;   // btSupplier / btClient
    QLineEdit* suidbStoreName;
    QToolButton* btStoreName;
    QDateEdit* dbDtDeleryDate;
    QLineEdit* suidbDepartment;
    QToolButton* btDepartment;
    QLineEdit* suidbCounterMan;
    QToolButton* btCounterMan;
    QLineEdit* suidbMemo;
    // The client's receivable, credit days and credit amount (sales order only; null otherwise).
    QLabel* lblNeedRecive = nullptr;
    QLabel* lblMaxDay = nullptr;
    QLabel* lblMaxAmount = nullptr;

    // Purchase order: a quantity below what has been received is set back to it.
    void DetailCalc(data::Field& changed) override;
    // Sales order: the client's figures follow the chosen client.
    void SelectClient() override;
    void bCheckExecute() override;
    void dtsMainAfterOpen() override;

private:
    void buildHeader();
    void refreshClientLabels(bool receivableOnly);

    const OrderKind& m_kind;
    // The kind as this window runs it: the prepaid amount is checked as its edit shows it.
    documents::DocumentType m_shownKind;
    // Sales order only.
    std::optional<ClientCreditFigures> m_credit;
};

// The purchase order, "采购订单" (module frmBuyOrder).
class TfrmBuyOrder : public TfrmOrder {
    Q_OBJECT
public:
    explicit TfrmBuyOrder(const forms::FormContext& context, QWidget* parent = nullptr);
};

// The sales order, "销售订单" (module frmSaleOrder).
class TfrmSaleOrder : public TfrmOrder {
    Q_OBJECT
public:
    explicit TfrmSaleOrder(const forms::FormContext& context, QWidget* parent = nullptr);
};

} // namespace lumora::trade
