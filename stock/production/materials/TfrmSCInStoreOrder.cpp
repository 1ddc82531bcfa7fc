/*
 * Runs the entry window of a finished-goods receipt, whose product, quantity and material lines
 * come from one chosen manufacture order. Choosing the order fills the header first, then replaces
 * the lines, then totals the costs. The header's CKAmount and CKPrice are derived from the lines
 * and the received quantity, so the overrides here let the base class act and then total again,
 * while saving totals before the base stores. Rescaling the lines to another quantity draws on the
 * per-unit figures that ComponentsPerUnit reads from the order.
 */
#include "stock/production/materials/TfrmSCInStoreOrder.h"

#include <QLineEdit>
#include <QToolButton>

#include <tuple>

#include "documents/picklist/TfrmRootSelectOrder.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "platform/core/Currency.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/grid/FieldBinder.h"
#include "stock/production/materials/ManuOrderLines.h"
#include "stock/production/materials/ManuReceipt.h"

namespace lumora::stock::production {

namespace {

const QString kQuantity = QStringLiteral("Quantity");

} // namespace

TfrmSCInStoreOrder::TfrmSCInStoreOrder(const forms::FormContext& context, QWidget* parent)
    : TfrmProductDocument(context, ManuReceiptType(),
                          {2, QStringLiteral("入库数量"),
                           {QStringLiteral("【"), QStringLiteral("成品数量"), QStringLiteral("】"), QStringLiteral("不能为0"), QStringLiteral("！")}},
                          parent)
{
    suidbStoreName = headerEdit(QStringLiteral("suidbStoreName"));
    suitbGoodsName->setVisible(false);
    // The product is the manufacture order's, so it cannot be typed here; btBBClick writes it.
    dsMain->setControlReadOnly(suidbGoodsName, true);
    // The order before its product, the order's quantity and the costs after it.
    suidbManuOrder = headerFields.addEdit(QStringLiteral("生产单号"), QStringLiteral("suidbManuOrder"), QStringLiteral("ManuOrderNo"),
                                          documents::LookupTag::None, true, 1);
    // The three edits take positions 7, 8 and 9 in this order. Each tuple holds the address of the
    // member that receives its edit.
    int position = 7;
    for (auto [edit, caption, name, field] : {std::tuple{&suiDBManuQty, "生产数量", "suiDBManuQty", "ManuQuantity"},
                                              std::tuple{&suidbPrice, "单  价", "suidbPrice", "CKPrice"},
                                              std::tuple{&suidbAmount, "金 额", "suidbAmount", "CKAmount"}})
        *edit = headerFields.addEdit(QString::fromUtf8(caption), QLatin1String(name), QLatin1String(field), documents::LookupTag::None, true,
                                     position++);
    btBB->setText(QStringLiteral("选生产单"));
    btBB->setVisible(true);
    connect(btBB, &QToolButton::clicked, this, &TfrmSCInStoreOrder::btBBClick);
}

void TfrmSCInStoreOrder::btBBClick()
{
    if (!bSave->isEnabled() || !dtsMain.isActive() || dtsMain.isEmpty()) {
        ShowInfo(Translate("单据不在编辑状态") + Translate("！"));
        return;
    }
    const QString departmentNo = dtsMain.value(QStringLiteral("DepartmentNo")).toString();
    if (departmentNo.isEmpty()) {
        ShowInfo(TranslatePieces({QStringLiteral("请选择"), QStringLiteral("【"), QStringLiteral("部门车间"), QStringLiteral("】")}));
        return;
    }
    const QString chosen = documents::SelectOrderNo(QStringLiteral("TfrmSelectSCManu"), context(), this,
                                                    ManuOrderPickCondition(departmentNo, true), true);
    if (chosen.isEmpty())
        return;
    // The field is RelateOrderNo on these lines but RelatedOrderNo on those of issues and returns;
    // the two spellings must not be mixed up.
    for (int row = 0; row < dtsDetail.recordCount(); ++row) {
        if (dtsDetail.valueAt(row, dtsDetail.fieldIndex(QStringLiteral("RelateOrderNo"))).toString() == chosen) {
            ShowInfo(Translate("该单已被选过") + Translate("！"));
            return;
        }
    }
    const std::optional<ManuOrderHead> order = ReadManuOrderHead(connection(), chosen);
    if (!order)
        return;
    // Fields can be written only in an editing state; a document already being edited or inserted
    // keeps its state.
    if (dtsMain.state() == data::DataSetState::Browse)
        dtsMain.edit();
    {
        // The values written are already the order's own and the lines are replaced further down,
        // so the GoodsName and Quantity handlers stay off meanwhile.
        const data::ChangeEventsDetached held(dtsMain, {QStringLiteral("GoodsName"), kQuantity});
        dtsMain.setValue(QStringLiteral("GoodsNo"), order->goodsNo);
        dtsMain.setValue(QStringLiteral("GoodsCode"), order->goodsCode);
        dtsMain.setValue(QStringLiteral("GoodsName"), order->goodsName);
        dtsMain.setValue(QStringLiteral("Model"), order->model);
        dtsMain.setValue(QStringLiteral("BaseUnit"), order->baseUnit);
        dtsMain.setValue(QStringLiteral("ManuOrderNo"), order->orderNo);
        dtsMain.setValue(kQuantity, order->toReceive);
        dtsMain.setValue(QStringLiteral("ManuQuantity"), order->quantity);
    }
    // Set by hand to match the quantity just written, since its change handler did not run.
    dblMasterOldQty = order->toReceive;
    const QList<ManuOrderLine> lines = ReadManuOrderLines(connection(), chosen, ManuOffer::ToReceive);
    if (!lines.isEmpty())
        LoadManuOrderLines(chosen, lines);
    // Comes last, as it needs both the amounts of the new lines and the new quantity.
    dbSumListSumListChanged();
}

void TfrmSCInStoreOrder::LoadManuOrderLines(const QString& orderNo, const QList<ManuOrderLine>& lines)
{
    const data::ControlsDisabled quiet(dtsDetail);
    // An issue or return keeps its earlier lines; a receipt names a single manufacture order in
    // its header, so the lines of an order chosen before must go.
    data::DeleteAllRows(dtsDetail);
    // The loaded lines number from 1, not after the blank rows taken away.
    AfterLinesStripped();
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
            // Set here because the line arithmetic is off: 24 pieces at a cost of 2.5 give 60,
            // which the header's total then adds up.
            dtsDetail.setValue(QStringLiteral("CKAmount"), Currency::fromDouble(line.costPrice * line.offered).toDouble());
            dtsDetail.setValue(QStringLiteral("RelateOrderNo"), orderNo);
            dtsDetail.setValue(QStringLiteral("OrderSerialNo"), line.serialNo);
            dtsDetail.post();
        }
    }
    data::AppendBlankRows(dtsDetail, 30);
}

// The base rescales the lines first; totalling before it would leave the header with the cost of
// the old quantities.
void TfrmSCInStoreOrder::RescaleComponents()
{
    TfrmProductDocument::RescaleComponents();
    dbSumListSumListChanged();
}

// Divides what each order line still offers by what is left to receive: 18 pieces for 6 sets give
// 3 per set. The figures are read from the database again, not from the grid, whose quantities may
// have been edited. An unknown order, or one with nothing left to receive, gives an empty hash,
// which also keeps the division from a zero divisor.
QHash<QString, double> TfrmSCInStoreOrder::ComponentsPerUnit()
{
    QHash<QString, double> perUnit;
    const QString orderNo = dtsMain.value(QStringLiteral("ManuOrderNo")).toString();
    const std::optional<ManuOrderHead> order = ReadManuOrderHead(connection(), orderNo);
    if (!order || order->toReceive == 0)
        return perUnit;
    for (const ManuOrderLine& line : ReadManuOrderLines(connection(), orderNo, ManuOffer::ToReceive))
        perUnit.insert(line.goodsNo, line.offered / order->toReceive);
    return perUnit;
}

// Writes the header's costs from the lines: a sum of 60 over a received quantity of 8 gives a unit
// cost of 7.5, and a quantity not above zero gives 0. Without a header row it does nothing, and an
// inactive line set counts as 0. It may put the header into the edit state, so calling it can turn
// a document that is only being viewed into one being changed.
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

// The base works out the changed line first, so that the sum takes in its new CKAmount.
void TfrmSCInStoreOrder::DetailCalc(data::Field& changed)
{
    TfrmProductDocument::DetailCalc(changed);
    dbSumListSumListChanged();
}

// Totals after the base has handled the deletion, so that a line taken away no longer counts in
// the cost.
void TfrmSCInStoreOrder::bDeleteLineExecute()
{
    TfrmProductDocument::bDeleteLineExecute();
    dbSumListSumListChanged();
}

// Totals once more before the base saves, so the stored CKAmount and CKPrice match the lines and
// the quantity as they stand at that moment.
void TfrmSCInStoreOrder::SaveOrder(int flag, QString& error)
{
    // The unit cost is taken only from a quantity above zero; the checks refuse any other first.
    dbSumListSumListChanged();
    TfrmProductDocument::SaveOrder(flag, error);
}

} // namespace lumora::stock::production
