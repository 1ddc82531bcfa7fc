#pragma once

#include "stock/common/TfrmStockDocument.h"
#include "stock/production/materials/ManuOrderLines.h"

class QToolButton;

namespace lumora::stock::production {

// The finished-goods receipt window: "选生产单" takes a complete manufacture order of the
// department with what is left to receive and its materials issued and not consumed; the received
// quantity rescales them, and their cost rolls up into the receipt's cost and unit cost.
class TfrmSCInStoreOrder : public TfrmStockDocument {
    Q_OBJECT
public:
    TfrmSCInStoreOrder(const forms::FormContext& context, QWidget* parent = nullptr);

    QLineEdit* suidbStoreName;
    QLineEdit* suidbManuOrder;
    QLineEdit* suidbGoodsName;
    QLineEdit* suidbModel;
    QLineEdit* suidbUnit;
    QLineEdit* suidbQuantity;
    QLineEdit* suiDBManuQty;
    QLineEdit* suidbPrice;
    QLineEdit* suidbAmount;

    // The received quantity before its last change.
    double dblMasterOldQty = 0;

    // "选生产单": the order's product and quantity left into the header, its lines into the lines.
    void btBBClick();
    // Replaces the lines by the order's material lines, each naming its order line.
    void LoadManuOrderLines(const QString& orderNo, const QList<ManuOrderLine>& lines);
    // The lines follow a changed received quantity in proportion; from 0 they are taken again
    // from the order's materials issued and not consumed.
    void RescaleComponents();
    // Header CKAmount := the lines' CKAmount, CKPrice := that ÷ Quantity.
    void dbSumListSumListChanged();

    void dtsMainAfterOpen() override;
    void DetailCalc(data::Field& changed) override;
    void bDeleteLineExecute() override;
    void SaveOrder(int flag, QString& error) override;
};

} // namespace lumora::stock::production
