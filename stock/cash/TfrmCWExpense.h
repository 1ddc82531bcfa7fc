#pragma once

#include "documents/bill/TfrmRootOrderBill.h"
#include "documents/picklist/TfrmRootSelectOrder.h"
#include "stock/cash/CashDocuments.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace lumora::stock::cash {

// The window of a money document outside trade. The expense and the income window are this one
// window over their side description; the bank window adds its own pick list. Header: department
// (Tag 5), salesman (Tag 6) and memo, and either the settlement account (Tag 4) or, for the bank,
// the total amount. The lines' amounts are typed; only counting lines are stored and posted.
class TfrmCWExpense : public documents::TfrmRootOrderBill {
    Q_OBJECT
public:
    explicit TfrmCWExpense(const forms::FormContext& context, QWidget* parent = nullptr);

    const CashDocumentSide& side() const { return m_side; }

    QLabel* lblRePayType = nullptr;
    QLineEdit* suidbRePayType = nullptr;
    QPushButton* btSelectRePay = nullptr;
    QLabel* lblAmount = nullptr;
    QLineEdit* suiDbAmount = nullptr;
    QLabel* lblDepartment;
    QLineEdit* suidbDepartment;
    QPushButton* btSelectDepartment;
    QLabel* lblCounterMan;
    QLineEdit* suidbCounterMan;
    QPushButton* btSelectCounterMan;
    QLabel* lblMemo;
    QLineEdit* suidbMemo;

    void ValidateOrder(data::DataSet& header, data::DataSet& lines, QString& error) override;
    void SaveOrder(int flag, QString& error) override;
    void DeleteOrderData(const QString& orderNo, int flag) override;
    void CheckOrder(data::DataSet& header, data::DataSet& lines, QString& error) override;
    void UnCheckOrder(data::DataSet& header, data::DataSet& lines, QString& error) override;
    void RedOrder(data::DataSet& header, data::DataSet& lines, QString& error) override;
    // The amounts of the lines are typed: nothing is calculated.
    void SetCalcEvents() override {}

protected:
    TfrmCWExpense(const forms::FormContext& context, const CashDocumentSide& side, QWidget* parent);

private:
    void buildHeader();
    documents::Postings postings() const;

    const CashDocumentSide& m_side;
};

class TfrmCWIncome : public TfrmCWExpense {
    Q_OBJECT
public:
    explicit TfrmCWIncome(const forms::FormContext& context, QWidget* parent = nullptr);
};

class TfrmCWBank : public TfrmCWExpense {
    Q_OBJECT
public:
    explicit TfrmCWBank(const forms::FormContext& context, QWidget* parent = nullptr);

    // The bank's own pick list, which shows the lines' account names translated.
    void bQueryExecute() override;
};

// The pick list of bank documents: the account names of its lines are shown translated.
class TfrmSelectCWBank : public documents::TfrmRootSelectOrder {
    Q_OBJECT
public:
    explicit TfrmSelectCWBank(const forms::FormContext& context, QWidget* parent = nullptr);

    void dtsDetailAfterOpen() override;
};

} // namespace lumora::stock::cash
