/*
 * Shows bills of materials as a tree with a panel of figures for the current node, and prepares
 * the same structure for printing. A query reads the bills and goods, explodes each matching
 * product and turns the flat rows into nodes, which carry their keys and quantities in item roles.
 * Selecting a node reads its figures from the database again. Printing does not use the tree: it
 * runs its own query with the same conditions and fills a local data set. The two differ on
 * cycles, which the tree shows and the print refuses.
 */
#include "stock/production/bom/TfrmSCBom.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>

#include "documents/state/DocumentState.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/rights/Rights.h"
#include "framework/translation/Translate.h"
#include "platform/db/DbError.h"
#include "platform/grid/DataGridView.h"
#include "stock/production/bom/TfrmSetBom.h"

namespace lumora::stock::production {

namespace {

// Adds a labelled condition to the query panel and returns its edit. The panel's layout must be a
// box layout that ends with the stretch and the button.
QLineEdit* conditionEdit(QWidget* panel, const char* name, const char* caption, const QString& hint)
{
    auto* layout = static_cast<QBoxLayout*>(panel->layout());
    // Before the stretch and the query button.
    const int at = layout->count() - 2;
    // The position is counted anew on each call, so conditions appear in call order: with 6 items
    // the label goes to 4 and the edit to 5; the next call finds 8 items and starts at 6.
    auto* edit = new QLineEdit(panel);
    edit->setObjectName(QLatin1String(name));
    reports::SetPanelCondition(edit, hint, QString::fromUtf8(caption), reports::TagTextContains);
    layout->insertWidget(at, new QLabel(QString::fromUtf8(caption), panel));
    layout->insertWidget(at + 1, edit);
    return edit;
}

TSessionUser sessionUser(const forms::FormOperator& user)
{
    return {user.UserNo, user.UserCode, user.UserName};
}

// Twelve significant digits hide the rounding noise of doubles: 0.1 + 0.2 reads 0.3, and 2.0 reads
// 2.
QString quantityText(double quantity)
{
    return QString::number(quantity, 'g', 12);
}

} // namespace

TfrmSCBom::TfrmSCBom(const forms::FormContext& context, QWidget* parent)
    : TfrmRootReport(context, parent)
{
    setObjectName(QStringLiteral("frmSCBom"));
    setWindowTitle(QString::fromUtf8("物料清单"));
    strMDataSQL = QStringLiteral("SQLQrySCBOM");
    suiEdtOrderNo = conditionEdit(pnlSimpleQuery, "suiEdtOrderNo", "成品编号", QStringLiteral("GoodsCode"));
    suiEditGoodsName = conditionEdit(pnlSimpleQuery, "suiEditGoodsName", "成品名称", QStringLiteral("GoodsName"));
    for (QToolButton* hidden : {suitbAdd, bbtCC, bbtBB, bbtAA})
        hidden->hide();
    // The tree and the node's panel take the result grid's place.
    dbgReport->hide();
    auto* splitter = new QSplitter(this);
    suitreeBase = new QTreeWidget(splitter);
    suitreeBase->setObjectName(QStringLiteral("suitreeBase"));
    suitreeBase->setHeaderHidden(true);
    suitreeBase->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* panel = new QWidget(splitter);
    panel->setObjectName(QStringLiteral("pnlNode"));
    auto* form = new QFormLayout(panel);
    // Adds one caption and value row to the panel. The value can be selected with the mouse, so it
    // can be copied.
    const auto figure = [&](const char* name, const char* caption) {
        auto* value = new QLabel(panel);
        value->setObjectName(QLatin1String(name));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(new QLabel(QString::fromUtf8(caption), panel), value);
        return value;
    };
    lblCode = figure("lblCode", "编号：");
    lblName = figure("lblName", "名称：");
    lblModel = figure("lblModel", "规格：");
    lblUnit = figure("lblUnit", "单位：");
    lblType = figure("lblType", "类别：");
    lblCostPrice = figure("lblCostPrice", "成本价：");
    lblSTQty = figure("lblSTQty", "库存数：");
    lblCQty = figure("lblCQty", "组成数：");
    suiButton1 = new QPushButton(QString::fromUtf8("物料清单维护"), panel);
    suiButton1->setObjectName(QStringLiteral("suiButton1"));
    form->addRow(suiButton1);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    layout()->addWidget(splitter);
    static_cast<QBoxLayout*>(layout())->setStretchFactor(splitter, 1);

    dtsPrintBom.setObjectName(QStringLiteral("dtsPrintBom"));
    frDBDataSet1 = &dtsPrintBom;
    connect(suitreeBase, &QTreeWidget::itemClicked, this, &TfrmSCBom::suitreeBaseClick);
    // Covers moves by keyboard, while itemClicked also refreshes the panel when the current node
    // is clicked again. The handler asks the tree for its current item, so it needs neither
    // signal's arguments.
    connect(suitreeBase, &QTreeWidget::currentItemChanged, this, &TfrmSCBom::suitreeBaseClick);
    connect(suiButton1, &QPushButton::clicked, this, &TfrmSCBom::suiButton1Click);
}

// The cost right is read once here, before the first query puts nodes in the tree; the panel
// relies on the stored answer.
void TfrmSCBom::IniForm()
{
    TfrmRootReport::IniForm();
    blnCPriceRight = UserHasModuleRight(connection(), sessionUser(context().SessionUser), QStringLiteral("CostPriceView"));
    suiBtQueryClick();
}

// Rebuilds the whole tree from the conditions as they stand. The old nodes and the log go first,
// so after a failed read the tree stays empty instead of showing outdated bills.
void TfrmSCBom::suiBtQueryClick()
{
    suitreeBase->clear();
    bomNodeLog.clear();
    intTreeIndex = 0;
    masterdata::BillOfMaterials bill;
    QStringList products;
    try {
        bill = masterdata::BillOfMaterials::Read(connection());
        m_goods = ReadBomGoods(connection());
        products = FindBomProducts(connection(), suiEdtOrderNo->text(), suiEditGoodsName->text());
    } catch (const db::DbException& error) {
        ShowError(Translate("打开数据") + Translate("失败"), error.errorText());
        return;
    }
    ExplodeOptions options;
    // A bill that contains its own product still appears, with the repeated goods as a leaf, so
    // the user can find it and open its upkeep.
    options.refuseCycles = false;
    for (const QString& product : products) {
        const QList<BomRow> rows = ExplodeBom(bill, product, options);
        QTreeWidgetItem* root = addNode(nullptr, rows.first());
        // A root is logged as "0" followed by the running node index. If the first product has
        // three nodes below it, it gets "00" and the next root gets "04".
        LogBomNode(product, QStringLiteral("0") + QString::number(intTreeIndex));
        AddBomChildren(root, rows, 0);
        ++intTreeIndex;
    }
}

// Creates a top-level node when parent is null, otherwise a child whose text also shows the
// quantity and unit. A root has no quantity in a bill, so its quantity role stays empty, and its
// parent role holds its own key. Goods missing from m_goods give a node with blank names.
QTreeWidgetItem* TfrmSCBom::addNode(QTreeWidgetItem* parent, const BomRow& row)
{
    const BomGoods goods = m_goods.value(row.goodsNo);
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(suitreeBase);
    if (parent) {
        node->setText(0, goods.goodsName + QLatin1Char(' ') + goods.model + QStringLiteral("  ") + quantityText(row.quantity)
                             + QLatin1Char(' ') + goods.baseUnit);
    } else {
        node->setText(0, goods.goodsName + QStringLiteral("  ") + goods.model);
    }
    node->setData(0, ParentIDRole, parent ? row.parentNo : row.goodsNo);
    node->setData(0, SelfIDRole, row.goodsNo);
    node->setData(0, ModelRole, goods.model);
    node->setData(0, BaseUnitRole, goods.baseUnit);
    node->setData(0, CQuantityRole, parent ? quantityText(row.quantity) : QString());
    return node;
}

// Rebuilds the nesting from the flat rows, using levels alone. It relies on tree order: the rows
// below a node follow it directly, up to the first row of the same or a lower level. With levels
// 0, 1, 2, 2, 1, the call for row 0 adds rows 1 and 4, and the call for row 1 adds rows 2 and 3.
void TfrmSCBom::AddBomChildren(QTreeWidgetItem* node, const QList<BomRow>& rows, int at)
{
    const int level = rows.at(at).level;
    int position = 0;
    for (int child = at + 1; child < rows.size() && rows.at(child).level > level; ++child) {
        // Deeper rows belong to a child added before them, and the recursive call for that child
        // has already placed them.
        if (rows.at(child).level != level + 1)
            continue;
        QTreeWidgetItem* added = addNode(node, rows.at(child));
        ++intTreeIndex;
        // Components are numbered from 1 within their parent, unlike intTreeIndex, which runs on
        // through the whole tree.
        LogBomNode(rows.at(child).goodsNo, QString::number(++position));
        AddBomChildren(added, rows, child);
    }
}

void TfrmSCBom::LogBomNode(const QString& goodsNo, const QString& position)
{
    bomNodeLog.append({goodsNo, position});
}

void TfrmSCBom::suitreeBaseClick()
{
    QTreeWidgetItem* node = suitreeBase->currentItem();
    if (!node)
        return;
    std::optional<BomNodeFigures> figures;
    try {
        figures = ReadBomNodeFigures(connection(), node->data(0, SelfIDRole).toString());
    } catch (const db::DbException& error) {
        ShowError(Translate("打开数据") + Translate("失败"), error.errorText());
        return;
    }
    // Goods whose row no longer exists show empty texts and zeros instead of the previous node's
    // figures.
    const BomNodeFigures shown = figures.value_or(BomNodeFigures{});
    lblCode->setText(shown.goodsCode);
    lblName->setText(shown.goodsName);
    lblType->setText(shown.goodsTypeName);
    lblModel->setText(shown.model);
    lblUnit->setText(shown.baseUnit);
    // Without the right, a fixed mask takes the price's place, so not even its length shows.
    lblCostPrice->setText(blnCPriceRight ? quantityText(shown.costPrice) : QStringLiteral("******"));
    lblSTQty->setText(quantityText(shown.stockQuantity));
    // The component quantity belongs to the place in the bill, not to the goods, so it comes from
    // the node: the same goods can show 2 under one parent and 5 under another.
    lblCQty->setText(node->data(0, CQuantityRole).toString());
}

void TfrmSCBom::suiButton1Click()
{
    QTreeWidgetItem* node = suitreeBase->currentItem();
    if (!node)
        return;
    // Only a node with components can be edited. The repeated goods of a cycle counts as a leaf
    // here too; its bill is opened from the node higher up the branch.
    if (node->childCount() == 0) {
        ShowInfo(Translate("该商品不包含物料，不能进行物料清单维护"));
        return;
    }
    TfrmSetBom editor(context(), this);
    editor.strGoodsNo = node->data(0, SelfIDRole).toString();
    // Code, name and model come from the panel, which was filled when this node became current;
    // only the key is kept on the node itself.
    editor.strGoodsCode = lblCode->text();
    editor.strGoodsName = lblName->text();
    editor.strGoodsModel = lblModel->text();
    editor.exec();
    // The requery deletes all nodes, so the node pointer must not be used after it. A dialog
    // closed without blnOK leaves the tree and its selection alone.
    if (editor.blnOK)
        suiBtQueryClick();
}

// Fills the print data set from a fresh listing. Returns false only when the listing failed, and
// the user has then been told why; no matches still give true with an empty set. The rows are read
// before the old set is closed, so a failure leaves the previous contents in place.
bool TfrmSCBom::OpenBomPrint()
{
    QList<ExpandRow> rows;
    try {
        rows = Expand(connection(), suiEdtOrderNo->text(), suiEditGoodsName->text());
    } catch (const documents::DocumentRefused& refused) {
        ShowInfo(Translate(refused.text()));
        return false;
    } catch (const db::DbException& error) {
        ShowError(Translate("打开数据") + Translate("失败"), error.errorText());
        return false;
    }
    using data::FieldType;
    dtsPrintBom.close();
    dtsPrintBom.openLocal({{QStringLiteral("RootCode")}, {QStringLiteral("RootName")}, {QStringLiteral("BomLevel"), FieldType::Integer},
                           {QStringLiteral("GoodsCode")}, {QStringLiteral("GoodsName")}, {QStringLiteral("Model")},
                           {QStringLiteral("BaseUnit")}, {QStringLiteral("Quantity"), FieldType::Double},
                           {QStringLiteral("RootQuantity"), FieldType::Double}, {QStringLiteral("LoseRate"), FieldType::Double},
                           {QStringLiteral("CostPrice"), FieldType::Double}});
    for (const ExpandRow& row : rows) {
        dtsPrintBom.append();
        dtsPrintBom.setValue(QStringLiteral("RootCode"), row.rootCode);
        dtsPrintBom.setValue(QStringLiteral("RootName"), row.rootName);
        dtsPrintBom.setValue(QStringLiteral("BomLevel"), row.level);
        dtsPrintBom.setValue(QStringLiteral("GoodsCode"), row.goods.goodsCode);
        dtsPrintBom.setValue(QStringLiteral("GoodsName"), row.goods.goodsName);
        dtsPrintBom.setValue(QStringLiteral("Model"), row.goods.model);
        dtsPrintBom.setValue(QStringLiteral("BaseUnit"), row.goods.baseUnit);
        dtsPrintBom.setValue(QStringLiteral("Quantity"), row.quantity);
        dtsPrintBom.setValue(QStringLiteral("RootQuantity"), row.perRoot);
        dtsPrintBom.setValue(QStringLiteral("LoseRate"), row.loseRate);
        dtsPrintBom.setValue(QStringLiteral("CostPrice"), row.goods.costPrice);
        dtsPrintBom.post();
    }
    // The mask works on the filled data set, so it has to follow the loop; rows added later would
    // keep their cost price.
    ApplyCostPriceMask(connection(), sessionUser(context().SessionUser), dtsPrintBom, QStringLiteral("CostPrice"));
    // Appending leaves the last row current, and printing should start from the first.
    if (!dtsPrintBom.isEmpty())
        dtsPrintBom.first();
    return true;
}

// Two cases prevent printing: a failed read, already reported by OpenBomPrint, and an empty
// result, which is reported here. So the user sees one message in either case.
bool TfrmSCBom::CanPrint()
{
    // The print rows are read as the conditions stand at the moment of printing.
    if (!OpenBomPrint())
        return false;
    if (!dtsPrintBom.isEmpty())
        return true;
    ShowInfo(Translate("没有可打印的数据"));
    return false;
}

} // namespace lumora::stock::production
