#pragma once

#include <QString>

#include "documents/bill/TfrmRootOrderBill.h"
#include "stock/common/StockDocumentType.h"

class QLineEdit;

namespace lumora::stock {

// The window of every warehouse and finance document kind: the goods-and-money document window
// set up from the kind's description (tables, statements, counter, pick list, footer, red copy)
// with its header edits laid out on the header panel (headerFields, where a kind's window adds
// controls of its own), and the common steps: save (lines that do not count dropped, totals
// written), the kind's checks, deletion, and approval, un-approval and red reversal through the
// document step with the kind's postings; a kind without red reversal hides it and refuses it. A
// kind's window class is this window with its description; it subclasses only for behaviour of
// its own.
class TfrmStockDocument : public documents::TfrmRootOrderBill {
    Q_OBJECT
public:
    TfrmStockDocument(const forms::FormContext& context, const StockDocumentType& type, QWidget* parent = nullptr);

    const StockDocumentType& type() const { return m_type; }
    // A header edit of the kind (or of the common ones) by object name; null when there is none.
    QLineEdit* headerEdit(const QString& objectName) const;

    // The header edits every kind has, after the kind's own: department (Tag 5), salesman (Tag 6)
    // and memo.
    QLineEdit* suidbDepartment;
    QLineEdit* suidbCounterMan;
    QLineEdit* suidbMemo;

    // The kind's checks; a failure is shown in the error box and its control focused.
    void ValidateOrder(data::DataSet& header, data::DataSet& lines, QString& error) override;
    void SaveOrder(int flag, QString& error) override;
    void DeleteOrderData(const QString& orderNo, int flag) override;
    void CheckOrder(data::DataSet& header, data::DataSet& lines, QString& error) override;
    void UnCheckOrder(data::DataSet& header, data::DataSet& lines, QString& error) override;
    void RedOrder(data::DataSet& header, data::DataSet& lines, QString& error) override;
    // A kind without red reversal refuses it at once: nothing is asked, nothing logged.
    void bRedExecute() override;
    // The base's calculation fields, and a change of CKPrice recomputes the line as well; nothing
    // for a kind whose lines are typed (calculatedLines false).
    void SetCalcEvents() override;
    // The base's line arithmetic; a changed factor of one of the kind's line products (CKPrice)
    // then sets its result (CKAmount = Quantity × CKPrice, rounded to money), which the base's
    // arithmetic leaves alone.
    void DetailCalc(data::Field& changed) override;

private:
    const StockDocumentType& m_type;
};

} // namespace lumora::stock
