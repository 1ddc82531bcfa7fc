#pragma once

#include "documents/bill/TfrmRootOrderBill.h"

class QLabel;
class QLineEdit;

namespace lumora::stock {

// The cost price adjustment window: lines of goods with their stock, old and new cost; approval
// writes the new costs, un-approval the old ones. It has no red reversal.
class TfrmCKAdjPrice : public documents::TfrmRootOrderBill {
    Q_OBJECT
public:
    explicit TfrmCKAdjPrice(const forms::FormContext& context, QWidget* parent = nullptr);

    QLabel* lblDepartment;
    QLineEdit* suidbDepartment;
    QLabel* lblCounterMan;
    QLineEdit* suidbCounterMan;
    QLabel* lblMemo;
    QLineEdit* suidbMemo;

    void AfterFillGoods() override;
    void SetCalcEvents() override;
    void DetailCalc(data::Field& changed) override;
    void ValidateOrder(data::DataSet& header, data::DataSet& lines, QString& error) override;
    void SaveOrder(int flag, QString& error) override;
    void DeleteOrderData(const QString& orderNo, int flag) override;
    void CheckOrder(data::DataSet& header, data::DataSet& lines, QString& error) override;
    void UnCheckOrder(data::DataSet& header, data::DataSet& lines, QString& error) override;
    // Refused: an adjustment is taken back by un-approval only.
    void RedOrder(data::DataSet& header, data::DataSet& lines, QString& error) override;
    void bRedExecute() override;
    void dtsMainAfterOpen() override;

private:
    QLineEdit* headerEdit(const char* name, const QString& field, int column, QLabel*& label, const QString& caption);
};

} // namespace lumora::stock
