/*
 * Drives the bill of materials windows as a user would: the tree with its panel and print rows,
 * the editor for one level, and the where-used query. Tests set fields, click buttons and then
 * read widgets, data sets, the table JBGoodsCombine and the recorded messages. The tree window
 * opens the editor for the selected product and is rebuilt from the stored bill once the editor
 * has saved. Messages pile up in one shared recorder, so tests clear it or count on from the
 * earlier ones.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>

#include "framework/translation/SessionLanguage.h"
#include "masterdata/goods/BillOfMaterials.h"
#include "reports/queries/TfrmDeclaredQuery.h"
#include "stock/production/bom/TfrmSCBom.h"
#include "stock/production/bom/TfrmSetBom.h"
#include "tests/stock/production/bom/BomFixture.h"
#include "tests/support/OnModal.h"
#include "tests/support/VisibleTexts.h"

using namespace lumora;
using namespace lumora::stock::production;

namespace {

class BomWindowsTest : public test::BomFixture {
protected:
    std::unique_ptr<TfrmSCBom> openTree()
    {
        auto window = std::make_unique<TfrmSCBom>(form);
        // The unique_ptr owns the window; if closing also deleted it, it would be freed twice.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        return window;
    }

    // The tree as lines: one per node, indented by depth, with its caption.
    static QStringList outline(const QTreeWidget& tree)
    {
        QStringList lines;
        // A std::function, because the lambda has to call itself by name. A parent is written
        // before its children, the same order as the rows of the explosion.
        const std::function<void(const QTreeWidgetItem*, int)> add = [&](const QTreeWidgetItem* node, int depth) {
            lines << QString(depth * 2, QLatin1Char(' ')) + node->text(0);
            for (int i = 0; i < node->childCount(); ++i)
                add(node->child(i), depth + 1);
        };
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            add(tree.topLevelItem(i), 0);
        return lines;
    }

    // The first index picks a root, the following ones a child at each level: {1, 0} is root P,
    // then its first child A. The path must exist. The item belongs to the tree, so fetch it again
    // after the tree has been rebuilt.
    static QTreeWidgetItem* node(TfrmSCBom& window, std::initializer_list<int> path)
    {
        QTreeWidgetItem* at = nullptr;
        for (const int i : path)
            at = at ? at->child(i) : window.suitreeBase->topLevelItem(i);
        return at;
    }
};

// P{A×2, B×1}, A{C×3}: every product is a root, A as well; one node per row of the explosion; every
// node logged with its position; the conditions restrict the roots only.
TEST_P(BomWindowsTest, TreeShowsOneNodePerExplosionRow)
{
    const auto window = openTree();
    // The tree is already filled on opening, with no click on the query button. A root's caption
    // has no quantity, while a child's ends in the quantity per parent and the unit. B, C and D
    // have no components and so are no roots.
    EXPECT_EQ(outline(*window->suitreeBase),
              QStringList({QStringLiteral("Goods A  MA"), QStringLiteral("  Goods C MC  3 pc"), QStringLiteral("Goods P  MP"),
                           QStringLiteral("  Goods A MA  2 pc"), QStringLiteral("    Goods C MC  3 pc"), QStringLiteral("  Goods B MB  1 pc")}));
    using Entry = QPair<QString, QString>;
    // Entries follow the order of the tree's lines. Children carry their place among their
    // siblings, counted from 1, so B is 2 under P. The roots have a leading 0, and P's 02 equals
    // the two nodes logged before it.
    EXPECT_EQ(window->bomNodeLog, QList<Entry>({{QStringLiteral("A"), QStringLiteral("00")}, {QStringLiteral("C"), QStringLiteral("1")},
                                                {QStringLiteral("P"), QStringLiteral("02")}, {QStringLiteral("A"), QStringLiteral("1")},
                                                {QStringLiteral("C"), QStringLiteral("1")}, {QStringLiteral("B"), QStringLiteral("2")}}));
    // The roles hold goods numbers (P, A), not the codes shown to the user (P1, A1).
    EXPECT_EQ(node(*window, {1, 0})->data(0, TfrmSCBom::ParentIDRole).toString(), QStringLiteral("P"));
    EXPECT_EQ(node(*window, {1, 0})->data(0, TfrmSCBom::SelfIDRole).toString(), QStringLiteral("A"));

    // Lower case on purpose: p1 has to find P1. That leaves P, A, C and B.
    window->suiEdtOrderNo->setText(QStringLiteral("p1"));
    window->suiBtQuery->click();
    EXPECT_EQ(outline(*window->suitreeBase).size(), 4);
    // 4 and not 6 + 4 = 10: the log starts afresh with each query.
    EXPECT_EQ(window->bomNodeLog.size(), 4);
    // The code has to go first, or it would still restrict the search by name.
    window->suiEdtOrderNo->clear();
    window->suiEditGoodsName->setText(QStringLiteral("Goods C"));
    window->suiBtQuery->click();
    EXPECT_EQ(window->suitreeBase->topLevelItemCount(), 0) << "a goods without components is no product";
    EXPECT_TRUE(messages.requests().empty());
}

// A bill containing its own product fills the tree anyway: the goods met again is shown once, with
// no children; printing it is refused with the cycle message.
TEST_P(BomWindowsTest, CycleShowsOnceAndRefusesThePrint)
{
    // Together with the fixture's A-C row this closes A → C → D → A.
    bill({{"C", "D", 1}, {"D", "A", 1}});
    const auto window = openTree();
    // Only the first root's branch is compared, because C and D now have components too and add
    // roots of their own.
    EXPECT_EQ(outline(*window->suitreeBase).mid(0, 4),
              QStringList({QStringLiteral("Goods A  MA"), QStringLiteral("  Goods C MC  3 pc"), QStringLiteral("    Goods D MD  1 pc"),
                           QStringLiteral("      Goods A MA  1 pc")}));
    // The path leads down A, C, D to the A met again, where the branch must end.
    EXPECT_EQ(node(*window, {0, 0, 0, 0})->childCount(), 0);
    EXPECT_EQ(outline(*window->suitreeBase).size(), window->bomNodeLog.size());
    EXPECT_TRUE(messages.requests().empty());

    EXPECT_FALSE(window->CanPrint());
    // The tree raised no message, so this one comes from CanPrint alone.
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().title, masterdata::BomCycleMessage());
}

// The print rows are the structure of the products of the conditions, cost prices masked without the right.
TEST_P(BomWindowsTest, PrintRowsFollowTheConditions)
{
    const auto window = openTree();
    ASSERT_TRUE(window->CanPrint());
    // The rows are A, its C, then P, its A, the C below that, and B. CanPrint itself fills the
    // data set that the report reads, so it has to run before printing.
    EXPECT_EQ(window->dtsPrintBom.recordCount(), 6);
    EXPECT_EQ(window->frDBDataSet1, &window->dtsPrintBom);
    // The query button is not clicked: CanPrint reads the condition fields as they stand, whatever
    // the tree still shows. A1 gives A and its C.
    window->suiEdtOrderNo->setText(QStringLiteral("A1"));
    ASSERT_TRUE(window->CanPrint());
    EXPECT_EQ(window->dtsPrintBom.recordCount(), 2);
    window->suiEdtOrderNo->setText(QStringLiteral("none"));
    EXPECT_FALSE(window->CanPrint());
    EXPECT_EQ(messages.last().title, QString::fromUtf8("没有可打印的数据"));
}

// The node's panel: its figures, the quantity per parent, stock of all warehouses, and the cost
// price only with the right to see it.
TEST_P(BomWindowsTest, PanelShowsTheSelectedNode)
{
    insertStore(QStringLiteral("S1"), QStringLiteral("001"));
    insertStore(QStringLiteral("S2"), QStringLiteral("002"));
    // 4 + 6 = 10 is the stock expected below. The store costs 2.5 and 3.5 differ from A's own 9,
    // so a panel showing the wrong price would be noticed.
    conn().execute(QStringLiteral("INSERT INTO CKCurrStore (StoreNo, GoodsNo, Quantity, CostPrice) VALUES ('S1', 'A', 4, 2.5), ('S2', 'A', 6, 3.5)"));
    const auto window = openTree();
    for (const bool costRight : {true, false}) {
        window->blnCPriceRight = costRight;
        window->suitreeBase->setCurrentItem(node(*window, {1, 0}));
        // In the second round the same item is already current, so selecting it signals no change.
        // The explicit click refills the panel under the changed right.
        window->suitreeBaseClick();
        EXPECT_EQ(window->lblCode->text(), QStringLiteral("A1"));
        EXPECT_EQ(window->lblName->text(), QStringLiteral("Goods A"));
        EXPECT_EQ(window->lblModel->text(), QStringLiteral("MA"));
        EXPECT_EQ(window->lblUnit->text(), QStringLiteral("pc"));
        EXPECT_EQ(window->lblSTQty->text(), QStringLiteral("10"));
        EXPECT_EQ(window->lblCQty->text(), QStringLiteral("2"));
        EXPECT_EQ(window->lblCostPrice->text(), costRight ? QStringLiteral("9") : QStringLiteral("******"));
    }
    // No click here: moving to another node is enough to refresh the panel.
    window->suitreeBase->setCurrentItem(node(*window, {1}));
    EXPECT_EQ(window->lblCQty->text(), QString()) << "a product has no quantity per parent";
}

// "物料清单维护": a goods without components is refused; a product's editor refuses a component
// chosen twice and one closing a cycle, stores the rest and the tree is built again.
TEST_P(BomWindowsTest, MaintainingOneLevel)
{
    const auto window = openTree();
    // This is C under A, which has no components of its own.
    window->suitreeBase->setCurrentItem(node(*window, {0, 0}));
    window->suiButton1->click();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().title, QString::fromUtf8("该商品不包含物料，不能进行物料清单维护"));
    messages.clear();

    window->suitreeBase->setCurrentItem(node(*window, {0}));
    // The second function opens the dialog and the first works on it while it is open, so the
    // checks after this call see the saved result.
    test::onModal<TfrmSetBom>(
        [&](TfrmSetBom& editor) {
            EXPECT_EQ(editor.strGoodsNo, QStringLiteral("A"));
            EXPECT_EQ(editor.lblSCode->text(), QStringLiteral("A1"));
            EXPECT_EQ(editor.dtsGoodsCombine.recordCount(), 1);
            editor.dtsGoodsCombine.append();
            editor.AddBomComponent(QStringLiteral("C"));
            ASSERT_EQ(messages.count(), 1);
            EXPECT_EQ(messages.last().title, QString::fromUtf8("【Goods C】已存在！"));
            editor.dtsGoodsCombine.append();
            // P already contains A, so taking P into A would close A → P → A.
            editor.AddBomComponent(QStringLiteral("P"));
            ASSERT_EQ(messages.count(), 2);
            EXPECT_EQ(messages.last().title, masterdata::BomCycleMessage());
            // Counts only lines that name a goods, because the lines appended for the refused
            // picks may still be there blank.
            const auto components = [&] {
                const data::DataSet& lines = editor.dtsGoodsCombine;
                int named = 0;
                for (int row = 0; row < lines.recordCount(); ++row)
                    named += lines.valueAt(row, lines.fieldIndex(QStringLiteral("CGoodsNo"))).toString().isEmpty() ? 0 : 1;
                return named;
            };
            EXPECT_EQ(components(), 1) << "both refused, no line taken";
            editor.dtsGoodsCombine.append();
            // Looks the component up by its code D1, whereas AddBomComponent above takes the goods
            // number.
            editor.FindBomComponent(QStringLiteral("D1"));
            EXPECT_EQ(components(), 2);
            EXPECT_EQ(editor.dtsGoodsCombine.value(QStringLiteral("GoodsName")).toString(), QStringLiteral("Goods D"));
            EXPECT_DOUBLE_EQ(editor.dtsGoodsCombine.value(QStringLiteral("Quantity")).toDouble(), 1);
            EXPECT_TRUE(editor.dtsGoodsCombine.value(QStringLiteral("LoseRate")).isNull()) << "empty until typed";
            editor.dtsGoodsCombine.setValue(QStringLiteral("Quantity"), 4.0);
            editor.dtsGoodsCombine.append(); // a blank line is not stored
            editor.suiButton1->click();
            EXPECT_TRUE(editor.blnOK);
        },
        [&] { window->suiButton1->click(); });
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoodsCombine WHERE GoodsNo='A'")), 2);
    // The loss rate left empty in the editor is stored as 0, not as null.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoodsCombine WHERE GoodsNo='A' AND CGoodsNo='D' AND Quantity=4 AND LoseRate=0")), 1);
    EXPECT_EQ(outline(*window->suitreeBase).mid(0, 3),
              QStringList({QStringLiteral("Goods A  MA"), QStringLiteral("  Goods C MC  3 pc"), QStringLiteral("  Goods D MD  4 pc")}));
}

// With the cursor on a filled line, a refused pick touches no line and an accepted one takes a new
// line: every component is kept and stored.
TEST_P(BomWindowsTest, PicksOnAFilledLineKeepEveryLine)
{
    // D now contains P, so picking D for P must be refused as P → D → P.
    bill({{"D", "P", 1}});
    TfrmSetBom editor(form);
    // Set before show, since the lines of this product are expected as soon as the dialog is
    // visible.
    editor.strGoodsNo = QStringLiteral("P");
    editor.show();
    const auto components = [&] {
        QStringList lines;
        for (int row = 0; row < editor.dtsGoodsCombine.recordCount(); ++row)
            lines << editor.dtsGoodsCombine.valueAt(row, editor.dtsGoodsCombine.fieldIndex(QStringLiteral("CGoodsNo"))).toString();
        return lines;
    };
    ASSERT_EQ(components(), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    struct Case {
        const char* goods;
        QString message;
        QStringList lines;
    };
    // The cases share one editor and depend on their order: the three refusals must leave A and B
    // alone before C is added as the third line.
    const Case cases[] = {
        {"B", QString::fromUtf8("【Goods B】已存在！"), {QStringLiteral("A"), QStringLiteral("B")}},
        {"D", masterdata::BomCycleMessage(), {QStringLiteral("A"), QStringLiteral("B")}},
        {"P", QString::fromUtf8("【Goods P】不能作为自身的组成商品"), {QStringLiteral("A"), QStringLiteral("B")}},
        {"C", QString(), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goods);
        messages.clear();
        // Puts both the data set and the grid on the filled line A, the line a careless pick would
        // overwrite.
        editor.dtsGoodsCombine.first();
        editor.dbgGoodsCombine->setCurrentIndex(editor.dbgGoodsCombine->model()->index(0, 0));
        editor.WMSelectGoods(QString::fromLatin1(c.goods), masterdata::kGoodsLastOne);
        // The whole list is compared, so the accepted pick of C must raise no message at all.
        EXPECT_EQ(messages.titles(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(components(), c.lines);
    }
    {
        // An English screen names the goods in square brackets and ends in the English stop.
        ScopedSessionLanguage english(LanguageEnglish);
        for (const auto& [goods, message] : {std::pair{"B", "[Goods B] already exists!"}, std::pair{"P", "[Goods P] cannot be a component of itself"}}) {
            messages.clear();
            editor.WMSelectGoods(QString::fromLatin1(goods), masterdata::kGoodsLastOne);
            EXPECT_EQ(messages.titles(), QStringList{QString::fromLatin1(message)});
        }
    }
    editor.suiButton1->click();
    EXPECT_TRUE(editor.blnOK);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoodsCombine WHERE GoodsNo='P'")), 3);
    // A keeps its quantity 2 and loss rate 5 through the save, although the cursor stood on its
    // line during the picks.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoodsCombine WHERE GoodsNo='P' AND CGoodsNo='A' AND Quantity=2 AND LoseRate=5")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoodsCombine WHERE GoodsNo='P' AND CGoodsNo='B' AND Quantity=1")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoodsCombine WHERE GoodsNo='P' AND CGoodsNo='C' AND Quantity=1")), 1);
}

// Saving refuses a cycle closed meanwhile by another workstation; the dialog stays open, the bill unchanged.
TEST_P(BomWindowsTest, SavingRefusesACycleClosedMeanwhile)
{
    TfrmSetBom editor(form);
    editor.strGoodsNo = QStringLiteral("C");
    editor.show();
    editor.AddBomComponent(QStringLiteral("D"));
    // D had no components when it was picked. This row, written behind the open editor, closes C →
    // D → P → A → C, so only a fresh check on saving can find it.
    bill({{"D", "P", 1}});
    messages.clear();
    editor.suiButton1->click();
    EXPECT_FALSE(editor.blnOK);
    EXPECT_TRUE(editor.isVisible());
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last().title, masterdata::BomCycleMessage());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBGoodsCombine WHERE GoodsNo='C'")), 0);
}

// The where-used window: the products using the half-product typed, at every level.
TEST_P(BomWindowsTest, WhereUsedWindow)
{
    const reports::QueryDeclaration* declaration = reports::FindQueryDeclaration(QStringLiteral("TfrmSCCBOM"));
    // ASSERT, because the pointer is dereferenced on the next line.
    ASSERT_NE(declaration, nullptr);
    reports::TfrmDeclaredQuery window(form, *declaration);
    window.show();
    // isVisibleTo asks whether the button itself is hidden, whatever the state of the window
    // around it.
    EXPECT_FALSE(window.suitbAdd->isVisibleTo(&window));
    EXPECT_FALSE(window.bbtCC->isVisibleTo(&window));
    window.findChild<QLineEdit*>(QStringLiteral("suiEdtOrderNo"))->setText(QStringLiteral("C1"));
    window.suiBtQuery->click();
    QStringList used;
    for (int row = 0; row < window.dtsReport.recordCount(); ++row)
        used << window.dtsReport.valueAt(row, window.dtsReport.fieldIndex(QStringLiteral("PGoodsName"))).toString();
    // A uses C directly, and P uses it through A.
    EXPECT_EQ(used, QStringList({QStringLiteral("Goods A"), QStringLiteral("Goods P")}));
    // The code is cleared so that the name alone decides; only P uses Goods A, which gives one
    // row.
    window.findChild<QLineEdit*>(QStringLiteral("suiEdtOrderNo"))->clear();
    window.findChild<QLineEdit*>(QStringLiteral("suiEdit1"))->setText(QStringLiteral("Goods A"));
    window.suiBtQuery->click();
    EXPECT_EQ(window.dtsReport.recordCount(), 1);
    EXPECT_TRUE(messages.requests().empty());
}

// Renders the tree window in both languages and checks that the English one shows no Chinese text.
// Pictures are written only when LUMORA_SCREENSHOT_DIR is set.
TEST_P(BomWindowsTest, Screenshots)
{
    for (const auto& [language, file] : {std::pair{LanguageChinese, "bom-tree-zh.png"}, std::pair{LanguageEnglish, "bom-tree-en.png"}}) {
        ScopedSessionLanguage session(language);
        const auto window = openTree();
        window->resize(820, 420);
        window->suitreeBase->expandAll();
        window->suitreeBase->setCurrentItem(node(*window, {1, 0}));
        // Several rounds, because handling layout and paint events can post further ones; the
        // picture should show the settled window.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        if (language == LanguageEnglish) {
            EXPECT_TRUE(test::VisibleChineseTexts(*window).isEmpty()) << test::VisibleChineseTexts(*window).join(QLatin1Char('|')).toStdString();
        }
        const QPixmap picture = window->grab();
        EXPECT_FALSE(picture.isNull());
        const QString screenshots = qEnvironmentVariable("LUMORA_SCREENSHOT_DIR");
        // The file names do not tell the backends apart, so a single backend writes them and no
        // other run overwrites the pictures.
        if (!screenshots.isEmpty() && backend() == db::Backend::Sqlite) {
            EXPECT_TRUE(picture.save(QDir(screenshots).filePath(QString::fromLatin1(file))));
        }
    }
    EXPECT_TRUE(messages.requests().empty());
}

LUMORA_INSTANTIATE_BACKENDS(BomWindowsTest);

} // namespace
