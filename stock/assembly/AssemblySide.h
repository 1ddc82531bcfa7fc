#pragma once

#include <QString>

namespace lumora::stock {

enum class AssemblyKind { Assembly, Dismantling };

// What tells an assembly from a dismantling: both turn a product of one warehouse into its
// components or back, and differ only in direction, cost and names.
struct AssemblySide {
    AssemblyKind kind = AssemblyKind::Assembly;
    QString className;    // "TfrmCKCombine"
    QString moduleNo;     // the window's form name
    QString caption;      // the window's caption
    QString headerTable;
    QString lineTable;
    QString counterKey;   // JBBill.BillName
    QString headerDataNo;
    QString lineDataNo;
    QString selectClass;  // the pick list
    QString storeCaption;    // validation captions: warehouse, product, quantity
    QString productCaption;
    QString quantityCaption;
    // The product's direction on approval: 0 into the warehouse (assembly), 1 out (dismantling);
    // the components go the other way.
    int productInOutFlag = 0;
    // The product's cost absorbs a receipt at the components' rolled-up cost.
    bool updatesCost = false;

    int componentInOutFlag() const { return 1 - productInOutFlag; }
};

const AssemblySide& AssemblySideOf(AssemblyKind kind);

} // namespace lumora::stock
