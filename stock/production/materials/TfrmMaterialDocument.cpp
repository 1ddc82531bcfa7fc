/*
 * Runs the entry window shared by material issues and returns, where the kind passed in decides
 * what an order offers. A click on the button checks that the document is being edited, has a
 * department and does not yet hold the chosen order, then reads the order's lines and appends
 * them. Several orders can thus be gathered in one document. Loading writes whole rows with the
 * change handlers held off, so it sets the cost amounts itself.
 */
#include "stock/production/materials/TfrmMaterialDocument.h"

#include <QAction>
#include <QLineEdit>
#include <QToolButton>

#include "documents/picklist/TfrmRootSelectOrder.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "platform/core/Currency.h"
#include "platform/dataset/DataSetHelpers.h"

namespace lumora::stock::production {

// m_kind is a reference, so the kind must outlive the window, as the statics behind
// MaterialDocumentKindOf do.
TfrmMaterialDocument::TfrmMaterialDocument(const forms::FormContext& context, const MaterialDocumentKind& kind, QWidget* parent)
    : TfrmStockDocument(context, kind, parent)
    , m_kind(kind)
{
    suidbStoreName = headerEdit(QStringLiteral("suidbStoreName"));
    btBB->setText(QStringLiteral("选生产单"));
    btBB->setVisible(true);
    connect(btBB, &QToolButton::clicked, this, &TfrmMaterialDocument::btBBClick);
}

void TfrmMaterialDocument::btBBClick()
{
    if (!bSave->isEnabled() || !dtsMain.isActive() || dtsMain.isEmpty()) {
        ShowInfo(Translate("单据不在编辑状态"));
        return;
    }
    const QString departmentNo = dtsMain.value(QStringLiteral("DepartmentNo")).toString();
    if (departmentNo.isEmpty()) {
        ShowInfo(TranslatePieces({QStringLiteral("请选择"), QStringLiteral("【"), QStringLiteral("部门车间"), QStringLiteral("】"), m_kind.messageEnd}));
        return;
    }
    const QString chosen = documents::SelectOrderNo(QStringLiteral("TfrmSelectSCManu"), context(), this,
                                                    ManuOrderPickCondition(departmentNo, false), true);
    if (chosen.isEmpty())
        return;
    // The check reads the lines themselves, so an order can be chosen again once its lines are
    // deleted.
    for (int row = 0; row < dtsDetail.recordCount(); ++row) {
        if (dtsDetail.valueAt(row, dtsDetail.fieldIndex(QStringLiteral("RelatedOrderNo"))).toString() == chosen) {
            ShowInfo(TranslatePieces({QStringLiteral("该单已被选过"), m_kind.messageEnd}));
            return;
        }
    }
    const QList<ManuOrderLine> lines = ReadManuOrderLines(connection(), chosen, m_kind.offer);
    if (!lines.isEmpty())
        LoadManuOrderLines(chosen, lines);
}

void TfrmMaterialDocument::LoadManuOrderLines(const QString& orderNo, const QList<ManuOrderLine>& lines)
{
    const data::ControlsDisabled quiet(dtsDetail);
    data::DeleteBlankRows(dtsDetail, QStringLiteral("GoodsNo"));
    // The loaded lines number after the lines kept, not after the blank rows taken away.
    AfterLinesStripped();
    {
        // The handlers are held off for this block only; they are back before the blank rows for
        // further entry are appended.
        const data::ChangeEventsDetached held(dtsDetail, {QStringLiteral("GoodsName"), QStringLiteral("GoodsCode"), QStringLiteral("Quantity")});
        for (const ManuOrderLine& line : lines) {
            dtsDetail.append();
            dtsDetail.setValue(QStringLiteral("GoodsNo"), line.goodsNo);
            dtsDetail.setValue(QStringLiteral("GoodsCode"), line.goodsCode);
            dtsDetail.setValue(QStringLiteral("GoodsName"), line.goodsName);
            dtsDetail.setValue(QStringLiteral("BarCode"), line.barCode);
            dtsDetail.setValue(QStringLiteral("Model"), line.model);
            dtsDetail.setValue(QStringLiteral("BaseUnit"), line.baseUnit);
            dtsDetail.setValue(QStringLiteral("CKPrice"), line.costPrice);
            dtsDetail.setValue(QStringLiteral("Quantity"), line.offered);
            dtsDetail.setValue(QStringLiteral("RelatedOrderNo"), orderNo);
            dtsDetail.setValue(QStringLiteral("OrderSerialNo"), line.serialNo);
            // With the line arithmetic off, the amount has to be set here: 4 pieces at a cost of
            // 2.5 give 10.
            dtsDetail.setValue(QStringLiteral("CKAmount"), Currency::fromDouble(line.costPrice * line.offered).toDouble());
            dtsDetail.post();
        }
    }
    data::AppendBlankRows(dtsDetail, 30);
}

} // namespace lumora::stock::production
