#pragma once

#include <QString>

#include "documents/bill/TfrmRootOrderBill.h"
#include "trade/returns/ReturnOrderKind.h"
#include "trade/side/TradeHeader.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace lumora::trade {

// The return-order window of either side: the header of an order without a delivery date, the
// number of the order the return comes from with its button ("......."), the settle boxes with
// the refunded amount and the settlement account; the rules are those of ReturnOrderService.
class TfrmReturnOrder : public documents::TfrmRootOrderBill, public SettleControls {
    Q_OBJECT
public:
    TfrmReturnOrder(const forms::FormContext& context, const ReturnOrderKind& kind, QWidget* parent = nullptr);

    const ReturnOrderKind& kind() const { return m_kind; }

    QLabel* lblPartner;
    QLineEdit* suidbPartner; // suidbSupplier / suidbClient
    QToolButton* btPartner;  // btSupplier / btClient
    QLabel* lblDepartment;
    QLineEdit* suidbDepartment;
    QToolButton* btDepartment;
    QLabel* lblCounterMan;
    QLineEdit* suidbCounterMan;
    QToolButton* btCounterMan; // btCounterMan / btsuiCounbterMan
    QLabel* lblStoreName;
    QLineEdit* suidbStoreName;
    QToolButton* btStoreName;
    QLabel* lblOrder;
    QLineEdit* suidbOrder; // suidbBuyOrder / suidbSaleOrder: ReturnOrderNo
    QToolButton* bt;
    QLabel* lblMemo;
    QLineEdit* suidbMemo;

    void dtsMainAfterOpen() override;

    // The button beside the order number: an approved order of the partner and warehouse entered
    // is picked and loaded; only a new return order may pick one.
    void btClick();
    // Replaces the lines by the received (delivered) lines of the order and copies its header.
    void LoadSourceOrder(const QString& orderNo);

private:
    const ReturnOrderKind& m_kind;
};

class TfrmBuyReturnOrder : public TfrmReturnOrder {
    Q_OBJECT
public:
    explicit TfrmBuyReturnOrder(const forms::FormContext& context, QWidget* parent = nullptr);
};

class TfrmSaleReturnOrder : public TfrmReturnOrder {
    Q_OBJECT
public:
    explicit TfrmSaleReturnOrder(const forms::FormContext& context, QWidget* parent = nullptr);
};

} // namespace lumora::trade
