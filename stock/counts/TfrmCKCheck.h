#pragma once

#include "stock/counts/TfrmCountOrder.h"

namespace lumora::stock::counts {

// The count of one warehouse, goods by goods ("盘点单（方法一）"). Goods entered take their book
// stock; the counted quantity is typed, scanned or imported; a goods entered twice asks whether to
// add or replace. Approval asks the method: a full count adds every uncounted goods at 0; the
// count shown is then stored and its differences posted in one transaction. A cancelled method
// approves nothing and writes no log line.
class TfrmCKCheck : public TfrmCountOrder {
    Q_OBJECT
public:
    explicit TfrmCKCheck(const forms::FormContext& context, QWidget* parent = nullptr);

    QLineEdit* suidbStoreName;
    QLineEdit* suidbBeginTime;
    QLineEdit* suidbEndTime;

    void CheckOrder(data::DataSet& header, data::DataSet& lines, QString& error) override;
    void UnitChange(data::Field& unit) override;
    void DetailCalc(data::Field& changed) override;
    void AfterFillGoods() override;
    void dtsDetailAfterPost() override;
    void bCheckExecute() override;

    // The full count's lines of the uncounted goods.
    void AddUncountedGoods(data::DataSet& lines);

private:
    // The method chosen for the approval under way: 0 partial, 1 full, -1 none.
    int m_method = -1;
};

} // namespace lumora::stock::counts
