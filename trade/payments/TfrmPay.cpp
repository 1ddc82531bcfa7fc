#include "trade/payments/TfrmPay.h"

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
#include "platform/dataset/DataSetHelpers.h"
#include "platform/db/Posting.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/FieldBinder.h"
#include "trade/payments/PaymentService.h"
#include "trade/payments/TfrmSelectPayDetail.h"

namespace lumora::trade {

namespace {

QLineEdit* lineEdit(QWidget* parent, const char* name, int tag)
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

bool hasRow(const data::DataSet& dataSet)
{
    return dataSet.isActive() && !dataSet.isEmpty();
}

} // namespace

TfrmPay::TfrmPay(const PaymentKind& kind, const forms::FormContext& context, QWidget* parent)
    : TfrmRootOrderBill(context, parent)
    , m_kind(kind)
{
    setObjectName(kind.moduleNo);
    setWindowTitle(kind.caption);
    Label11->setText(kind.caption);
    strMDataSQL = kind.statements.headerDataNo;
    strDDataSQL = kind.statements.lineDataNo;
    strMTableName = kind.headerTable;
    strDTableName = kind.lineTable;
    strJBBillName = kind.counterKey;
    strSelectClass = kind.selectClass;
    slstFieldNames = {QStringLiteral("PayOrderNo"), QStringLiteral("NeedPayAmount"), QStringLiteral("Amount"),
                      QStringLiteral("RealPayAmount"), QStringLiteral("NowCollated"), QStringLiteral("Adjust")};
    const documents::DocumentKind document = PaymentDocumentKind(kind);
    redCopyColumns = document.redCopy;
    generatedBy = document.generatedBy;
    suitbRed->setVisible(true);
    btBB->setText(kind.pickCaption);
    btBB->setVisible(true);
    connect(btBB, &QToolButton::clicked, this, &TfrmPay::btBBClick);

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
    suidbPartner = lineEdit(fields, side.purchase() ? "suidbSupplier" : "suidbClient", side.partnerLookupTag);
    grid->addWidget(suidbPartner, 0, 1);
    grid->addWidget(lookupButton(fields, "btSelectPartner", side.partnerLookupTag), 0, 2);
    label(kind.typeWord, 0, 3);
    suicmbPayType = new QComboBox(fields);
    suicmbPayType->setObjectName(QStringLiteral("suicmbPayType"));
    for (const QString& item : kind.payTypeItems)
        suicmbPayType->addItem(Translate(item));
    suicmbPayType->setEnabled(false);
    grid->addWidget(suicmbPayType, 0, 4);
    label(QStringLiteral("部门"), 1, 0);
    suidbDepartment = lineEdit(fields, "suidbDepartment", 5);
    grid->addWidget(suidbDepartment, 1, 1);
    grid->addWidget(lookupButton(fields, "btSelectDepartment", 5), 1, 2);
    label(QStringLiteral("业务员"), 1, 3);
    suidbCounterMan = lineEdit(fields, "suidbCounterMan", 6);
    grid->addWidget(suidbCounterMan, 1, 4);
    grid->addWidget(lookupButton(fields, "btSelectCounterMan", 6), 1, 5);
    lblRePayType = label(QStringLiteral("结算帐户"), 2, 0);
    lblRePayType->setObjectName(QStringLiteral("lblRePayType"));
    suidbRePayType = lineEdit(fields, "suidbRePayType", 4);
    grid->addWidget(suidbRePayType, 2, 1);
    btSelectRePay = lookupButton(fields, "btSelectRePay", 4);
    grid->addWidget(btSelectRePay, 2, 2);
    label(kind.amountWord, 2, 3);
    suidbPayAmount = lineEdit(fields, "suidbPayAmount", 0);
    grid->addWidget(suidbPayAmount, 2, 4);
    spbtAutoPay = new QToolButton(fields);
    spbtAutoPay->setObjectName(QStringLiteral("spbtAutoPay"));
    spbtAutoPay->setText(kind.autoCaption);
    grid->addWidget(spbtAutoPay, 2, 5);
    label(QStringLiteral("备注"), 3, 0);
    suidbMemo = lineEdit(fields, "suidbMemo", 0);
    grid->addWidget(suidbMemo, 3, 1, 1, 5);

    dsMain->bind(suidbPartner, side.partnerNameColumn);
    dsMain->bind(suidbDepartment, QStringLiteral("DepartmentName"));
    dsMain->bind(suidbCounterMan, QStringLiteral("EmployeeName"));
    dsMain->bind(suidbRePayType, QStringLiteral("RePayName"));
    dsMain->bind(suidbPayAmount, QStringLiteral("Amount"));
    dsMain->bind(suidbMemo, QStringLiteral("Memo"));
    connect(suicmbPayType, &QComboBox::currentIndexChanged, this, &TfrmPay::suicmbPayTypeChange);
    connect(spbtAutoPay, &QToolButton::clicked, this, &TfrmPay::spbtAutoPayClick);

    // The kinds of the paid documents are shown in the operator's language.
    const data::DataSet::Event linesOpened = dtsDetail.afterOpen();
    dtsDetail.setAfterOpen([this, linesOpened](data::DataSet& lines) {
        if (linesOpened)
            linesOpened(lines);
        if (!m_kind.translateLineCollateType || !lines.findField(QStringLiteral("CollateType")))
            return;
        data::ControlsDisabled controls(lines);
        for (int row = 0; row < lines.recordCount(); ++row) {
            lines.setRecNo(row);
            const QString kindText = lines.value(QStringLiteral("CollateType")).toString();
            if (!kindText.isEmpty())
                lines.setValue(QStringLiteral("CollateType"), Translate(kindText));
        }
        lines.checkBrowseMode();
        lines.first();
    });
}

void TfrmPay::focusField(const QString& field)
{
    QWidget* control = nullptr;
    if (field == m_kind.side->partnerNameColumn)
        control = suidbPartner;
    else if (field == QLatin1String("PayType"))
        control = suicmbPayType;
    else if (field == QLatin1String("RePayName"))
        control = suidbRePayType;
    else if (field == QLatin1String("Amount"))
        control = suidbPayAmount;
    else if (field == QLatin1String("OrderDate"))
        control = dbOrderDate;
    if (control)
        control->setFocus();
}

void TfrmPay::setAccountEnabled(bool enabled)
{
    for (QWidget* control : std::initializer_list<QWidget*>{lblRePayType, suidbRePayType, btSelectRePay})
        control->setEnabled(enabled);
}

void TfrmPay::ValidateOrder(data::DataSet& header, data::DataSet& lines, QString& error)
{
    error.clear();
    if (const std::optional<DocumentRefusal> refusal = ValidatePayment(m_kind, header, lines)) {
        error = refusal->message;
        ShowError(error);
        focusField(refusal->field);
    }
}

void TfrmPay::SaveOrder(int, QString& error)
{
    error.clear();
    commitPendingInput();
    if (!hasRow(dtsMain))
        return;
    dtsMain.edit();
    dtsMain.setValue(QStringLiteral("PayType"), suicmbPayType->currentIndex() + 1);
    {
        data::ControlsDisabled controls(dtsDetail);
        NormalisePayment(dtsMain, dtsDetail);
    }
    SaveOrderSteps(QStringLiteral("PayOrderNo"), {{QStringLiteral("TAdjustAmount"), QStringLiteral("Adjust")}}, error);
}

void TfrmPay::DeleteOrderData(const QString& orderNo, int)
{
    documents::DeleteOrderRows(connection(), m_kind.headerTable, m_kind.lineTable, orderNo);
}

void TfrmPay::CheckOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = CheckOrderSteps(PaymentPostings(m_kind));
}

void TfrmPay::UnCheckOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = UnCheckOrderSteps(PaymentPostings(m_kind));
}

void TfrmPay::RedOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = RedOrderSteps(PaymentPostings(m_kind));
}

void TfrmPay::bAddExecute()
{
    TfrmRootOrderBill::bAddExecute();
    suicmbPayType->setEnabled(true);
    {
        const QSignalBlocker blocker(suicmbPayType);
        suicmbPayType->setCurrentIndex(0);
    }
    setAccountEnabled(true);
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

void TfrmPay::dtsMainAfterOpen()
{
    TfrmRootOrderBill::dtsMainAfterOpen();
    suicmbPayType->setEnabled(suitbSave->isEnabled());
    const int payType = hasRow(dtsMain) ? dtsMain.value(QStringLiteral("PayType")).toInt() : 1;
    const QSignalBlocker blocker(suicmbPayType);
    suicmbPayType->setCurrentIndex(PayTypeRuleOf(payType) ? payType - 1 : -1);
}

void TfrmPay::suicmbPayTypeChange(int index)
{
    if (!suitbSave->isEnabled())
        return;
    const PayTypeRule* rule = PayTypeRuleOf(index + 1);
    setAccountEnabled(!rule || rule->keepsAccount);
    if (hasRow(dtsMain)) {
        dtsMain.edit();
        dtsMain.setValue(QStringLiteral("PayType"), index + 1);
        if (rule && !rule->keepsAccount) {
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
    if (partner.isEmpty() || !hasRow(dtsMain) || dtsMain.value(m_kind.side->partnerNameColumn).toString().isEmpty()) {
        ShowInfo(Translate("请选择") + QStringLiteral("【") + Translate(m_kind.side->partnerWord) + QStringLiteral("】"));
        return;
    }
    {
        data::ControlsDisabled controls(dtsDetail);
        dtsDetail.checkBrowseMode();
        data::DeleteBlankRows(dtsDetail, QStringLiteral("PayOrderNo"));
        intSeria = static_cast<int>(data::MaxIntInDataSet(dtsDetail, QStringLiteral("SerialNo")));
        data::ChangeEventsDetached detached(dtsDetail, {QStringLiteral("StoreName")});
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
    picked.open(connection(), strDSql + QStringLiteral(" Where 1=2"));
    {
        std::unique_ptr<TfrmSelectPayDetail> dialog;
        if (m_kind.side->sales())
            dialog = std::make_unique<TfrmSelectReciveDetail>(context(), this);
        else
            dialog = std::make_unique<TfrmSelectPayDetail>(m_kind, context(), this);
        dialog->PartnerNo = partnerNo;
        dialog->dtsReturn = &picked;
        dialog->strWhere = OpenDocumentsCondition();
        dialog->exec();
    }
    const QStringList already = AddPickedLines(picked, dtsDetail);
    for (const QString& number : already)
        ShowInfo(Translate("单据") + QStringLiteral("《") + number + QStringLiteral("》") + Translate("已被选过") + QStringLiteral("！"));
}

void TfrmPay::spbtAutoPayClick()
{
    const int index = suicmbPayType->currentIndex();
    if (index == 1 || !suitbSave->isEnabled() || !hasRow(dtsMain))
        return;
    dbgDetail->setFocus();
    commitPendingInput();
    const Currency amount = db::moneyFromDatabase(dtsMain.value(QStringLiteral("Amount")));
    if (amount.isZero()) {
        ShowError(Translate("请输入") + QStringLiteral("【") + Translate(m_kind.amountWord) + QStringLiteral("】"));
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
