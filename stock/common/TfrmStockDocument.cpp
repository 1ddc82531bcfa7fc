/*
 * Builds a document window from the description of its kind. The constructor hands the description
 * to the base window, then turns its list of header edits into controls on the header panel; the
 * lookups by object name search that panel later. The calculation overrides extend the base's line
 * arithmetic with the products the description lists. The description is held by reference, so it
 * must outlive the window.
 */
#include "stock/common/TfrmStockDocument.h"

#include <QLineEdit>
#include <QToolButton>

#include "documents/lines/LineCalc.h"
#include "documents/state/DocumentState.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "platform/grid/DataGridView.h"

namespace lumora::stock {

TfrmStockDocument::TfrmStockDocument(const forms::FormContext& context, const documents::DocumentType& type, QWidget* parent)
    : TfrmRootOrderBill(context, parent)
    , m_type(type)
{
    SetDocumentType(type);
    suitbRed->setVisible(type.redOffered);
    suitbCopyOrder->setVisible(type.copyOffered);

    for (const documents::HeaderEdit& edit : type.headerEdits) {
        switch (edit.control) {
        case documents::HeaderControl::Text:
            headerFields.addEdit(edit.caption, edit.objectName, edit.nameField, edit.tag, edit.readOnly);
            break;
        case documents::HeaderControl::Date:
            headerFields.addDateEdit(edit.caption, edit.objectName, edit.nameField, edit.readOnly);
            break;
        case documents::HeaderControl::Check:
            headerFields.addCheckBox(edit.caption, edit.objectName, edit.nameField, edit.checkedValue, edit.uncheckedValue, edit.readOnly);
            break;
        }
    }
    const documents::CommonEdits& common = type.commonEdits;
    suidbDepartment = headerFields.addEdit(common.departmentCaption, QStringLiteral("suidbDepartment"), QStringLiteral("DepartmentName"),
                                           documents::LookupTag::Department);
    suidbCounterMan = headerFields.addEdit(common.employeeCaption, QStringLiteral("suidbCounterMan"), QStringLiteral("EmployeeName"),
                                           common.employeeTag);
    suidbMemo = headerFields.addEdit(QStringLiteral("备注"), QStringLiteral("suidbMemo"), QStringLiteral("Memo"));

    // A document of its header alone has no lines to show, enter, import, delete or export.
    if (type.lineTable.isEmpty()) {
        const QList<QWidget*> lineControls{dbgDetail, pnlBarcodeInput, suitbDeleteLine, suitbExcel, btAA};
        for (QWidget* control : lineControls)
            control->hide();
        // Hiding a widget leaves its enabled state as it was, so the button is disabled in a step
        // of its own.
        btAA->setEnabled(false);
    }
}

TfrmStockDocument::~TfrmStockDocument() = default;

QLineEdit* TfrmStockDocument::headerEdit(const QString& objectName) const
{
    // findChild matches the type as well as the name: a control that is no QLineEdit gives null
    // here even when its name fits, and is reached through headerControl instead.
    return pnlHeaderFields->findChild<QLineEdit*>(objectName);
}

QWidget* TfrmStockDocument::headerControl(const QString& objectName) const
{
    return pnlHeaderFields->findChild<QWidget*>(objectName);
}

void TfrmStockDocument::SetCalcEvents()
{
    if (!m_type.calculatedLines)
        return;
    TfrmRootOrderBill::SetCalcEvents();
    // The field is looked up first because a line table may lack CKPrice. The handler calls the
    // virtual DetailCalc, so a subclass's override runs on the change too.
    if (data::Field* price = dtsDetail.findField(QStringLiteral("CKPrice")))
        price->setOnChange([this](data::Field& changed) { DetailCalc(changed); });
}

void TfrmStockDocument::DetailCalc(data::Field& changed)
{
    TfrmRootOrderBill::DetailCalc(changed);
    for (const documents::LineProduct& product : m_type.lineProducts) {
        // Names are compared without regard to case, and a product whose result column is absent
        // from the lines is skipped. With Quantity 3, a CKPrice changed to 2.5 sets CKAmount to
        // 7.5.
        if (changed.name().compare(product.factor, Qt::CaseInsensitive) == 0 && dtsDetail.findField(product.result))
            dtsDetail.setValue(product.result,
                               documents::lines::RoundMoney(dtsDetail.value(QStringLiteral("Quantity")).toDouble() * changed.asDouble()));
    }
}

} // namespace lumora::stock
