#pragma once

#include "stock/common/TfrmStockDocument.h"

namespace lumora::stock {

// The transfer window: its lines count in a chosen unit and carry two results, the amount at the
// transfer price and at cost.
class TfrmCKMove : public TfrmStockDocument {
    Q_OBJECT
public:
    explicit TfrmCKMove(const forms::FormContext& context, QWidget* parent = nullptr);

    // The line arithmetic of the transfer, in place of the base's: UnitQuantity and Quantity
    // follow each other through UnitRate (with MixUnit), then Amount = Quantity × Price and
    // CKAmount = Quantity × CKPrice. The amounts are results: editing them recalculates nothing.
    void DetailCalc(data::Field& changed) override;
    void SetCalcEvents() override;
};

} // namespace lumora::stock
