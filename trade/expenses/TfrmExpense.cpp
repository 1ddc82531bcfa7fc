/*
 * Builds the header of the expense window for one side and keeps its settlement controls in step
 * with the stored record. The constructor takes the partner's control, columns and word from the
 * kind's side, so one class serves both subclasses, which differ only in the kind they pass.
 * Adding writes the defaults of an unsettled expense, and opening reads CollateType back into the
 * box. Both routes block the box's signals and then set the account controls themselves.
 */
#include "trade/expenses/TfrmExpense.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include "framework/translation/Translate.h"
#include "platform/grid/FieldBinder.h"

namespace lumora::trade {

TfrmExpense::TfrmExpense(const ExpenseKind& kind, const forms::FormContext& context, QWidget* parent)
    : TfrmRootOrderBill(context, parent)
    , m_kind(kind)
{
    SetDocumentType(kind);
    suitbRed->setVisible(true);

    const SideDescription& side = *kind.side;
    suidbPartner = headerFields.lineEdit(side.partnerEdit, side.partnerNameColumn, side.partnerLookupTag);
    headerFields.add(side.partnerWord, suidbPartner, headerFields.button(QStringLiteral("btSelectPartner"), side.partnerLookupTag));
    suidbExpenseType = new QComboBox(pnlHeaderFields);
    suidbExpenseType->setObjectName(QStringLiteral("suidbExpenseType"));
    // Each item shows the translated word but carries the untranslated one as its data, which is
    // the form bAddExecute writes to ExpenseType.
    for (const QString& type : ExpenseTypeItems())
        suidbExpenseType->addItem(Translate(type), type);
    dsMain->bind(suidbExpenseType, QStringLiteral("ExpenseType"));
    headerFields.add(QStringLiteral("费用类型"), suidbExpenseType);
    suidbDepartment = headerFields.lineEdit(QStringLiteral("suidbDepartment"), QStringLiteral("DepartmentName"), documents::LookupTag::Department);
    headerFields.add(QStringLiteral("部门"), suidbDepartment, headerFields.button(QStringLiteral("btSelectDepartment"), documents::LookupTag::Department));
    suidbCounterMan = headerFields.lineEdit(QStringLiteral("suidbCounterMan"), QStringLiteral("EmployeeName"), documents::LookupTag::Salesman);
    headerFields.add(QStringLiteral("业务员"), suidbCounterMan, headerFields.button(QStringLiteral("btSelectCounterMan"), documents::LookupTag::Salesman));
    chkCollateMoney = new QCheckBox(QStringLiteral("结款"), pnlHeaderFields);
    chkCollateMoney->setObjectName(QStringLiteral("chkCollateMoney"));
    headerFields.add(QString(), chkCollateMoney);
    m_account = AddRePayAccount(headerFields, QStringLiteral("结算帐户"));
    lblRePayType = m_account.label;
    suidbRePayType = m_account.edit;
    btSelectRePay = m_account.button;
    suidbMemo = headerFields.addEdit(QStringLiteral("备注"), QStringLiteral("suidbMemo"), QStringLiteral("Memo"));
    headerFields.setSpan(suidbMemo, 3);
}

void TfrmExpense::bAddExecute()
{
    TfrmRootOrderBill::bAddExecute();
    {
        // The tick is a reset, not a user's choice, so whatever listens to the box must not react.
        // The blocker ends with this scope.
        const QSignalBlocker blocker(chkCollateMoney);
        chkCollateMoney->setChecked(false);
    }
    // Needed explicitly, because the blocked signal cannot disable the account controls.
    m_account.setEnabled(false);
    // Without an open dataset there is no record to receive the defaults; the controls are already
    // reset by then.
    if (!dtsMain.isActive())
        return;
    dtsMain.edit();
    dtsMain.setValue(QStringLiteral("ExpenseType"), kPartnerAdvanced);
    // 0 matches the cleared box, and the emptied payment link below means that the new expense
    // starts tied to no payment.
    dtsMain.setValue(QStringLiteral("CollateType"), 0);
    dtsMain.setValue(m_kind.side->payLinkColumn, QString());
}

void TfrmExpense::dtsMainAfterOpen()
{
    TfrmRootOrderBill::dtsMainAfterOpen();
    // Only 1 counts as settled; a closed or empty dataset leaves the box clear and the account
    // disabled.
    const bool settled = dtsMain.isActive() && !dtsMain.isEmpty() && dtsMain.value(QStringLiteral("CollateType")).toInt() == 1;
    const QSignalBlocker blocker(chkCollateMoney);
    chkCollateMoney->setChecked(settled);
    m_account.setEnabled(settled);
}

TfrmJHExpense::TfrmJHExpense(const forms::FormContext& context, QWidget* parent)
    : TfrmExpense(PurchaseExpense(), context, parent)
{
}

TfrmXSExpense::TfrmXSExpense(const forms::FormContext& context, QWidget* parent)
    : TfrmExpense(SalesExpense(), context, parent)
{
}

} // namespace lumora::trade
