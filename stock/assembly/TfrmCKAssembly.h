#pragma once

#include "stock/assembly/Assembly.h"
#include "stock/assembly/AssemblySide.h"
#include "stock/common/TfrmStockDocument.h"

class QLineEdit;
class QToolButton;

namespace lumora::stock {

// The window of assemblies (TfrmCKCombine) and dismantlings (TfrmCKDepart): the side's document
// with a product section in the header after the warehouse. Choosing the product loads its
// components for one product; the header quantity rescales them; the component costs roll up into
// the header.
class TfrmCKAssembly : public TfrmStockDocument {
    Q_OBJECT
public:
    TfrmCKAssembly(const forms::FormContext& context, const AssemblySide& side, QWidget* parent = nullptr);

    const AssemblySide& side() const { return m_side; }

    QLineEdit* suidbStoreName;
    QLineEdit* suidbGoodsName;
    QToolButton* suitbGoodsName;
    QLineEdit* suidbModel;
    QLineEdit* suidbUnit;
    QLineEdit* suidbQuantity;
    QLineEdit* suidbPrice;
    QLineEdit* suidbAmount;

    // The header quantity before its last change.
    double dblMasterOldQty = 0;

    // Resolves the product typed into the header (or picked) and loads its components.
    void SelectProduct();
    // Replaces the lines by the components for one product.
    void LoadComponents(const QList<ComponentRow>& components);
    // Rescales the lines to a changed header quantity.
    void RescaleComponents();
    // Header CKAmount := the lines' CKAmount, CKPrice := that ÷ Quantity.
    void dbSumListSumListChanged();
    void suitbGoodsNameClick();

    // The cost roll-up, then the common save.
    void SaveOrder(int flag, QString& error) override;
    void dtsMainAfterOpen() override;
    // The common line arithmetic, then the cost roll-up.
    void DetailCalc(data::Field& changed) override;
    void bDeleteLineExecute() override;

private:
    void attachHeaderHandlers();

    const AssemblySide& m_side;
};

} // namespace lumora::stock
