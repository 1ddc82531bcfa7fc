/*
 * Fills and recalculates the lines of a cost adjustment: choosing a goods sets its starting values
 * with the change handlers held, and a later edit of a calculation field passes through DetailCalc
 * to CalcAdjustmentLine.
 */
#include "stock/cost/TfrmCKAdjPrice.h"

#include "framework/rights/Rights.h"
#include "stock/cost/CostAdjustment.h"

namespace lumora::stock {

namespace {

const QStringList kCalcFields{QStringLiteral("Amount"), QStringLiteral("Quantity"), QStringLiteral("Price"), QStringLiteral("CkNPrice")};

} // namespace

TfrmCKAdjPrice::TfrmCKAdjPrice(const forms::FormContext& context, QWidget* parent)
    : TfrmStockDocument(context, CostAdjustmentType(), parent)
{
}

void TfrmCKAdjPrice::AfterFillGoods()
{
    const QString goodsNo = dtsDetail.value(QStringLiteral("GoodsNo")).toString();
    if (goodsNo.isEmpty())
        return;
    const double cost = GetSuggestedPrice(connection(), QString(), goodsNo, 1);
    // Held while five fields are written in turn, since a write to a field of kCalcFields would
    // otherwise run DetailCalc on a half-filled line.
    data::ChangeEventsDetached held(dtsDetail, kCalcFields);
    dtsDetail.setValue(QStringLiteral("CKOPrice"), cost);
    dtsDetail.setValue(QStringLiteral("CkNPrice"), cost);
    dtsDetail.setValue(QStringLiteral("Price"), 0);
    dtsDetail.setValue(QStringLiteral("Amount"), 0);
    dtsDetail.setValue(QStringLiteral("Quantity"), GetStockQuantity(connection(), QString(), goodsNo));
}

void TfrmCKAdjPrice::SetCalcEvents()
{
    for (const QString& name : kCalcFields)
        if (data::Field* field = dtsDetail.findField(name))
            field->setOnChange([this](data::Field& changed) { DetailCalc(changed); });
}

void TfrmCKAdjPrice::DetailCalc(data::Field& changed)
{
    // Keeps what CalcAdjustmentLine writes to these fields from calling DetailCalc again.
    data::ChangeEventsDetached held(dtsDetail, kCalcFields);
    CalcAdjustmentLine(dtsDetail, changed.name());
}

} // namespace lumora::stock
