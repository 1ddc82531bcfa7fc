#include "trade/expenses/TfrmExpense.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

#include "documents/state/DocumentState.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "platform/grid/FieldBinder.h"
#include "trade/expenses/ExpenseService.h"

namespace lumora::trade {

namespace {

QLineEdit* lookupEdit(QWidget* parent, const char* name, int tag)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    if (tag > 0)
        edit->setProperty("Tag", tag);
    return edit;
}

QToolButton* lookupButton(QWidget* parent, const char* name, int tag)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(QStringLiteral("..."));
    button->setProperty("Tag", tag);
    return button;
}

} // namespace

TfrmExpense::TfrmExpense(const ExpenseKind& kind, const forms::FormContext& context, QWidget* parent)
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
    strSelectClass = kind.selectClass;
    slstFieldNames = {QStringLiteral("ExpenseName"), QStringLiteral("Amount")};
    redCopyColumns = ExpenseDocumentKind(kind).redCopy;
    suitbRed->setVisible(true);

    auto* fields = new QWidget(pnlHeaderFields);
    pnlHeaderFields->layout()->addWidget(fields);
    auto* grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    const TradeSide& side = *kind.side;
    const auto label = [&](const QString& text, int row, int column) {
        auto* l = new QLabel(text, fields);
        grid->addWidget(l, row, column);
        return l;
    };
    label(side.partnerWord, 0, 0);
    suidbPartner = lookupEdit(fields, side.purchase() ? "suidbSupplier" : "suidbClient", side.partnerLookupTag);
    grid->addWidget(suidbPartner, 0, 1);
    grid->addWidget(lookupButton(fields, "btSelectPartner", side.partnerLookupTag), 0, 2);
    label(QStringLiteral("费用类型"), 0, 3);
    suidbExpenseType = new QComboBox(fields);
    suidbExpenseType->setObjectName(QStringLiteral("suidbExpenseType"));
    for (const QString& type : ExpenseTypeItems())
        suidbExpenseType->addItem(Translate(type), type);
    grid->addWidget(suidbExpenseType, 0, 4);
    label(QStringLiteral("部门"), 1, 0);
    suidbDepartment = lookupEdit(fields, "suidbDepartment", 5);
    grid->addWidget(suidbDepartment, 1, 1);
    grid->addWidget(lookupButton(fields, "btSelectDepartment", 5), 1, 2);
    label(QStringLiteral("业务员"), 1, 3);
    suidbCounterMan = lookupEdit(fields, "suidbCounterMan", 6);
    grid->addWidget(suidbCounterMan, 1, 4);
    grid->addWidget(lookupButton(fields, "btSelectCounterMan", 6), 1, 5);
    chkCollateMoney = new QCheckBox(QStringLiteral("结款"), fields);
    chkCollateMoney->setObjectName(QStringLiteral("chkCollateMoney"));
    grid->addWidget(chkCollateMoney, 2, 0);
    lblRePayType = label(QStringLiteral("结算帐户"), 2, 3);
    lblRePayType->setObjectName(QStringLiteral("lblRePayType"));
    suidbRePayType = lookupEdit(fields, "suidbRePayType", 4);
    grid->addWidget(suidbRePayType, 2, 4);
    btSelectRePay = lookupButton(fields, "btSelectRePay", 4);
    grid->addWidget(btSelectRePay, 2, 5);
    label(QStringLiteral("备注"), 3, 0);
    suidbMemo = lookupEdit(fields, "suidbMemo", 0);
    grid->addWidget(suidbMemo, 3, 1, 1, 5);

    dsMain->bind(suidbPartner, side.partnerNameColumn);
    dsMain->bind(suidbDepartment, QStringLiteral("DepartmentName"));
    dsMain->bind(suidbCounterMan, QStringLiteral("EmployeeName"));
    dsMain->bind(suidbExpenseType, QStringLiteral("ExpenseType"));
    dsMain->bind(suidbRePayType, QStringLiteral("RePayName"));
    dsMain->bind(suidbMemo, QStringLiteral("Memo"));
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
    setAccountEnabled(false);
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
    setAccountEnabled(settled);
}

void TfrmExpense::setAccountEnabled(bool enabled)
{
    for (QWidget* control : std::initializer_list<QWidget*>{lblRePayType, suidbRePayType, btSelectRePay})
        control->setEnabled(enabled);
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
