#include "stock/common/TfrmStockDocument.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "documents/state/DocumentState.h"
#include "framework/messagebox/MessageBox.h"
#include "platform/grid/FieldBinder.h"

namespace lumora::stock {

namespace {

constexpr int kControlsPerRow = 3;

} // namespace

TfrmStockDocument::TfrmStockDocument(const forms::FormContext& context, const StockDocumentType& type, QWidget* parent)
    : TfrmRootOrderBill(context, parent)
    , m_type(type)
{
    setObjectName(type.moduleNo);
    setWindowTitle(type.caption);
    strMDataSQL = type.headerDataNo;
    strDDataSQL = type.lineDataNo;
    strMTableName = type.headerTable;
    strDTableName = type.lineTable;
    strJBBillName = type.counterKey;
    strSelectClass = type.selectClass;
    slstFieldNames = type.footer;
    redCopyColumns = type.redCopy;
    suitbRed->setVisible(type.redOffered);

    headerGrid = qobject_cast<QGridLayout*>(pnlHeaderFields->layout());
    for (const StockHeaderEdit& edit : type.headerEdits)
        addLookupEdit(edit);
    suidbDepartment = addLookupEdit({QStringLiteral("suidbDepartment"), QStringLiteral("部门"), QStringLiteral("DepartmentName"), 5});
    suidbCounterMan = addLookupEdit({QStringLiteral("suidbCounterMan"), QStringLiteral("业务员"), QStringLiteral("EmployeeName"), 6});
    suidbMemo = new QLineEdit(pnlHeaderFields);
    suidbMemo->setObjectName(QStringLiteral("suidbMemo"));
    dsMain->bind(suidbMemo, QStringLiteral("Memo"));
    addHeaderControl(QStringLiteral("备注"), suidbMemo);
}

QLineEdit* TfrmStockDocument::headerEdit(const QString& objectName) const
{
    return pnlHeaderFields->findChild<QLineEdit*>(objectName);
}

void TfrmStockDocument::addHeaderControl(const QString& caption, QWidget* control)
{
    const int row = m_headerCells / kControlsPerRow;
    const int column = (m_headerCells % kControlsPerRow) * 3;
    ++m_headerCells;
    auto* label = new QLabel(caption, pnlHeaderFields);
    label->setBuddy(control);
    headerGrid->addWidget(label, row, column);
    headerGrid->addWidget(control, row, column + 1);
}

QLineEdit* TfrmStockDocument::addLookupEdit(const StockHeaderEdit& edit)
{
    auto* lineEdit = new QLineEdit(pnlHeaderFields);
    lineEdit->setObjectName(edit.objectName);
    lineEdit->setProperty("Tag", edit.tag);
    dsMain->bind(lineEdit, edit.nameField);
    addHeaderControl(edit.caption, lineEdit);
    auto* button = new QPushButton(QStringLiteral("..."), pnlHeaderFields);
    button->setObjectName(edit.objectName + QStringLiteral("Button"));
    button->setProperty("Tag", edit.tag);
    button->setFixedWidth(24);
    const int cell = m_headerCells - 1;
    headerGrid->addWidget(button, cell / kControlsPerRow, (cell % kControlsPerRow) * 3 + 2);
    return lineEdit;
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
    QList<documents::HeaderTotal> totals;
    for (const HeaderSum& total : m_type.totals)
        totals << documents::HeaderTotal{total.headerField, total.lineField};
    SaveOrderSteps(m_type.lineKey, totals, error);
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
    error.clear();
    if (m_type.redOffered)
        error = RedOrderSteps(m_type.postings.red);
}

void TfrmStockDocument::SetCalcEvents()
{
    TfrmRootOrderBill::SetCalcEvents();
    if (data::Field* price = dtsDetail.findField(QStringLiteral("CKPrice")))
        price->setOnChange([this](data::Field& changed) { DetailCalc(changed); });
}

} // namespace lumora::stock
