#pragma once

#include "stock/common/TfrmProductDocument.h"
#include "stock/production/materials/ManuOrderLines.h"

namespace lumora::stock::production {

// The finished-goods receipt window: "选生产单" takes a complete manufacture order of the
// department with what is left to receive and its materials issued and not consumed; the received
// quantity rescales them (from 0, they are taken again from the order), and their cost rolls up
// into the receipt's cost and unit cost. The product comes with the order only.
class TfrmSCInStoreOrder : public TfrmProductDocument {
    Q_OBJECT
public:
    TfrmSCInStoreOrder(const forms::FormContext& context, QWidget* parent = nullptr);

    QLineEdit* suidbStoreName;
    QLineEdit* suidbManuOrder;
    QLineEdit* suiDBManuQty;
    QLineEdit* suidbPrice;
    QLineEdit* suidbAmount;

    // "选生产单": the order's product and quantity left into the header, its lines into the lines.
    void btBBClick();
    // Replaces the lines by the order's material lines, each naming its order line.
    void LoadManuOrderLines(const QString& orderNo, const QList<ManuOrderLine>& lines);
    // Header CKAmount := the lines' CKAmount, CKPrice := that ÷ Quantity.
    void dbSumListSumListChanged();

    // The shared rescaling, then the cost roll-up.
    void RescaleComponents() override;
    void DetailCalc(data::Field& changed) override;
    void bDeleteLineExecute() override;
    void SaveOrder(int flag, QString& error) override;

protected:
    // What one product of the order consumes: its materials issued and not consumed over what is
    // left to receive.
    QHash<QString, double> ComponentsPerUnit() override;
};

} // namespace lumora::stock::production
