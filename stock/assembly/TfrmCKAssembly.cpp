#include "stock/assembly/TfrmCKAssembly.h"

#include <QHash>
#include <QLineEdit>
#include <QToolButton>

#include "framework/messagebox/MessageBox.h"
#include "framework/rights/Rights.h"
#include "framework/translation/Translate.h"
#include "framework/lookups/Lookups.h"
#include "platform/core/Currency.h"
#include "platform/dataset/DataSetHelpers.h"

namespace lumora::stock {

namespace {

const QString kGoodsName = QStringLiteral("GoodsName");
const QString kQuantity = QStringLiteral("Quantity");

} // namespace

TfrmCKAssembly::TfrmCKAssembly(const forms::FormContext& context, const AssemblySide& side, QWidget* parent)
    : TfrmStockDocument(context, side.type(), parent)
    , m_side(side)
{
    suidbStoreName = headerEdit(QStringLiteral("suidbStoreName"));
    // The product section follows the warehouse.
    int position = 1;
    suidbGoodsName = headerFields.lineEdit(QStringLiteral("suidbGoodsName"), kGoodsName);
    suitbGoodsName = headerFields.button(QStringLiteral("suitbGoodsName"));
    headerFields.add(QStringLiteral("商品名称"), suidbGoodsName, suitbGoodsName, position++);
    connect(suitbGoodsName, &QToolButton::clicked, this, [this] { suitbGoodsNameClick(); });
    suidbModel = headerFields.addEdit(QStringLiteral("规  格"), QStringLiteral("suidbModel"), QStringLiteral("Model"), documents::LookupTag::None, true, position++);
    suidbUnit = headerFields.addEdit(QStringLiteral("单 位"), QStringLiteral("suidbUnit"), QStringLiteral("BaseUnit"), documents::LookupTag::None, true, position++);
    suidbQuantity = headerFields.addEdit(side.quantityCaption, QStringLiteral("suidbQuantity"), kQuantity, documents::LookupTag::None, false, position++);
    suidbPrice = headerFields.addEdit(QStringLiteral("单  价"), QStringLiteral("suidbPrice"), QStringLiteral("CKPrice"), documents::LookupTag::None, true, position++);
    suidbAmount = headerFields.addEdit(QStringLiteral("金 额"), QStringLiteral("suidbAmount"), QStringLiteral("CKAmount"), documents::LookupTag::None, true, position++);
}

void TfrmCKAssembly::dtsMainAfterOpen()
{
    TfrmStockDocument::dtsMainAfterOpen();
    attachHeaderHandlers();
    dblMasterOldQty = dtsMain.isActive() && !dtsMain.isEmpty() ? dtsMain.value(kQuantity).toDouble() : 0;
}

void TfrmCKAssembly::attachHeaderHandlers()
{
    if (data::Field* name = dtsMain.findField(kGoodsName))
        name->setOnChange([this](data::Field&) { SelectProduct(); });
    if (data::Field* quantity = dtsMain.findField(kQuantity))
        quantity->setOnChange([this](data::Field&) { RescaleComponents(); });
}

void TfrmCKAssembly::suitbGoodsNameClick()
{
    if (!suidbGoodsName->isReadOnly() && dtsMain.isActive())
        SelectProduct();
}

void TfrmCKAssembly::SelectProduct()
{
    if (!dtsMain.isActive())
        return;
    if (dtsMain.value(QStringLiteral("StoreNo")).toString().isEmpty()) {
        ShowInfo(Translate("请选择") + QStringLiteral("【") + Translate(m_side.storeCaption) + QStringLiteral("】"));
        return;
    }
    data::DataSet found;
    const bool picked = lookups::PickGoods(context(), kGoodsName, dtsMain.value(kGoodsName).toString(),
                                              QStringLiteral("COALESCE(CombineFlag,0)=1"), found, this)
                        && found.isActive() && !found.isEmpty();
    {
        const data::ChangeEventsDetached held(dtsMain, {kGoodsName, kQuantity});
        if (dtsMain.state() == data::DataSetState::Browse)
            dtsMain.edit();
        if (picked) {
            const QString goodsNo = found.value(QStringLiteral("GoodsNo")).toString();
            for (const char* column : {"GoodsNo", "GoodsCode", "GoodsName", "BaseUnit", "Model"})
                dtsMain.setValue(QLatin1String(column), found.value(QLatin1String(column)));
            dtsMain.setValue(QStringLiteral("CKPrice"), GetSuggestedPrice(connection(), QString(), goodsNo, 1));
            dtsMain.setValue(kQuantity, 1);
            dblMasterOldQty = 1;
            LoadComponents(ReadComponents(connection(), goodsNo));
        } else {
            dtsMain.setValue(QStringLiteral("GoodsNo"), QVariant());
            dtsMain.setValue(QStringLiteral("CKPrice"), QVariant());
            for (const char* column : {"GoodsCode", "GoodsName", "BaseUnit", "Model"})
                dtsMain.setValue(QLatin1String(column), QString());
            dtsMain.setValue(kQuantity, 1);
            dblMasterOldQty = 1;
        }
    }
    if (picked || dtsMain.value(QStringLiteral("CKAmount")).toDouble() != 0)
        dbSumListSumListChanged();
}

void TfrmCKAssembly::LoadComponents(const QList<ComponentRow>& components)
{
    const data::ControlsDisabled quiet(dtsDetail);
    DeleteAllRows(dtsDetail);
    {
        const data::ChangeEventsDetached held(dtsDetail, {kGoodsName, QStringLiteral("GoodsCode")});
        for (const ComponentRow& component : components) {
            dtsDetail.append();
            dtsDetail.setValue(QStringLiteral("GoodsNo"), component.goodsNo);
            dtsDetail.setValue(QStringLiteral("GoodsCode"), component.goodsCode);
            dtsDetail.setValue(kGoodsName, component.goodsName);
            dtsDetail.setValue(QStringLiteral("BarCode"), component.barCode);
            dtsDetail.setValue(QStringLiteral("Model"), component.model);
            dtsDetail.setValue(QStringLiteral("BaseUnit"), component.baseUnit);
            dtsDetail.setValue(QStringLiteral("CKPrice"), component.costPrice);
            dtsDetail.setValue(kQuantity, component.quantity);
            dtsDetail.post();
        }
    }
    AppendBlankRows(dtsDetail, 30);
}

void TfrmCKAssembly::RescaleComponents()
{
    if (!dtsMain.isActive() || dtsMain.isEmpty())
        return;
    const double quantity = dtsMain.value(kQuantity).toDouble();
    if (quantity == 0) {
        ShowInfo(QStringLiteral("【") + Translate("成品数量") + QStringLiteral("】") + Translate("不能为0"));
        suidbQuantity->setFocus();
    }
    // A document whose quantity was 0 takes its lines from the bill of materials again.
    QHash<QString, double> perUnit;
    if (dblMasterOldQty == 0)
        for (const ComponentRow& component : ReadComponents(connection(), dtsMain.value(QStringLiteral("GoodsNo")).toString()))
            perUnit.insert(component.goodsNo, component.quantity);
    {
        const data::ControlsDisabled quiet(dtsDetail);
        const data::ChangeEventsDetached held(dtsDetail, {kQuantity});
        for (dtsDetail.first(); !dtsDetail.eof(); dtsDetail.next()) {
            const QString goodsNo = dtsDetail.value(QStringLiteral("GoodsNo")).toString();
            if (dtsDetail.value(QStringLiteral("GoodsCode")).toString().isEmpty()
                || (dblMasterOldQty == 0 && !perUnit.contains(goodsNo)))
                continue;
            dtsDetail.edit();
            const double line = RescaledQuantity(dtsDetail.value(kQuantity).toDouble(), perUnit.value(goodsNo), dblMasterOldQty, quantity);
            dtsDetail.setValue(kQuantity, line);
            dtsDetail.setValue(QStringLiteral("CKAmount"),
                               Currency::fromDouble(line * dtsDetail.value(QStringLiteral("CKPrice")).toDouble()).toDouble());
            dtsDetail.post();
        }
        dtsDetail.first();
    }
    dblMasterOldQty = quantity;
    dbSumListSumListChanged();
}

void TfrmCKAssembly::dbSumListSumListChanged()
{
    if (!dtsMain.isActive() || dtsMain.isEmpty())
        return;
    const double quantity = dtsMain.value(kQuantity).toDouble();
    if (quantity == 0)
        return;
    const Currency amount = Currency::fromDouble(dtsDetail.isActive() ? dtsDetail.sum(QStringLiteral("CKAmount")) : 0.0);
    if (dtsMain.state() == data::DataSetState::Browse)
        dtsMain.edit();
    dtsMain.setValue(QStringLiteral("CKAmount"), amount.toDouble());
    dtsMain.setValue(QStringLiteral("CKPrice"), amount.toDouble() / quantity);
}

void TfrmCKAssembly::DetailCalc(data::Field& changed)
{
    TfrmStockDocument::DetailCalc(changed);
    dbSumListSumListChanged();
}

void TfrmCKAssembly::bDeleteLineExecute()
{
    TfrmStockDocument::bDeleteLineExecute();
    dbSumListSumListChanged();
}

void TfrmCKAssembly::SaveOrder(int flag, QString& error)
{
    dbSumListSumListChanged();
    TfrmStockDocument::SaveOrder(flag, error);
}

} // namespace lumora::stock
