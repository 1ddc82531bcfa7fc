/*
 * Flattens a bill of materials into rows by walking it depth first, carrying the multiplied
 * quantity down and the goods of the current branch along as a path.
 */
#include "stock/production/BomExplosion.h"

#include "documents/state/DocumentState.h"

namespace lumora::stock::production {

namespace {

// The parent is a caller's local row, not a reference into rows, which may move its storage as it
// grows.
void explodeBelow(const masterdata::BillOfMaterials& bill, const ExplodeOptions& options, QStringList& path, const BomRow& parent,
                  QList<BomRow>& rows)
{
    for (const masterdata::BomComponent& component : bill.componentsOf(parent.goodsNo)) {
        BomRow row;
        row.level = parent.level + 1;
        row.parentNo = parent.goodsNo;
        row.goodsNo = component.goodsNo;
        row.quantity = component.quantity;
        row.loseRate = component.loseRate;
        // With 3 of the parent per product, 2 per parent and 5 % loss: 3 × 2 × 1.05 = 6.3.
        row.perRoot = parent.perRoot * component.quantity * (options.applyLoss ? 1 + component.loseRate / 100 : 1);
        row.repeatsPath = path.contains(component.goodsNo);
        if (row.repeatsPath && options.refuseCycles)
            throw documents::DocumentRefused(masterdata::BomCycleMessage());
        rows.append(row);
        if (row.repeatsPath)
            continue;
        path.append(row.goodsNo);
        explodeBelow(bill, options, path, row, rows);
        // Leaves the path as it was, so goods used in two separate branches are not taken for a
        // cycle.
        path.removeLast();
    }
}

} // namespace

QList<BomRow> ExplodeBom(const masterdata::BillOfMaterials& bill, const QString& product, const ExplodeOptions& options)
{
    BomRow root;
    root.goodsNo = product;
    QList<BomRow> rows{root};
    QStringList path{product};
    explodeBelow(bill, options, path, root, rows);
    return rows;
}

} // namespace lumora::stock::production
