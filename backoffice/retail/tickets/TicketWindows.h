#pragma once

#include "documents/base/TfrmRootOrder.h"
#include "framework/forms/TfrmRootBases.h"
#include "platform/dataset/DataSet.h"

class QLineEdit;
class QPushButton;

namespace lumora::grid {
class DataGridView;
class DataSetModel;
} // namespace lumora::grid

namespace lumora::retail {

// The ticket viewer, run from TicketKind: one ticket of the front end, read-only; another is picked
// from the ticket list; a pending ticket may be deleted (its own conditional delete, never a
// settled one). A day-end announced on the refresh hub shows in an open viewer at once.
class TfrmQTSaleOrder : public documents::TfrmRootOrder {
    Q_OBJECT
public:
    explicit TfrmQTSaleOrder(const forms::FormContext& context, QWidget* parent = nullptr);

    void bDeleteOrderExecute() override;

protected:
    void dtsMainAfterOpen() override;
};

// The cashier shift log: shifts filtered by their on-shift and hand-over days, shop and cashier,
// sorted by the marked columns in marking order.
class TfrmQTOnOverLog : public forms::TfrmRootSui {
    Q_OBJECT
public:
    explicit TfrmQTOnOverLog(const forms::FormContext& context, QWidget* parent = nullptr);

    QLineEdit* dtOnBeginDate; // "yyyy-MM-dd"
    QLineEdit* dtOnEndDate;
    QLineEdit* dtOverBeginDate;
    QLineEdit* dtOverEndDate;
    QLineEdit* suiEdtShop;
    QLineEdit* edtCashier;
    QPushButton* suiButton1;
    grid::DataGridView* gdSystemLog;
    data::DataSet dtsSystemLog;

    // Reloads the log under the filter; the grid's sort markers (a click on a title, Ctrl adding
    // a column) keep sorting it.
    void suiButton1Click();

protected:
    void IniForm() override;

private:
    grid::DataSetModel* m_model;
};

} // namespace lumora::retail
