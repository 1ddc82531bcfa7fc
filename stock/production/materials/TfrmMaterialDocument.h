#pragma once

#include <QList>

#include "stock/common/TfrmStockDocument.h"
#include "stock/production/materials/MaterialDocumentKind.h"

namespace lumora::stock::production {

// The window of material issues (TfrmSCTakeMaterial) and returns (TfrmReturnMaterial): the kind's
// document with its department "部门车间" and taker or returner, and "选生产单", which adds the lines
// of an approved, not complete manufacture order of the department at the kind's offered quantity.
class TfrmMaterialDocument : public TfrmStockDocument {
    Q_OBJECT
public:
    TfrmMaterialDocument(const forms::FormContext& context, const MaterialDocumentKind& kind, QWidget* parent = nullptr);


    QLineEdit* suidbStoreName;

    // "选生产单": the manufacture order chosen in its pick list, once per document.
    void btBBClick();
    // Appends the order's lines after the lines entered (blank rows dropped), each naming its order
    // line; the goods lookups and the line arithmetic stay off while they are written.
    void LoadManuOrderLines(const QString& orderNo, const QList<ManuOrderLine>& lines);

private:
    const MaterialDocumentKind& m_kind;
};

} // namespace lumora::stock::production
