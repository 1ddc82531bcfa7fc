#pragma once

#include "stock/counts/TfrmCountOrder.h"

class QComboBox;

namespace lumora::stock::counts {

// A count-input sheet ("盘点数录入单（方法二）"): what one team counted for an open whole count,
// entered as goods lines with their counted Quantity. The sheet takes the warehouse of the count it
// names; its approval posts nothing (the whole count sums the approved sheets).
class TfrmCKInputCheck : public TfrmCountOrder {
    Q_OBJECT
public:
    explicit TfrmCKInputCheck(const forms::FormContext& context, QWidget* parent = nullptr);

    QComboBox* suidbCheckOrderNo;
    // The whole counts not approved yet: OrderNo, StoreNo, StoreName.
    data::DataSet dtsCheckOrderNo;
    QLineEdit* suidbeditStore;

    void dtsMainAfterOpen() override;
    void bAddExecute() override;
    void bEditExecute() override;
    void AfterSaveOrder() override;

    // The change of WholeOrderNo: the sheet takes the warehouse of the chosen count.
    void TakeStoreFromWholeCheck(data::Field& field);
    // Reads the open whole counts into dtsCheckOrderNo and the combo.
    void OpenCheckOrders();

protected:
    void FormShow() override;
};

} // namespace lumora::stock::counts
