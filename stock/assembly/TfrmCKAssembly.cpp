#include "stock/assembly/TfrmCKAssembly.h"

#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "documents/state/DocumentState.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/rights/Rights.h"
#include "framework/translation/Translate.h"
#include "masterdata/lookups/Lookups.h"
#include "platform/core/Currency.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/FieldBinder.h"

namespace lumora::stock {

namespace {

const QString kGoodsName = QStringLiteral("GoodsName");
const QString kQuantity = QStringLiteral("Quantity");

// Runs work with a field's change handler held back.
template <class Work>
void withoutHandler(data::DataSet& dataSet, const QString& name, Work work)
{
    data::Field* field = dataSet.findField(name);
    data::Field::ChangeHandler handler = field ? field->onChange() : nullptr;
    if (field)
        field->detachOnChange();
    work();
    if (field)
        field->setOnChange(handler);
}

} // namespace

TfrmCKAssembly::TfrmCKAssembly(const forms::FormContext& context, const AssemblySide& side, QWidget* parent)
    : TfrmRootOrderBill(context, parent)
    , m_side(side)
{
    setObjectName(side.moduleNo);
    setWindowTitle(side.caption);
    Label11->setText(side.caption);
    strMDataSQL = side.headerDataNo;
    strDDataSQL = side.lineDataNo;
    strMTableName = side.headerTable;
    strDTableName = side.lineTable;
    strJBBillName = side.counterKey;
    strSelectClass = side.selectClass;
    slstFieldNames = {QStringLiteral("GoodsCode"), kQuantity, QStringLiteral("CKAmount")};
    redCopyColumns = AssemblyDocumentKind(side).redCopy;

    suidbStoreName = headerEdit("suidbStoreName", QStringLiteral("StoreName"), 0, 0, lblStore, QStringLiteral("仓库"), false);
    suidbStoreName->setProperty("Tag", 3);
    suidbGoodsName = headerEdit("suidbGoodsName", kGoodsName, 0, 2, lblGoodsName, QStringLiteral("商品名称"), false);
    suitbGoodsName = new QToolButton(pnlHeaderFields);
    suitbGoodsName->setObjectName(QStringLiteral("suitbGoodsName"));
    suitbGoodsName->setText(QStringLiteral("..."));
    static_cast<QGridLayout*>(pnlHeaderFields->layout())->addWidget(suitbGoodsName, 0, 4);
    connect(suitbGoodsName, &QToolButton::clicked, this, [this] { suitbGoodsNameClick(); });
    suidbModel = headerEdit("suidbModel", QStringLiteral("Model"), 0, 5, lblModel, QStringLiteral("规  格"), true);
    suidbUnit = headerEdit("suidbUnit", QStringLiteral("BaseUnit"), 0, 7, lblUnit, QStringLiteral("单 位"), true);
    suidbQuantity = headerEdit("suidbQuantity", kQuantity, 1, 0, lblQuantity, side.quantityCaption, false);
    suidbPrice = headerEdit("suidbPrice", QStringLiteral("CKPrice"), 1, 2, lblPrice, QStringLiteral("单  价"), true);
    suidbAmount = headerEdit("suidbAmount", QStringLiteral("CKAmount"), 1, 5, lblAmount, QStringLiteral("金 额"), true);
    suidbDepartment = headerEdit("suidbDepartment", QStringLiteral("DepartmentName"), 2, 0, lblDepartment, QStringLiteral("部门"), false);
    suidbDepartment->setProperty("Tag", 5);
    suidbCounterMan = headerEdit("suidbCounterMan", QStringLiteral("EmployeeName"), 2, 2, lblCounterMan, QStringLiteral("业务员"), false);
    suidbCounterMan->setProperty("Tag", 6);
    suidbMemo = headerEdit("suidbMemo", QStringLiteral("Memo"), 2, 5, lblMemo, QStringLiteral("备注"), false);
}

QLineEdit* TfrmCKAssembly::headerEdit(const char* name, const QString& field, int row, int column, QLabel*& label,
                                      const QString& caption, bool readOnly)
{
    auto* grid = static_cast<QGridLayout*>(pnlHeaderFields->layout());
    label = new QLabel(caption, pnlHeaderFields);
    auto* edit = new QLineEdit(pnlHeaderFields);
    edit->setObjectName(QLatin1String(name));
    label->setBuddy(edit);
    grid->addWidget(label, row, column);
    grid->addWidget(edit, row, column + 1);
    dsMain->bind(edit, field);
    if (readOnly)
        dsMain->setControlReadOnly(edit, true);
    return edit;
}

documents::Postings TfrmCKAssembly::postings() const
{
    const AssemblySide& side = m_side;
    return [&side](const documents::PostingContext& context, data::DataSet& header, data::DataSet& lines) {
        PostAssembly(side, context, header, lines);
    };
}

void TfrmCKAssembly::dtsMainAfterOpen()
{
    TfrmRootOrderBill::dtsMainAfterOpen();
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
    const bool picked = masterdata::PickGoods(context(), kGoodsName, dtsMain.value(kGoodsName).toString(),
                                              QStringLiteral("COALESCE(CombineFlag,0)=1"), found, this)
                        && found.isActive() && !found.isEmpty();
    withoutHandler(dtsMain, kGoodsName, [&] {
        withoutHandler(dtsMain, kQuantity, [&] {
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
        });
    });
    if (picked || dtsMain.value(QStringLiteral("CKAmount")).toDouble() != 0)
        dbSumListSumListChanged();
}

void TfrmCKAssembly::LoadComponents(const QList<ComponentRow>& components)
{
    dtsDetail.disableControls();
    DeleteAllRows(dtsDetail);
    withoutHandler(dtsDetail, kGoodsName, [&] {
        withoutHandler(dtsDetail, QStringLiteral("GoodsCode"), [&] {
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
        });
    });
    AppendBlankRows(dtsDetail, 30);
    dtsDetail.enableControls();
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
    dtsDetail.disableControls();
    withoutHandler(dtsDetail, kQuantity, [&] {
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
    });
    dtsDetail.enableControls();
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

void TfrmCKAssembly::SetCalcEvents()
{
    TfrmRootOrderBill::SetCalcEvents();
    if (data::Field* cost = dtsDetail.findField(QStringLiteral("CKPrice")))
        cost->setOnChange([this](data::Field& field) { DetailCalc(field); });
}

void TfrmCKAssembly::DetailCalc(data::Field& changed)
{
    TfrmRootOrderBill::DetailCalc(changed);
    if (changed.name().compare(QStringLiteral("CKPrice"), Qt::CaseInsensitive) == 0)
        dtsDetail.setValue(QStringLiteral("CKAmount"),
                           Currency::fromDouble(dtsDetail.value(kQuantity).toDouble() * dtsDetail.value(QStringLiteral("CKPrice")).toDouble())
                               .toDouble());
    dbSumListSumListChanged();
}

void TfrmCKAssembly::bDeleteLineExecute()
{
    TfrmRootOrderBill::bDeleteLineExecute();
    dbSumListSumListChanged();
}

void TfrmCKAssembly::ValidateOrder(data::DataSet& header, data::DataSet& lines, QString& error)
{
    const auto refuse = [&error](const QString& text, QWidget* focus) {
        ShowError(text);
        if (focus)
            focus->setFocus();
        error = text;
    };
    const auto emptyText = [](const QString& caption) {
        return QStringLiteral("【") + Translate(caption) + QStringLiteral("】") + Translate("不能为空") + QStringLiteral("！");
    };
    error.clear();
    if (header.value(QStringLiteral("OrderDate")).isNull())
        refuse(Translate("开单日期不能为空！"), dbOrderDate);
    else if (header.value(QStringLiteral("StoreNo")).toString().isEmpty())
        refuse(emptyText(m_side.storeCaption), suidbStoreName);
    else if (header.value(QStringLiteral("GoodsNo")).toString().isEmpty())
        refuse(emptyText(m_side.productCaption), suidbGoodsName);
    else if (!(header.value(kQuantity).toDouble() > 0))
        refuse(QuantityNotPositiveText(m_side), suidbQuantity);
    else if (lines.isEmpty())
        refuse(Translate("单据明细不能为空！"), dbgDetail);
}

void TfrmCKAssembly::SaveOrder(int, QString& error)
{
    dbSumListSumListChanged();
    SaveOrderSteps(QStringLiteral("GoodsNo"), {{QStringLiteral("CKAmount"), QStringLiteral("CKAmount")}}, error);
}

void TfrmCKAssembly::DeleteOrderData(const QString& orderNo, int)
{
    documents::DeleteOrderRows(connection(), strMTableName, strDTableName, orderNo);
}

void TfrmCKAssembly::CheckOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = CheckOrderSteps(postings());
}

void TfrmCKAssembly::UnCheckOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = UnCheckOrderSteps(postings());
}

void TfrmCKAssembly::RedOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = RedOrderSteps(postings());
}

} // namespace lumora::stock
