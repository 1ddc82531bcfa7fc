/*
 * Builds the return-order window for either side and fills it from a source order. The constructor
 * lays out the header from the kind, and the two classes at the end just supply that kind. A click
 * on the order button runs btClick, which builds the pick-list condition from the partner and
 * warehouse entered, then the window's LoadSourceOrder, which clears the lines and has the service
 * copy the order into dtsMain and dtsDetail. The settle boxes follow the SettleTypeFlag field of
 * the header.
 */
#include "trade/returns/TfrmReturnOrder.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "documents/picklist/TfrmRootSelectOrder.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/grid/FieldBinder.h"
#include "trade/returns/ReturnOrderService.h"
#include "trade/side/TradeHeader.h"

namespace lumora::trade {

namespace {

// Picks the object name a control has on the given side, the purchase name first; swapping the
// arguments would give a purchase window the sales names.
QString sideName(const ReturnOrderKind& kind, const char* purchase, const char* sales)
{
    return QLatin1String(kind.side->purchase() ? purchase : sales);
}

} // namespace

// The window keeps a reference to the kind, not a copy, so the kind has to outlive it.
TfrmReturnOrder::TfrmReturnOrder(const forms::FormContext& context, const ReturnOrderKind& kind, QWidget* parent)
    : TfrmRootOrderBill(context, parent)
    , m_kind(kind)
{
    SetDocumentType(kind);
    // A null StopFlag counts as not stopped.
    strSelectWhere = QStringLiteral(" COALESCE(a.StopFlag,0)=0 ");

    const bool purchase = kind.side->purchase();
    // Adds a control with its caption and optional button to the header, then names the label that
    // was made for it, so that the label can be found by object name. The memo passes no button.
    const auto captioned = [this](QWidget* control, QAbstractButton* button, const QString& caption, const char* labelName) {
        headerFields.add(caption, control, button);
        QLabel* label = headerFields.labelOf(control);
        label->setObjectName(QLatin1String(labelName));
        return label;
    };
    // Field names and lookup tags come from the side, so the same member edits the supplier in one
    // window and the client in the other.
    suidbPartner = headerFields.lineEdit(sideName(kind, "suidbSupplier", "suidbClient"), kind.side->partnerNameColumn,
                                         kind.side->partnerLookupTag);
    btPartner = headerFields.button(sideName(kind, "btSupplier", "btClient"), kind.side->partnerLookupTag);
    lblPartner = captioned(suidbPartner, btPartner, purchase ? QStringLiteral("供应商") : QStringLiteral("客    户"), "lblPartner");
    suidbDepartment = headerFields.lineEdit(QStringLiteral("suidbDepartment"), QStringLiteral("DepartmentName"), documents::LookupTag::Department);
    btDepartment = headerFields.button(QStringLiteral("btDepartment"), documents::LookupTag::Department);
    lblDepartment =
        captioned(suidbDepartment, btDepartment, purchase ? QStringLiteral("部  门") : QStringLiteral("部    门"), "lblDepartment");
    suidbStoreName = headerFields.lineEdit(QStringLiteral("suidbStoreName"), QStringLiteral("StoreName"), documents::LookupTag::Store);
    btStoreName = headerFields.button(QStringLiteral("btStoreName"), documents::LookupTag::Store);
    lblStoreName = captioned(suidbStoreName, btStoreName, QStringLiteral("仓  库"), "lblStoreName");
    suidbCounterMan = headerFields.lineEdit(QStringLiteral("suidbCounterMan"), QStringLiteral("EmployeeName"), documents::LookupTag::Salesman);
    btCounterMan = headerFields.button(sideName(kind, "btCounterMan", "btsuiCounbterMan"), documents::LookupTag::Salesman);
    lblCounterMan = captioned(suidbCounterMan, btCounterMan, QStringLiteral("业务员"), "lblCounterMan");
    suidbOrder = headerFields.lineEdit(sideName(kind, "suidbBuyOrder", "suidbSaleOrder"), QStringLiteral("ReturnOrderNo"));
    // The number is shown but not typed: it is filled by loading an order, which brings the
    // matching lines with it.
    dsMain->setControlReadOnly(suidbOrder, true);
    bt = headerFields.button(QStringLiteral("bt"));
    bt->setText(QStringLiteral("......."));
    lblOrder = captioned(suidbOrder, bt, QStringLiteral("订单号"), "lblOrder");
    suidbMemo = headerFields.lineEdit(QStringLiteral("suidbMemo"), QStringLiteral("Memo"));
    lblMemo = captioned(suidbMemo, nullptr, purchase ? QStringLiteral("备  注") : QStringLiteral("备    注"), "lblMemo");

    // The controls come back as a SettleControls value and are assigned to that base part of the
    // window, which makes them members of the window itself. The captions go by position: the
    // words of settle types 1, 2 and 3, then the amount, then the account.
    static_cast<SettleControls&>(*this) =
        AddSettleControls(headerFields, {QStringLiteral("清货"), kind.prepaidWord, QStringLiteral("货款结清"),
                                         purchase ? QStringLiteral("预付金额") : QStringLiteral("预收金额"), QStringLiteral("结算帐户")});

    connect(bt, &QToolButton::clicked, this, [this] { btClick(); });
}

void TfrmReturnOrder::dtsMainAfterOpen()
{
    TfrmRootOrderBill::dtsMainAfterOpen();
    // The boxes are set once here for the record just opened; the handler below covers later
    // changes of the flag. A dataset without the field simply gets no handler.
    SyncSettleTypeBoxes();
    if (data::Field* flag = dtsMain.findField(QStringLiteral("SettleTypeFlag")))
        flag->setOnChange([this](data::Field&) { SyncSettleTypeBoxes(); });
}

void TfrmReturnOrder::btClick()
{
    // A saved document keeps its entry mode until another action: only one being entered counts.
    if (editMode() != 1 || !bSave->isEnabled()) {
        ShowError(Translate("单据不是新增单据，不能选单号"));
        return;
    }
    // Gives an empty string when the dataset is closed or has no row, or when the field is missing
    // or null, so that the pick list is not narrowed by a value that was not entered.
    const auto entered = [this](const QString& name) {
        const data::Field* field = dtsMain.isActive() ? dtsMain.findField(name) : nullptr;
        return field && !dtsMain.isEmpty() && !field->isNull() ? field->asString() : QString();
    };
    const QString where = SourceOrderWhere(m_kind, entered(m_kind.side->partnerColumn), entered(QStringLiteral("StoreNo")));
    // An empty result means no order was chosen, and the document then stays as it is.
    const QString number = documents::SelectOrderNo(m_kind.sourceSelectClass, context(), this, where, true);
    if (!number.isEmpty())
        LoadSourceOrder(number);
}

// Works in a fixed order: detach the change handlers, drop the old lines, copy the order, continue
// the numbering, add the blank rows. The inner block ends the detached state before a message can
// appear.
void TfrmReturnOrder::LoadSourceOrder(const QString& orderNo)
{
    SourceLoad load;
    {
        // Copying runs no lookup and no line recalculation.
        data::ChangeEventsDetached header(dtsMain, {m_kind.side->partnerNameColumn, QStringLiteral("StoreName"),
                                                    QStringLiteral("DepartmentName"), QStringLiteral("EmployeeName")});
        data::ChangeEventsDetached lines(dtsDetail, {QStringLiteral("GoodsCode"), QStringLiteral("GoodsName"), QStringLiteral("OrigPrice"),
                                                     QStringLiteral("Price"), QStringLiteral("UnitPrice"), QStringLiteral("UnitQuantity"),
                                                     QStringLiteral("Unit"), QStringLiteral("DisCount"), QStringLiteral("TaxRate"),
                                                     QStringLiteral("TaxAmount"), QStringLiteral("Quantity"), m_kind.side->amountColumn,
                                                     QStringLiteral("Amount")});
        data::ControlsDisabled controls(dtsDetail);
        // The service appends to what the dataset holds, so the old lines must go first or they
        // would mix with those of the order.
        data::DeleteAllRows(dtsDetail);
        intSeria = 0;
        // The trade:: qualifier is needed: inside the class the plain name finds the member
        // function, which hides the service function.
        load = trade::LoadSourceOrder(connection(), m_kind, orderNo, dtsMain, dtsDetail);
        // New lines continue after the highest number the order's lines brought.
        intSeria = static_cast<int>(data::MaxIntInDataSet(dtsDetail, QStringLiteral("SerialNo")));
        data::AppendBlankRows(dtsDetail, m_kind.blankLinesAfterLoad);
        dtsDetail.first();
    }
    // An order that was found but has no received or delivered line is reported; one that was not
    // found brings no message here. On the sales side the closing "！" is translated apart from the
    // text and appended.
    if (load.orderFound && load.lineCount == 0)
        ShowInfo(Translate(m_kind.nothingToReturn) + (m_kind.side->sales() ? Translate("！") : QString()));
}

// The side is settled by the kind passed here; all behaviour is in TfrmReturnOrder.
TfrmBuyReturnOrder::TfrmBuyReturnOrder(const forms::FormContext& context, QWidget* parent)
    : TfrmReturnOrder(context, PurchaseReturnKind(), parent)
{
}

TfrmSaleReturnOrder::TfrmSaleReturnOrder(const forms::FormContext& context, QWidget* parent)
    : TfrmReturnOrder(context, SalesReturnKind(), parent)
{
}

} // namespace lumora::trade
