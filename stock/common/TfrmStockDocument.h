#pragma once

#include <QString>

#include "documents/bill/TfrmRootOrderBill.h"
#include "stock/common/StockDocumentType.h"

class QGridLayout;
class QLineEdit;

namespace lumora::stock {

// The window of every warehouse and finance document kind: the goods-and-money document window
// set up from the kind's description (tables, statements, counter, pick list, footer, red copy)
// with its header edits laid out on the header panel, and the common steps: save (blank lines
// dropped, totals written), the kind's checks, deletion, and approval, un-approval and red
// reversal through the document step with the kind's postings. A kind's window class is this
// window with its description; it subclasses only for behaviour of its own.
class TfrmStockDocument : public documents::TfrmRootOrderBill {
    Q_OBJECT
public:
    TfrmStockDocument(const forms::FormContext& context, const StockDocumentType& type, QWidget* parent = nullptr);

    const StockDocumentType& type() const { return m_type; }
    // A header edit of the kind (or of the common ones) by object name; null when there is none.
    QLineEdit* headerEdit(const QString& objectName) const;

    // The header edits every kind has: department (Tag 5), salesman (Tag 6) and memo.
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
    // The base's calculation fields, and a change of CKPrice recomputes the line as well.
    void SetCalcEvents() override;

protected:
    // Where a kind's window adds controls of its own (a label column and an edit column).
    QGridLayout* headerGrid;
    // Adds a captioned control in the next free cell of the header grid.
    void addHeaderControl(const QString& caption, QWidget* control);

private:
    QLineEdit* addLookupEdit(const StockHeaderEdit& edit);

    const StockDocumentType& m_type;
    int m_headerCells = 0;
};

} // namespace lumora::stock
