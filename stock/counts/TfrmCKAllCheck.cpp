/*
 * Builds a count whose lines are generated, not typed: one button fills them with the warehouse's
 * goods, the other replaces their counted quantities with the totals of the input sheets. Both
 * buttons hand the work to the count service and the window's own dataset, then bring intSeria in
 * line with the lines. Approval runs the same summary as the button, but there its result decides
 * whether the posting steps are reached. The overridden add and edit steps call the base first and
 * then lock the detail grid again.
 */
#include "stock/counts/TfrmCKAllCheck.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/grid/DataSetModel.h"
#include "stock/counts/CountDialogs.h"

namespace lumora::stock::counts {

TfrmCKAllCheck::TfrmCKAllCheck(const forms::FormContext& context, QWidget* parent)
    : TfrmCountOrder(context, CKWholeCheckType(), parent)
    , suidbStoreName(headerEdit(QStringLiteral("suidbStoreName")))
    , suidbBeginTime(headerEdit(QStringLiteral("suidbBeginTime")))
    , suidbEndTime(headerEdit(QStringLiteral("suidbEndTime")))
{
    grpButtons = new QGroupBox(QString::fromUtf8("功能按钮"), pnlHeaderFields);
    grpButtons->setObjectName(QStringLiteral("grpButtons"));
    auto* buttons = new QHBoxLayout(grpButtons);
    suibtCreateGoods = new QPushButton(QString::fromUtf8("开始盘点"), grpButtons);
    suibtCreateGoods->setObjectName(QStringLiteral("suibtCreateGoods"));
    // Filling the lines belongs to a new count, so the button stays off until bAddExecute turns it
    // on.
    suibtCreateGoods->setEnabled(false);
    suibtDistrCheck = new QPushButton(QString::fromUtf8("盘点数据汇总"), grpButtons);
    suibtDistrCheck->setObjectName(QStringLiteral("suibtDistrCheck"));
    buttons->addWidget(suibtCreateGoods);
    buttons->addWidget(suibtDistrCheck);
    // Below the header fields, across all their columns.
    QGridLayout* grid = headerFields.grid();
    // rowCount() is the index just after the last row, so the group gets a row of its own there.
    grid->addWidget(grpButtons, grid->rowCount(), 0, 1, grid->columnCount());
    connect(suibtCreateGoods, &QPushButton::clicked, this, [this] { suibtCreateGoodsClick(); });
    connect(suibtDistrCheck, &QPushButton::clicked, this, [this] { suibtDistrCheckClick(); });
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
    // A stored count being edited keeps the lines it was started with.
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
    // Summing is offered while a document is shown whose CheckFlag exists and is 0; without that
    // field the button is off.
    suibtDistrCheck->setEnabled(hasDocument() && checked && checked->asInteger() == 0);
}

void TfrmCKAllCheck::suibtCreateGoodsClick()
{
    if (!bSave->isEnabled())
        return;
    const QString storeNo = dtsMain.isActive() ? dtsMain.field(QStringLiteral("StoreNo")).asString() : QString();
    if (storeNo.isEmpty()) {
        ShowInfo(TranslatePieces({QStringLiteral("【"), QStringLiteral("盘点仓库"), QStringLiteral("】"), QStringLiteral("不能为空")}));
        return;
    }
    // The existing lines are replaced, which is why the bSave state and the warehouse are tested
    // first.
    StartWholeCount(connection(), dtsDetail, storeNo);
    intSeria = static_cast<int>(data::MaxIntInDataSet(dtsDetail, QStringLiteral("SerialNo")));
}

void TfrmCKAllCheck::suibtDistrCheckClick()
{
    const QString orderNo = hasDocument() ? dtsMain.field(QStringLiteral("OrderNo")).asString() : QString();
    if (orderNo.isEmpty()) {
        ShowInfo(Translate("空单不能进行盘点数据的汇总") + Translate("！"));
        return;
    }
    // The result is not needed here: the lines stay summed on screen whatever the operator
    // answers.
    SummariseCountSheets(orderNo, 1);
}

bool TfrmCKAllCheck::SummariseCountSheets(const QString& orderNo, int mode)
{
    // The sums must go into the stored lines, so anything shown but not stored is dropped before
    // summing.
    RefreshOrder();
    // The namespace qualifier is needed because the member of the same name hides the service
    // function.
    const SheetSummary summary =
        counts::SummariseCountSheets(connection(), orderNo, dtsMain.field(QStringLiteral("StoreNo")).asString(), dtsDetail);
    if (!summary.summed()) {
        ShowInfo(Translate(summary.refusal()) + Translate("！"));
        return false;
    }
    intSeria = static_cast<int>(data::MaxIntInDataSet(dtsDetail, QStringLiteral("SerialNo")));
    // With nothing missed and nothing extra there is nothing to confirm, so an approval goes on
    // without a dialog.
    if (summary.missed.isEmpty() && summary.extra.isEmpty())
        return true;
    TfrmAllCheckMsg dialog(context(), this);
    dialog.Label3->setVisible(mode == 2);
    dialog.Label4->setVisible(mode == 2);
    dialog.lblStoreName->setText(dtsMain.field(QStringLiteral("StoreName")).asString());
    // Each entry already ends in CR LF, so the entries are joined without a separator.
    dialog.suiMemo1->setPlainText(summary.missed.join(QString()));
    dialog.suiMemo2->setPlainText(summary.extra.join(QString()));
    dialog.exec();
    return dialog.blnOK;
}

void TfrmCKAllCheck::CheckOrder(data::DataSet&, data::DataSet&, QString& error)
{
    if (!CountApprovable(true, error))
        return;
    if (!SummariseCountSheets(shownOrderNo(), 2)) {
        error = Translate("检查有错，停止审核。");
        // Reloading takes the summed but unconfirmed quantities off the screen again.
        RefreshOrder();
        return;
    }
    error = CheckShownOrderSteps(type().postings.approve);
}

void TfrmCKAllCheck::DetailCalc(data::Field&)
{
    // False leaves the unit quantity alone; the difference and its amount are still worked out
    // afresh.
    RecalcCountLine(dtsDetail, false);
}

} // namespace lumora::stock::counts
