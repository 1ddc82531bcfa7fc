/*
 * Builds the order header for either trading side and adds that side's reactions to the base
 * window's events. The constructor first derives the checks for this window, then creates the
 * controls those checks read. The overridden handlers let the base act first, then restore a
 * purchase quantity that is too low or refresh a client's credit figures. The kind is held by
 * reference, so it must outlive the window, and changes for this window go into a copy.
 */
#include "trade/orders/TfrmOrder.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QToolButton>

#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "platform/dataset/DataSet.h"
#include "platform/grid/DateEdit.h"
#include "platform/grid/FieldBinder.h"
#include "trade/orders/OrderSteps.h"

namespace lumora::trade {

using namespace lumora::documents;

TfrmOrder::TfrmOrder(const forms::FormContext& context, const OrderKind& kind, QWidget* parent)
    : TfrmRootOrderBill(context, parent)
    , m_kind(kind)
    , m_shownKind(kind)
{
    // Tests the text in the edit, not a column of the header: a blank or a few spaces refuse a
    // prepay order, while a typed 0 passes. The edit is set up in buildHeader, so this check must
    // not run before that.
    const DocumentCheck prepaidShown = HeaderCheck(QStringLiteral("suidbRePayType"), [this](const data::DataSet& header) -> QStringList {
        if (SettleTypeOf(header) == kSettlePrepay && suidbPreAmount->text().trimmed().isEmpty())
            return {QStringLiteral("预付时，请先输入预付金额")};
        return {};
    });
    m_shownKind.checks = SettleChecks(kind, *kind.side, kind.rePayMissing, prepaidShown);
    SetDocumentType(m_shownKind);
    // Stopped orders are not offered.
    strSelectWhere = QStringLiteral(" COALESCE(a.StopFlag,0)=0 ");
    buildHeader();
}

void TfrmOrder::buildHeader()
{
    const SideDescription& side = *m_kind.side;
    // One member serves both sides, but its object name, column and lookup tag follow the side, so
    // a search by object name has to use the name of the right side.
    suidbPartner = headerFields.lineEdit(side.sales() ? QStringLiteral("suidbClient") : QStringLiteral("suidbSupplier"),
                                         side.partnerNameColumn, side.partnerLookupTag);
    btPartner = headerFields.button(side.sales() ? QStringLiteral("btClient") : QStringLiteral("btSupplier"), side.partnerLookupTag);
    headerFields.add(m_kind.partnerCaption, suidbPartner, btPartner);
    suidbStoreName = headerFields.lineEdit(QStringLiteral("suidbStoreName"), QStringLiteral("StoreName"), documents::LookupTag::Store);
    btStoreName = headerFields.button(QStringLiteral("btStoreName"), documents::LookupTag::Store);
    headerFields.add(m_kind.storeCaption, suidbStoreName, btStoreName);
    dbDtDeleryDate = new grid::DateEdit(pnlHeaderFields);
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

    // The cast limits the assignment to the SettleControls part of this window, filling its
    // inherited control pointers and leaving the other members alone.
    static_cast<SettleControls&>(*this) = AddSettleControls(
        headerFields, {m_kind.stockBoxCaption, side.prepayWord, m_kind.payAndStockBoxCaption, m_kind.preAmountCaption, m_kind.rePayCaption});

    // On a purchase order m_credit stays empty and the three labels stay null.
    if (m_kind.sales()) {
        m_credit.emplace(headerFields, ClientCreditFigures::Format::Short, QStringLiteral("0"));
        lblNeedRecive = m_credit->lblNeedRecive;
        lblMaxDay = m_credit->lblMaxDay;
        lblMaxAmount = m_credit->lblMaxAmount;
    }
}

void TfrmOrder::DetailCalc(data::Field& changed)
{
    TfrmRootOrderBill::DetailCalc(changed);
    if (!m_kind.purchase() || changed.name().compare(QLatin1String("Quantity"), Qt::CaseInsensitive) != 0)
        return;
    // With 8 received, typing 5 shows the message and puts 8 back. That change enters this method
    // again, where 8 <= 8 returns, so the correction does not loop. Without the progress column
    // there is nothing to compare and the quantity stands.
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
        // The handler reacts to later changes of the flag; the direct call after it brings the
        // boxes in line with the value the record was opened with.
        flag->setOnChange([this](data::Field&) { SyncSettleTypeBoxes(); });
        SyncSettleTypeBoxes();
    }
    refreshClientLabels(false);
}

void TfrmOrder::refreshClientLabels(bool receivableOnly)
{
    // Does nothing on a purchase order, so callers need not ask which side they are on.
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
