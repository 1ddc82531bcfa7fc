#pragma once

#include "stock/assembly/Assembly.h"
#include "stock/assembly/AssemblyDocumentKind.h"
#include "stock/common/TfrmProductDocument.h"

class QLineEdit;

namespace lumora::stock {

// The window of assemblies (TfrmCKCombine) and dismantlings (TfrmCKDepart): the kind's document
// with a product section in the header after the warehouse. The product is chosen once the
// warehouse is; the component costs roll up into the header.
class TfrmCKAssembly : public TfrmProductDocument {
    Q_OBJECT
public:
    TfrmCKAssembly(const forms::FormContext& context, const AssemblyDocumentKind& kind, QWidget* parent = nullptr);


    QLineEdit* suidbStoreName;
    QLineEdit* suidbPrice;
    QLineEdit* suidbAmount;

    // "请选择【…仓库】" without a warehouse; otherwise the product section's choice, then the cost
    // roll-up.
    bool SelectProduct() override;
    // The product section's rescale, then the cost roll-up.
    void RescaleComponents() override;
    // Header CKAmount := the lines' CKAmount, CKPrice := that ÷ Quantity.
    void dbSumListSumListChanged();

    // The cost roll-up, then the common save.
    void SaveOrder(int flag, QString& error) override;
    // The common line arithmetic, then the cost roll-up.
    void DetailCalc(data::Field& changed) override;
    void bDeleteLineExecute() override;

private:
    const AssemblyDocumentKind& m_kind;
};

} // namespace lumora::stock
