/*
 * Keeps the header's cost in step with the component lines of an assembly or dismantling. Each
 * override runs the product window's own behaviour and calls dbSumListSumListChanged around it, so
 * a changed line, a deleted line, a rescale or a newly picked product ends in the same
 * recalculation. Saving recalculates first, so that the header goes to the common save with
 * current totals.
 */
#include "stock/assembly/TfrmCKAssembly.h"

#include <QLineEdit>

#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "platform/core/Currency.h"

namespace lumora::stock {

namespace {

const QString kQuantity = QStringLiteral("Quantity");

} // namespace

// Only a reference to the kind is kept, so the kind must outlive the window.
TfrmCKAssembly::TfrmCKAssembly(const forms::FormContext& context, const AssemblyDocumentKind& kind, QWidget* parent)
    : TfrmProductDocument(context, kind, ProductSection{1, kind.quantityCaption}, parent)
    , m_kind(kind)
{
    suidbStoreName = headerEdit(QStringLiteral("suidbStoreName"));
    // The product's cost follows its section.
    suidbPrice = headerFields.addEdit(QStringLiteral("单  价"), QStringLiteral("suidbPrice"), QStringLiteral("CKPrice"), documents::LookupTag::None, true, 5);
    suidbAmount = headerFields.addEdit(QStringLiteral("金 额"), QStringLiteral("suidbAmount"), QStringLiteral("CKAmount"), documents::LookupTag::None, true, 6);
}

bool TfrmCKAssembly::SelectProduct()
{
    if (!dtsMain.isActive())
        return false;
    if (dtsMain.value(QStringLiteral("StoreNo")).toString().isEmpty()) {
        ShowInfo(TranslatePieces({QStringLiteral("请选择"), QStringLiteral("【"), m_kind.storeCaption, QStringLiteral("】")}));
        return false;
    }
    const bool picked = TfrmProductDocument::SelectProduct();
    // Even when nothing was picked, a header that already carries a cost is recalculated; one with
    // zero cost is left untouched.
    if (picked || dtsMain.value(QStringLiteral("CKAmount")).toDouble() != 0)
        dbSumListSumListChanged();
    return picked;
}

void TfrmCKAssembly::RescaleComponents()
{
    TfrmProductDocument::RescaleComponents();
    dbSumListSumListChanged();
}

void TfrmCKAssembly::dbSumListSumListChanged()
{
    if (!dtsMain.isActive() || dtsMain.isEmpty())
        return;
    const double quantity = dtsMain.value(kQuantity).toDouble();
    // The price is a division by the quantity, so with zero both CKAmount and CKPrice keep their
    // previous values.
    if (quantity == 0)
        return;
    // Without open lines the sum counts as 0. With lines totalling 100 and a quantity of 4,
    // CKAmount becomes 100 and CKPrice 25.
    const Currency amount = Currency::fromDouble(dtsDetail.isActive() ? dtsDetail.sum(QStringLiteral("CKAmount")) : 0.0);
    // Only a browsing header has to be switched to editing; one already being inserted or edited
    // stays in its state.
    if (dtsMain.state() == data::DataSetState::Browse)
        dtsMain.edit();
    dtsMain.setValue(QStringLiteral("CKAmount"), amount.toDouble());
    dtsMain.setValue(QStringLiteral("CKPrice"), amount.toDouble() / quantity);
}

void TfrmCKAssembly::DetailCalc(data::Field& changed)
{
    TfrmProductDocument::DetailCalc(changed);
    dbSumListSumListChanged();
}

void TfrmCKAssembly::bDeleteLineExecute()
{
    TfrmProductDocument::bDeleteLineExecute();
    dbSumListSumListChanged();
}

void TfrmCKAssembly::SaveOrder(int flag, QString& error)
{
    dbSumListSumListChanged();
    TfrmProductDocument::SaveOrder(flag, error);
}

} // namespace lumora::stock
