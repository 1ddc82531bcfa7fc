#include "stock/counts/TfrmCKCheck.h"

#include <QLineEdit>
#include <QPushButton>

#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "masterdata/pickers/TfrmSelectUnit.h"
#include "platform/dataset/DataSetHelpers.h"
#include "stock/counts/CountDialogs.h"

namespace lumora::stock::counts {

TfrmCKCheck::TfrmCKCheck(const forms::FormContext& context, QWidget* parent)
    : TfrmCountOrder(context, CheckCount(), "盘点单（方法一）", "TfrmSelectCKCheck", parent)
{
    slstFieldNames = {QStringLiteral("GoodsCode"), QStringLiteral("Quantity"), QStringLiteral("AccountQuantity"),
                      QStringLiteral("RealQuantity"), QStringLiteral("CKAmount")};
    suidbStoreName = addEdit("suidbStoreName", "仓库", QStringLiteral("StoreName"), 3);
    btStoreName = addLookupButton("btStoreName", 3);
    suidbBeginTime = addEdit("suidbBeginTime", "开始时间", QStringLiteral("BeginTime"), 0, true);
    suidbEndTime = addEdit("suidbEndTime", "结束时间", QStringLiteral("EndTime"), 0, true);
    suidbDepartment = addEdit("suidbDepartment", "部   门", QStringLiteral("DepartmentName"), 5);
    suidbCounterMan = addEdit("suidbCounterMan", "业务员", QStringLiteral("EmployeeName"), 6);
    suidbMemo = addEdit("suidbMemo", "备注", QStringLiteral("Memo"));
}

void TfrmCKCheck::ValidateOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = ValidateCount({{"盘点仓库", QStringLiteral("StoreNo"), suidbStoreName}});
}

void TfrmCKCheck::SaveOrder(int, QString& error)
{
    SaveCount({{QStringLiteral("Amount"), QStringLiteral("CKAmount")}}, error);
}

void TfrmCKCheck::bCheckExecute()
{
    // The count's own questions come before the approval step, so that a count approved nowhere
    // leaves no log line: pending input is saved, then the method is asked.
    m_method = -1;
    if (hasDocument() && !storedApproved()) {
        if (bSave->isEnabled()) {
            bSaveExecute();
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
    error.clear();
    if (!hasDocument()) {
        error = Translate("空单不能审核！");
        ShowInfo(error);
        return;
    }
    if (storedApproved() || m_method < 0) {
        error = Translate("该单已审核，不能再次审核。");
        ShowInfo(error);
        return;
    }
    RefreshOrder();
    if (m_method == 1)
        AddUncountedGoods(dtsDetail);
    m_method = -1;
    ValidateOrder(dtsMain, dtsDetail, error);
    if (!error.isEmpty()) {
        RefreshOrder();
        return;
    }
    error = CheckShownOrderSteps(ApprovalPostings(countKind()));
}

void TfrmCKCheck::StampCheckEndTime(const QString& orderNo, bool set)
{
    counts::StampCheckEndTime(connection(), countKind(), orderNo, set);
}

void TfrmCKCheck::AddUncountedGoods(data::DataSet& lines)
{
    counts::AddUncountedGoods(connection(), lines, dtsMain.value(QStringLiteral("StoreNo")).toString(), shownOrderNo());
    intSeria = static_cast<int>(data::MaxIntInDataSet(lines, QStringLiteral("SerialNo")));
}

void TfrmCKCheck::UnitChange(data::Field& unit)
{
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
    ApplyCountUnit(connection(), dtsDetail);
}

void TfrmCKCheck::DetailCalc(data::Field& changed)
{
    const bool counted = changed.name().compare(QLatin1String("RealQuantity"), Qt::CaseInsensitive) == 0;
    if (!counted)
        TfrmCountOrder::DetailCalc(changed);
    RecalcCountLine(dtsDetail, counted);
}

void TfrmCKCheck::AfterFillGoods()
{
    const data::Field& store = dtsMain.field(QStringLiteral("StoreNo"));
    if (store.isNull() || store.asString().isEmpty()) {
        ShowInfo(Translate("请选择") + QStringLiteral("【") + Translate("盘点仓库！") + QStringLiteral("】"));
        return;
    }
    TakeBookStock(connection(), dtsDetail, store.asString());
}

void TfrmCKCheck::dtsDetailAfterPost()
{
    TfrmCountOrder::dtsDetailAfterPost();
    if (dsDetail->isReadOnly() || dtsDetail.field(QStringLiteral("GoodsNo")).asString().isEmpty())
        return;
    const data::DataSet::Event afterPost = dtsDetail.afterPost();
    dtsDetail.setAfterPost({});
    ResolveRepeatedGoods(dtsDetail, [this] {
        TfrmCKCheckOptions dialog(context(), this);
        dialog.exec();
        return static_cast<RepeatChoice>(dialog.intResult);
    });
    dtsDetail.setAfterPost(afterPost);
}

void TfrmCKCheck::CountLinesOpened()
{
    if (data::Field* counted = dtsDetail.findField(QStringLiteral("RealQuantity")))
        counted->setOnChange([this](data::Field& f) { DetailCalc(f); });
    MaskCostColumns();
}

} // namespace lumora::stock::counts
