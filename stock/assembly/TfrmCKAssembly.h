#pragma once

#include "documents/bill/TfrmRootOrderBill.h"
#include "stock/assembly/Assembly.h"
#include "stock/assembly/AssemblySide.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace lumora::stock {

// The window of assemblies (TfrmCKCombine) and dismantlings (TfrmCKDepart): the common document
// pattern with a product section in the header. Choosing the product loads its components for one
// product; the header quantity rescales them; the component costs roll up into the header.
class TfrmCKAssembly : public documents::TfrmRootOrderBill {
    Q_OBJECT
public:
    TfrmCKAssembly(const forms::FormContext& context, const AssemblySide& side, QWidget* parent = nullptr);

    const AssemblySide& side() const { return m_side; }

    QLabel* lblStore;
    QLineEdit* suidbStoreName;
    QLabel* lblGoodsName;
    QLineEdit* suidbGoodsName;
    QToolButton* suitbGoodsName;
    QLabel* lblModel;
    QLineEdit* suidbModel;
    QLabel* lblUnit;
    QLineEdit* suidbUnit;
    QLabel* lblQuantity;
    QLineEdit* suidbQuantity;
    QLabel* lblPrice;
    QLineEdit* suidbPrice;
    QLabel* lblAmount;
    QLineEdit* suidbAmount;
    QLabel* lblDepartment;
    QLineEdit* suidbDepartment;
    QLabel* lblCounterMan;
    QLineEdit* suidbCounterMan;
    QLabel* lblMemo;
    QLineEdit* suidbMemo;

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

    void ValidateOrder(data::DataSet& header, data::DataSet& lines, QString& error) override;
    void SaveOrder(int flag, QString& error) override;
    void DeleteOrderData(const QString& orderNo, int flag) override;
    void CheckOrder(data::DataSet& header, data::DataSet& lines, QString& error) override;
    void UnCheckOrder(data::DataSet& header, data::DataSet& lines, QString& error) override;
    void RedOrder(data::DataSet& header, data::DataSet& lines, QString& error) override;
    void dtsMainAfterOpen() override;
    void SetCalcEvents() override;
    void DetailCalc(data::Field& changed) override;
    void bDeleteLineExecute() override;

private:
    documents::Postings postings() const;
    void attachHeaderHandlers();
    QLineEdit* headerEdit(const char* name, const QString& field, int row, int column, QLabel*& label, const QString& caption,
                          bool readOnly);

    const AssemblySide& m_side;
};

} // namespace lumora::stock
