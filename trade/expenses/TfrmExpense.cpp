#include "trade/expenses/TfrmExpense.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QSignalBlocker>

#include "documents/state/DocumentState.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "platform/grid/FieldBinder.h"
#include "trade/expenses/ExpenseService.h"

namespace lumora::trade {

TfrmExpense::TfrmExpense(const ExpenseKind& kind, const forms::FormContext& context, QWidget* parent)
    : TfrmRootOrderBill(context, parent)
    , m_kind(kind)
{
    SetDocumentNames(kind);
    slstFieldNames = {QStringLiteral("ExpenseName"), QStringLiteral("Amount")};
    redCopyColumns = ExpenseDocumentKind(kind).redCopy;
    suitbRed->setVisible(true);

    const TradeSide& side = *kind.side;
    suidbPartner = headerFields.lineEdit(side.purchase() ? QStringLiteral("suidbSupplier") : QStringLiteral("suidbClient"),
                                         side.partnerNameColumn, side.partnerLookupTag);
    headerFields.add(side.partnerWord, suidbPartner, headerFields.button(QStringLiteral("btSelectPartner"), side.partnerLookupTag));
    suidbExpenseType = new QComboBox(pnlHeaderFields);
    suidbExpenseType->setObjectName(QStringLiteral("suidbExpenseType"));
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

void TfrmExpense::focusField(const QString& field)
{
    const TradeSide& side = *m_kind.side;
    QWidget* control = nullptr;
    if (field == side.partnerNameColumn)
        control = suidbPartner;
    else if (field == QLatin1String("ExpenseType"))
        control = suidbExpenseType;
    else if (field == QLatin1String("RePayName"))
        control = suidbRePayType;
    else if (field == QLatin1String("OrderDate"))
        control = dbOrderDate;
    if (control)
        control->setFocus();
}

void TfrmExpense::ValidateOrder(data::DataSet& header, data::DataSet& lines, QString& error)
{
    error.clear();
    if (const std::optional<DocumentRefusal> refusal = ValidateExpense(m_kind, header, lines)) {
        error = refusal->message;
        ShowError(error);
        focusField(refusal->field);
    }
}

void TfrmExpense::SaveOrder(int, QString& error)
{
    SaveOrderSteps(QStringLiteral("ExpenseCode"), {{QStringLiteral("Amount"), QStringLiteral("Amount")}}, error);
}

void TfrmExpense::DeleteOrderData(const QString& orderNo, int)
{
    documents::DeleteOrderRows(connection(), m_kind.headerTable, m_kind.lineTable, orderNo);
}

void TfrmExpense::CheckOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = CheckOrderSteps(ExpensePostings(m_kind, context().AccountOptions));
}

void TfrmExpense::UnCheckOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = UnCheckOrderSteps(ExpensePostings(m_kind, context().AccountOptions));
}

void TfrmExpense::RedOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = RedOrderSteps(ExpensePostings(m_kind, context().AccountOptions));
}

void TfrmExpense::bAddExecute()
{
    TfrmRootOrderBill::bAddExecute();
    {
        const QSignalBlocker blocker(chkCollateMoney);
        chkCollateMoney->setChecked(false);
    }
    m_account.setEnabled(false);
    if (!dtsMain.isActive())
        return;
    dtsMain.edit();
    dtsMain.setValue(QStringLiteral("ExpenseType"), kPartnerAdvanced);
    dtsMain.setValue(QStringLiteral("CollateType"), 0);
    dtsMain.setValue(m_kind.linkColumn, QString());
}

void TfrmExpense::dtsMainAfterOpen()
{
    TfrmRootOrderBill::dtsMainAfterOpen();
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
