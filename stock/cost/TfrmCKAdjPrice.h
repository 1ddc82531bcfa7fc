#pragma once

#include "stock/common/TfrmStockDocument.h"

namespace lumora::stock {

// The cost price adjustment window: lines of goods with their stock, old and new cost.
class TfrmCKAdjPrice : public TfrmStockDocument {
    Q_OBJECT
public:
    explicit TfrmCKAdjPrice(const forms::FormContext& context, QWidget* parent = nullptr);

    // A goods filled into a line brings its cost as the old and the new price, and its stock in
    // all warehouses as the quantity.
    void AfterFillGoods() override;
    // The line arithmetic of the adjustment (CalcAdjustmentLine) in place of the base's, on
    // changes of Amount, Quantity, Price and CkNPrice.
    void SetCalcEvents() override;
    void DetailCalc(data::Field& changed) override;
};

} // namespace lumora::stock
