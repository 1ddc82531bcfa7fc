/*
 * Builds the brand dialog in its constructor: edits, a check box and their captions go onto the
 * form layout of the base class, and each control is tied to a column. The file adds no loading or
 * saving of its own, so that work stays with TfrmRootSet. The required fields and the code control
 * are registered last because they need the edits created earlier.
 */
#include "masterdata/goods/BrandEdit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>

#include "platform/grid/FieldBinder.h"

namespace lumora::masterdata {

TfrmBrandEdit::TfrmBrandEdit(const forms::FormContext& context, QWidget* owner)
    : TfrmRootSet(context, owner)
{
    setObjectName(QStringLiteral("frmBrandEdit"));
    setWindowTitle(QString::fromUtf8("品牌资料编辑"));
    suidbBrandCode = addEdit(QString::fromUtf8("品牌编号"), "suidbBrandCode", QStringLiteral("BrandCode"));
    suidbBrandName = addEdit(QString::fromUtf8("品牌名称"), "suidbBrandName", QStringLiteral("BrandName"));
    addEdit(QString::fromUtf8("产    地"), "suidbProduceArea", QStringLiteral("ProduceArea"));
    addEdit(QString::fromUtf8("厂    家"), "suidbProducerName", QStringLiteral("ProducerName"));
    addEdit(QString::fromUtf8("法    人"), "suidbLegName", QStringLiteral("LegName"));
    addEdit(QStringLiteral("  Email"), "suidbEmail", QStringLiteral("Email"));
    addEdit(QString::fromUtf8("电    话"), "suidbTelephone", QStringLiteral("Telephone"));
    addEdit(QString::fromUtf8("传    真"), "suidbFax", QStringLiteral("Fax"));
    addEdit(QString::fromUtf8("网    址"), "suidbUrl", QStringLiteral("Url"));
    addEdit(QString::fromUtf8("备    注"), "suidbMemo", QStringLiteral("Memo"));
    suidbStopFlag = new QCheckBox(QString::fromUtf8("停用"), pnlBody);
    suidbStopFlag->setObjectName(QStringLiteral("suidbStopFlag"));
    // The cast is unchecked, so pnlBody must already carry a QFormLayout here. The empty label
    // puts the box in the field column, under the edits.
    static_cast<QFormLayout*>(pnlBody->layout())->addRow(QString(), suidbStopFlag);
    dsBaseInfo->bind(suidbStopFlag, QStringLiteral("StopFlag"));
    addRequired(suidbBrandCode, QString::fromUtf8("品牌编号"));
    addRequired(suidbBrandName, QString::fromUtf8("品牌名称"));
    setCodeControl(suidbBrandCode);
}

} // namespace lumora::masterdata
