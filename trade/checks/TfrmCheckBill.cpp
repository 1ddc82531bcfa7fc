#include "trade/checks/TfrmCheckBill.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "documents/picklist/TfrmRootSelectOrder.h"
#include "documents/postings/stock/StateReads.h"
#include "documents/state/DocumentState.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/grid/FieldBinder.h"
#include "trade/checks/CheckService.h"

namespace lumora::trade {

namespace {

// The fields whose change events an import must not run: lookups and line arithmetic.
QStringList importHeaderFields(const CheckSide& side)
{
    return {side.trade->partnerNameColumn, QStringLiteral("StoreName"), QStringLiteral("DepartmentName"), QStringLiteral("EmployeeName")};
}

QStringList importLineFields(const CheckSide& side)
{
    return {QStringLiteral("GoodsCode"), QStringLiteral("GoodsName"), QStringLiteral("OrigPrice"), QStringLiteral("Price"),
            QStringLiteral("UnitPrice"), QStringLiteral("UnitQuantity"), QStringLiteral("Unit"), QStringLiteral("DisCount"),
            QStringLiteral("TaxRate"), QStringLiteral("TaxAmount"), QStringLiteral("Quantity"), side.trade->amountColumn,
            QStringLiteral("Amount")};
}

QStringList present(const data::DataSet& dataSet, const QStringList& names)
{
    QStringList found;
    for (const QString& name : names)
        if (dataSet.findField(name))
            found << name;
    return found;
}

} // namespace

TfrmCheckBill::TfrmCheckBill(const CheckSide& side, const forms::FormContext& context, QWidget* parent)
    : TfrmRootOrderBill(context, parent)
    , m_side(side)
{
    const TradeSide& trade = *side.trade;
    setObjectName(side.moduleNo);
    setWindowTitle(Translate(side.caption));
    Label11->setText(Translate(side.caption));
    strMDataSQL = side.headerDataNo;
    strDDataSQL = side.lineDataNo;
    strMTableName = side.headerTable;
    strDTableName = side.lineTable;
    strJBBillName = side.headerTable;
    strSelectClass = side.selectClass;
    slstFieldNames = {QStringLiteral("GoodsCode"), QStringLiteral("Quantity"), trade.amountColumn, QStringLiteral("TaxAmount"),
                      QStringLiteral("Amount")};
    const documents::DocumentKind kind = CheckDocumentKind(side);
    redCopyColumns = kind.redCopy;
    generatedBy = kind.generatedBy;

    auto* grid = static_cast<QGridLayout*>(pnlHeaderFields->layout());
    suidbPartner = headerEdit(0, trade.purchase() ? "suidbSupplier" : "suidbClient", trade.partnerWord, trade.partnerNameColumn,
                              trade.partnerLookupTag);
    suidbStoreName = headerEdit(1, "suidbStoreName", QStringLiteral("仓库"), QStringLiteral("StoreName"), 3);
    suidbDepartment = headerEdit(2, "suidbDepartment", QStringLiteral("部门"), QStringLiteral("DepartmentName"), 5);
    suidbCounterMan = headerEdit(3, "suidbCounterMan", QStringLiteral("业务员"), QStringLiteral("EmployeeName"), 6);

    lblInStoreType = new QLabel(Translate(side.typeWord), pnlHeaderFields);
    suiCmbInStoreType = new QComboBox(pnlHeaderFields);
    suiCmbInStoreType->setObjectName(QStringLiteral("suiCmbInStoreType"));
    for (const QString& item : side.typeItems)
        suiCmbInStoreType->addItem(Translate(item));
    suiCmbInStoreType->setCurrentIndex(-1);
    suiCmbInStoreType->setEnabled(false);
    grid->addWidget(lblInStoreType, 0, 3);
    grid->addWidget(suiCmbInStoreType, 0, 4);

    auto* sourceLabel = new QLabel(Translate("源单号"), pnlHeaderFields);
    suidbBuyOrder = new QLineEdit(pnlHeaderFields);
    suidbBuyOrder->setObjectName(QStringLiteral("suidbBuyOrder"));
    dsMain->bind(suidbBuyOrder, QStringLiteral("BillOrderNo"));
    dsMain->setControlReadOnly(suidbBuyOrder, true);
    bt = new QPushButton(QStringLiteral("......."), pnlHeaderFields);
    bt->setObjectName(QStringLiteral("bt"));
    connect(bt, &QPushButton::clicked, this, &TfrmCheckBill::btClick);
    grid->addWidget(sourceLabel, 1, 3);
    grid->addWidget(suidbBuyOrder, 1, 4);
    grid->addWidget(bt, 1, 5);

    auto* memoLabel = new QLabel(Translate("备注"), pnlHeaderFields);
    suidbMemo = new QLineEdit(pnlHeaderFields);
    suidbMemo->setObjectName(QStringLiteral("suidbMemo"));
    dsMain->bind(suidbMemo, QStringLiteral("Memo"));
    grid->addWidget(memoLabel, 2, 3);
    grid->addWidget(suidbMemo, 2, 4, 1, 2);

    if (side.showsCredit) {
        lblNeedRecive = new QLabel(pnlHeaderFields);
        lblNeedRecive->setObjectName(QStringLiteral("lblNeedRecive"));
        lblMaxDay = new QLabel(pnlHeaderFields);
        lblMaxDay->setObjectName(QStringLiteral("lblMaxDay"));
        lblMaxAmount = new QLabel(pnlHeaderFields);
        lblMaxAmount->setObjectName(QStringLiteral("lblMaxAmount"));
        const QList<std::pair<const char*, QLabel*>> credit{{"客户欠款", lblNeedRecive}, {"信用天数", lblMaxDay}, {"信用额度", lblMaxAmount}};
        for (int i = 0; i < credit.size(); ++i) {
            grid->addWidget(new QLabel(Translate(credit[i].first), pnlHeaderFields), 3, 3 + 2 * i);
            grid->addWidget(credit[i].second, 3, 4 + 2 * i);
        }
    }

    // The bottom panel: settle now with its settlement account (and the delivery's total).
    auto* bottom = static_cast<QHBoxLayout*>(pnlBottom->layout());
    chkCollateMoney = new QCheckBox(Translate("结款"), pnlBottom);
    chkCollateMoney->setObjectName(QStringLiteral("chkCollateMoney"));
    lblRePayType = new QLabel(Translate("结算帐户"), pnlBottom);
    lblRePayType->setObjectName(QStringLiteral("lblRePayType"));
    suidbRePayType = new QLineEdit(pnlBottom);
    suidbRePayType->setObjectName(QStringLiteral("suidbRePayType"));
    suidbRePayType->setProperty("Tag", 4);
    dsMain->bind(suidbRePayType, QStringLiteral("RePayName"));
    btSelectRePay = new QPushButton(QStringLiteral("..."), pnlBottom);
    btSelectRePay->setObjectName(QStringLiteral("btSelectRePay"));
    btSelectRePay->setProperty("Tag", 4);
    int at = 0;
    for (QWidget* widget : std::initializer_list<QWidget*>{chkCollateMoney, lblRePayType, suidbRePayType, btSelectRePay})
        bottom->insertWidget(at++, widget);
    for (QWidget* widget : std::initializer_list<QWidget*>{lblRePayType, suidbRePayType, btSelectRePay})
        widget->setEnabled(false);
    if (side.showsCredit) {
        suiDBEditAmount = new QLineEdit(pnlBottom);
        suiDBEditAmount->setObjectName(QStringLiteral("suiDBEditAmount"));
        dsMain->bind(suiDBEditAmount, QStringLiteral("Amount"));
        dsMain->setControlReadOnly(suiDBEditAmount, true);
        bottom->insertWidget(at++, new QLabel(Translate("金额"), pnlBottom));
        bottom->insertWidget(at++, suiDBEditAmount);
    }
}

QLineEdit* TfrmCheckBill::headerEdit(int row, const char* name, const QString& caption, const QString& field, int tag)
{
    auto* grid = static_cast<QGridLayout*>(pnlHeaderFields->layout());
    auto* label = new QLabel(Translate(caption), pnlHeaderFields);
    auto* edit = new QLineEdit(pnlHeaderFields);
    edit->setObjectName(QLatin1String(name));
    edit->setProperty("Tag", tag);
    dsMain->bind(edit, field);
    auto* button = new QPushButton(QStringLiteral("..."), pnlHeaderFields);
    button->setProperty("Tag", tag);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(button, row, 2);
    return edit;
}

void TfrmCheckBill::dtsMainAfterOpen()
{
    TfrmRootOrderBill::dtsMainAfterOpen();
    if (const data::Field* type = dtsMain.findField(QStringLiteral("InOutTypeNo")); type && !dtsMain.isEmpty() && !type->isNull())
        suiCmbInStoreType->setCurrentIndex(CheckItemOfType(type->value()));
    else if (dtsMain.isEmpty())
        suiCmbInStoreType->setCurrentIndex(-1);
    if (const data::Field* collate = dtsMain.findField(QStringLiteral("CollateType"))) {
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
    suiCmbInStoreType->setCurrentIndex(-1);
    suiCmbInStoreType->setEnabled(true);
}

void TfrmCheckBill::bEditExecute()
{
    TfrmRootOrderBill::bEditExecute();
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
    refreshCredit(true);
}

void TfrmCheckBill::SelectClient()
{
    TfrmRootOrderBill::SelectClient();
    refreshCredit(false);
}

void TfrmCheckBill::refreshCredit(bool receivableOnly)
{
    if (!m_side.showsCredit)
        return;
    const QString clientNo = dtsMain.isActive() && !dtsMain.isEmpty() ? dtsMain.value(QStringLiteral("ClientNo")).toString() : QString();
    const auto show = [&](QLabel* label, int kind) {
        label->setText(QString::number(documents::GetClientCreditValue(connection(), clientNo, kind), 'f', 2));
    };
    show(lblNeedRecive, documents::kClientReceivable);
    if (receivableOnly)
        return;
    show(lblMaxDay, documents::kClientCreditDays);
    show(lblMaxAmount, documents::kClientCreditAmount);
}

void TfrmCheckBill::btClick()
{
    // Only a new document still being entered takes a source; a saved one stays as stored.
    if (intEdit != 1 || !bSave->isEnabled()) {
        ShowError(Translate("单据不是新增单据，不能选单号"));
        return;
    }
    if (suiCmbInStoreType->currentText().isEmpty()) {
        ShowError(CheckTypeRequiredMessage(m_side));
        suiCmbInStoreType->setFocus();
        return;
    }
    const int item = suiCmbInStoreType->currentIndex();
    const QString partnerNo = dtsMain.isEmpty() ? QString() : dtsMain.value(m_side.trade->partnerColumn).toString();
    const QString storeNo = dtsMain.isEmpty() ? QString() : dtsMain.value(QStringLiteral("StoreNo")).toString();
    const QString chosen = documents::SelectOrderNo(item == 0 ? m_side.orderPickList : m_side.returnPickList, context(), this,
                                                    ImportSourceCondition(m_side, partnerNo, storeNo), true);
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
        data::ChangeEventsDetached header(dtsMain, present(dtsMain, importHeaderFields(m_side)));
        data::ChangeEventsDetached lines(dtsDetail, present(dtsDetail, importLineFields(m_side)));
        data::ControlsDisabled controls(dtsDetail);
        dtsMain.edit();
        // Read before the lines go, so that a source that is not found leaves them as they are.
        data::DataSet probe;
        probe.open(connection(), QStringLiteral("SELECT OrderNo FROM %1 WHERE OrderNo=?")
                                     .arg(type == kCheckForward ? m_side.orderTable : m_side.returnTable),
                   {orderNo});
        intSeria = 0;
        if (probe.isEmpty()) {
            data::DeleteAllRows(dtsDetail);
        } else {
            ImportCheckSource(connection(), m_side, type, orderNo, dtsMain, dtsDetail);
            intSeria = static_cast<int>(data::MaxIntInDataSet(dtsDetail, QStringLiteral("SerialNo")));
        }
    }
    refreshCredit(false);
}

bool TfrmCheckBill::HasPayment(const QString& orderNo) const
{
    return trade::HasPayment(connection(), m_side, orderNo);
}

void TfrmCheckBill::ValidateOrder(data::DataSet& header, data::DataSet& lines, QString& error)
{
    const CheckInvalid invalid = ValidateCheck(m_side, header, lines);
    error = invalid.message;
    if (error.isEmpty())
        return;
    ShowError(error);
    QWidget* focus = nullptr;
    switch (invalid.field) {
    case CheckField::OrderDate:
        focus = dbOrderDate;
        break;
    case CheckField::Partner:
        focus = suidbPartner;
        break;
    case CheckField::Store:
        focus = suidbStoreName;
        break;
    case CheckField::RePayType:
        focus = suidbRePayType;
        break;
    case CheckField::Type:
        focus = suiCmbInStoreType;
        break;
    case CheckField::Lines:
    case CheckField::None:
        break;
    }
    if (focus)
        focus->setFocus();
}

void TfrmCheckBill::SaveOrder(int, QString& error)
{
    error.clear();
    const int type = CheckTypeOfItem(suiCmbInStoreType->currentIndex());
    if (type != 0 && dtsMain.isActive() && !dtsMain.isEmpty()) {
        dtsMain.edit();
        dtsMain.setValue(QStringLiteral("InOutTypeNo"), type);
    }
    SaveOrderSteps(QStringLiteral("GoodsNo"),
                   {{QStringLiteral("Amount"), QStringLiteral("Amount")}, {QStringLiteral("CKAmount"), QStringLiteral("CKAmount")}}, error);
    if (error.isEmpty())
        suiCmbInStoreType->setEnabled(false);
}

void TfrmCheckBill::DeleteOrderData(const QString& orderNo, int)
{
    documents::DeleteOrderRows(connection(), m_side.headerTable, m_side.lineTable, orderNo);
}

void TfrmCheckBill::CheckOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = CheckOrderSteps(CheckPostings(m_side, context().AccountOptions));
    if (error.isEmpty())
        suiCmbInStoreType->setEnabled(false);
}

void TfrmCheckBill::RedOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = RedOrderSteps(CheckPostings(m_side, context().AccountOptions));
}

void TfrmCheckBill::UnCheckOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = UnCheckOrderSteps(CheckPostings(m_side, context().AccountOptions));
    if (error.isEmpty())
        suiCmbInStoreType->setEnabled(false);
}

TfrmCKJHOrder::TfrmCKJHOrder(const forms::FormContext& context, QWidget* parent)
    : TfrmCheckBill(ReceiptSide(), context, parent)
{
}

TfrmCKXSOrder::TfrmCKXSOrder(const forms::FormContext& context, QWidget* parent)
    : TfrmCheckBill(DeliverySide(), context, parent)
{
}

} // namespace lumora::trade
