/*
 * Adds a product section to the stock document window: the header names a product and a quantity,
 * and the detail lines hold its components. Picking a product loads the components for one unit;
 * changing the quantity then rescales the lines. Both run from change handlers on the header
 * fields, attached each time the header dataset opens. dblMasterOldQty links them: it must hold
 * the header quantity that the present lines correspond to, so code that changes one has to update
 * the other.
 */
#include "stock/common/TfrmProductDocument.h"

#include <QLineEdit>
#include <QToolButton>

#include "documents/lines/LineCalc.h"
#include "framework/lookups/Lookups.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/rights/Rights.h"
#include "framework/translation/Translate.h"
#include "platform/dataset/DataSetHelpers.h"

namespace lumora::stock {

namespace {

const QString kGoodsName = QStringLiteral("GoodsName");
const QString kQuantity = QStringLiteral("Quantity");

} // namespace

TfrmProductDocument::TfrmProductDocument(const forms::FormContext& context, const documents::DocumentType& type,
                                         const ProductSection& section, QWidget* parent)
    : TfrmStockDocument(context, type, parent)
    , m_section(section)
{
    // The four fields take consecutive places: a section at position 2 puts name, model, unit and
    // quantity at 2, 3, 4 and 5.
    int position = section.position;
    suidbGoodsName = headerFields.lineEdit(QStringLiteral("suidbGoodsName"), kGoodsName);
    suitbGoodsName = headerFields.button(QStringLiteral("suitbGoodsName"));
    headerFields.add(QStringLiteral("商品名称"), suidbGoodsName, suitbGoodsName, position++);
    connect(suitbGoodsName, &QToolButton::clicked, this, [this] { suitbGoodsNameClick(); });
    suidbModel = headerFields.addEdit(QStringLiteral("规  格"), QStringLiteral("suidbModel"), QStringLiteral("Model"), documents::LookupTag::None, true, position++);
    suidbUnit = headerFields.addEdit(QStringLiteral("单 位"), QStringLiteral("suidbUnit"), QStringLiteral("BaseUnit"), documents::LookupTag::None, true, position++);
    suidbQuantity = headerFields.addEdit(section.quantityCaption, QStringLiteral("suidbQuantity"), kQuantity, documents::LookupTag::None, false, position++);
}

void TfrmProductDocument::dtsMainAfterOpen()
{
    // The base class goes first; the handlers and the remembered quantity then rest on the opened
    // dataset.
    TfrmStockDocument::dtsMainAfterOpen();
    attachProductHandlers();
    // A closed or empty header gives 0, which makes the next rescale start from the per-unit
    // quantities.
    dblMasterOldQty = dtsMain.isActive() && !dtsMain.isEmpty() ? dtsMain.value(kQuantity).toDouble() : 0;
}

void TfrmProductDocument::attachProductHandlers()
{
    if (data::Field* name = dtsMain.findField(kGoodsName))
        name->setOnChange([this](data::Field&) { SelectProduct(); });
    data::Field* quantity = dtsMain.findField(kQuantity);
    // A kind without a line table has no components to rescale, so its quantity gets no handler
    // here.
    if (quantity && !type().lineTable.isEmpty())
        quantity->setOnChange([this](data::Field&) { RescaleComponents(); });
}

void TfrmProductDocument::suitbGoodsNameClick()
{
    // The button follows the edit: when the name is read-only, a click does nothing.
    if (!suidbGoodsName->isReadOnly() && dtsMain.isActive())
        SelectProduct();
}

// Runs from the button and from a change of GoodsName, whose present text is passed to the goods
// lookup. Returns whether a product was picked; without one the product columns are cleared.
bool TfrmProductDocument::SelectProduct()
{
    if (!dtsMain.isActive())
        return false;
    data::DataSet found;
    // Only goods with CombineFlag 1 are offered; a Null flag is read as 0 and left out.
    const bool picked = lookups::PickGoods(context(), kGoodsName, dtsMain.value(kGoodsName).toString(),
                                           QStringLiteral("COALESCE(CombineFlag,0)=1"), found, this)
                        && found.isActive() && !found.isEmpty();
    // The code below writes both fields itself. With the handlers attached, setting GoodsName
    // would call SelectProduct again and setting Quantity would rescale the lines just loaded.
    const data::ChangeEventsDetached held(dtsMain, {kGoodsName, kQuantity});
    // A change handler can find the row already being edited, so edit is called only from the
    // browse state.
    if (dtsMain.state() == data::DataSetState::Browse)
        dtsMain.edit();
    if (picked) {
        const QString goodsNo = found.value(QStringLiteral("GoodsNo")).toString();
        for (const char* column : {"GoodsNo", "GoodsCode", "GoodsName", "BaseUnit", "Model"})
            dtsMain.setValue(QLatin1String(column), found.value(QLatin1String(column)));
        dtsMain.setValue(QStringLiteral("CKPrice"), GetSuggestedPrice(connection(), QString(), goodsNo, 1));
        if (dtsDetail.isActive())
            LoadComponents(ReadComponents(connection(), goodsNo));
    } else {
        dtsMain.setValue(QStringLiteral("GoodsNo"), QVariant());
        dtsMain.setValue(QStringLiteral("CKPrice"), QVariant());
        for (const char* column : {"GoodsCode", "GoodsName", "BaseUnit", "Model"})
            dtsMain.setValue(QLatin1String(column), QString());
    }
    // The loaded lines hold what one unit needs, so the header quantity and the remembered one
    // both become 1. A later change to 5 then turns a line of 2 into 5 × (2 / 1) = 10.
    dtsMain.setValue(kQuantity, 1);
    dblMasterOldQty = 1;
    return picked;
}

// Replaces all detail lines. The old rows go first, then the numbering restarts, then the
// components are added, and the blank rows come last so that they follow the components.
void TfrmProductDocument::LoadComponents(const QList<ComponentRow>& components)
{
    const data::ControlsDisabled quiet(dtsDetail);
    DeleteAllRows(dtsDetail);
    // The loaded lines number from 1, not after the blank rows taken away.
    AfterLinesStripped();
    {
        // Filling in the name and code here must not set off their change handlers, as the row's
        // values are already known.
        const data::ChangeEventsDetached held(dtsDetail, {kGoodsName, QStringLiteral("GoodsCode")});
        for (const ComponentRow& component : components) {
            dtsDetail.append();
            dtsDetail.setValue(QStringLiteral("GoodsNo"), component.goodsNo);
            dtsDetail.setValue(QStringLiteral("GoodsCode"), component.goodsCode);
            dtsDetail.setValue(kGoodsName, component.goodsName);
            dtsDetail.setValue(QStringLiteral("BarCode"), component.barCode);
            dtsDetail.setValue(QStringLiteral("Model"), component.model);
            dtsDetail.setValue(QStringLiteral("BaseUnit"), component.baseUnit);
            // The price is written before the quantity, whose change events stay attached, so a
            // handler on Quantity finds the price in place.
            dtsDetail.setValue(QStringLiteral("CKPrice"), component.costPrice);
            dtsDetail.setValue(kQuantity, component.quantity);
            dtsDetail.post();
        }
    }
    AppendBlankRows(dtsDetail, 30);
}

// Keyed by GoodsNo and read from the product's current composition, not from the lines in the
// window.
QHash<QString, double> TfrmProductDocument::ComponentsPerUnit()
{
    QHash<QString, double> perUnit;
    for (const ComponentRow& component : ReadComponents(connection(), dtsMain.value(QStringLiteral("GoodsNo")).toString()))
        perUnit.insert(component.goodsNo, component.quantity);
    return perUnit;
}

// Brings the lines from dblMasterOldQty to the new header quantity. With 2 per unit, going from 3
// to 0 to 4 takes a line from 6 to 0 and then to 2 × 4 = 8.
void TfrmProductDocument::RescaleComponents()
{
    if (!dtsMain.isActive() || dtsMain.isEmpty() || !dtsDetail.isActive())
        return;
    const double quantity = dtsMain.value(kQuantity).toDouble();
    // The message does not stop the rescale: the lines go to 0 as well, and the 0 is remembered
    // below.
    if (quantity == 0) {
        ShowInfo(TranslatePieces(m_section.zeroQuantityMessage));
        suidbQuantity->setFocus();
    }
    // A document whose quantity was 0 takes its lines from what one product needs again.
    const QHash<QString, double> perUnit = dblMasterOldQty == 0 ? ComponentsPerUnit() : QHash<QString, double>();
    {
        const data::ControlsDisabled quiet(dtsDetail);
        // The line's own Quantity handler is held off, which is why the amounts are recalculated
        // in this loop.
        const data::ChangeEventsDetached held(dtsDetail, {kQuantity});
        for (dtsDetail.first(); !dtsDetail.eof(); dtsDetail.next()) {
            const QString goodsNo = dtsDetail.value(QStringLiteral("GoodsNo")).toString();
            // Rows without a goods code are blank rows. With an old quantity of 0, goods that are
            // not in the composition have no per-unit figure and stay as they are.
            if (dtsDetail.value(QStringLiteral("GoodsCode")).toString().isEmpty() || (dblMasterOldQty == 0 && !perUnit.contains(goodsNo)))
                continue;
            dtsDetail.edit();
            // For goods missing from the map perUnit.value gives 0, which does no harm here:
            // RescaledQuantity uses it only when the old quantity is 0, and such lines were
            // skipped above.
            const double line = RescaledQuantity(dtsDetail.value(kQuantity).toDouble(), perUnit.value(goodsNo), dblMasterOldQty, quantity);
            dtsDetail.setValue(kQuantity, line);
            // Amounts follow the new quantity: a line of 10 at a CKPrice of 2.5 gets a CKAmount of
            // 25.
            for (const documents::LineProduct& product : type().lineProducts) {
                if (dtsDetail.findField(product.result) && dtsDetail.findField(product.factor))
                    dtsDetail.setValue(product.result, documents::lines::RoundMoney(line * dtsDetail.value(product.factor).toDouble()));
            }
            dtsDetail.post();
        }
        dtsDetail.first();
    }
    // Updated only after the loop, which still needs the old quantity for every line.
    dblMasterOldQty = quantity;
}

} // namespace lumora::stock
