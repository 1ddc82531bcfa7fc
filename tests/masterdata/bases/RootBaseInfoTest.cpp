/*
 * Drives the common master data list window through its public actions: adding, deleting, category
 * tree, quick query, filter dialog, reports and printing. Tests insert rows first and then call
 * openList, which finds the declaration of a list by class name and builds the window from it, the
 * context and the list services. Results are read from the list's dataset, the message script, the
 * log and the tables. The registry knows an edit dialog for brands alone, so the other lists show
 * the behaviour without one.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "framework/rights/Rights.h"
#include "framework/windows/WindowLauncher.h"
#include "masterdata/bases/EditDialogRegistry.h"
#include "masterdata/bases/ListDeclarations.h"
#include "masterdata/bases/RootBaseInfo.h"
#include "masterdata/bases/RootSet.h"
#include "platform/grid/DataGridView.h"
#include "tests/masterdata/MasterDataTest.h"

using namespace lumora;
using namespace lumora::masterdata;

namespace {

// A dialog of the test registered for the brand list: code and name.
class TestBrandEdit : public TfrmRootSet {
public:
    explicit TestBrandEdit(const forms::FormContext& context, QWidget* owner)
        : TfrmRootSet(context, owner)
    {
        setObjectName(QStringLiteral("frmTestBrandEdit"));
        // The last argument is the column the edit is bound to; the handles are kept so that a
        // test can type into them.
        code = addEdit(QStringLiteral("code"), "code", QStringLiteral("BrandCode"));
        name = addEdit(QStringLiteral("name"), "name", QStringLiteral("BrandName"));
    }
    QLineEdit* code;
    QLineEdit* name;
};

// Records the windows a list asks to open.
class RecordingLauncher : public windows::WindowLauncher {
public:
    QWidget* openWindow(const QString& className, const windows::WindowRequest& request) override
    {
        // Class and menu item are joined into one text, so a test can compare both at once, in the
        // order of the calls.
        opened << className + QLatin1Char('/') + request.menuItem;
        return nullptr;
    }
    QWidget* openOwned(const QString& className, const windows::WindowRequest& request, QWidget*) override
    {
        // Owned windows land in the same record; the owner is ignored.
        return openWindow(className, request);
    }
    // Reports that no window is open, so a list cannot reuse one in place of asking for it.
    QWidget* findOpenWindow(const QString&) const override { return nullptr; }
    QStringList opened;
};

class RootBaseInfoTest : public test::MasterDataTest {
protected:
    void SetUp() override
    {
        // The base may have skipped the test, but the lines below touch members of this fixture
        // and no database, so they need no check.
        MasterDataTest::SetUp();
        dialogs.registerDialog(QStringLiteral("TfrmBrandEdit"), [](const forms::FormContext& c, QWidget* owner) {
            return new TestBrandEdit(c, owner);
        });
        services.dialogs = &dialogs;
        // The lambda looks into builtWindows at the time of the call, so a test can fill the list
        // after SetUp, before it opens a window.
        services.windowBuilt = [this](const QString& windowClass) { return builtWindows.contains(windowClass); };
    }

    std::unique_ptr<TfrmRootBaseInfo> openList(const char* className, const forms::FormContext& context)
    {
        const ListDeclaration* declaration = FindListDeclaration(QLatin1String(className));
        EXPECT_NE(declaration, nullptr);
        auto list = std::make_unique<TfrmRootBaseInfo>(context, *declaration, services);
        // The unique_ptr owns the window; deletion on close would destroy it a second time.
        list->setAttribute(Qt::WA_DeleteOnClose, false);
        // Child widgets report isVisible as true only while their window is shown, which the
        // report button test relies on.
        list->show();
        return list;
    }
    // Opens the list as the administrator of the fixture's own context.
    std::unique_ptr<TfrmRootBaseInfo> openList(const char* className) { return openList(className, form); }

    static QStringList column(data::DataSet& rows, const QString& field)
    {
        QStringList values;
        // Goes by row index over the whole dataset, in the order the list shows. This overload
        // hides the base class helper of the same name that takes SQL.
        for (int i = 0; i < rows.recordCount(); ++i)
            values << rows.valueAt(i, rows.fieldIndex(field)).toString();
        return values;
    }
    static QTreeWidgetItem* node(QTreeWidget* tree, const QString& caption)
    {
        // Visits parents before their children and returns the first exact match, so captions in a
        // test should be unique. An unknown caption gives a null pointer.
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            if ((*it)->text(0) == caption)
                return *it;
        }
        return nullptr;
    }

    // Hides the scripted dialogs of the base class, which the form context still points to. Inside
    // this fixture the plain name means the registry of edit dialogs.
    EditDialogRegistry dialogs;
    ListServices services;
    QStringList builtWindows;
};

TEST_P(RootBaseInfoTest, AddingThroughTheRegisteredDialogShowsTheNewRow)
{
    auto list = openList("TfrmBrandInfo");
    ASSERT_NE(list->frmSRootSet, nullptr);
    EXPECT_TRUE(list->bAdd->isEnabled());
    // Queued before the dialog runs, because bAddExecute returns only after the dialog has ended.
    // The timer fires in the dialog's event loop and plays the operator.
    QTimer::singleShot(0, [&] {
        // The cast holds because the factory registered in SetUp creates this class for the brand
        // list.
        auto* dialog = static_cast<TestBrandEdit*>(list->frmSRootSet);
        typeInto(dialog->code, QStringLiteral("B01"));
        typeInto(dialog->name, QStringLiteral("Brand"));
        dialog->suibtSave->click();
    });
    list->bAddExecute();
    ASSERT_EQ(list->dtsBaseData.recordCount(), 1);
    // The first key in an empty table is the organisation number followed by a six-digit counter:
    // 1234 and 000001.
    EXPECT_EQ(list->dtsBaseData.value(QStringLiteral("BrandNo")).toString(), QStringLiteral("1234000001"));
    EXPECT_EQ(list->dtsBaseData.value(QStringLiteral("BrandCode")).toString(), QStringLiteral("B01"));
}

TEST_P(RootBaseInfoTest, AddAndEditStayDisabledWithoutTheDialogClass)
{
    insertStore(QStringLiteral("1234000001"), QStringLiteral("001"));
    auto list = openList("TfrmStoreInfo");
    // The store list has no registered dialog. Its rows still load, just the two actions that need
    // the dialog are off.
    EXPECT_EQ(list->frmSRootSet, nullptr);
    EXPECT_FALSE(list->bAdd->isEnabled());
    EXPECT_FALSE(list->bEdit->isEnabled());
    EXPECT_EQ(list->dtsBaseData.recordCount(), 1);
    // Two columns stay in place while the grid scrolls.
    EXPECT_GT(list->dbgBaseInfo->frozenColumns(), 0);
}

TEST_P(RootBaseInfoTest, DeleteRefusesSystemRowsAndReferencedRowsAndLogsOnlySuccess)
{
    // One store for each outcome: a system row, one that stock refers to, and one that is free to
    // go.
    insertStore(QStringLiteral("00000001"), QStringLiteral("001"), 1);
    insertStore(QStringLiteral("1234000002"), QStringLiteral("002"));
    insertStore(QStringLiteral("1234000003"), QStringLiteral("003"));
    insertGoods(QStringLiteral("1234000001"), QStringLiteral("G1"), QStringLiteral("Goods"));
    conn().execute(QStringLiteral("INSERT INTO CKCurrStore (StoreNo, GoodsNo, Quantity) VALUES ('1234000002', '1234000001', 5)"));
    auto list = openList("TfrmStoreInfo");
    ASSERT_EQ(list->dtsBaseData.recordCount(), 3);

    list->dtsBaseData.first();
    // No answer is queued here: the system row is refused with an error, while the next two rows
    // each use up a yes.
    list->bDeleteOrderExecute();
    EXPECT_EQ(messages.last().kind, ui::MessageError);
    EXPECT_EQ(messages.last().title, QString::fromUtf8("系统默认，不能删除"));

    // Record numbers start at 0, so this is the second row, store 1234000002, which the stock row
    // above refers to.
    list->dtsBaseData.setRecNo(1);
    messages.answerYes();
    list->bDeleteOrderExecute();
    EXPECT_EQ(messages.last().title, QString::fromUtf8("该记录可能已经发生业务关系！不能删除"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBStore WHERE StoreNo='1234000002'")), 1);
    // The operator agreed, yet the refused deletion must leave no trace in the log.
    EXPECT_TRUE(logLinesContaining(QString::fromUtf8("删除")).isEmpty());

    list->dtsBaseData.setRecNo(2);
    messages.answerYes();
    list->bDeleteOrderExecute();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM JBStore")), 2);
    const QStringList deleted = logLinesContaining(QString::fromUtf8("删除"));
    // Two refusals and one success make one line, and it ends with the key of the deleted store.
    ASSERT_EQ(deleted.size(), 1);
    EXPECT_TRUE(deleted.first().endsWith(QStringLiteral("1234000003")));
    // The last row went: the list stands on the row that is last now.
    EXPECT_EQ(list->dtsBaseData.recordCount(), 2);
    // Index 2 no longer exists after the deletion, so the current row moves to index 1.
    EXPECT_EQ(list->dtsBaseData.value(QStringLiteral("StoreNo")).toString(), QStringLiteral("1234000002"));
    // Both queued answers were taken, which shows that both deletions asked first.
    EXPECT_EQ(messages.pendingAnswers(), 0);
}

TEST_P(RootBaseInfoTest, TreeFiltersByCategoryPrefixAndKeepsTheLastCategoryForNewRows)
{
    insertGoodsType(QStringLiteral("12340001"), QStringLiteral("Food"), QStringLiteral("0"), QStringLiteral("12340001"));
    // Fruit lies below Food, so its chain begins with Food's 12340001. A prefix search for Food
    // finds both categories and leaves out Tools with 12340003.
    insertGoodsType(QStringLiteral("12340002"), QStringLiteral("Fruit"), QStringLiteral("12340001"),
                    QStringLiteral("1234000112340002"));
    insertGoodsType(QStringLiteral("12340003"), QStringLiteral("Tools"), QStringLiteral("0"), QStringLiteral("12340003"));
    insertGoods(QStringLiteral("1234000001"), QStringLiteral("G1"), QStringLiteral("Bread"), QStringLiteral("12340001"));
    insertGoods(QStringLiteral("1234000002"), QStringLiteral("G2"), QStringLiteral("Apple"), QStringLiteral("12340002"));
    insertGoods(QStringLiteral("1234000003"), QStringLiteral("G3"), QStringLiteral("Saw"), QStringLiteral("12340003"));
    // Goods without a category can appear only while no category filters the list.
    insertGoods(QStringLiteral("1234000004"), QStringLiteral("G4"), QStringLiteral("Loose"));
    auto list = openList("TfrmGoodsInfo");
    ASSERT_NE(list->suitreeType, nullptr);
    EXPECT_EQ(list->dtsBaseData.recordCount(), 4);

    list->suitreeTypeClick(node(list->suitreeType, QStringLiteral("Food")));
    // G2 belongs to Fruit and is found through the prefix of Food.
    EXPECT_EQ(column(list->dtsBaseData, QStringLiteral("GoodsCode")), (QStringList{QStringLiteral("G1"), QStringLiteral("G2")}));
    EXPECT_EQ(list->strBTypeNoValue, QStringLiteral("12340001"));
    list->suitreeTypeClick(node(list->suitreeType, QStringLiteral("Fruit")));
    EXPECT_EQ(column(list->dtsBaseData, QStringLiteral("GoodsCode")), QStringList{QStringLiteral("G2")});

    // The root lifts the filter, so even the goods without a category return. The remembered
    // category stays Fruit, the last real one chosen, and does not become empty.
    list->suitreeTypeClick(list->suitreeType->topLevelItem(0));
    EXPECT_EQ(list->dtsBaseData.recordCount(), 4);
    EXPECT_EQ(list->strBTypeNoValue, QStringLiteral("12340002"));
    EXPECT_EQ(list->strBTypeNameValue, QStringLiteral("Fruit"));
}

TEST_P(RootBaseInfoTest, QuickQueryTakesQuotesAndPercentLiterally)
{
    // The values tell literal text from wildcards: with % as a wildcard, 100% would also find
    // O'Neil 1000, and %1 would find all three codes.
    insertGoods(QStringLiteral("1234000001"), QStringLiteral("A%1"), QStringLiteral("O'Neil 100%"));
    insertGoods(QStringLiteral("1234000002"), QStringLiteral("A51"), QStringLiteral("O'Neil 1000"));
    insertGoods(QStringLiteral("1234000003"), QStringLiteral("B1"), QStringLiteral("Other"));
    auto list = openList("TfrmGoodsInfo");
    list->btBBClick();
    // Visibility is asked relative to the list, so the answer does not depend on the list itself
    // being on screen.
    EXPECT_TRUE(list->pnlQuik->isVisibleTo(list.get()));

    // The quote must not end the SQL string, and the lower-case n must still find O'Neil.
    list->suiEdtName->setText(QStringLiteral("'neil 100%"));
    list->SpeedButton1Click();
    EXPECT_EQ(column(list->dtsBaseData, QStringLiteral("GoodsCode")), QStringList{QStringLiteral("A%1")});

    // The name is cleared so that the code alone decides the result.
    list->suiEdtName->clear();
    list->suiEdtCode->setText(QStringLiteral("%1"));
    list->SpeedButton1Click();
    EXPECT_EQ(column(list->dtsBaseData, QStringLiteral("GoodsCode")), QStringList{QStringLiteral("A%1")});

    // Two empty fields set no condition and bring back the three rows.
    list->suiEdtCode->clear();
    list->SpeedButton1Click();
    EXPECT_EQ(list->dtsBaseData.recordCount(), 3);
}

TEST_P(RootBaseInfoTest, HiddenClientsAreNeverShown)
{
    test::OperatorBuilder(conn()).insert({{QStringLiteral("UserCode"), QStringLiteral("li")}});
    // The four clients cover the forms a right can take: NULL, the operator's own number between
    // two P, another operator's number, and an empty string. The third alone hides a client from
    // operator 002.
    insertClient(QStringLiteral("1234000001"), QStringLiteral("C1"), QStringLiteral("Everyone's"));
    insertClient(QStringLiteral("1234000002"), QStringLiteral("C2"), QStringLiteral("Mine"), QStringLiteral("P002P"));
    insertClient(QStringLiteral("1234000003"), QStringLiteral("C3"), QStringLiteral("Hidden"), QStringLiteral("P003P"));
    insertClient(QStringLiteral("1234000004"), QStringLiteral("C4"), QStringLiteral("Empty right"), QString());
    // A copy of the context changes the user and the filter but keeps the pointers, so the
    // scripted services still answer for the clerk.
    forms::FormContext clerk = form;
    clerk.SessionUser = {QStringLiteral("002"), QStringLiteral("li"), QString::fromUtf8("李明"), false};
    clerk.strClientRightFilter = ClientRightFilter(conn(), QStringLiteral("002"), QStringLiteral("li"), 0);
    auto list = openList("TfrmClientInfo", clerk);
    const QStringList visible{QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C4")};
    EXPECT_EQ(column(list->dtsBaseData, QStringLiteral("ClientCode")), visible);

    // From here on each way of reloading the list is tried in turn, since each sets a new
    // condition and the client right must be part of it every time.
    list->suitreeTypeClick(list->suitreeType->topLevelItem(0));
    EXPECT_EQ(column(list->dtsBaseData, QStringLiteral("ClientCode")), visible);

    list->suiEdtName->setText(QStringLiteral("Hidden"));
    list->SpeedButton1Click();
    EXPECT_TRUE(list->dtsBaseData.isEmpty());

    // The condition names the hidden client directly and still finds nothing, because it is
    // combined with the right and does not replace it.
    formServices.filterSql = QStringLiteral("a.ClientCode = 'C3'");
    list->bQueryExecute();
    EXPECT_TRUE(list->dtsBaseData.isEmpty());
}

TEST_P(RootBaseInfoTest, FilterDialogConditionGoesIntoTheTemplate)
{
    insertGoods(QStringLiteral("1234000001"), QStringLiteral("G1"), QStringLiteral("One"));
    insertGoods(QStringLiteral("1234000002"), QStringLiteral("G2"), QStringLiteral("Two"));
    auto list = openList("TfrmGoodsInfo");
    // The condition uses the alias a, so it works only inside the template, where that alias is
    // known.
    formServices.filterSql = QStringLiteral("a.GoodsCode = 'G2'");
    list->bQueryExecute();
    EXPECT_EQ(column(list->dtsBaseData, QStringLiteral("GoodsCode")), QStringList{QStringLiteral("G2")});
    EXPECT_TRUE(list->currentCondition().contains(QStringLiteral("G2")));

    // A cancelled dialog keeps the list as it is.
    formServices.filterAccepted = false;
    // The scripted condition is still set, but the one in force does not change: a list that
    // dropped it would show two rows.
    list->bQueryExecute();
    EXPECT_EQ(list->dtsBaseData.recordCount(), 1);
}

TEST_P(RootBaseInfoTest, ReportItemsFollowTheDeclarationAndTheBuiltWindows)
{
    // One report window counts as built. That enables the first item, while the second stays in
    // the menu disabled.
    builtWindows << QStringLiteral("TfrmQryCKGoodsTotal");
    RecordingLauncher launcher;
    form.launcher = &launcher;
    auto list = openList("TfrmGoodsInfo");
    const QList<QAction*> items = list->suipopReport->actions();
    // The separator at index 2 is an action too and is part of the twelve.
    ASSERT_EQ(items.size(), 12);
    EXPECT_TRUE(items[2]->isSeparator());
    EXPECT_EQ(items[0]->text(), QString::fromUtf8("商品采购汇总表"));
    EXPECT_EQ(items[0]->objectName(), QStringLiteral("N175"));
    EXPECT_TRUE(items[0]->isEnabled());
    EXPECT_FALSE(items[1]->isEnabled());
    items[0]->trigger();
    // The item's object name travels along as the menu item of the request.
    EXPECT_EQ(launcher.opened, QStringList{QStringLiteral("TfrmQryCKGoodsTotal/N175")});
    EXPECT_TRUE(list->bbtAA->isVisible());

    auto brands = openList("TfrmBrandInfo");
    // The brand list has no report items, so the button that would open an empty menu is hidden.
    EXPECT_TRUE(brands->suipopReport->actions().isEmpty());
    EXPECT_FALSE(brands->bbtAA->isVisible());
}

TEST_P(RootBaseInfoTest, EmptyListsDoNotPrintAndColumnsAreForAdministrators)
{
    forms::FormContext clerk = form;
    // The last value makes the user an ordinary operator, which the check on the column settings
    // depends on.
    clerk.SessionUser = {QStringLiteral("002"), QStringLiteral("li"), QString::fromUtf8("李明"), false};
    auto list = openList("TfrmBrandInfo", clerk);
    EXPECT_FALSE(list->CanPrint());
    EXPECT_EQ(messages.last().title, QString::fromUtf8("没有可打印的数据！"));
    list->NEdtColumnClick();
    EXPECT_EQ(messages.last().title, QString::fromUtf8("对不起，只有系统管理员有该权限！"));
    // Deleting from an empty list does nothing.
    const int shown = messages.count();
    list->bDeleteOrderExecute();
    // An unchanged count means that neither a question nor an error appeared.
    EXPECT_EQ(messages.count(), shown);
}

TEST(ListDeclarationsTest, EveryListNamesItsDataNumberTableKeyAndDialog)
{
    const QList<ListDeclaration>& lists = MasterDataLists();
    ASSERT_EQ(lists.size(), 11);
    for (const ListDeclaration& list : lists) {
        SCOPED_TRACE(list.className.toStdString());
        // The form name is the class name without its first letter: TfrmClientInfo gives
        // frmClientInfo.
        EXPECT_EQ(list.formName, list.className.mid(1));
        EXPECT_FALSE(list.dataNo.isEmpty());
        EXPECT_FALSE(list.table.isEmpty());
        EXPECT_FALSE(list.key.isEmpty());
        EXPECT_TRUE(list.dialogClass.startsWith(QLatin1String("Tfrm")));
    }
    const ListDeclaration* client = FindListDeclaration(QStringLiteral("TfrmClientInfo"));
    ASSERT_NE(client, nullptr);
    // This flag marks the client list as one that is subject to the client right.
    EXPECT_TRUE(client->clientRight);
    EXPECT_EQ(client->typeTable, QStringLiteral("JBClientType"));
    EXPECT_EQ(client->reportItems.size(), 15);
    EXPECT_TRUE(FindListDeclaration(QStringLiteral("TfrmBalanceType"))->modal);
    // An unknown class gives a null pointer, so callers have to check before they use the
    // declaration.
    EXPECT_EQ(FindListDeclaration(QStringLiteral("TfrmNothing")), nullptr);
}

// Runs the fixture's cases on the configured database backends; the declaration test above needs
// no database.
LUMORA_INSTANTIATE_BACKENDS(RootBaseInfoTest);

} // namespace
