/*
 * Dialog that runs the MRP calculation for the production plans the user ticks. openPlans loads
 * the plans and a run number, both when the dialog is shown and after a successful run. The select
 * and clear buttons write the tick field in dtsMrpCalculate, and suiButton1Click walks the same
 * data set to collect the ticked plans for RunMrp. A failed run leaves the list and its ticks in
 * place for another try.
 */
#include "stock/production/planning/TfrmMRPCalculate.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/keys/Keys.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "platform/grid/DataGridView.h"
#include "stock/production/planning/Planning.h"
#include "stock/production/planning/PlanningProcedures.h"
#include "stock/production/planning/PlanningWidgets.h"

namespace lumora::stock::production::planning {

TfrmMRPCalculate::TfrmMRPCalculate(const forms::FormContext& context, QWidget* parent)
    : TfrmRootDialog(context, parent)
{
    setObjectName(QStringLiteral("frmMRPCalculate"));
    setWindowTitle(QStringLiteral("MRP运算"));
    // Wide enough for every column, the quantity included.
    resize(960, 480);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    edtMrpOrder = makeEdit(this, bar, "edtMrpOrder", "MRP运算单号：");
    // Disabled because the number is for display: suiButton1Click does not pass this text to
    // RunMrp.
    edtMrpOrder->setEnabled(false);
    chkIsSafe = new QCheckBox(QStringLiteral("考虑安全库存"), this);
    chkIsSafe->setObjectName(QStringLiteral("chkIsSafe"));
    chkIsLoss = new QCheckBox(QStringLiteral("考虑损耗率"), this);
    chkIsLoss->setObjectName(QStringLiteral("chkIsLoss"));
    bar->addWidget(chkIsSafe);
    bar->addWidget(chkIsLoss);
    bar->addStretch();
    layout->addLayout(bar);
    dbgMrpCalculate = makeGrid(this, "dbgMrpCalculate", dtsMrpCalculate,
                               {{"btSelect", "选择", 40, true},
                                {"PlanDate", "计划日期", 130, false},
                                {"FinishDate", "需求日期", 130, false},
                                {"OrderNo", "单据编号", 110, false},
                                {"GoodsCode", "商品编号", 90, false},
                                {"GoodsName", "商品名称", 140, false},
                                {"Model", "规格", 70, false},
                                {"BaseUnit", "单位", 50, false},
                                {"Quantity", "数量", 70, false}});
    layout->addWidget(dbgMrpCalculate, 1);
    auto* buttons = new QHBoxLayout;
    spbtSelectAll = makeButton(this, buttons, "spbtSelectAll", "全  选");
    spbtClear = makeButton(this, buttons, "spbtClear", "全 清");
    buttons->addStretch();
    suiButton1 = makeButton(this, buttons, "suiButton1", "运  算");
    suiButton2 = makeButton(this, buttons, "suiButton2", "取  消");
    layout->addLayout(buttons);
    connect(spbtSelectAll, &QPushButton::clicked, this, [this] { spbtSelectAllClick(); });
    connect(spbtClear, &QPushButton::clicked, this, [this] { spbtClearClick(); });
    connect(suiButton1, &QPushButton::clicked, this, [this] { suiButton1Click(); });
    connect(suiButton2, &QPushButton::clicked, this, [this] { suiButton2Click(); });
}

void TfrmMRPCalculate::FormShow()
{
    TfrmRootDialog::FormShow();
    openPlans();
}

void TfrmMRPCalculate::openPlans()
{
    // The list and the number are renewed together, so the number shown belongs to the run that
    // would be made from this list.
    OpenPlansForMrp(dtsMrpCalculate, connection());
    edtMrpOrder->setText(NewOrderNo(connection(), context().AccountOptions, QStringLiteral("MrpCal"), 0));
}

void TfrmMRPCalculate::spbtSelectAllClick()
{
    // Sets the tick field on the data set's rows, not in the grid, so suiButton1Click finds the
    // ticks when it walks the data set.
    setEveryRow(dtsMrpCalculate, QStringLiteral("btSelect"), 1);
}

void TfrmMRPCalculate::spbtClearClick()
{
    setEveryRow(dtsMrpCalculate, QStringLiteral("btSelect"), 0);
}

void TfrmMRPCalculate::suiButton1Click()
{
    if (!dtsMrpCalculate.isActive() || dtsMrpCalculate.isEmpty())
        return;
    dtsMrpCalculate.checkBrowseMode();
    QList<PlanDemand> demands;
    for (dtsMrpCalculate.first(); !dtsMrpCalculate.eof(); dtsMrpCalculate.next()) {
        // GoodsNo is read here although the grid has no such column, so the query behind
        // OpenPlansForMrp must keep supplying it.
        if (ticked(dtsMrpCalculate))
            demands.append({dtsMrpCalculate.value(QStringLiteral("OrderNo")).toString(), dtsMrpCalculate.value(QStringLiteral("GoodsNo")).toString(),
                            dtsMrpCalculate.value(QStringLiteral("Quantity")).toDouble(),
                            dtsMrpCalculate.value(QStringLiteral("FinishDate")).toString()});
    }
    // A list with no ticks ends here with a prompt, before a run is started.
    if (demands.isEmpty()) {
        ShowInfo(TranslatePieces({QStringLiteral("请选择"), QStringLiteral("【"), QStringLiteral("主生产计划"), QStringLiteral("】")}));
        return;
    }
    try {
        // The two options go by position, safety stock first and loss rate second; both are bool,
        // so a swap would compile without notice. The time is read inside the try as well, so an
        // exception from the server call is reported like a failed run.
        RunMrp(connection(), context().AccountOptions, context().SessionUser.UserName, GetServerTime(connection()), demands,
               {chkIsSafe->isChecked(), chkIsLoss->isChecked()});
    } catch (const std::exception& error) {
        ShowError(TranslatePieces({QStringLiteral("MRP运算"), QStringLiteral("失败"), QStringLiteral("！"), QStringLiteral("出错原因"), QStringLiteral("：")})
                  + failureText(error));
        // Leaves before openPlans, which would reload the list and lose the user's ticks.
        return;
    }
    // The number field shows the number the next run will take.
    openPlans();
    ShowInfo(TranslatePieces({QStringLiteral("MRP运算"), QStringLiteral("完毕"), QStringLiteral("！")}));
}

void TfrmMRPCalculate::suiButton2Click()
{
    // Closes the dialog as rejected; plans ticked but not yet run are left alone.
    reject();
}

} // namespace lumora::stock::production::planning
