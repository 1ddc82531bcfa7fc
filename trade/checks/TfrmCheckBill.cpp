/*
 * Runs the entry window shared by receipts and deliveries; the two classes at the end differ only
 * in the kind they pass. The stock type lives in a combo box while the user works and reaches the
 * dataset's InOutTypeNo only in SaveOrder; opening a record sets the combo from the field again.
 * The source button picks an order or return order to suit that type and hands it to the import in
 * CheckService, with the window's own change events switched off. Client credit figures exist only
 * for kinds that show them.
 */
#include "trade/checks/TfrmCheckBill.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

#include "documents/picklist/TfrmRootSelectOrder.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/grid/FieldBinder.h"
#include "trade/checks/CheckService.h"

namespace lumora::trade {

namespace {

// The fields whose change events an import must not run: lookups and line arithmetic.
QStringList importHeaderFields(const CheckKind& kind)
{
    return {kind.side->partnerNameColumn, QStringLiteral("StoreName"), QStringLiteral("DepartmentName"), QStringLiteral("EmployeeName")};
}

// These columns are all written by the import with finished figures. A column added there that has
// a change handler belongs in this list too, or its handler would run in the middle of the import.
QStringList importLineFields(const CheckKind& kind)
{
    return {QStringLiteral("GoodsCode"), QStringLiteral("GoodsName"), QStringLiteral("OrigPrice"), QStringLiteral("Price"),
            QStringLiteral("UnitPrice"), QStringLiteral("UnitQuantity"), QStringLiteral("Unit"), QStringLiteral("DisCount"),
            QStringLiteral("TaxRate"), QStringLiteral("TaxAmount"), QStringLiteral("Quantity"), kind.side->amountColumn,
            QStringLiteral("Amount")};
}

// Narrows the lists above to the columns the opened dataset really has, since a kind's statement
// need not select all of them.
QStringList present(const data::DataSet& dataSet, const QStringList& names)
{
    QStringList found;
    for (const QString& name : names)
        if (dataSet.findField(name))
            found << name;
    return found;
}

} // namespace

TfrmCheckBill::TfrmCheckBill(const CheckKind& kind, const forms::FormContext& context, QWidget* parent)
    : TfrmRootOrderBill(context, parent)
    , m_kind(kind)
{
    const SideDescription& trade = *kind.side;
    SetDocumentType(kind);

    suidbPartner = headerFields.addEdit(Translate(trade.partnerWord), trade.partnerEdit, trade.partnerNameColumn, trade.partnerLookupTag);
    suidbStoreName = headerFields.addEdit(Translate("仓库"), QStringLiteral("suidbStoreName"), QStringLiteral("StoreName"), documents::LookupTag::Store);
    suiCmbInStoreType = new QComboBox(pnlHeaderFields);
    suiCmbInStoreType->setObjectName(QStringLiteral("suiCmbInStoreType"));
    for (const QString& item : kind.typeItems)
        suiCmbInStoreType->addItem(Translate(item));
    // Starts without a selection, so that the user has to choose a type; the combo opens up only
    // when a document is added or edited.
    suiCmbInStoreType->setCurrentIndex(-1);
    suiCmbInStoreType->setEnabled(false);
    headerFields.add(Translate(kind.typeWord), suiCmbInStoreType);
    lblInStoreType = headerFields.labelOf(suiCmbInStoreType);
    suidbDepartment = headerFields.addEdit(Translate("部门"), QStringLiteral("suidbDepartment"), QStringLiteral("DepartmentName"), documents::LookupTag::Department);
    suidbCounterMan = headerFields.addEdit(Translate("业务员"), QStringLiteral("suidbCounterMan"), QStringLiteral("EmployeeName"), documents::LookupTag::Salesman);
    suidbBuyOrder = headerFields.lineEdit(QStringLiteral("suidbBuyOrder"), QStringLiteral("BillOrderNo"));
    dsMain->setControlReadOnly(suidbBuyOrder, true);
    bt = headerFields.button(QStringLiteral("bt"));
    bt->setText(QStringLiteral("......."));
    connect(bt, &QToolButton::clicked, this, &TfrmCheckBill::btClick);
    headerFields.add(Translate("源单号"), suidbBuyOrder, bt);
    suidbMemo = headerFields.addEdit(Translate("备注"), QStringLiteral("suidbMemo"), QStringLiteral("Memo"));
    headerFields.setSpan(suidbMemo, 3);
    // Created for kinds that show credit and left empty otherwise, which is why refreshCredit
    // tests it before use.
    if (kind.showsCredit) {
        m_credit.emplace(headerFields, ClientCreditFigures::Format::TwoDecimals, QString());
        lblNeedRecive = m_credit->lblNeedRecive;
        lblMaxDay = m_credit->lblMaxDay;
        lblMaxAmount = m_credit->lblMaxAmount;
    }

    // The bottom panel: settle now with its settlement account (and the delivery's total).
    auto* bottom = static_cast<QHBoxLayout*>(pnlBottom->layout());
    chkCollateMoney = new QCheckBox(Translate("结款"), pnlBottom);
    chkCollateMoney->setObjectName(QStringLiteral("chkCollateMoney"));
    const RePayAccount account = MakeRePayAccount(headerFields, Translate("结算帐户"));
    lblRePayType = account.label;
    suidbRePayType = account.edit;
    btSelectRePay = account.button;
    // Counting up from 0 puts these widgets, in this order, ahead of whatever the panel already
    // holds.
    int at = 0;
    for (QWidget* widget : std::initializer_list<QWidget*>{chkCollateMoney, lblRePayType, suidbRePayType, btSelectRePay})
        bottom->insertWidget(at++, widget);
    // The settlement account starts disabled, in step with the unchecked settle-now box.
    account.setEnabled(false);
    if (kind.showsCredit) {
        suiDBEditAmount = headerFields.lineEdit(QStringLiteral("suiDBEditAmount"), QStringLiteral("Amount"));
        dsMain->setControlReadOnly(suiDBEditAmount, true);
        bottom->insertWidget(at++, new QLabel(Translate("金额"), pnlBottom));
        bottom->insertWidget(at++, suiDBEditAmount);
    }
}

void TfrmCheckBill::dtsMainAfterOpen()
{
    TfrmRootOrderBill::dtsMainAfterOpen();
    // A row whose type is still Null matches neither branch and leaves the combo alone, so a
    // choice not yet saved is not wiped. Only a dataset without rows clears it.
    if (const data::Field* type = dtsMain.findField(QStringLiteral("InOutTypeNo")); type && !dtsMain.isEmpty() && !type->isNull())
        suiCmbInStoreType->setCurrentIndex(CheckItemOfType(type->value()));
    else if (dtsMain.isEmpty())
        suiCmbInStoreType->setCurrentIndex(-1);
    if (const data::Field* collate = dtsMain.findField(QStringLiteral("CollateType"))) {
        // Signals are held back because the box is only being brought into line with the record;
        // the user has not ticked anything.
        const QSignalBlocker blocker(chkCollateMoney);
        chkCollateMoney->setChecked(!dtsMain.isEmpty() && collate->value().toInt() == 1);
    }
    refreshCredit(false);
}

void TfrmCheckBill::bAddExecute()
{
    TfrmRootOrderBill::bAddExecute();
    {
        const QSignalBlocker blocker(chkCollateMoney);
        chkCollateMoney->setChecked(false);
    }
    // Comes after the base class has started the new document, so the type of the record shown
    // before is not carried over.
    suiCmbInStoreType->setCurrentIndex(-1);
    suiCmbInStoreType->setEnabled(true);
}

void TfrmCheckBill::bEditExecute()
{
    TfrmRootOrderBill::bEditExecute();
    // The base class sets intEdit, so it has to run first. The type can be changed only if editing
    // really began in mode 2.
    suiCmbInStoreType->setEnabled(intEdit == 2);
}

void TfrmCheckBill::bCancelExecute()
{
    TfrmRootOrderBill::bCancelExecute();
    suiCmbInStoreType->setEnabled(false);
}

void TfrmCheckBill::bCheckExecute()
{
    TfrmRootOrderBill::bCheckExecute();
    // Approval can change what the client owes, so only the receivable is read again.
    refreshCredit(true);
}

void TfrmCheckBill::SelectClient()
{
    TfrmRootOrderBill::SelectClient();
    refreshCredit(false);
}

// Does nothing on a receipt, so callers need not ask which kind of window they are in.
void TfrmCheckBill::refreshCredit(bool receivableOnly)
{
    if (m_credit)
        m_credit->refresh(connection(), dtsMain, receivableOnly);
}

void TfrmCheckBill::btClick()
{
    // Only a new document still being entered takes a source; a saved one stays as stored.
    if (intEdit != 1 || !bSave->isEnabled()) {
        ShowError(Translate("单据不是新增单据，不能选单号"));
        return;
    }
    // An empty text means that no type is chosen. The type has to be known here because it decides
    // which pick list opens and which tables are read.
    if (suiCmbInStoreType->currentText().isEmpty()) {
        ShowError(CheckTypeRequiredMessage(m_kind));
        suiCmbInStoreType->setFocus();
        return;
    }
    const int item = suiCmbInStoreType->currentIndex();
    // Partner and warehouse narrow the pick list when already entered; left empty, they do not
    // restrict it.
    const QString partnerNo = dtsMain.isEmpty() ? QString() : dtsMain.value(m_kind.side->partnerColumn).toString();
    const QString storeNo = dtsMain.isEmpty() ? QString() : dtsMain.value(QStringLiteral("StoreNo")).toString();
    const QString chosen = documents::SelectOrderNo(item == 0 ? m_kind.orderPickList : m_kind.returnPickList, context(), this,
                                                    ImportSourceCondition(m_kind, partnerNo, storeNo), true);
    // Leaving the pick list without a choice keeps the document as it is.
    if (chosen.isEmpty())
        return;
    if (item == 0)
        ImportFromOrder(chosen);
    else
        ImportFromReturnOrder(chosen);
}

void TfrmCheckBill::ImportFromOrder(const QString& orderNo)
{
    importSource(kCheckForward, orderNo);
}

void TfrmCheckBill::ImportFromReturnOrder(const QString& orderNo)
{
    importSource(kCheckReturn, orderNo);
}

void TfrmCheckBill::importSource(int type, const QString& orderNo)
{
    {
        // The import writes names and amounts that belong together. With the handlers attached, a
        // name would start a lookup and a price or quantity would recalculate a line that is only
        // half filled. The guards last until the end of this block.
        data::ChangeEventsDetached header(dtsMain, present(dtsMain, importHeaderFields(m_kind)));
        data::ChangeEventsDetached lines(dtsDetail, present(dtsDetail, importLineFields(m_kind)));
        data::ControlsDisabled controls(dtsDetail);
        // The import requires a header in edit state and does not see to it itself.
        dtsMain.edit();
        // Read before the lines go, so that a source that is not found leaves them as they are.
        data::DataSet probe;
        probe.open(connection(), QStringLiteral("SELECT OrderNo FROM %1 WHERE OrderNo=?")
                                     .arg(type == kCheckForward ? m_kind.orderTable : m_kind.returnTable),
                   {orderNo});
        intSeria = 0;
        if (probe.isEmpty()) {
            data::DeleteAllRows(dtsDetail);
        } else {
            ImportCheckSource(connection(), m_kind, type, orderNo, dtsMain, dtsDetail);
            // Picks up the numbering from the imported lines: after three of them it is 3.
            intSeria = static_cast<int>(data::MaxIntInDataSet(dtsDetail, QStringLiteral("SerialNo")));
        }
    }
    // The partner was written with its change events detached, so the credit figures have to be
    // refreshed by hand, once the guards are gone.
    refreshCredit(false);
}

void TfrmCheckBill::SaveOrder(int flag, QString& error)
{
    // The combo's choice is written to the row before the base class saves it. With nothing
    // selected the type is 0 and InOutTypeNo keeps the value it had.
    const int type = CheckTypeOfItem(suiCmbInStoreType->currentIndex());
    if (type != 0 && dtsMain.isActive() && !dtsMain.isEmpty()) {
        dtsMain.edit();
        dtsMain.setValue(QStringLiteral("InOutTypeNo"), type);
    }
    TfrmRootOrderBill::SaveOrder(flag, error);
    // The type is locked only after a save without error; after a failed one the user can still
    // correct it.
    if (error.isEmpty())
        suiCmbInStoreType->setEnabled(false);
}

TfrmCKJHOrder::TfrmCKJHOrder(const forms::FormContext& context, QWidget* parent)
    : TfrmCheckBill(ReceiptKind(), context, parent)
{
}

TfrmCKXSOrder::TfrmCKXSOrder(const forms::FormContext& context, QWidget* parent)
    : TfrmCheckBill(DeliveryKind(), context, parent)
{
}

} // namespace lumora::trade
