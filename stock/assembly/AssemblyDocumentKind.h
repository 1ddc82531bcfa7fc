#pragma once

#include <QString>

#include "documents/kind/DocumentType.h"

namespace lumora::stock {

enum class AssemblyKind { Assembly, Dismantling };

// An assembly or a dismantling: both turn a product of one warehouse into its components or back.
// The kind (tables, counter, statements, pick list, the warehouse edit, the checks of warehouse,
// product and quantity, the postings of PostAssembly) with what tells the two apart: direction,
// cost and names.
struct AssemblyDocumentKind : documents::DocumentType {
    AssemblyDocumentKind(const QString& className, AssemblyKind assemblyKind);

    AssemblyKind assemblyKind = AssemblyKind::Assembly;
    QString storeCaption; // validation captions: warehouse, product, quantity
    QString productCaption;
    QString quantityCaption;
    // The product's direction on approval: 0 into the warehouse (assembly), 1 out (dismantling);
    // the components go the other way.
    int productInOutFlag = 0;
    // The product's cost absorbs a receipt at the components' rolled-up cost.
    bool updatesCost = false;
};

const AssemblyDocumentKind& AssemblyDocumentKindOf(AssemblyKind assemblyKind);

} // namespace lumora::stock
