#pragma once

#include <QHash>
#include <QList>
#include <QPair>

#include "reports/base/TfrmRootReport.h"
#include "stock/production/BomExplosion.h"
#include "stock/production/bom/BomStructure.h"

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace lumora::stock::production {

// The bills of materials as a tree: every product with its components at every level, built from
// one read of the bills. A goods already on its own path is shown once, without children. A panel
// shows the selected goods' figures; "物料清单维护" edits the direct components of a product.
class TfrmSCBom : public reports::TfrmRootReport {
    Q_OBJECT
public:
    explicit TfrmSCBom(const forms::FormContext& context, QWidget* parent = nullptr);

    // The data attached to each node: the key of its parent (the product's own for a root), its
    // own key, and the quantity per unit of the parent (empty for a root).
    enum NodeRole { ParentIDRole = Qt::UserRole + 1, SelfIDRole, ModelRole, BaseUnitRole, CQuantityRole };

    QLineEdit* suiEdtOrderNo;
    QLineEdit* suiEditGoodsName;
    QTreeWidget* suitreeBase;
    QLabel* lblCode;
    QLabel* lblName;
    QLabel* lblModel;
    QLabel* lblUnit;
    QLabel* lblType;
    QLabel* lblCostPrice;
    QLabel* lblSTQty;
    QLabel* lblCQty;
    QPushButton* suiButton1;
    // The rows the print templates print: the structure of the products of the conditions.
    data::DataSet dtsPrintBom;

    int intTreeIndex = 0;
    bool blnCPriceRight = false;
    // One entry per node, in the order added: the goods key and its position ("0" + the node's
    // number for a product, else its number among its parent's components, from 1).
    QList<QPair<QString, QString>> bomNodeLog;

    // Adds below `node` the components of the explosion row at `at`, and theirs below them.
    void AddBomChildren(QTreeWidgetItem* node, const QList<BomRow>& rows, int at);
    void LogBomNode(const QString& goodsNo, const QString& position);
    // Opens the print rows on the conditions as typed; false, with the message, when a bill
    // contains its own product.
    bool OpenBomPrint();

    bool CanPrint() override;
    void suitreeBaseClick();
    void suiButton1Click();

public Q_SLOTS:
    void suiBtQueryClick() override;

protected:
    void IniForm() override;

private:
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const BomRow& row);

    QHash<QString, BomGoods> m_goods;
};

} // namespace lumora::stock::production
