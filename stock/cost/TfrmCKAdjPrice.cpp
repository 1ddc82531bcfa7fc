#include "stock/cost/TfrmCKAdjPrice.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "documents/state/DocumentState.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/rights/Rights.h"
#include "framework/translation/Translate.h"
#include "platform/grid/FieldBinder.h"
#include "stock/cost/CostAdjustment.h"

namespace lumora::stock {

namespace {

const QStringList kCalcFields{QStringLiteral("Amount"), QStringLiteral("Quantity"), QStringLiteral("Price"), QStringLiteral("CkNPrice")};

documents::Postings adjustmentPostings()
{
    return [](const documents::PostingContext& context, data::DataSet& header, data::DataSet& lines) {
        PostCostAdjustment(context, header, lines);
    };
}

} // namespace

TfrmCKAdjPrice::TfrmCKAdjPrice(const forms::FormContext& context, QWidget* parent)
    : TfrmRootOrderBill(context, parent)
{
    setObjectName(QString::fromLatin1(kCostAdjustmentModule));
    setWindowTitle(QStringLiteral("成本调价单"));
    Label11->setText(QStringLiteral("成本调价单"));
    strMDataSQL = QStringLiteral("SQLCKAdjPrice");
    strDDataSQL = QStringLiteral("SQLCKAdjPriceDetail");
    strMTableName = QStringLiteral("CKAdjustPc");
    strDTableName = QStringLiteral("CKAdjustPcDetail");
    strJBBillName = QStringLiteral("CKAdjustPc");
    strSelectClass = QStringLiteral("TfrmSelectCKAdjPrice");
    slstFieldNames = {QStringLiteral("GoodsCode"), QStringLiteral("Quantity"), QStringLiteral("Amount")};
    redCopyColumns = CostAdjustmentKind().redCopy;
    suidbDepartment = headerEdit("suidbDepartment", QStringLiteral("DepartmentName"), 0, lblDepartment, QStringLiteral("部门"));
    suidbDepartment->setProperty("Tag", 5);
    suidbCounterMan = headerEdit("suidbCounterMan", QStringLiteral("EmployeeName"), 2, lblCounterMan, QStringLiteral("业务员"));
    suidbCounterMan->setProperty("Tag", 6);
    suidbMemo = headerEdit("suidbMemo", QStringLiteral("Memo"), 4, lblMemo, QStringLiteral("备注"));
    suitbRed->hide();
}

QLineEdit* TfrmCKAdjPrice::headerEdit(const char* name, const QString& field, int column, QLabel*& label, const QString& caption)
{
    auto* grid = static_cast<QGridLayout*>(pnlHeaderFields->layout());
    label = new QLabel(caption, pnlHeaderFields);
    auto* edit = new QLineEdit(pnlHeaderFields);
    edit->setObjectName(QLatin1String(name));
    label->setBuddy(edit);
    grid->addWidget(label, 0, column);
    grid->addWidget(edit, 0, column + 1);
    dsMain->bind(edit, field);
    return edit;
}

void TfrmCKAdjPrice::AfterFillGoods()
{
    const QString goodsNo = dtsDetail.value(QStringLiteral("GoodsNo")).toString();
    if (goodsNo.isEmpty())
        return;
    const double cost = GetSuggestedPrice(connection(), QString(), goodsNo, 1);
    for (const QString& name : kCalcFields)
        if (data::Field* field = dtsDetail.findField(name))
            field->detachOnChange();
    dtsDetail.setValue(QStringLiteral("CKOPrice"), cost);
    dtsDetail.setValue(QStringLiteral("CkNPrice"), cost);
    dtsDetail.setValue(QStringLiteral("Price"), 0);
    dtsDetail.setValue(QStringLiteral("Amount"), 0);
    dtsDetail.setValue(QStringLiteral("Quantity"), GetStockQuantity(connection(), QString(), goodsNo));
    SetCalcEvents();
}

void TfrmCKAdjPrice::SetCalcEvents()
{
    for (const QString& name : kCalcFields)
        if (data::Field* field = dtsDetail.findField(name))
            field->setOnChange([this](data::Field& changed) { DetailCalc(changed); });
}

void TfrmCKAdjPrice::DetailCalc(data::Field& changed)
{
    for (const QString& name : kCalcFields)
        if (data::Field* field = dtsDetail.findField(name))
            field->detachOnChange();
    CalcAdjustmentLine(dtsDetail, changed.name());
    SetCalcEvents();
}

void TfrmCKAdjPrice::ValidateOrder(data::DataSet& header, data::DataSet& lines, QString& error)
{
    error.clear();
    if (header.value(QStringLiteral("OrderDate")).isNull())
        error = Translate("开单日期不能为空！");
    else if (lines.isEmpty())
        error = Translate("单据明细不能为空！");
    if (!error.isEmpty())
        ShowError(error);
}

void TfrmCKAdjPrice::SaveOrder(int, QString& error)
{
    SaveOrderSteps(QStringLiteral("GoodsNo"), {{QStringLiteral("Amount"), QStringLiteral("Amount")}}, error);
}

void TfrmCKAdjPrice::DeleteOrderData(const QString& orderNo, int)
{
    documents::DeleteOrderRows(connection(), strMTableName, strDTableName, orderNo);
}

void TfrmCKAdjPrice::CheckOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = CheckOrderSteps(adjustmentPostings());
}

void TfrmCKAdjPrice::UnCheckOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = UnCheckOrderSteps(adjustmentPostings());
}

void TfrmCKAdjPrice::RedOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = Translate(CostAdjustmentRedRefusal());
    ShowInfo(error);
}

void TfrmCKAdjPrice::bRedExecute()
{
    QString error;
    RedOrder(dtsMain, dtsDetail, error);
}

void TfrmCKAdjPrice::dtsMainAfterOpen()
{
    TfrmRootOrderBill::dtsMainAfterOpen();
    suitbRed->hide();
}

} // namespace lumora::stock
