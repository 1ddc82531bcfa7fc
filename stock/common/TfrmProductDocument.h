#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "stock/common/Components.h"
#include "stock/common/TfrmStockDocument.h"

class QLineEdit;
class QToolButton;

namespace lumora::stock {

// Where a kind's header places its product section, and how it captions the quantity.
struct ProductSection {
    int position = 0; // among the header edits, counted from the kind's own first edit
    QString quantityCaption;
    // What a header quantity of 0 is pointed out with, in parts translated one by one.
    QStringList zeroQuantityMessage{QStringLiteral("【"), QStringLiteral("成品数量"), QStringLiteral("】"), QStringLiteral("不能为0")};
};

// The window of a stock document whose header names a product made of the components of its bill
// of materials (assembly and dismantling, the manufacture order, the plan): a product section in
// the header (name with its "......." button, model, unit, quantity). Choosing the product by name
// or picker writes its header fields and, where the kind has lines, loads its components for one
// product; a change of the header quantity rescales them, and a change from 0 takes them again
// from what one product needs.
class TfrmProductDocument : public TfrmStockDocument {
    Q_OBJECT
public:
    TfrmProductDocument(const forms::FormContext& context, const documents::DocumentType& type, const ProductSection& section,
                        QWidget* parent = nullptr);

    QLineEdit* suidbGoodsName;
    QToolButton* suitbGoodsName;
    QLineEdit* suidbModel;
    QLineEdit* suidbUnit;
    QLineEdit* suidbQuantity;

    // The header quantity before its last change (0 for none).
    double dblMasterOldQty = 0;

    // Resolves the product typed into the header (or picked among the goods with a bill): its
    // number, code, name, unit, model, cost price and quantity 1, and its components for one
    // product as the lines; nothing found empties the product and keeps the lines. Whether a
    // product was found.
    virtual bool SelectProduct();
    // Replaces the lines by the components given, padded with blank rows.
    void LoadComponents(const QList<ComponentRow>& components);
    // Rescales the lines to a changed header quantity (a quantity of 0 is pointed out with the
    // section's message, and zeroes them); the lines' products (CKAmount) follow.
    virtual void RescaleComponents();
    void suitbGoodsNameClick();

    void dtsMainAfterOpen() override;

protected:
    // What one product needs of each component (by goods number), from which a document whose
    // quantity was 0 takes its lines again: the product's bill.
    virtual QHash<QString, double> ComponentsPerUnit();
    // Runs SelectProduct on changes of the product's name and RescaleComponents on changes of the
    // quantity (where the kind has lines).
    void attachProductHandlers();

private:
    const ProductSection m_section;
};

} // namespace lumora::stock
