#include "stock/common/TfrmStockDocument.h"

#include <QLineEdit>
#include <QToolButton>

#include "documents/lines/LineCalc.h"
#include "documents/state/DocumentState.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"

namespace lumora::stock {

TfrmStockDocument::TfrmStockDocument(const forms::FormContext& context, const StockDocumentType& type, QWidget* parent)
    : TfrmRootOrderBill(context, parent)
    , m_type(type)
{
    SetDocumentNames(type);
    slstFieldNames = type.footer;
    redCopyColumns = type.redCopy;
    suitbRed->setVisible(type.redOffered);
    bRed->setVisible(type.redOffered);
    suitbCopyOrder->setVisible(type.copyOffered);

    for (const StockHeaderEdit& edit : type.headerEdits)
        headerFields.addEdit(edit.caption, edit.objectName, edit.nameField, edit.tag, edit.readOnly);
    suidbDepartment = headerFields.addEdit(QStringLiteral("部门"), QStringLiteral("suidbDepartment"), QStringLiteral("DepartmentName"), 5);
    suidbCounterMan = headerFields.addEdit(QStringLiteral("业务员"), QStringLiteral("suidbCounterMan"), QStringLiteral("EmployeeName"), 6);
    suidbMemo = headerFields.addEdit(QStringLiteral("备注"), QStringLiteral("suidbMemo"), QStringLiteral("Memo"));
}

QLineEdit* TfrmStockDocument::headerEdit(const QString& objectName) const
{
    return pnlHeaderFields->findChild<QLineEdit*>(objectName);
}

void TfrmStockDocument::ValidateOrder(data::DataSet& header, data::DataSet& lines, QString& error)
{
    const StockValidation validation = ValidateStockDocument(m_type, header, lines);
    error = validation.message;
    if (!validation.failed())
        return;
    ShowError(error);
    if (QWidget* control = findChild<QWidget*>(validation.control))
        control->setFocus();
}

void TfrmStockDocument::SaveOrder(int, QString& error)
{
    if (m_type.lineKeys.size() > 1 && dtsDetail.isActive()) {
        // A half-filled line (a bank line with one account) is no line of the document; blank
        // rows go in the common save.
        dtsDetail.flushPendingInput();
        DropUncountedLines(m_type, dtsDetail);
    }
    QList<documents::HeaderTotal> totals;
    for (const HeaderSum& total : m_type.totals)
        totals << documents::HeaderTotal{total.headerField, total.lineField};
    SaveOrderSteps(m_type.lineKeys.value(0), totals, error);
}

void TfrmStockDocument::DeleteOrderData(const QString& orderNo, int)
{
    documents::DeleteOrderRows(connection(), strMTableName, strDTableName, orderNo);
}

void TfrmStockDocument::CheckOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = CheckOrderSteps(m_type.postings.approve);
}

void TfrmStockDocument::UnCheckOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = UnCheckOrderSteps(m_type.postings.unApprove);
}

void TfrmStockDocument::RedOrder(data::DataSet&, data::DataSet&, QString& error)
{
    if (!m_type.redOffered) {
        error = Translate(m_type.redRefusal);
        ShowInfo(error);
        return;
    }
    error = RedOrderSteps(m_type.postings.red);
}

void TfrmStockDocument::bRedExecute()
{
    if (!m_type.redOffered) {
        ShowInfo(Translate(m_type.redRefusal));
        return;
    }
    TfrmRootOrderBill::bRedExecute();
}

void TfrmStockDocument::SetCalcEvents()
{
    if (!m_type.calculatedLines)
        return;
    TfrmRootOrderBill::SetCalcEvents();
    if (data::Field* price = dtsDetail.findField(QStringLiteral("CKPrice")))
        price->setOnChange([this](data::Field& changed) { DetailCalc(changed); });
}

void TfrmStockDocument::DetailCalc(data::Field& changed)
{
    TfrmRootOrderBill::DetailCalc(changed);
    for (const LineProduct& product : m_type.lineProducts) {
        if (changed.name().compare(product.factor, Qt::CaseInsensitive) == 0 && dtsDetail.findField(product.result))
            dtsDetail.setValue(product.result,
                               documents::lines::RoundMoney(dtsDetail.value(QStringLiteral("Quantity")).toDouble() * changed.asDouble()));
    }
}

} // namespace lumora::stock
