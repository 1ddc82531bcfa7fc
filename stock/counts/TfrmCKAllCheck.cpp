#include "stock/counts/TfrmCKAllCheck.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/grid/DataSetModel.h"
#include "stock/counts/CountDialogs.h"

namespace lumora::stock::counts {

TfrmCKAllCheck::TfrmCKAllCheck(const forms::FormContext& context, QWidget* parent)
    : TfrmCountOrder(context, WholeCount(), "盘点单（方法二）", "TfrmSelectCKAllCheck", parent)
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

    grpButtons = new QGroupBox(QString::fromUtf8("功能按钮"), m_fields->parentWidget());
    grpButtons->setObjectName(QStringLiteral("grpButtons"));
    auto* buttons = new QHBoxLayout(grpButtons);
    suibtCreateGoods = new QPushButton(QString::fromUtf8("开始盘点"), grpButtons);
    suibtCreateGoods->setObjectName(QStringLiteral("suibtCreateGoods"));
    suibtCreateGoods->setEnabled(false);
    suibtDistrCheck = new QPushButton(QString::fromUtf8("盘点数据汇总"), grpButtons);
    suibtDistrCheck->setObjectName(QStringLiteral("suibtDistrCheck"));
    buttons->addWidget(suibtCreateGoods);
    buttons->addWidget(suibtDistrCheck);
    m_fields->addWidget(grpButtons, m_fields->rowCount(), 0, 1, m_fields->columnCount());
    connect(suibtCreateGoods, &QPushButton::clicked, this, [this] { suibtCreateGoodsClick(); });
    connect(suibtDistrCheck, &QPushButton::clicked, this, [this] { suibtDistrCheckClick(); });
}

void TfrmCKAllCheck::ValidateOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = ValidateCount({});
}

void TfrmCKAllCheck::SaveOrder(int, QString& error)
{
    SaveCount({{QStringLiteral("Amount"), QStringLiteral("CKAmount")}}, error);
}

void TfrmCKAllCheck::bAddExecute()
{
    TfrmCountOrder::bAddExecute();
    dsDetail->setReadOnly(true);
    suibtCreateGoods->setEnabled(true);
}

void TfrmCKAllCheck::bEditExecute()
{
    TfrmCountOrder::bEditExecute();
    dsDetail->setReadOnly(true);
    suibtCreateGoods->setEnabled(false);
}

void TfrmCKAllCheck::bCancelExecute()
{
    TfrmCountOrder::bCancelExecute();
    suibtCreateGoods->setEnabled(false);
}

void TfrmCKAllCheck::dtsMainAfterOpen()
{
    TfrmCountOrder::dtsMainAfterOpen();
    const data::Field* checked = dtsMain.findField(QStringLiteral("CheckFlag"));
    suibtDistrCheck->setEnabled(hasDocument() && checked && checked->asInteger() == 0);
}

void TfrmCKAllCheck::suibtCreateGoodsClick()
{
    if (!bSave->isEnabled())
        return;
    const QString storeNo = dtsMain.isActive() ? dtsMain.field(QStringLiteral("StoreNo")).asString() : QString();
    if (storeNo.isEmpty()) {
        ShowInfo(QStringLiteral("【") + Translate("盘点仓库") + QStringLiteral("】") + Translate("不能为空"));
        return;
    }
    StartWholeCount(connection(), dtsDetail, storeNo);
    intSeria = static_cast<int>(data::MaxIntInDataSet(dtsDetail, QStringLiteral("SerialNo")));
}

void TfrmCKAllCheck::suibtDistrCheckClick()
{
    const QString orderNo = hasDocument() ? dtsMain.field(QStringLiteral("OrderNo")).asString() : QString();
    if (orderNo.isEmpty()) {
        ShowInfo(Translate("空单不能进行盘点数据的汇总") + QStringLiteral("！"));
        return;
    }
    SummariseCountSheets(orderNo, 1);
}

bool TfrmCKAllCheck::SummariseCountSheets(const QString& orderNo, int mode)
{
    RefreshOrder();
    const SheetSummary summary =
        counts::SummariseCountSheets(connection(), orderNo, dtsMain.field(QStringLiteral("StoreNo")).asString(), dtsDetail);
    if (!summary.summed()) {
        ShowInfo(Translate(summary.refusal()) + QStringLiteral("！"));
        return false;
    }
    intSeria = static_cast<int>(data::MaxIntInDataSet(dtsDetail, QStringLiteral("SerialNo")));
    if (summary.missed.isEmpty() && summary.extra.isEmpty())
        return true;
    TfrmAllCheckMsg dialog(context(), this);
    dialog.Label3->setVisible(mode == 2);
    dialog.Label4->setVisible(mode == 2);
    dialog.lblStoreName->setText(dtsMain.field(QStringLiteral("StoreName")).asString());
    dialog.suiMemo1->setPlainText(summary.missed.join(QString()));
    dialog.suiMemo2->setPlainText(summary.extra.join(QString()));
    dialog.exec();
    return dialog.blnOK;
}

void TfrmCKAllCheck::CheckOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error.clear();
    if (!hasDocument()) {
        error = Translate("空单不能审核！");
        ShowInfo(error);
        return;
    }
    if (storedApproved()) {
        error = Translate("该单已审核，不能再次审核。");
        ShowInfo(error);
        return;
    }
    if (!SummariseCountSheets(shownOrderNo(), 2)) {
        error = Translate("检查有错，停止审核。");
        RefreshOrder();
        return;
    }
    error = CheckShownOrderSteps(ApprovalPostings(countKind()));
}

void TfrmCKAllCheck::StampCheckEndTime(const QString& orderNo, bool set)
{
    counts::StampCheckEndTime(connection(), countKind(), orderNo, set);
}

void TfrmCKAllCheck::DetailCalc(data::Field&)
{
    RecalcCountLine(dtsDetail, false);
}

void TfrmCKAllCheck::CountLinesOpened()
{
    if (data::Field* counted = dtsDetail.findField(QStringLiteral("RealQuantity")))
        counted->setOnChange([this](data::Field& f) { DetailCalc(f); });
    MaskCostColumns();
}

} // namespace lumora::stock::counts
