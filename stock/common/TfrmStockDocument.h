#pragma once

#include <QString>

#include "documents/bill/TfrmRootOrderBill.h"
#include "documents/kind/DocumentType.h"

class QLineEdit;

namespace lumora::stock {

// The window of every warehouse and finance document kind: the goods-and-money document window
// run from the kind's description (SetDocumentType: save, checks, deletion, approval, un-approval
// and red reversal), with its header edits laid out on the header panel (headerFields, where a
// kind's window adds controls of its own) and its line products kept by the line arithmetic; a
// kind without red reversal hides it. A kind's window class is this window with its description;
// it subclasses only for behaviour of its own. A kind without a line table shows its header alone.
class TfrmStockDocument : public documents::TfrmRootOrderBill {
    Q_OBJECT
public:
    TfrmStockDocument(const forms::FormContext& context, const documents::DocumentType& type, QWidget* parent = nullptr);
    ~TfrmStockDocument() override;

    const documents::DocumentType& type() const { return m_type; }
    // A header edit of the kind (or of the common ones) by object name; null when there is none.
    QLineEdit* headerEdit(const QString& objectName) const;
    // A header control of the kind (an edit, date edit or check box) by object name; null when there is none.
    QWidget* headerControl(const QString& objectName) const;

    // The header edits every kind has, after the kind's own: department (Tag 5), employee (the
    // kind's Tag: salesman 6 unless it names other staff) and memo, captioned as the kind says.
    QLineEdit* suidbDepartment;
    QLineEdit* suidbCounterMan;
    QLineEdit* suidbMemo;

    // The base's calculation fields, and a change of CKPrice recomputes the line as well; nothing
    // for a kind whose lines are typed (calculatedLines false).
    void SetCalcEvents() override;
    // The base's line arithmetic; a changed factor of one of the kind's line products (CKPrice)
    // then sets its result (CKAmount = Quantity × CKPrice, rounded to money), which the base's
    // arithmetic leaves alone.
    void DetailCalc(data::Field& changed) override;

private:
    const documents::DocumentType& m_type;
};

} // namespace lumora::stock
