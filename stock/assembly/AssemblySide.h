#pragma once

#include <QString>

#include "documents/kind/DocumentType.h"

namespace lumora::stock {

enum class AssemblyKind { Assembly, Dismantling };

// What tells an assembly from a dismantling: both turn a product of one warehouse into its
// components or back, and differ only in direction, cost and names.
struct AssemblySide {
    AssemblyKind kind = AssemblyKind::Assembly;
    QString storeCaption;    // validation captions: warehouse, product, quantity
    QString productCaption;
    QString quantityCaption;
    // The product's direction on approval: 0 into the warehouse (assembly), 1 out (dismantling);
    // the components go the other way.
    int productInOutFlag = 0;
    // The product's cost absorbs a receipt at the components' rolled-up cost.
    bool updatesCost = false;

    // The side's document kind: tables, counter, statements, pick list, the warehouse edit, the
    // checks of warehouse, product and quantity, and the postings of PostAssembly.
    const documents::DocumentType& type() const;
};

const AssemblySide& AssemblySideOf(AssemblyKind kind);

} // namespace lumora::stock
