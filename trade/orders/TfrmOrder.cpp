#include "trade/orders/TfrmOrder.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QToolButton>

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
    SetDocumentNames(kind);
    slstFieldNames = kind.footerFields;
    redCopyColumns = kind.redCopy;
    // Stopped orders are not offered.
    strSelectWhere = QStringLiteral(" COALESCE(a.StopFlag,0)=0 ");
    buildHeader();
}

void TfrmOrder::buildHeader()
{
    const TradeSide& side = *m_kind.side;
    suidbPartner = headerFields.lineEdit(side.sales() ? QStringLiteral("suidbClient") : QStringLiteral("suidbSupplier"),
                                         side.partnerNameColumn, side.partnerLookupTag);
    btPartner = headerFields.button(side.sales() ? QStringLiteral("btClient") : QStringLiteral("btSupplier"), side.partnerLookupTag);
    headerFields.add(m_kind.partnerCaption, suidbPartner, btPartner);
    suidbStoreName = headerFields.lineEdit(QStringLiteral("suidbStoreName"), QStringLiteral("StoreName"), documents::LookupTag::Store);
    btStoreName = headerFields.button(QStringLiteral("btStoreName"), documents::LookupTag::Store);
    headerFields.add(m_kind.storeCaption, suidbStoreName, btStoreName);
    dbDtDeleryDate = new QDateEdit(pnlHeaderFields);
    dbDtDeleryDate->setObjectName(QStringLiteral("dbDtDeleryDate"));
    dbDtDeleryDate->setCalendarPopup(true);
    dbDtDeleryDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dsMain->bind(dbDtDeleryDate, QStringLiteral("DeliveryDate"));
    headerFields.add(m_kind.deliveryCaption, dbDtDeleryDate);
    suidbDepartment = headerFields.lineEdit(QStringLiteral("suidbDepartment"), QStringLiteral("DepartmentName"), documents::LookupTag::Department);
    btDepartment = headerFields.button(QStringLiteral("btDepartment"), documents::LookupTag::Department);
    headerFields.add(QStringLiteral("部  门"), suidbDepartment, btDepartment);
    suidbCounterMan = headerFields.lineEdit(QStringLiteral("suidbCounterMan"), QStringLiteral("EmployeeName"), documents::LookupTag::Salesman);
    btCounterMan = headerFields.button(QStringLiteral("btCounterMan"), documents::LookupTag::Salesman);
    headerFields.add(QStringLiteral("业务员"), suidbCounterMan, btCounterMan);
    suidbMemo = headerFields.addEdit(QStringLiteral("备  注"), QStringLiteral("suidbMemo"), QStringLiteral("Memo"));

    static_cast<SettleControls&>(*this) = AddSettleControls(
        headerFields, {m_kind.stockBoxCaption, side.prepayWord, m_kind.payAndStockBoxCaption, m_kind.preAmountCaption, m_kind.rePayCaption});

    if (m_kind.sales()) {
        m_credit.emplace(headerFields, ClientCreditFigures::Format::Short, QStringLiteral("0"));
        lblNeedRecive = m_credit->lblNeedRecive;
        lblMaxDay = m_credit->lblMaxDay;
        lblMaxAmount = m_credit->lblMaxAmount;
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
    if (m_credit)
        m_credit->refresh(connection(), dtsMain, receivableOnly);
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
