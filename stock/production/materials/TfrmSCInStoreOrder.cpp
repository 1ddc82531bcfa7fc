#include "stock/production/materials/TfrmSCInStoreOrder.h"

#include <QHash>
#include <QLineEdit>
#include <QToolButton>

#include "documents/picklist/TfrmRootSelectOrder.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "platform/core/Currency.h"
#include "platform/dataset/DataSetHelpers.h"
#include "stock/production/materials/ManuOrderLines.h"
#include "stock/production/materials/ManuReceipt.h"
#include "stock/production/materials/ProductionCaptions.h"

namespace lumora::stock::production {

namespace {

const QString kQuantity = QStringLiteral("Quantity");

} // namespace

TfrmSCInStoreOrder::TfrmSCInStoreOrder(const forms::FormContext& context, QWidget* parent)
    : TfrmStockDocument(context, ManuReceiptType(), parent)
{
    suidbStoreName = headerEdit(QStringLiteral("suidbStoreName"));
    RecaptionProductionEdits(*this, QStringLiteral("生产工人"));
    // The order and its product follow the warehouse.
    int position = 1;
    const auto shown = [&](const char* caption, const char* name, const char* field, bool readOnly) {
        return headerFields.addEdit(QString::fromUtf8(caption), QLatin1String(name), QLatin1String(field), documents::LookupTag::None, readOnly,
                                    position++);
    };
    suidbManuOrder = shown("生产单号", "suidbManuOrder", "ManuOrderNo", true);
    suidbGoodsName = shown("商品名称", "suidbGoodsName", "GoodsName", true);
    suidbModel = shown("规  格", "suidbModel", "Model", true);
    suidbUnit = shown("单  位", "suidbUnit", "BaseUnit", true);
    suidbQuantity = shown("入库数量", "suidbQuantity", "Quantity", false);
    suiDBManuQty = shown("生产数量", "suiDBManuQty", "ManuQuantity", true);
    suidbPrice = shown("单  价", "suidbPrice", "CKPrice", true);
    suidbAmount = shown("金  额", "suidbAmount", "CKAmount", true);
    btBB->setText(QStringLiteral("选生产单"));
    btBB->setVisible(true);
    connect(btBB, &QToolButton::clicked, this, &TfrmSCInStoreOrder::btBBClick);
}

void TfrmSCInStoreOrder::dtsMainAfterOpen()
{
    TfrmStockDocument::dtsMainAfterOpen();
    if (data::Field* quantity = dtsMain.findField(kQuantity))
        quantity->setOnChange([this](data::Field&) { RescaleComponents(); });
    dblMasterOldQty = dtsMain.isActive() && !dtsMain.isEmpty() ? dtsMain.value(kQuantity).toDouble() : 0;
}

void TfrmSCInStoreOrder::btBBClick()
{
    if (!bSave->isEnabled() || !dtsMain.isActive() || dtsMain.isEmpty()) {
        ShowInfo(Translate("单据不在编辑状态") + QStringLiteral("！"));
        return;
    }
    const QString departmentNo = dtsMain.value(QStringLiteral("DepartmentNo")).toString();
    if (departmentNo.isEmpty()) {
        ShowInfo(Translate("请选择") + QStringLiteral("【") + Translate("部门车间") + QStringLiteral("】"));
        return;
    }
    const QString chosen = documents::SelectOrderNo(QStringLiteral("TfrmSelectSCManu"), context(), this,
                                                    ManuOrderPickCondition(departmentNo, true), true);
    if (chosen.isEmpty())
        return;
    for (int row = 0; row < dtsDetail.recordCount(); ++row) {
        if (dtsDetail.valueAt(row, dtsDetail.fieldIndex(QStringLiteral("RelateOrderNo"))).toString() == chosen) {
            ShowInfo(Translate("该单已被选过") + QStringLiteral("！"));
            return;
        }
    }
    const std::optional<ManuOrderHead> order = ReadManuOrderHead(connection(), chosen);
    if (!order)
        return;
    if (dtsMain.state() == data::DataSetState::Browse)
        dtsMain.edit();
    {
        const data::ChangeEventsDetached held(dtsMain, {kQuantity});
        dtsMain.setValue(QStringLiteral("GoodsNo"), order->goodsNo);
        dtsMain.setValue(QStringLiteral("GoodsCode"), order->goodsCode);
        dtsMain.setValue(QStringLiteral("GoodsName"), order->goodsName);
        dtsMain.setValue(QStringLiteral("Model"), order->model);
        dtsMain.setValue(QStringLiteral("BaseUnit"), order->baseUnit);
        dtsMain.setValue(QStringLiteral("ManuOrderNo"), order->orderNo);
        dtsMain.setValue(kQuantity, order->toReceive);
        dtsMain.setValue(QStringLiteral("ManuQuantity"), order->quantity);
    }
    dblMasterOldQty = order->toReceive;
    const QList<ManuOrderLine> lines = ReadManuOrderLines(connection(), chosen, ManuOffer::ToReceive);
    if (!lines.isEmpty())
        LoadManuOrderLines(chosen, lines);
    dbSumListSumListChanged();
}

void TfrmSCInStoreOrder::LoadManuOrderLines(const QString& orderNo, const QList<ManuOrderLine>& lines)
{
    const data::ControlsDisabled quiet(dtsDetail);
    data::DeleteAllRows(dtsDetail);
    {
        const data::ChangeEventsDetached held(dtsDetail, {QStringLiteral("GoodsName"), QStringLiteral("GoodsCode"), kQuantity});
        for (const ManuOrderLine& line : lines) {
            dtsDetail.append();
            dtsDetail.setValue(QStringLiteral("GoodsNo"), line.goodsNo);
            dtsDetail.setValue(QStringLiteral("GoodsCode"), line.goodsCode);
            dtsDetail.setValue(QStringLiteral("GoodsName"), line.goodsName);
            dtsDetail.setValue(QStringLiteral("BarCode"), line.barCode);
            dtsDetail.setValue(QStringLiteral("Model"), line.model);
            dtsDetail.setValue(QStringLiteral("BaseUnit"), line.baseUnit);
            dtsDetail.setValue(QStringLiteral("TakeQuantity"), line.takeQuantity);
            dtsDetail.setValue(QStringLiteral("UsedQty"), line.usedQty);
            dtsDetail.setValue(QStringLiteral("CKPrice"), line.costPrice);
            dtsDetail.setValue(kQuantity, line.offered);
            dtsDetail.setValue(QStringLiteral("CKAmount"), Currency::fromDouble(line.costPrice * line.offered).toDouble());
            dtsDetail.setValue(QStringLiteral("RelateOrderNo"), orderNo);
            dtsDetail.setValue(QStringLiteral("OrderSerialNo"), line.serialNo);
            dtsDetail.post();
        }
    }
    data::AppendBlankRows(dtsDetail, 30);
}

void TfrmSCInStoreOrder::RescaleComponents()
{
    if (!dtsMain.isActive() || dtsMain.isEmpty())
        return;
    const double quantity = dtsMain.value(kQuantity).toDouble();
    if (quantity == 0) {
        ShowInfo(QStringLiteral("【") + Translate("成品数量") + QStringLiteral("】") + Translate("不能为0") + QStringLiteral("！"));
        suidbQuantity->setFocus();
    }
    // From 0 the proportion is lost: the lines are taken again from what the order left to receive.
    QHash<int, double> perUnit;
    const QString orderNo = dtsMain.value(QStringLiteral("ManuOrderNo")).toString();
    if (dblMasterOldQty == 0 && !orderNo.isEmpty()) {
        const std::optional<ManuOrderHead> order = ReadManuOrderHead(connection(), orderNo);
        if (order && order->toReceive != 0)
            for (const ManuOrderLine& line : ReadManuOrderLines(connection(), orderNo, ManuOffer::ToReceive))
                perUnit.insert(line.serialNo, line.offered / order->toReceive);
    }
    {
        const data::ControlsDisabled quiet(dtsDetail);
        const data::ChangeEventsDetached held(dtsDetail, {kQuantity});
        for (dtsDetail.first(); !dtsDetail.eof(); dtsDetail.next()) {
            const int serial = dtsDetail.value(QStringLiteral("OrderSerialNo")).toInt();
            if (dtsDetail.value(QStringLiteral("GoodsCode")).toString().isEmpty() || (dblMasterOldQty == 0 && !perUnit.contains(serial)))
                continue;
            const double line = dblMasterOldQty == 0 ? perUnit.value(serial) * quantity
                                                     : dtsDetail.value(kQuantity).toDouble() / dblMasterOldQty * quantity;
            dtsDetail.edit();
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

void TfrmSCInStoreOrder::dbSumListSumListChanged()
{
    if (!dtsMain.isActive() || dtsMain.isEmpty())
        return;
    const Currency amount = Currency::fromDouble(dtsDetail.isActive() ? dtsDetail.sum(QStringLiteral("CKAmount")) : 0.0);
    if (dtsMain.state() == data::DataSetState::Browse)
        dtsMain.edit();
    dtsMain.setValue(QStringLiteral("CKAmount"), amount.toDouble());
    dtsMain.setValue(QStringLiteral("CKPrice"), ReceiptUnitCost(amount.toDouble(), dtsMain.value(kQuantity).toDouble()));
}

void TfrmSCInStoreOrder::DetailCalc(data::Field& changed)
{
    TfrmStockDocument::DetailCalc(changed);
    dbSumListSumListChanged();
}

void TfrmSCInStoreOrder::bDeleteLineExecute()
{
    TfrmStockDocument::bDeleteLineExecute();
    dbSumListSumListChanged();
}

void TfrmSCInStoreOrder::SaveOrder(int flag, QString& error)
{
    // The unit cost is taken only from a quantity above zero; the checks refuse any other first.
    dbSumListSumListChanged();
    TfrmStockDocument::SaveOrder(flag, error);
}

} // namespace lumora::stock::production
