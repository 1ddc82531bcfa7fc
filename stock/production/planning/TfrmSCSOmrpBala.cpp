/*
 * Walks the operator through three pages: ticking sales-order lines, looking over the proposals
 * worked out from them, and confirming. suiBtNextClick balances the lines under m_run and keeps
 * the result in m_suggestions, with a display copy in dtsSCSuggest; suiButton1Click hands
 * m_suggestions and the ticks to ConfirmConsolidation. The last page is reached through the
 * second, and going forward from the first balances afresh, so the proposals confirmed belong to
 * the ticks they were worked out from. The destructor discards a run that was not confirmed.
 */
#include "stock/production/planning/TfrmSCSOmrpBala.h"

#include <QCheckBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QUuid>
#include <QVBoxLayout>

#include "framework/lookups/Lookups.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "platform/grid/DataGridView.h"
#include "stock/production/planning/Planning.h"
#include "stock/production/planning/PlanningProcedures.h"
#include "stock/production/planning/PlanningWidgets.h"
#include "stock/production/planning/TfrmQrySCRequery.h"

namespace lumora::stock::production::planning {

// The run key is a fresh UUID made once per dialog, so two open dialogs have separate keys, while
// balancing again in the same dialog reuses its own. The connection is dereferenced in the
// initialiser list, so the context must carry one.
TfrmSCSOmrpBala::TfrmSCSOmrpBala(const forms::FormContext& context, QWidget* parent)
    : TfrmRootDialog(context, parent)
    , m_run(*context.connection, QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    setObjectName(QStringLiteral("frmSCSOmrpBala"));
    setWindowTitle(QStringLiteral("销售订单需求整合"));
    resize(900, 520);
    auto* layout = new QVBoxLayout(this);
    PageCntrol1 = new QStackedWidget(this);
    PageCntrol1->setObjectName(QStringLiteral("PageCntrol1"));
    layout->addWidget(PageCntrol1);

    tbSelectOrder = new QWidget(PageCntrol1);
    tbSelectOrder->setObjectName(QStringLiteral("tbSelectOrder"));
    auto* first = new QVBoxLayout(tbSelectOrder);
    first->addWidget(new QLabel(QStringLiteral("选择销售订单"), tbSelectOrder));
    dbgAutoPlan = makeGrid(tbSelectOrder, "dbgAutoPlan", dtsAutoPlan,
                           SalesOrderLineColumns());
    first->addWidget(dbgAutoPlan, 1);
    auto* firstButtons = new QHBoxLayout;
    suiChkIsSave = new QCheckBox(QStringLiteral("考虑安全库存"), tbSelectOrder);
    suiChkIsSave->setObjectName(QStringLiteral("suiChkIsSave"));
    firstButtons->addWidget(suiChkIsSave);
    spbtSelectAll = makeButton(tbSelectOrder, firstButtons, "spbtSelectAll", "全  选");
    spbtClear = makeButton(tbSelectOrder, firstButtons, "spbtClear", "全 清");
    firstButtons->addStretch();
    suiBtNext = makeButton(tbSelectOrder, firstButtons, "suiBtNext", "下一步");
    suiBtCancel = makeButton(tbSelectOrder, firstButtons, "suiBtCancel", "取消");
    first->addLayout(firstButtons);
    PageCntrol1->addWidget(tbSelectOrder);

    tbMrpPlanOrder = new QWidget(PageCntrol1);
    tbMrpPlanOrder->setObjectName(QStringLiteral("tbMrpPlanOrder"));
    auto* second = new QVBoxLayout(tbMrpPlanOrder);
    second->addWidget(new QLabel(QStringLiteral("新增生产建议"), tbMrpPlanOrder));
    DBGridEh1 = makeGrid(tbMrpPlanOrder, "DBGridEh1", dtsSCSuggest,
                         {{"WorkDate", "需求日期", 130, false},
                          {"GoodsCode", "商品编号", 90, false},
                          {"GoodsName", "商品名称", 160, false},
                          {"Model", "规格", 80, false},
                          {"BaseUnit", "单位", 50, false},
                          {"Quantity", "数量", 80, false}});
    second->addWidget(DBGridEh1, 1);
    auto* secondButtons = new QHBoxLayout;
    suiButton4 = makeButton(tbMrpPlanOrder, secondButtons, "suiButton4", "整合查询");
    secondButtons->addStretch();
    suibtPre = makeButton(tbMrpPlanOrder, secondButtons, "suibtPre", "上一步");
    suiBtMrpNext = makeButton(tbMrpPlanOrder, secondButtons, "suiBtMrpNext", "下一步");
    suibtMrpCancel = makeButton(tbMrpPlanOrder, secondButtons, "suibtMrpCancel", "取消");
    second->addLayout(secondButtons);
    PageCntrol1->addWidget(tbMrpPlanOrder);

    tbOK = new QWidget(PageCntrol1);
    tbOK->setObjectName(QStringLiteral("tbOK"));
    auto* third = new QVBoxLayout(tbOK);
    for (const char* note : {"销售订单整合确认：", "1、整合后自动生成主生产计划单，开始计划生产。", "2、整合后销售订单将标记已整合，并不可以再整合。",
                             "3、整合后的商品可以在“需求整合查询”中查询其推算库存情况与明细数据。"}) {
        auto* label = new QLabel(QString::fromUtf8(note), tbOK);
        label->setWordWrap(true);
        third->addWidget(label);
    }
    third->addStretch();
    auto* thirdButtons = new QHBoxLayout;
    thirdButtons->addStretch();
    suiButton3 = makeButton(tbOK, thirdButtons, "suiButton3", "上一步");
    suiButton1 = makeButton(tbOK, thirdButtons, "suiButton1", "确  认");
    third->addLayout(thirdButtons);
    PageCntrol1->addWidget(tbOK);

    // Gives the second grid its fields before anything is balanced. suiBtNextClick reopens the
    // dataset with the same list; keep both alike, and keep the names used by the columns of
    // DBGridEh1.
    dtsSCSuggest.openLocal({{QStringLiteral("GoodsNo")},
                            {QStringLiteral("WorkDate")},
                            {QStringLiteral("GoodsCode")},
                            {QStringLiteral("GoodsName")},
                            {QStringLiteral("Model")},
                            {QStringLiteral("BaseUnit")},
                            {QStringLiteral("Quantity"), data::FieldType::Double}});

    connect(spbtSelectAll, &QPushButton::clicked, this, [this] { spbtSelectAllClick(); });
    connect(spbtClear, &QPushButton::clicked, this, [this] { spbtClearClick(); });
    connect(suiBtNext, &QPushButton::clicked, this, [this] { suiBtNextClick(); });
    connect(suiBtCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(suibtMrpCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Going back only changes the page: the run and m_suggestions stay as they are until
    // suiBtNextClick balances again.
    connect(suibtPre, &QPushButton::clicked, this, [this] { PageCntrol1->setCurrentWidget(tbSelectOrder); });
    connect(suiButton3, &QPushButton::clicked, this, [this] { PageCntrol1->setCurrentWidget(tbMrpPlanOrder); });
    connect(suiButton4, &QPushButton::clicked, this, [this] { suiButton4Click(); });
    connect(suiBtMrpNext, &QPushButton::clicked, this, [this] { suiBtMrpNextClick(); });
    connect(suiButton1, &QPushButton::clicked, this, [this] { suiButton1Click(); });
}

TfrmSCSOmrpBala::~TfrmSCSOmrpBala()
{
    // An unconfirmed run leaves nothing behind; a confirmed one has nothing left to forget.
    try {
        // Destructors are noexcept by default, so an exception escaping from here would end the
        // program. Cancelling only hides the dialog through reject; the discard happens when the
        // object is destroyed.
        m_run.Discard();
    } catch (const std::exception&) {
        // The connection is gone: its rows go with the next run of the goods.
    }
}

void TfrmSCSOmrpBala::FormShow()
{
    TfrmRootDialog::FormShow();
    // The range is wide enough to act as no limit in practice: with a server date of 2024-01-01 it
    // runs from 1899-01-01 to 2033-12-29. The upper end follows the server's clock, so a wrong
    // date on the workstation does not shift it.
    OpenSalesLinesToPlan(dtsAutoPlan, connection(), QDate(1899, 1, 1), GetServerTime(connection()).date().addDays(3650));
    suiChkIsSave->setChecked(false);
    PageCntrol1->setCurrentWidget(tbSelectOrder);
}

void TfrmSCSOmrpBala::setAllChosen(int value)
{
    setEveryRow(dtsAutoPlan, QStringLiteral("btSelect"), value);
}

void TfrmSCSOmrpBala::spbtSelectAllClick()
{
    setAllChosen(1);
}

void TfrmSCSOmrpBala::spbtClearClick()
{
    setAllChosen(0);
}

// Returns the unticked lines as well, with their flag false, so a caller must look at the flag and
// not at the length of the list. Rows are read by index, which leaves the grid's current row where
// it is.
QList<ChosenLine> TfrmSCSOmrpBala::chosenLines() const
{
    QList<ChosenLine> lines;
    for (int row = 0; row < dtsAutoPlan.recordCount(); ++row)
        lines.append({dtsAutoPlan.valueAt(row, dtsAutoPlan.fieldIndex(QStringLiteral("OrderNo"))).toString(),
                      dtsAutoPlan.valueAt(row, dtsAutoPlan.fieldIndex(QStringLiteral("GoodsNo"))).toString(),
                      dtsAutoPlan.valueAt(row, dtsAutoPlan.fieldIndex(QStringLiteral("btSelect"))).toInt() != 0});
    return lines;
}

void TfrmSCSOmrpBala::suiBtNextClick()
{
    if (!dtsAutoPlan.isActive())
        return;
    // Settles an edit still open in the grid before the ticks are read, so that the box clicked
    // last is taken into account.
    dtsAutoPlan.checkBrowseMode();
    try {
        // If this throws, m_suggestions keeps its former value and the first page stays in front,
        // so older proposals cannot be carried on to the confirmation from here.
        m_suggestions = RunConsolidation(m_run, chosenLines(), suiChkIsSave->isChecked(), GetServerTime(connection()));
    } catch (const std::exception& error) {
        ShowError(TranslatePieces({QStringLiteral("【"), QStringLiteral("销售订单"), QStringLiteral("】"), QStringLiteral("整合"), QStringLiteral("失败"),
                                   QStringLiteral("！"), QStringLiteral("出错原因"), QStringLiteral("：")})
                  + failureText(error));
        return;
    }
    dtsSCSuggest.openLocal({{QStringLiteral("GoodsNo")},
                            {QStringLiteral("WorkDate")},
                            {QStringLiteral("GoodsCode")},
                            {QStringLiteral("GoodsName")},
                            {QStringLiteral("Model")},
                            {QStringLiteral("BaseUnit")},
                            {QStringLiteral("Quantity"), data::FieldType::Double}});
    for (const Suggestion& suggestion : m_suggestions) {
        dtsSCSuggest.append();
        dtsSCSuggest.setValue(QStringLiteral("GoodsNo"), suggestion.goodsNo);
        dtsSCSuggest.setValue(QStringLiteral("WorkDate"), suggestion.workDate);
        dtsSCSuggest.setValue(QStringLiteral("Quantity"), suggestion.quantity);
        // The names are the same in JBGoods and in the dataset, so one variable serves both. Each
        // proposal costs four lookups: 50 proposals make 200 calls.
        for (const char* field : {"GoodsCode", "GoodsName", "Model", "BaseUnit"})
            dtsSCSuggest.setValue(QLatin1String(field),
                                  LookupFieldValue(connection(), QStringLiteral("JBGoods"), QStringLiteral("GoodsNo"), QLatin1String(field), suggestion.goodsNo));
        dtsSCSuggest.post();
    }
    // suiButton4Click works on the current row, so the cursor is put on the first proposal instead
    // of the one appended last.
    dtsSCSuggest.first();
    PageCntrol1->setCurrentWidget(tbMrpPlanOrder);
}

void TfrmSCSOmrpBala::suiButton4Click()
{
    // With no proposals there is no current row to take a goods code from.
    if (dtsSCSuggest.isEmpty())
        return;
    TfrmQrySCRequery projection(context(), this);
    // Replaces the form's default of 1. Together with the run key it limits the detail rows to
    // those of this run whose IsZhenghe is 0 or null.
    projection.intIsZhenghe = 0;
    projection.strRunKey = m_run.runKey();
    projection.suiEdtGoodsCode->setText(dtsSCSuggest.value(QStringLiteral("GoodsCode")).toString());
    // These members must be set before exec, because FormShow reads blnClick and starts the query
    // with them. The name edit stays empty, so the goods is found by its code.
    projection.blnClick = true;
    projection.exec();
}

void TfrmSCSOmrpBala::suiBtMrpNextClick()
{
    // Nothing is written on this step; the plans are made when suiButton1Click confirms.
    PageCntrol1->setCurrentWidget(tbOK);
}

void TfrmSCSOmrpBala::suiButton1Click()
{
    // Read again from the grid, yet equal to the ticks that were balanced: the grid is on the
    // first page, and the way from there back to this button leads through suiBtNextClick.
    const QList<ChosenLine> lines = chosenLines();
    try {
        ConfirmConsolidation(m_run, context().AccountOptions, context().SessionUser.UserName, m_suggestions, lines,
                             GetServerTime(connection()));
    } catch (const std::exception& error) {
        // The dialog stays open with m_suggestions untouched, so the operator can press the button
        // again or go back.
        ShowError(Translate("整合失败！原因：") + failureText(error));
        return;
    }
    m_suggestions.clear();
    // Confirming with no line ticked is not refused: ConfirmConsolidation is called all the same,
    // only the message differs, and the dialog closes as accepted either way.
    if (AnyLineChosen(lines))
        ShowInfo(TranslatePieces({QStringLiteral("整合"), QStringLiteral("成功"), QStringLiteral("！")}));
    else
        ShowInfo(TranslatePieces({QStringLiteral("没有整合任何销售订单"), QStringLiteral("！")}));
    accept();
}

} // namespace lumora::stock::production::planning
