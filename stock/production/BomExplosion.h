#pragma once

#include <QList>
#include <QString>

#include "masterdata/goods/BillOfMaterials.h"

namespace lumora::stock::production {

// One row of a product's explosion, in tree order: the product itself (level 0) and then each
// component followed by its own components.
struct BomRow {
    int level = 0;
    QString parentNo; // empty for the product
    QString goodsNo;
    double quantity = 1; // per unit of the parent (1 for the product)
    double perRoot = 1;  // per unit of the product: the quantities multiplied along the path
    double loseRate = 0;
    // The goods is already on its own path: listed once here and not followed further.
    bool repeatsPath = false;
};

struct ExplodeOptions {
    // Each component quantity × (1 + loss rate ÷ 100) on its way down.
    bool applyLoss = false;
    // A bill that contains its own product refuses the explosion (documents::DocumentRefused with
    // BomCycleMessage) instead of listing the repeated goods once.
    bool refuseCycles = true;
};

// The explosion of `product` through every level of the bills.
QList<BomRow> ExplodeBom(const masterdata::BillOfMaterials& bill, const QString& product, const ExplodeOptions& options = {});

} // namespace lumora::stock::production
