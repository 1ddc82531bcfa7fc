#include "trade/returns/TfrmReturnOrder.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "documents/picklist/TfrmRootSelectOrder.h"
#include "documents/state/DocumentState.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/grid/FieldBinder.h"
#include "trade/returns/ReturnOrderService.h"

namespace lumora::trade {

namespace {

QString sideName(const ReturnOrderKind& kind, const char* purchase, const char* sales)
{
    return QLatin1String(kind.trade->purchase() ? purchase : sales);
}

} // namespace

TfrmReturnOrder::TfrmReturnOrder(const forms::FormContext& context, const ReturnOrderKind& kind, QWidget* parent)
    : TfrmRootOrderBill(context, parent)
    , m_kind(kind)
{
    setObjectName(kind.moduleNo);
    setWindowTitle(kind.caption);
    Label11->setText(kind.caption);
    strMDataSQL = kind.headerDataNo;
    strDDataSQL = kind.lineDataNo;
    strMTableName = kind.headerTable;
    strDTableName = kind.lineTable;
    strJBBillName = kind.counter;
    strSelectClass = kind.querySelectClass;
    strSelectWhere = QStringLiteral(" COALESCE(a.StopFlag,0)=0 ");
    slstFieldNames = kind.footerFields;
    redCopyColumns = kind.redCopy;

    const bool purchase = kind.trade->purchase();
    auto* grid = qobject_cast<QGridLayout*>(pnlHeaderFields->layout());
    const auto label = [this](const char* name, const QString& caption) {
        auto* l = new QLabel(caption, pnlHeaderFields);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    const auto edit = [this](const QString& name, const QString& field, int tag) {
        auto* e = new QLineEdit(pnlHeaderFields);
        e->setObjectName(name);
        if (tag)
            e->setProperty("Tag", tag);
        dsMain->bind(e, field);
        return e;
    };
    const auto button = [this](const QString& name, int tag, const QString& text = QStringLiteral("...")) {
        auto* b = new QPushButton(text, pnlHeaderFields);
        b->setObjectName(name);
        b->setMaximumWidth(40);
        if (tag)
            b->setProperty("Tag", tag);
        return b;
    };
    const auto place = [grid](int row, int column, QLabel* l, QLineEdit* e, QPushButton* b) {
        auto* box = new QHBoxLayout;
        box->setSpacing(1);
        box->addWidget(e, 1);
        if (b)
            box->addWidget(b);
        grid->addWidget(l, row, column * 2);
        grid->addLayout(box, row, column * 2 + 1);
    };

    lblPartner = label("lblPartner", purchase ? QStringLiteral("供应商") : QStringLiteral("客    户"));
    suidbPartner = edit(sideName(kind, "suidbSupplier", "suidbClient"), kind.trade->partnerNameColumn, kind.trade->partnerLookupTag);
    btPartner = button(sideName(kind, "btSupplier", "btClient"), kind.trade->partnerLookupTag);
    lblDepartment = label("lblDepartment", purchase ? QStringLiteral("部  门") : QStringLiteral("部    门"));
    suidbDepartment = edit(QStringLiteral("suidbDepartment"), QStringLiteral("DepartmentName"), 5);
    btDepartment = button(QStringLiteral("btDepartment"), 5);
    lblStoreName = label("lblStoreName", QStringLiteral("仓  库"));
    suidbStoreName = edit(QStringLiteral("suidbStoreName"), QStringLiteral("StoreName"), 3);
    btStoreName = button(QStringLiteral("btStoreName"), 3);
    lblCounterMan = label("lblCounterMan", QStringLiteral("业务员"));
    suidbCounterMan = edit(QStringLiteral("suidbCounterMan"), QStringLiteral("EmployeeName"), 6);
    btCounterMan = button(sideName(kind, "btCounterMan", "btsuiCounbterMan"), 6);
    lblOrder = label("lblOrder", QStringLiteral("订单号"));
    suidbOrder = edit(sideName(kind, "suidbBuyOrder", "suidbSaleOrder"), QStringLiteral("ReturnOrderNo"), 0);
    dsMain->setControlReadOnly(suidbOrder, true);
    bt = button(QStringLiteral("bt"), 0, QStringLiteral("......."));
    lblMemo = label("lblMemo", purchase ? QStringLiteral("备  注") : QStringLiteral("备    注"));
    suidbMemo = edit(QStringLiteral("suidbMemo"), QStringLiteral("Memo"), 0);
    place(0, 0, lblPartner, suidbPartner, btPartner);
    place(0, 1, lblDepartment, suidbDepartment, btDepartment);
    place(0, 2, lblStoreName, suidbStoreName, btStoreName);
    place(1, 0, lblCounterMan, suidbCounterMan, btCounterMan);
    place(1, 1, lblOrder, suidbOrder, bt);
    place(1, 2, lblMemo, suidbMemo, nullptr);

    lblPreAmount = label("lblPreAmount", purchase ? QStringLiteral("预付金额") : QStringLiteral("预收金额"));
    suidbPreAmount = edit(QStringLiteral("suidbPreAmount"), QStringLiteral("PreAmount"), 0);
    lblRePayType = label("lblRePayType", QStringLiteral("结算帐户"));
    suidbRePayType = edit(QStringLiteral("suidbRePayType"), QStringLiteral("RePayName"), 4);
    btSelectRePay = button(QStringLiteral("btSelectRePay"), 4);
    for (QWidget* w : std::initializer_list<QWidget*>{lblPreAmount, suidbPreAmount, lblRePayType, suidbRePayType, btSelectRePay})
        w->setEnabled(false);
    grbSelectType = new QGroupBox(pnlHeaderFields);
    grbSelectType->setObjectName(QStringLiteral("grbSelectType"));
    auto* settle = new QHBoxLayout(grbSelectType);
    const auto box = [this](const char* name, const QString& caption) {
        auto* b = new QCheckBox(caption, grbSelectType);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    chkSelectStore = box("chkSelectStore", QStringLiteral("清货"));
    chkSelectPay = box("chkSelectPay", kind.prepaidWord);
    chkSelectPayNStore = box("chkSelectPayNStore", QStringLiteral("货款结清"));
    for (QCheckBox* b : {chkSelectStore, chkSelectPay, chkSelectPayNStore})
        settle->addWidget(b);
    place(2, 0, lblPreAmount, suidbPreAmount, nullptr);
    place(2, 1, lblRePayType, suidbRePayType, btSelectRePay);
    grid->addWidget(grbSelectType, 2, 4, 1, 2);

    connect(bt, &QPushButton::clicked, this, [this] { btClick(); });
}

void TfrmReturnOrder::dtsMainAfterOpen()
{
    TfrmRootOrderBill::dtsMainAfterOpen();
    SyncSettleTypeBoxes();
    if (data::Field* flag = dtsMain.findField(QStringLiteral("SettleTypeFlag")))
        flag->setOnChange([this](data::Field&) { SyncSettleTypeBoxes(); });
}

void TfrmReturnOrder::ValidateOrder(data::DataSet& header, data::DataSet& lines, QString& error)
{
    error = ReturnOrderCheck(m_kind, header, lines);
    if (!error.isEmpty())
        ShowError(error);
}

void TfrmReturnOrder::SaveOrder(int, QString& error)
{
    SaveOrderSteps(QStringLiteral("GoodsNo"), m_kind.totals, error);
}

void TfrmReturnOrder::DeleteOrderData(const QString& orderNo, int)
{
    documents::DeleteOrderRows(connection(), m_kind.headerTable, m_kind.lineTable, orderNo, QStringLiteral("OrderNo"));
}

void TfrmReturnOrder::CheckOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = CheckOrderSteps(ReturnApprovePostings(m_kind, context().AccountOptions));
}

void TfrmReturnOrder::RedOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = RedOrderSteps(ReturnRedPostings(m_kind, context().AccountOptions));
}

void TfrmReturnOrder::UnCheckOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = UnCheckOrderSteps(ReturnUnApprovePostings(m_kind));
}

void TfrmReturnOrder::btClick()
{
    // A saved document keeps its entry mode until another action: only one being entered counts.
    if (editMode() != 1 || !bSave->isEnabled()) {
        ShowError(Translate("单据不是新增单据，不能选单号"));
        return;
    }
    const auto entered = [this](const QString& name) {
        const data::Field* field = dtsMain.isActive() ? dtsMain.findField(name) : nullptr;
        return field && !dtsMain.isEmpty() && !field->isNull() ? field->asString() : QString();
    };
    const QString where = SourceOrderWhere(m_kind, entered(m_kind.trade->partnerColumn), entered(QStringLiteral("StoreNo")));
    const QString number = documents::SelectOrderNo(m_kind.sourceSelectClass, context(), this, where, true);
    if (!number.isEmpty())
        LoadSourceOrder(number);
}

void TfrmReturnOrder::LoadSourceOrder(const QString& orderNo)
{
    SourceLoad load;
    {
        // Copying runs no lookup and no line recalculation.
        data::ChangeEventsDetached header(dtsMain, {m_kind.trade->partnerNameColumn, QStringLiteral("StoreName"),
                                                    QStringLiteral("DepartmentName"), QStringLiteral("EmployeeName")});
        data::ChangeEventsDetached lines(dtsDetail, {QStringLiteral("GoodsCode"), QStringLiteral("GoodsName"), QStringLiteral("OrigPrice"),
                                                     QStringLiteral("Price"), QStringLiteral("UnitPrice"), QStringLiteral("UnitQuantity"),
                                                     QStringLiteral("Unit"), QStringLiteral("DisCount"), QStringLiteral("TaxRate"),
                                                     QStringLiteral("TaxAmount"), QStringLiteral("Quantity"), m_kind.trade->amountColumn,
                                                     QStringLiteral("Amount")});
        data::ControlsDisabled controls(dtsDetail);
        data::DeleteAllRows(dtsDetail);
        intSeria = 0;
        load = trade::LoadSourceOrder(connection(), m_kind, orderNo, dtsMain, dtsDetail);
        // New lines continue after the highest number the order's lines brought.
        intSeria = static_cast<int>(data::MaxIntInDataSet(dtsDetail, QStringLiteral("SerialNo")));
        data::AppendBlankRows(dtsDetail, m_kind.blankLinesAfterLoad);
        dtsDetail.first();
    }
    if (load.orderFound && load.lineCount == 0)
        ShowInfo(Translate(m_kind.nothingToReturn) + (m_kind.trade->sales() ? Translate("！") : QString()));
}

TfrmBuyReturnOrder::TfrmBuyReturnOrder(const forms::FormContext& context, QWidget* parent)
    : TfrmReturnOrder(context, PurchaseReturnKind(), parent)
{
}

TfrmSaleReturnOrder::TfrmSaleReturnOrder(const forms::FormContext& context, QWidget* parent)
    : TfrmReturnOrder(context, SalesReturnKind(), parent)
{
}

} // namespace lumora::trade
