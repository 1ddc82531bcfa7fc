/*
 * Dialog that lists sales-order lines by delivery date and turns the ticked ones into production
 * plans. FormShow fills the date edits and the data set behind the grid; a search refills that
 * data set from the edits. Conversion reads the ticked rows back from it, hands them to
 * ConvertSalesLines and then repeats the search, so the edits decide which lines are listed
 * afterwards.
 */
#include "stock/production/planning/TfrmAutoCreatePlan.h"

#include <QDate>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/dbhelpers/DbHelpers.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "platform/grid/DataGridView.h"
#include "stock/production/planning/Planning.h"
#include "stock/production/planning/PlanningProcedures.h"
#include "stock/production/planning/PlanningWidgets.h"

namespace lumora::stock::production::planning {

TfrmAutoCreatePlan::TfrmAutoCreatePlan(const forms::FormContext& context, QWidget* parent)
    : TfrmRootDialog(context, parent)
{
    setObjectName(QStringLiteral("frmAutoCreatePlan"));
    setWindowTitle(QStringLiteral("销售订单转生产主计划单"));
    resize(900, 500);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    layout->addLayout(bar);
    bgtBeginDate = makeEdit(this, bar, "bgtBeginDate", "送货日期");
    dbtEndDate = makeEdit(this, bar, "dbtEndDate", "至");
    suiEdtOrder = makeEdit(this, bar, "suiEdtOrder", "单据编号");
    suiEdtGoodsCode = makeEdit(this, bar, "suiEdtGoodsCode", "商品编号");
    suiButton1 = makeButton(this, bar, "suiButton1", "查询");
    // The two added columns hold the quantity to plan and the finish date; suiButton2Click reads
    // both back from dtsAutoPlan by these field names.
    dbgAutoPlan = makeGrid(this, "dbgAutoPlan", dtsAutoPlan,
                           SalesOrderLineColumns() + QList<Column>{{"PQuantity", "计划生产数", 80, true}, {"FinishDate", "完工日期", 90, true}});
    layout->addWidget(dbgAutoPlan, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    suiButton2 = makeButton(this, buttons, "suiButton2", "转成主生产计划单");
    suiButton3 = makeButton(this, buttons, "suiButton3", "取 消");
    layout->addLayout(buttons);
    connect(suiButton1, &QPushButton::clicked, this, [this] { suiButton1Click(); });
    connect(suiButton2, &QPushButton::clicked, this, [this] { suiButton2Click(); });
    connect(suiButton3, &QPushButton::clicked, this, [this] { suiButton3Click(); });
}

void TfrmAutoCreatePlan::FormShow()
{
    TfrmRootDialog::FormShow();
    // The day comes from the server, not from the workstation's clock. The first list runs from
    // that day to 360 days later, with no order or goods filter.
    const QDate today = GetServerTime(connection()).date();
    bgtBeginDate->setText(today.toString(Qt::ISODate));
    dbtEndDate->setText(today.addDays(360).toString(Qt::ISODate));
    OpenSalesLinesToPlan(dtsAutoPlan, connection(), today, today.addDays(360));
}

void TfrmAutoCreatePlan::suiButton1Click()
{
    const QDate begin = QDate::fromString(bgtBeginDate->text().trimmed(), Qt::ISODate);
    const QDate end = QDate::fromString(dbtEndDate->text().trimmed(), Qt::ISODate);
    // Both dates must be full ISO text: 2024-05-01 passes, 2024-5-1 does not. On a bad date the
    // current list stays as it is.
    if (!begin.isValid() || !end.isValid()) {
        ShowInfo(TranslatePieces({QStringLiteral("请选择"), QStringLiteral("【"), QStringLiteral("送货日期"), QStringLiteral("】")}));
        return;
    }
    OpenSalesLinesToPlan(dtsAutoPlan, connection(), begin, end, suiEdtOrder->text().trimmed(), suiEdtGoodsCode->text().trimmed());
}

void TfrmAutoCreatePlan::suiButton2Click()
{
    if (!dtsAutoPlan.isActive() || dtsAutoPlan.isEmpty())
        return;
    dtsAutoPlan.checkBrowseMode();
    QList<SalesLinePlan> lines;
    for (dtsAutoPlan.first(); !dtsAutoPlan.eof(); dtsAutoPlan.next()) {
        // The values follow the field order of SalesLinePlan. Quantity and PQuantity are both
        // doubles side by side, so swapping them would compile without notice.
        if (ticked(dtsAutoPlan))
            lines.append({dtsAutoPlan.value(QStringLiteral("OrderNo")).toString(), dtsAutoPlan.value(QStringLiteral("SerialNo")).toInt(),
                          dtsAutoPlan.value(QStringLiteral("GoodsNo")).toString(), dtsAutoPlan.value(QStringLiteral("Quantity")).toDouble(),
                          dtsAutoPlan.value(QStringLiteral("PQuantity")).toDouble(), dtsAutoPlan.value(QStringLiteral("FinishDate")).toString()});
    }
    const ConversionOutcome outcome =
        ConvertSalesLines(connection(), context().AccountOptions, context().SessionUser.UserName, lines, GetServerTime(connection()));
    QString message = TranslatePieces({QStringLiteral("转主计划单"), QStringLiteral("完毕"), QStringLiteral("！")});
    // Lines fail one by one, so the count can be above 0 while other lines did become plans. Of
    // the reasons, just the first is shown.
    if (outcome.failed > 0)
        message += QStringLiteral(" ") + Translate("失败") + Translate("：") + QString::number(outcome.failed) + Translate("，") + Translate("出错原因")
                   + Translate("：") + Translate(outcome.firstReason);
    ShowInfo(message);
    // Runs the search again with what the edits hold now, so the list reflects the plans just
    // made.
    suiButton1Click();
}

void TfrmAutoCreatePlan::suiButton3Click()
{
    reject();
}

} // namespace lumora::stock::production::planning
