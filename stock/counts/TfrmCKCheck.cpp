/*
 * Runs a count whose lines are entered by hand and whose approval depends on a method asked
 * beforehand. bCheckExecute saves, asks and keeps the answer in m_method; CheckOrder, which needs
 * that answer, uses it up. While lines are entered, the field and post hooks fetch book stock,
 * convert units, recompute differences and merge repeated goods through the count service.
 */
#include "stock/counts/TfrmCKCheck.h"

#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "masterdata/pickers/TfrmSelectUnit.h"
#include "platform/dataset/DataSetHelpers.h"
#include "stock/counts/CountDialogs.h"

namespace lumora::stock::counts {

TfrmCKCheck::TfrmCKCheck(const forms::FormContext& context, QWidget* parent)
    : TfrmCountOrder(context, CKCheckType(), parent)
    , suidbStoreName(headerEdit(QStringLiteral("suidbStoreName")))
    , suidbBeginTime(headerEdit(QStringLiteral("suidbBeginTime")))
    , suidbEndTime(headerEdit(QStringLiteral("suidbEndTime")))
{
}

void TfrmCKCheck::bCheckExecute()
{
    // The count's own questions come before the approval step, so that a count approved nowhere
    // leaves no log line: pending input is saved, then the method is asked.
    m_method = -1;
    // An approved count skips the question and goes to the base step with m_method at -1.
    if (hasDocument() && !storedApproved()) {
        if (bSave->isEnabled()) {
            bSaveExecute();
            // bSave still enabled means the save did not go through, so approval stops here.
            if (bSave->isEnabled())
                return;
        }
        TfrmCheckMethod dialog(context(), this);
        dialog.exec();
        if (dialog.intResult < 0)
            return;
        m_method = dialog.intResult;
    }
    TfrmCountOrder::bCheckExecute();
}

void TfrmCKCheck::CheckOrder(data::DataSet&, data::DataSet&, QString& error)
{
    if (!CountApprovable(m_method >= 0, error))
        return;
    // Uncounted goods are added to the stored lines, not to whatever the screen held.
    RefreshOrder();
    if (m_method == 1)
        AddUncountedGoods(dtsDetail);
    // The answer is good for one approval; the next one has to ask again.
    m_method = -1;
    ValidateOrder(dtsMain, dtsDetail, error);
    if (!error.isEmpty()) {
        // The reload also drops the lines a full count has just added.
        RefreshOrder();
        return;
    }
    error = CheckShownOrderSteps(type().postings.approve);
}

void TfrmCKCheck::AddUncountedGoods(data::DataSet& lines)
{
    counts::AddUncountedGoods(connection(), lines, dtsMain.value(QStringLiteral("StoreNo")).toString(), shownOrderNo());
    intSeria = static_cast<int>(data::MaxIntInDataSet(lines, QStringLiteral("SerialNo")));
}

void TfrmCKCheck::UnitChange(data::Field& unit)
{
    // Holding the unit's change event keeps setValue below from calling this method again.
    data::ChangeEventsDetached held(dtsDetail, {unit.name()});
    const QStringList names = CountUnitNames(connection(), dtsDetail.field(QStringLiteral("GoodsNo")).asString());
    if (names.isEmpty())
        return;
    masterdata::TfrmSelectUnit picker(context(), this);
    for (const QString& name : names)
        picker.AddUnit(name);
    picker.exec();
    if (picker.blnSelect && !picker.strSelectValue.isEmpty())
        unit.setValue(picker.strSelectValue);
    // This runs after a cancelled pick too, then with the unit the line already has.
    ApplyCountUnit(connection(), dtsDetail);
}

void TfrmCKCheck::DetailCalc(data::Field& changed)
{
    const bool counted = changed.name().compare(QLatin1String("RealQuantity"), Qt::CaseInsensitive) == 0;
    if (!counted)
        TfrmCountOrder::DetailCalc(changed);
    // With 10 in the books, 8 counted and a cost price of 5, Quantity becomes -2 and CKAmount -10.
    // A changed RealQuantity skips the base calculation and also updates the unit quantity.
    RecalcCountLine(dtsDetail, counted);
}

void TfrmCKCheck::AfterFillGoods()
{
    const data::Field& store = dtsMain.field(QStringLiteral("StoreNo"));
    if (store.isNull() || store.asString().isEmpty()) {
        ShowInfo(TranslatePieces({QStringLiteral("请选择"), QStringLiteral("【"), QStringLiteral("盘点仓库"), QStringLiteral("】"), QStringLiteral("！")}));
        return;
    }
    TakeBookStock(connection(), dtsDetail, store.asString());
}

void TfrmCKCheck::dtsDetailAfterPost()
{
    TfrmCountOrder::dtsDetailAfterPost();
    if (dsDetail->isReadOnly() || dtsDetail.field(QStringLiteral("GoodsNo")).asString().isEmpty())
        return;
    // Merging removes and changes lines, so the hook is taken off meanwhile to keep it from
    // running inside itself.
    const data::DataSet::Event afterPost = dtsDetail.afterPost();
    dtsDetail.setAfterPost({});
    ResolveRepeatedGoods(dtsDetail, [this] {
        TfrmCKCheckOptions dialog(context(), this);
        dialog.exec();
        // The cast relies on the dialog answering with the enum's own values: -1, 0 or 1.
        return static_cast<RepeatChoice>(dialog.intResult);
    });
    dtsDetail.setAfterPost(afterPost);
}

} // namespace lumora::stock::counts
