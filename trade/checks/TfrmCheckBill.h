#pragma once

#include <QString>

#include <optional>

#include "documents/bill/TfrmRootOrderBill.h"
#include "trade/checks/CheckKind.h"
#include "trade/side/TradeHeader.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace lumora::trade {

// The window of a purchase receipt or a sales delivery, one for both sides: the header with the
// partner, warehouse, department, salesman, the stock-type combo and the source document with its
// import button; the settle-now box with its settlement account; on the sales side the client's
// receivable and credit. The kind (CheckKind) validates, saves, deletes and posts; the rules of the
// import are the plain functions of CheckService.
class TfrmCheckBill : public documents::TfrmRootOrderBill {
    Q_OBJECT
public:
    TfrmCheckBill(const CheckKind& kind, const forms::FormContext& context, QWidget* parent = nullptr);

    const CheckKind& kind() const { return m_kind; }

    QLineEdit* suidbPartner; // suidbSupplier / suidbClient
    QLineEdit* suidbStoreName;
    QLineEdit* suidbDepartment;
    QLineEdit* suidbCounterMan;
    QLineEdit* suidbBuyOrder; // the source number, read only
    QToolButton* bt;          // imports a source document
    QLineEdit* suidbMemo;
    QLabel* lblInStoreType;
    QComboBox* suiCmbInStoreType;
    QCheckBox* chkCollateMoney;
    QLabel* lblRePayType;
    QLineEdit* suidbRePayType;
    QToolButton* btSelectRePay;
    // Sales side only (null on the purchase kind).
    QLineEdit* suiDBEditAmount = nullptr;
    QLabel* lblNeedRecive = nullptr;
    QLabel* lblMaxDay = nullptr;
    QLabel* lblMaxAmount = nullptr;

    // The type chosen in the combo is stored with the document.
    void SaveOrder(int flag, QString& error) override;
    void SelectClient() override;

    void dtsMainAfterOpen() override;
    void bAddExecute() override;
    void bEditExecute() override;
    void bCancelExecute() override;
    void bCheckExecute() override;

    // The import button: a new document takes the lines of a chosen order or return order.
    void btClick();
    void ImportFromOrder(const QString& orderNo);
    void ImportFromReturnOrder(const QString& orderNo);

private:
    void importSource(int type, const QString& orderNo);
    void refreshCredit(bool receivableOnly);

    const CheckKind& m_kind;
    // Sales side only.
    std::optional<ClientCreditFigures> m_credit;
};

class TfrmCKJHOrder : public TfrmCheckBill {
    Q_OBJECT
public:
    explicit TfrmCKJHOrder(const forms::FormContext& context, QWidget* parent = nullptr);
};

class TfrmCKXSOrder : public TfrmCheckBill {
    Q_OBJECT
public:
    explicit TfrmCKXSOrder(const forms::FormContext& context, QWidget* parent = nullptr);
};

} // namespace lumora::trade
