/*
 * Keeps the figures of a transfer line consistent while it is edited. A change of either quantity
 * converts the other through UnitRate and rebuilds the MixUnit text, then both amounts are
 * computed from Quantity. The amounts are results only: their change handlers are detached, and
 * DetailCalc ignores them as well.
 */
#include "stock/move/TfrmCKMove.h"

#include "documents/lines/LineCalc.h"
#include "stock/move/CKMove.h"

namespace lumora::stock {

namespace {

double number(const data::DataSet& lines, const char* field)
{
    return lines.value(QLatin1String(field)).toDouble();
}

QString mixUnit(const data::DataSet& lines)
{
    return QString::number(number(lines, "UnitQuantity")) + lines.value(QStringLiteral("Unit")).toString();
}

} // namespace

TfrmCKMove::TfrmCKMove(const forms::FormContext& context, QWidget* parent)
    : TfrmStockDocument(context, CKMoveType(), parent)
{
}

void TfrmCKMove::SetCalcEvents()
{
    TfrmStockDocument::SetCalcEvents();
    for (const char* result : {"Amount", "CKAmount"})
        if (data::Field* field = dtsDetail.findField(QLatin1String(result)))
            field->detachOnChange();
}

void TfrmCKMove::DetailCalc(data::Field& changed)
{
    const QString name = changed.name();
    if (name == QLatin1String("Amount") || name == QLatin1String("CKAmount"))
        return;
    {
        // Held for this block so that writing UnitQuantity below doesn't start another conversion
        // back to Quantity.
        data::ChangeEventsDetached held(dtsDetail, {QStringLiteral("UnitQuantity")});
        const double rate = number(dtsDetail, "UnitRate");
        if (name == QLatin1String("UnitQuantity")) {
            // With a rate of 0.1, 3 units give a Quantity of 30, and 30 gives 3 units back. A zero
            // rate can't be divided by, so Quantity then stays as it was.
            if (rate != 0)
                dtsDetail.setValue(QStringLiteral("Quantity"), number(dtsDetail, "UnitQuantity") / rate);
            dtsDetail.setValue(QStringLiteral("MixUnit"), mixUnit(dtsDetail));
        } else if (name == QLatin1String("Quantity")) {
            dtsDetail.setValue(QStringLiteral("UnitQuantity"), number(dtsDetail, "Quantity") * rate);
            dtsDetail.setValue(QStringLiteral("MixUnit"), mixUnit(dtsDetail));
        }
    }
    // Read only after the conversion, so the amounts use the new quantity.
    const double quantity = number(dtsDetail, "Quantity");
    dtsDetail.setValue(QStringLiteral("Amount"), documents::lines::RoundMoney(quantity * number(dtsDetail, "Price")));
    dtsDetail.setValue(QStringLiteral("CKAmount"), documents::lines::RoundMoney(quantity * number(dtsDetail, "CKPrice")));
}

} // namespace lumora::stock
