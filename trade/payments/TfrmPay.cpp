/*
 * Ties the entry of a payment or receipt to its datasets and keeps the pay type combo, the
 * header's PayType, the account controls and the lines in step. The combo position plus one is the
 * PayType, and position -1 shows a stored type that has no rule. Whether the entry may be changed
 * is read from suitbSave being enabled. Picking runs from btBBClick through
 * PickOutstandingDocuments, which lets a dialog fill a scratch dataset and merges that into the
 * lines. Picking, allocation and saving first commit pending input, so that they work on what was
 * just typed.
 */
#include "trade/payments/TfrmPay.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/db/Posting.h"
#include "platform/grid/DataGridView.h"
#include "trade/payments/PaymentService.h"
#include "trade/payments/TfrmSelectPayDetail.h"

namespace lumora::trade {

namespace {

// An unopened dataset counts as having no row; isActive is asked first, so isEmpty is not reached
// on a closed one.
bool hasRow(const data::DataSet& dataSet)
{
    return dataSet.isActive() && !dataSet.isEmpty();
}

} // namespace

// The window keeps a reference to the kind and not a copy, so the kind has to outlive the window.
TfrmPay::TfrmPay(const PaymentKind& kind, const forms::FormContext& context, QWidget* parent)
    : TfrmRootOrderBill(context, parent)
    , m_kind(kind)
{
    SetDocumentType(kind);
    suitbRed->setVisible(true);
    btBB->setText(kind.pickCaption);
    btBB->setVisible(true);
    connect(btBB, &QToolButton::clicked, this, &TfrmPay::btBBClick);

    const SideDescription& side = *kind.side;
    suidbPartner = headerFields.lineEdit(side.partnerEdit, side.partnerNameColumn, side.partnerLookupTag);
    headerFields.add(side.partnerWord, suidbPartner, headerFields.button(QStringLiteral("btSelectPartner"), side.partnerLookupTag));
    suicmbPayType = new QComboBox(pnlHeaderFields);
    suicmbPayType->setObjectName(QStringLiteral("suicmbPayType"));
    // The items have to stand in PayType order starting with type 1, because the handlers store
    // the position plus one as the PayType.
    for (const QString& item : kind.payTypeItems)
        suicmbPayType->addItem(Translate(item));
    suicmbPayType->setEnabled(false);
    headerFields.add(kind.typeWord, suicmbPayType);
    suidbDepartment = headerFields.lineEdit(QStringLiteral("suidbDepartment"), QStringLiteral("DepartmentName"), documents::LookupTag::Department);
    headerFields.add(QStringLiteral("部门"), suidbDepartment, headerFields.button(QStringLiteral("btSelectDepartment"), documents::LookupTag::Department));
    suidbCounterMan = headerFields.lineEdit(QStringLiteral("suidbCounterMan"), QStringLiteral("EmployeeName"), documents::LookupTag::Salesman);
    headerFields.add(QStringLiteral("业务员"), suidbCounterMan, headerFields.button(QStringLiteral("btSelectCounterMan"), documents::LookupTag::Salesman));
    m_account = AddRePayAccount(headerFields, QStringLiteral("结算帐户"));
    lblRePayType = m_account.label;
    suidbRePayType = m_account.edit;
    btSelectRePay = m_account.button;
    suidbPayAmount = headerFields.lineEdit(QStringLiteral("suidbPayAmount"), QStringLiteral("Amount"));
    spbtAutoPay = headerFields.button(QStringLiteral("spbtAutoPay"));
    spbtAutoPay->setText(kind.autoCaption);
    headerFields.add(kind.amountWord, suidbPayAmount, spbtAutoPay);
    suidbMemo = headerFields.addEdit(QStringLiteral("备注"), QStringLiteral("suidbMemo"), QStringLiteral("Memo"));
    headerFields.setSpan(suidbMemo, 3);

    // Connected after the items are filled: the first addItem moves the current index from -1 to
    // 0, which would otherwise run suicmbPayTypeChange while the window is still being built.
    connect(suicmbPayType, &QComboBox::currentIndexChanged, this, &TfrmPay::suicmbPayTypeChange);
    connect(spbtAutoPay, &QToolButton::clicked, this, &TfrmPay::spbtAutoPayClick);

    // The kinds of the paid documents are shown in the operator's language.
    const data::DataSet::Event linesOpened = dtsDetail.afterOpen();
    // The handler set before is captured and run first, so its work on freshly opened lines is
    // kept. This one also runs on the empty open in suicmbPayTypeChange, where the loop has no
    // rows to visit.
    dtsDetail.setAfterOpen([this, linesOpened](data::DataSet& lines) {
        if (linesOpened)
            linesOpened(lines);
        if (!lines.findField(QStringLiteral("CollateType")))
            return;
        data::ControlsDisabled controls(lines);
        for (int row = 0; row < lines.recordCount(); ++row) {
            lines.setRecNo(row);
            const QString kindText = lines.value(QStringLiteral("CollateType")).toString();
            if (!kindText.isEmpty())
                lines.setValue(QStringLiteral("CollateType"), Translate(kindText));
        }
        // Ends the edit that setValue left on the last translated row, before the cursor returns
        // to the top.
        lines.checkBrowseMode();
        lines.first();
    });
}

// A missing header row ends the save with an empty error text, so the caller is told of no
// failure.
void TfrmPay::SaveOrder(int flag, QString& error)
{
    error.clear();
    commitPendingInput();
    if (!hasRow(dtsMain))
        return;
    dtsMain.edit();
    // PayType has to be in the header before NormalisePayment runs, because that decides by it
    // what is dropped. Position 3, for example, stores type 4, which keeps neither lines nor
    // account fields.
    dtsMain.setValue(QStringLiteral("PayType"), suicmbPayType->currentIndex() + 1);
    {
        data::ControlsDisabled controls(dtsDetail);
        NormalisePayment(dtsMain, dtsDetail);
    }
    TfrmRootOrderBill::SaveOrder(flag, error);
}

void TfrmPay::bAddExecute()
{
    TfrmRootOrderBill::bAddExecute();
    suicmbPayType->setEnabled(true);
    {
        // The blocker keeps suicmbPayTypeChange from running, so the account controls and PayType
        // are set by hand below, to match position 0.
        const QSignalBlocker blocker(suicmbPayType);
        suicmbPayType->setCurrentIndex(0);
    }
    m_account.setEnabled(true);
    if (hasRow(dtsMain)) {
        dtsMain.edit();
        dtsMain.setValue(QStringLiteral("PayType"), 1);
    }
}

void TfrmPay::bEditExecute()
{
    TfrmRootOrderBill::bEditExecute();
    suicmbPayType->setEnabled(true);
}

void TfrmPay::bCancelExecute()
{
    TfrmRootOrderBill::bCancelExecute();
    suicmbPayType->setEnabled(false);
}

// Brings the combo in line with the document just opened. An empty header is shown as type 1.
void TfrmPay::dtsMainAfterOpen()
{
    TfrmRootOrderBill::dtsMainAfterOpen();
    suicmbPayType->setEnabled(suitbSave->isEnabled());
    const int payType = hasRow(dtsMain) ? dtsMain.value(QStringLiteral("PayType")).toInt() : 1;
    // Showing a stored document must not run suicmbPayTypeChange, which could write to the header,
    // clear its account fields and empty its lines.
    const QSignalBlocker blocker(suicmbPayType);
    // A stored type 3 selects position 2; a type without a rule selects nothing instead of a wrong
    // item.
    suicmbPayType->setCurrentIndex(PayTypeRuleOf(payType) ? payType - 1 : -1);
}

// Lines are dropped as soon as a type that settles none is chosen, by reopening the statement on a
// false condition, which keeps the columns. Going back to type 1 does not bring them back.
void TfrmPay::suicmbPayTypeChange(int index)
{
    if (!suitbSave->isEnabled())
        return;
    const PayTypeRule* rule = PayTypeRuleOf(index + 1);
    // A position without a rule, such as -1, leaves the account controls enabled and the lines
    // untouched.
    m_account.setEnabled(!rule || rule->keepsAccount);
    if (hasRow(dtsMain)) {
        dtsMain.edit();
        dtsMain.setValue(QStringLiteral("PayType"), index + 1);
        if (rule && !rule->keepsAccount) {
            // The change event of RePayName stays detached until the account fields are cleared,
            // so emptying the name does not set off its handler.
            data::ChangeEventsDetached detached(dtsMain, {QStringLiteral("RePayName")});
            for (const char* field : {"RePayType", "BankNo"})
                if (dtsMain.findField(QLatin1String(field)))
                    dtsMain.setValue(QLatin1String(field), QVariant());
            if (dtsMain.findField(QStringLiteral("RePayName")))
                dtsMain.setValue(QStringLiteral("RePayName"), QString());
        }
    }
    // These kinds keep no lines.
    if (rule && !rule->settlesLines && !strDSql.isEmpty())
        dtsDetail.open(connection(), strDSql + QStringLiteral(" where 1=2"));
}

// Refuses in a fixed order: not editing, a pay type that settles no lines, then no partner. The
// kind decides which of the first two refusals stay silent.
void TfrmPay::btBBClick()
{
    const int index = suicmbPayType->currentIndex();
    if (!suitbSave->isEnabled()) {
        if (!m_kind.pickSilentWhileBrowsing)
            ShowError(Translate("单据不在编辑状态"));
        return;
    }
    const PayTypeRule* rule = PayTypeRuleOf(index + 1);
    if (!rule || !rule->settlesLines) {
        if (!m_kind.pickSilentIndexes.contains(index))
            ShowInfo(Translate(m_kind.notPayablesText));
        return;
    }
    commitPendingInput();
    const QString partner = hasRow(dtsMain) ? dtsMain.value(m_kind.side->partnerColumn).toString() : QString();
    // Both the number and the name must be filled; a number whose name has been emptied does not
    // count as a chosen partner.
    if (partner.isEmpty() || !hasRow(dtsMain) || dtsMain.value(m_kind.side->partnerNameColumn).toString().isEmpty()) {
        ShowInfo(TranslatePieces({QStringLiteral("请选择"), QStringLiteral("【"), m_kind.side->partnerWord, QStringLiteral("】")}));
        return;
    }
    {
        data::ControlsDisabled controls(dtsDetail);
        dtsDetail.checkBrowseMode();
        data::DeleteBlankRows(dtsDetail, QStringLiteral("PayOrderNo"));
        // Read after the blank rows are gone, so that the highest SerialNo comes from the lines
        // that remain.
        intSeria = static_cast<int>(data::MaxIntInDataSet(dtsDetail, QStringLiteral("SerialNo")));
        data::ChangeEventsDetached detached(dtsDetail, {QStringLiteral("StoreName")});
        // The blank rows removed above are put back on both paths, so a failed pick still leaves
        // the user rows to type in; the exception then goes on to the caller.
        try {
            PickOutstandingDocuments(partner);
        } catch (...) {
            data::AppendBlankRows(dtsDetail, 20);
            throw;
        }
        data::AppendBlankRows(dtsDetail, 20);
    }
}

void TfrmPay::PickOutstandingDocuments(const QString& partnerNo)
{
    data::DataSet picked;
    // The false condition gives the scratch dataset the columns of the payment lines without any
    // row.
    picked.open(connection(), strDSql + QStringLiteral(" Where 1=2"));
    {
        // The dialog holds a pointer to picked, so it is declared after it and destroyed at the
        // end of this block, before the merge.
        std::unique_ptr<TfrmSelectPayDetail> dialog;
        if (m_kind.side->sales())
            dialog = std::make_unique<TfrmSelectReciveDetail>(context(), this);
        else
            dialog = std::make_unique<TfrmSelectPayDetail>(m_kind, context(), this);
        dialog->PartnerNo = partnerNo;
        dialog->dtsReturn = &picked;
        dialog->strWhere = OpenDocumentsCondition();
        // The result of exec is not needed: leaving without a selection keeps picked empty, and
        // the merge then adds nothing.
        dialog->exec();
    }
    const QStringList already = AddPickedLines(picked, dtsDetail);
    for (const QString& number : already)
        ShowInfo(Translate("单据") + QStringLiteral("《") + number + QStringLiteral("》") + Translate("已被选过") + Translate("！"));
}

void TfrmPay::spbtAutoPayClick()
{
    const int index = suicmbPayType->currentIndex();
    // Position 1 is pay type 2, which keeps no lines to spread an amount over.
    if (index == 1 || !suitbSave->isEnabled() || !hasRow(dtsMain))
        return;
    // Focus leaves the amount edit before the commit, so that an amount just typed is part of what
    // is read below.
    dbgDetail->setFocus();
    commitPendingInput();
    const Currency amount = db::moneyFromDatabase(dtsMain.value(QStringLiteral("Amount")));
    if (amount.isZero()) {
        ShowError(TranslatePieces({QStringLiteral("请输入"), QStringLiteral("【"), m_kind.amountWord, QStringLiteral("】")}));
        suidbPayAmount->setFocus();
        return;
    }
    data::ControlsDisabled controls(dtsDetail);
    dtsDetail.checkBrowseMode();
    AutoAllocate(dtsDetail, amount);
}

TfrmJHPay::TfrmJHPay(const forms::FormContext& context, QWidget* parent)
    : TfrmPay(SupplierPayment(), context, parent)
{
}

TfrmXSPay::TfrmXSPay(const forms::FormContext& context, QWidget* parent)
    : TfrmPay(CustomerReceipt(), context, parent)
{
}

} // namespace lumora::trade
