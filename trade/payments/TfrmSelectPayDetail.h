#pragma once

#include "framework/forms/TfrmRootBases.h"
#include "trade/payments/PaymentKind.h"

class QLineEdit;
class QPushButton;

namespace lumora::grid {
class DataGridView;
class DataSetModel;
} // namespace lumora::grid

namespace lumora::trade {

// The outstanding-documents dialog of a payment or receipt: a partner's approved receipts,
// deliveries and expenses that still have an open amount, filtered by date and number; the chosen
// ones are handed back as lines into dtsReturn.
class TfrmSelectPayDetail : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    TfrmSelectPayDetail(const PaymentKind& kind, const forms::FormContext& context, QWidget* parent = nullptr);

    // Set by the caller before showing.
    QString PartnerNo;               // the supplier or client whose documents are listed
    data::DataSet* dtsReturn = nullptr; // the chosen documents are appended here
    QString strWhere;                // the fixed condition
    // The module statement and the dates of the list.
    QString MainSQL;
    QString strBeginDate;
    QString strEndDate;

    data::DataSet dtsMain;
    grid::DataGridView* dbgMain;
    QLineEdit* edtBeginDate;
    QLineEdit* edtEndDate;
    QLineEdit* edtOrderNo;
    QPushButton* btQuery;
    QPushButton* suiButton3;
    QPushButton* btnExport;
    QPushButton* btSelect;
    QPushButton* btExit;

    void btQueryClick();
    void suiButton3Click();
    void btnExportClick();
    void btSelectClick();
    void N1Click();
    // The column settings of the list's module, for system administrators.
    void N2Click();

    void IniForm() override;

private:
    // Opens the list on the statement with the condition; a failure shows "SQL语句存在语法错误".
    void openList(const QString& sql);

    const PaymentKind& m_kind;
    grid::DataSetModel* m_model;
};

// The customer side's dialog, under its own class name.
class TfrmSelectReciveDetail : public TfrmSelectPayDetail {
    Q_OBJECT
public:
    explicit TfrmSelectReciveDetail(const forms::FormContext& context, QWidget* parent = nullptr);
};

} // namespace lumora::trade
