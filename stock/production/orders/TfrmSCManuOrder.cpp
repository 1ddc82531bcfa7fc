#include "stock/production/orders/TfrmSCManuOrder.h"

#include <QSqlQuery>
#include <QToolButton>

#include "documents/picklist/TfrmRootSelectOrder.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/db/Connection.h"
#include "stock/production/orders/ProductionOrders.h"

namespace lumora::stock::production {

namespace {

// The plans an order may take from: approved, not stopped, with a quantity left to make.
const QString kOpenPlans = QStringLiteral(" a.Quantity>COALESCE(a.ManuQuantity,0) And a.CheckFlag=1 And COALESCE(a.StopFlag,0)=0 ");

} // namespace

TfrmSCManuOrder::TfrmSCManuOrder(const forms::FormContext& context, QWidget* parent)
    : TfrmProductDocument(context, SCManuOrderType(), ProductSection{1,
                                                                     QStringLiteral("生产数量"),
                                                                     {QStringLiteral("【"), QStringLiteral("成品数量"), QStringLiteral("】"),
                                                                      QStringLiteral("不能为0"), QStringLiteral("！")}},
                          parent)
{
    btAA->setText(QStringLiteral("完工"));
    btBB->setText(QStringLiteral("主生产计划"));
    for (QToolButton* button : {btAA, btBB})
        button->setVisible(true);
    // The first button completes the order here; the import it runs on other documents is not offered.
    disconnect(btAA, &QToolButton::clicked, this, nullptr);
    connect(btAA, &QToolButton::clicked, this, [this] { btAAClick(); });
    connect(btBB, &QToolButton::clicked, this, [this] { btBBClick(); });
}

void TfrmSCManuOrder::btAAClick()
{
    if (!dtsMain.isActive() || dtsMain.isEmpty())
        return;
    // An order being entered or edited is not approved, whatever is stored under its number; the
    // input stays as it is.
    if (bSave->isEnabled()) {
        ShowInfo(Translate("该单未审核"));
        return;
    }
    // The stored row decides, before the question and again in the update: another workstation
    // may have changed it meanwhile.
    const QString orderNo = dtsMain.value(QStringLiteral("OrderNo")).toString();
    QString refused = ManuFinishRefusal(connection(), orderNo);
    if (refused.isEmpty()) {
        if (AskYesNo(Translate("确实要做完工处理吗？")) != ui::MessageResultYes)
            return;
        refused = SetManuFinished(connection(), orderNo);
    }
    if (!refused.isEmpty()) {
        ShowInfo(Translate(refused));
        return;
    }
    RefreshOrder();
}

void TfrmSCManuOrder::btBBClick()
{
    if (!bSave->isEnabled()) {
        ShowInfo(Translate("单据不在编辑状态"));
        return;
    }
    const QString planNo = documents::SelectOrderNo(QStringLiteral("TfrmSelectSCMPlan"), context(), this, kOpenPlans, true);
    if (planNo.isEmpty())
        return;
    QSqlQuery plan = connection().exec(
        QStringLiteral("SELECT a.GoodsNo, g.GoodsCode, g.GoodsName, g.Model, g.BaseUnit, a.FinishDate, "
                       "a.Quantity-COALESCE(a.ManuQuantity,0) FROM SCMPlan a LEFT JOIN JBGoods g ON a.GoodsNo=g.GoodsNo WHERE a.OrderNo=?"),
        {planNo});
    if (!plan.next())
        return;
    const QString goodsNo = plan.value(0).toString();
    const double left = plan.value(6).toDouble();
    {
        const data::ChangeEventsDetached held(dtsMain, {QStringLiteral("GoodsName")});
        if (dtsMain.state() == data::DataSetState::Browse)
            dtsMain.edit();
        dtsMain.setValue(QStringLiteral("GoodsNo"), goodsNo);
        dtsMain.setValue(QStringLiteral("GoodsCode"), plan.value(1));
        dtsMain.setValue(QStringLiteral("GoodsName"), plan.value(2));
        dtsMain.setValue(QStringLiteral("Model"), plan.value(3));
        dtsMain.setValue(QStringLiteral("BaseUnit"), plan.value(4));
        dtsMain.setValue(QStringLiteral("EndDate"), plan.value(5));
        dtsMain.setValue(QStringLiteral("MPlanOrderNo"), planNo);
        // The quantity left rescales the lines shown, which the plan's materials then replace.
        dtsMain.setValue(QStringLiteral("Quantity"), left);
    }
    QList<ComponentRow> components = ReadComponents(connection(), goodsNo);
    for (ComponentRow& component : components)
        component.quantity *= left;
    LoadComponents(components);
    dblMasterOldQty = left;
}

} // namespace lumora::stock::production
