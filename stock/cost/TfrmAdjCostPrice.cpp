/*
 * Tells the user what a cost recalculation changes and runs it once confirmed. The start button
 * checks for an administrator, asks, and calls RecalculateCostPrices with a callback that steps a
 * progress window. An exception from that call is kept as text and shown after the progress window
 * is gone.
 */
#include "stock/cost/TfrmAdjCostPrice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

#include "documents/state/DocumentState.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/progress/ProgressForm.h"
#include "framework/rights/Rights.h"
#include "framework/translation/Translate.h"
#include "platform/ui/MessageService.h"
#include "stock/cost/CostRecalculation.h"

namespace lumora::stock {

TfrmAdjCostPrice::TfrmAdjCostPrice(const forms::FormContext& context, QWidget* parent)
    : TfrmRootDialog(context, parent)
{
    setObjectName(QStringLiteral("frmAdjCostPrice"));
    setWindowTitle(QStringLiteral("重算成本"));
    auto* layout = new QVBoxLayout(this);
    lblNotice = new QLabel(QStringLiteral("注意:"), this);
    layout->addWidget(lblNotice);
    for (const char* point : {"重算成本之后，系统将对所有的商品的成本重新核算。所有的商品的成本将更新，请确认。",
                              "重算成本之后，所有销售单、零售单的商品成本将更新为最新成本价与成本金额。",
                              "重算成本后，所有商品的销售毛利与利润重新核算"}) {
        auto* label = new QLabel(QString::fromUtf8(point), this);
        label->setWordWrap(true);
        layout->addWidget(label);
        // Each pass overwrites the pointer, so lblPoints ends up on the last paragraph; the dialog
        // owns all of the labels as their parent.
        lblPoints = label;
    }
    auto* buttons = new QHBoxLayout;
    suiButton1 = new QPushButton(QStringLiteral("开始重算"), this);
    suiButton1->setObjectName(QStringLiteral("suiButton1"));
    suiButton2 = new QPushButton(QStringLiteral("取消"), this);
    suiButton2->setObjectName(QStringLiteral("suiButton2"));
    buttons->addStretch();
    buttons->addWidget(suiButton1);
    buttons->addWidget(suiButton2);
    layout->addLayout(buttons);
    connect(suiButton1, &QPushButton::clicked, this, [this] { suiButton1Click(); });
    connect(suiButton2, &QPushButton::clicked, this, [this] { suiButton2Click(); });
}

void TfrmAdjCostPrice::suiButton1Click()
{
    // RecalculateCostPrices makes the same check itself; making it here first spares a user who
    // would be refused the confirmation question.
    if (!IsSystemAdmin(connection(), context().SessionUser.UserCode)) {
        ShowInfo(Translate("对不起，只有系统管理员有该权限！"));
        return;
    }
    if (AskYesNo(Translate("重算成本后将更新为最新成本，旧成本将无法恢复！") + Translate("是否需要继续？")) != ui::MessageResultYes)
        return;
    QString failure;
    {
        // The inner block destroys the progress window before the outcome is shown. Deleting it
        // here does not clash with its parent, since a Qt child removes itself from its parent
        // when destroyed.
        auto progress = std::make_unique<TfrmProgressForm>(this);
        progress->show();
        // Draws the window at once: the recalculation is called straight from this handler, before
        // control returns to the event loop that would otherwise paint it.
        progress->repaint();
        try {
            RecalculateCostPrices(connection(), context().SessionUser.UserCode, context().AccountOptions.StorageCountType,
                                  [&progress](int step) { progress->progressStep(step); });
        } catch (const documents::DocumentRefused& refused) {
            // A refusal carries a text meant for the user and is translated; the text of other
            // exceptions is shown as it comes.
            failure = Translate(refused.text());
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
    }
    if (failure.isEmpty())
        ShowInfo(TranslatePieces({QStringLiteral("重算成本"), QStringLiteral("完毕")}));
    else
        ShowError(TranslatePieces({QStringLiteral("重算成本"), QStringLiteral("失败"), QStringLiteral("！"), QStringLiteral("出错原因"), QStringLiteral("：")}) + failure);
}

void TfrmAdjCostPrice::suiButton2Click()
{
    close();
}

} // namespace lumora::stock
