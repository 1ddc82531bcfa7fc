#pragma once

#include "stock/common/TfrmStockDocument.h"
#include "stock/counts/CountService.h"

namespace lumora::stock::counts {

// What the three count windows add to the stock document window: the save stamps BeginTime and a
// counted quantity (RealQuantity) recalculates its line.
class TfrmCountOrder : public TfrmStockDocument {
    Q_OBJECT
public:
    TfrmCountOrder(const forms::FormContext& context, const documents::DocumentType& type, QWidget* parent = nullptr);

    // BeginTime (where the count has it) the server time, then the common save.
    void SaveOrder(int flag, QString& error) override;
    void SetCalcEvents() override;

protected:
    bool hasDocument() const;
    // The shown document is stored approved (read from the database).
    bool storedApproved() const;
    // Whether the shown count may be approved now (ready: its own questions were answered); else
    // the refusal is shown and left in error ("空单不能审核！", "该单已审核，不能再次审核。").
    bool CountApprovable(bool ready, QString& error);
};

} // namespace lumora::stock::counts
