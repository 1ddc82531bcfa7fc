#include "trade/orders/TfrmOrder.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

#include "documents/postings/stock/StateReads.h"
#include "documents/state/DocumentState.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "platform/dataset/DataSet.h"
#include "platform/grid/FieldBinder.h"
#include "trade/orders/OrderSteps.h"

namespace lumora::trade {

using namespace lumora::documents;

TfrmOrder::TfrmOrder(const forms::FormContext& context, const OrderKind& kind, QWidget* parent)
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
    strJBBillName = kind.counterKey;
    slstFieldNames = kind.footerFields;
    redCopyColumns = kind.redCopy;
    strSelectClass = kind.selectClass;
    // Stopped orders are not offered.
    strSelectWhere = QStringLiteral(" COALESCE(a.StopFlag,0)=0 ");
    buildHeader();
}

QLineEdit* TfrmOrder::lookupEdit(const char* name, int tag, const QString& field)
{
    auto* edit = new QLineEdit(pnlHeaderFields);
    edit->setObjectName(QLatin1String(name));
    if (tag > 0)
        edit->setProperty("Tag", tag);
    dsMain->bind(edit, field);
    return edit;
}

QPushButton* TfrmOrder::lookupButton(const char* name, int tag)
{
    auto* button = new QPushButton(QStringLiteral("......."), pnlHeaderFields);
    button->setObjectName(QLatin1String(name));
    button->setProperty("Tag", tag);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void TfrmOrder::buildHeader()
{
    const bool sales = m_kind.sales();
    auto* fields = new QWidget(pnlHeaderFields);
    auto* grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    pnlHeaderFields->layout()->addWidget(fields);
    const auto label = [fields](const QString& text, const char* name = nullptr) {
        auto* l = new QLabel(text, fields);
        if (name)
            l->setObjectName(QLatin1String(name));
        return l;
    };
    const auto withButton = [fields](QWidget* edit, QWidget* button) {
        auto* box = new QWidget(fields);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        edit->setParent(box);
        button->setParent(box);
        row->addWidget(edit, 1);
        row->addWidget(button);
        return box;
    };

    suidbPartner = lookupEdit(sales ? "suidbClient" : "suidbSupplier", m_kind.side->partnerLookupTag, m_kind.side->partnerNameColumn);
    btPartner = lookupButton(sales ? "btClient" : "btSupplier", m_kind.side->partnerLookupTag);
    suidbStoreName = lookupEdit("suidbStoreName", 3, QStringLiteral("StoreName"));
    btStoreName = lookupButton("btStoreName", 3);
    dbDtDeleryDate = new QDateEdit(fields);
    dbDtDeleryDate->setObjectName(QStringLiteral("dbDtDeleryDate"));
    dbDtDeleryDate->setCalendarPopup(true);
    dbDtDeleryDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dsMain->bind(dbDtDeleryDate, QStringLiteral("DeliveryDate"));
    suidbDepartment = lookupEdit("suidbDepartment", 5, QStringLiteral("DepartmentName"));
    btDepartment = lookupButton("btDepartment", 5);
    suidbCounterMan = lookupEdit("suidbCounterMan", 6, QStringLiteral("EmployeeName"));
    btCounterMan = lookupButton("btCounterMan", 6);
    suidbMemo = lookupEdit("suidbMemo", 0, QStringLiteral("Memo"));

    grid->addWidget(label(m_kind.partnerCaption), 0, 0);
    grid->addWidget(withButton(suidbPartner, btPartner), 0, 1);
    grid->addWidget(label(m_kind.storeCaption), 0, 2);
    grid->addWidget(withButton(suidbStoreName, btStoreName), 0, 3);
    grid->addWidget(label(m_kind.deliveryCaption), 0, 4);
    grid->addWidget(dbDtDeleryDate, 0, 5);
    grid->addWidget(label(QStringLiteral("部  门")), 1, 0);
    grid->addWidget(withButton(suidbDepartment, btDepartment), 1, 1);
    grid->addWidget(label(QStringLiteral("业务员")), 1, 2);
    grid->addWidget(withButton(suidbCounterMan, btCounterMan), 1, 3);
    grid->addWidget(label(QStringLiteral("备  注")), 1, 4);
    grid->addWidget(suidbMemo, 1, 5);

    grbSelectType = new QGroupBox(fields);
    grbSelectType->setObjectName(QStringLiteral("grbSelectType"));
    auto* boxes = new QHBoxLayout(grbSelectType);
    boxes->setContentsMargins(4, 0, 4, 0);
    const auto box = [this, boxes](const char* name, const QString& caption) {
        auto* b = new QCheckBox(caption, grbSelectType);
        b->setObjectName(QLatin1String(name));
        boxes->addWidget(b);
        return b;
    };
    chkSelectStore = box("chkSelectStore", m_kind.stockBoxCaption);
    chkSelectPay = box("chkSelectPay", m_kind.side->prepayWord);
    chkSelectPayNStore = box("chkSelectPayNStore", m_kind.payAndStockBoxCaption);
    lblPreAmount = label(m_kind.preAmountCaption, "lblPreAmount");
    suidbPreAmount = lookupEdit("suidbPreAmount", 0, QStringLiteral("PreAmount"));
    lblRePayType = label(m_kind.rePayCaption, "lblRePayType");
    suidbRePayType = lookupEdit("suidbRePayType", 4, QStringLiteral("RePayName"));
    btSelectRePay = lookupButton("btSelectRePay", 4);
    for (QWidget* w : {static_cast<QWidget*>(lblPreAmount), static_cast<QWidget*>(suidbPreAmount), static_cast<QWidget*>(lblRePayType),
                       static_cast<QWidget*>(suidbRePayType), static_cast<QWidget*>(btSelectRePay)})
        w->setEnabled(false);
    grid->addWidget(grbSelectType, 2, 0, 1, 2);
    grid->addWidget(lblPreAmount, 2, 2);
    grid->addWidget(suidbPreAmount, 2, 3);
    grid->addWidget(lblRePayType, 2, 4);
    grid->addWidget(withButton(suidbRePayType, btSelectRePay), 2, 5);

    if (sales) {
        auto* credit = new QWidget(fields);
        auto* row = new QHBoxLayout(credit);
        row->setContentsMargins(0, 0, 0, 0);
        const auto figure = [credit, row](const QString& caption, const char* name) {
            row->addWidget(new QLabel(caption, credit));
            auto* value = new QLabel(QStringLiteral("0"), credit);
            value->setObjectName(QLatin1String(name));
            row->addWidget(value);
            return value;
        };
        lblNeedRecive = figure(QStringLiteral("客户欠款"), "lblNeedRecive");
        lblMaxDay = figure(QStringLiteral("信用天数"), "lblMaxDay");
        lblMaxAmount = figure(QStringLiteral("信用额度"), "lblMaxAmount");
        row->addStretch(1);
        grid->addWidget(credit, 3, 0, 1, 6);
    }
}

void TfrmOrder::focusField(const QString& field)
{
    QWidget* target = nullptr;
    if (field == QLatin1String("OrderDate"))
        target = dbOrderDate;
    else if (field == m_kind.side->partnerNameColumn)
        target = suidbPartner;
    else if (field == QLatin1String("StoreName"))
        target = suidbStoreName;
    else if (field == QLatin1String("RePayName"))
        target = suidbRePayType;
    if (target && target->isEnabled())
        target->setFocus();
}

void TfrmOrder::ValidateOrder(data::DataSet& header, data::DataSet& lines, QString& error)
{
    error.clear();
    const OrderCheck check = CheckOrderInput(m_kind, header, lines, suidbPreAmount->text());
    if (check)
        return;
    error = check.message;
    ShowError(error);
    focusField(check.focusField);
}

void TfrmOrder::SaveOrder(int, QString& error)
{
    SaveOrderSteps(QStringLiteral("GoodsNo"), m_kind.totals, error);
}

void TfrmOrder::DeleteOrderData(const QString& orderNo, int)
{
    DeleteOrderRows(connection(), m_kind.headerTable, m_kind.lineTable, orderNo);
}

void TfrmOrder::CheckOrder(data::DataSet&, data::DataSet&, QString& error)
{
    const QString orderNo = shownOrderNo();
    if (m_kind.sales() && !orderNo.isEmpty() && !GetOrderFlag(connection(), m_kind.headerTable, QStringLiteral("CheckFlag"), orderNo)) {
        OrderRows stored;
        OpenOrderRows(connection(), m_kind, orderNo, stored);
        if (const std::optional<BelowCostLine> line = CheckBelowCostSale(connection(), context().AccountOptions.UnderCostSale, stored.lines)) {
            ShowInfo(BelowCostSaleMessage(*line));
            error = Translate("不允许单价低于成本销售");
            return;
        }
    }
    error = CheckOrderSteps(OrderApprovePostings(m_kind, context().AccountOptions));
}

void TfrmOrder::RedOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = RedOrderSteps(OrderApprovePostings(m_kind, context().AccountOptions));
}

void TfrmOrder::UnCheckOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = UnCheckOrderSteps(OrderUnApprovePostings(m_kind));
}

bool TfrmOrder::HasStockedLines(const QString& orderNo)
{
    return trade::HasStockedLines(connection(), m_kind, orderNo);
}

void TfrmOrder::DetailCalc(data::Field& changed)
{
    TfrmRootOrderBill::DetailCalc(changed);
    if (!m_kind.purchase() || changed.name().compare(QLatin1String("Quantity"), Qt::CaseInsensitive) != 0)
        return;
    const data::Field* received = dtsDetail.findField(m_kind.side->progressColumn);
    if (!received || received->asDouble() <= changed.asDouble())
        return;
    ShowInfo(Translate("订货数量不能小于入库数量"));
    // The change event runs the line arithmetic again on the restored quantity.
    changed.setValue(received->asDouble());
}

void TfrmOrder::SelectClient()
{
    TfrmRootOrderBill::SelectClient();
    refreshClientLabels(false);
}

void TfrmOrder::bCheckExecute()
{
    TfrmRootOrderBill::bCheckExecute();
    refreshClientLabels(true);
}

void TfrmOrder::dtsMainAfterOpen()
{
    TfrmRootOrderBill::dtsMainAfterOpen();
    if (data::Field* flag = dtsMain.findField(QStringLiteral("SettleTypeFlag"))) {
        flag->setOnChange([this](data::Field&) { SyncSettleTypeBoxes(); });
        SyncSettleTypeBoxes();
    }
    refreshClientLabels(false);
}

void TfrmOrder::refreshClientLabels(bool receivableOnly)
{
    if (!lblNeedRecive)
        return;
    const data::Field* client = dtsMain.isActive() ? dtsMain.findField(m_kind.side->partnerColumn) : nullptr;
    const QString clientNo = client && !dtsMain.isEmpty() ? client->asString() : QString();
    const auto show = [&](QLabel* label, int kind) {
        label->setText(QString::number(GetClientCreditValue(connection(), clientNo, kind)));
    };
    show(lblNeedRecive, kClientReceivable);
    if (receivableOnly)
        return;
    show(lblMaxDay, kClientCreditDays);
    show(lblMaxAmount, kClientCreditAmount);
}

TfrmBuyOrder::TfrmBuyOrder(const forms::FormContext& context, QWidget* parent)
    : TfrmOrder(context, PurchaseOrderKind(), parent)
{
}

TfrmSaleOrder::TfrmSaleOrder(const forms::FormContext& context, QWidget* parent)
    : TfrmOrder(context, SalesOrderKind(), parent)
{
}

} // namespace lumora::trade
