#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

#include "shell/menu/MenuTable.h"
#include "stock/RegisterStockWindows.h"
#include "stock/common/StockDocumentService.h"
#include "stock/common/TfrmStockDocument.h"
#include "stock/move/TfrmCKMove.h"
#include "stock/opening/InitStore.h"
#include "stock/otherinout/TfrmCKOtherInOut.h"
#include "tests/masterdata/MasterDataTest.h"

using namespace lumora;
using namespace lumora::stock;

namespace {

// An account set whose warehouse 001 holds 10 of the goods 10001 (cost 2, sales reference price
// 5) and whose warehouse 002 holds none, and the stock windows registered as the program does.
class StockWindowRoad : public test::MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        goods(QStringLiteral("G1"), QStringLiteral("10001"), QStringLiteral("Tea"),
              {{QStringLiteral("BaseUnit"), QStringLiteral("bottle")}, {QStringLiteral("SRefPrice"), 5.0}});
        insertStore(QStringLiteral("S1"), QStringLiteral("001"));
        insertStore(QStringLiteral("S2"), QStringLiteral("002"));
        const StockSaveResult opened = CreateApprovedStockDocument(
            conn(), form.AccountOptions, QStringLiteral("clerk"), InitStoreType(), {{QStringLiteral("StoreNo"), QStringLiteral("S1")}},
            {{{QStringLiteral("GoodsNo"), QStringLiteral("G1")}, {QStringLiteral("Quantity"), 10}, {QStringLiteral("CKPrice"), 2}}});
        ASSERT_TRUE(opened.saved()) << opened.error.toStdString();

        services.formContext = [this]() -> const forms::FormContext& { return form; };
        RegisterStockWindows(registry, services);
    }

    // The window of a menu item, shown.
    template <class Window>
    std::unique_ptr<Window> openFromMenu(const char* menuItem)
    {
        const shell::MenuItemDef* item = shell::MenuTable::mainMenu().find(QLatin1String(menuItem));
        if (!item)
            return nullptr;
        const windows::WindowFactory* factory = registry.factory(item->target);
        if (!factory)
            return nullptr;
        std::unique_ptr<Window> opened(qobject_cast<Window*>((*factory)(nullptr, {})));
        if (opened) {
            opened->setAttribute(Qt::WA_DeleteOnClose, false);
            opened->show();
        }
        return opened;
    }
    double stock(const QString& store)
    {
        return conn().scalar(QStringLiteral("SELECT Quantity FROM CKCurrStore WHERE StoreNo=? AND GoodsNo='G1'"), {store}).toDouble();
    }

    windows::WindowRegistry registry;
    windows::SessionServices services;
};

class TfrmCKMoveRoadTest : public StockWindowRoad {
protected:
    void SetUp() override
    {
        StockWindowRoad::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        window = openFromMenu<TfrmCKMove>("NCKMove");
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        window.reset();
        StockWindowRoad::TearDown();
    }

    data::DataSet& lines() { return window->dtsDetail; }
    QVariant line(const char* field) { return lines().value(QLatin1String(field)); }
    // A new transfer of the goods from one warehouse code to another.
    void enter(const QString& from, const QString& to, double quantity)
    {
        window->bAdd->trigger();
        typeInto(window->headerEdit(QStringLiteral("suidbOutStoreName")), from);
        typeInto(window->headerEdit(QStringLiteral("suidbInStoreName")), to);
        lines().setRecNo(0);
        lines().setValue(QStringLiteral("GoodsCode"), QStringLiteral("10001"));
        lines().setValue(QStringLiteral("Quantity"), quantity);
    }

    std::unique_ptr<TfrmCKMove> window;
};

// The transfer entered, saved and approved in its window: the line takes the sales reference
// price and the cost, calculates both amounts, the header their totals, and the approval moves
// the stock from the issuing to the receiving warehouse without touching the cost.
TEST_P(TfrmCKMoveRoadTest, EnteredSavedApproved)
{
    EXPECT_EQ(window->objectName(), QStringLiteral("frmCKMove"));
    enter(QStringLiteral("001"), QStringLiteral("002"), 4);
    EXPECT_EQ(window->dtsMain.value(QStringLiteral("OutStoreNo")).toString(), QStringLiteral("S1"));
    EXPECT_EQ(window->dtsMain.value(QStringLiteral("InStoreNo")).toString(), QStringLiteral("S2"));
    EXPECT_DOUBLE_EQ(line("Price").toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(line("CKPrice").toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(line("Amount").toDouble(), 20.0);
    EXPECT_DOUBLE_EQ(line("CKAmount").toDouble(), 8.0);
    EXPECT_DOUBLE_EQ(line("UnitQuantity").toDouble(), 4.0);
    EXPECT_EQ(line("MixUnit").toString(), QStringLiteral("4bottle"));
    lines().setValue(QStringLiteral("UnitQuantity"), 3.0);
    EXPECT_DOUBLE_EQ(line("Quantity").toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(line("Amount").toDouble(), 15.0);

    window->bSave->trigger();
    const QString orderNo = window->dtsMain.value(QStringLiteral("OrderNo")).toString();
    ASSERT_TRUE(orderNo.startsWith(QStringLiteral("DB"))) << orderNo.toStdString() << messages.titles().join(u'|').toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKMove WHERE OrderNo=? AND Amount=15 AND CKAmount=6"), {orderNo}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKMoveDetail WHERE OrderNo=?"), {orderNo}), 1);

    messages.answerYes();
    window->bCheck->trigger();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKMove WHERE OrderNo=? AND CheckFlag=1"), {orderNo}), 1)
        << messages.titles().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("S1")), 7.0);
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("S2")), 3.0);
    EXPECT_DOUBLE_EQ(conn().scalar(QStringLiteral("SELECT CostPrice FROM JBGoods WHERE GoodsNo='G1'")).toDouble(), 2.0);
}

// The same warehouse on both sides is refused in the window before anything is stored.
TEST_P(TfrmCKMoveRoadTest, SameWarehousesRefused)
{
    enter(QStringLiteral("001"), QStringLiteral("001"), 1);
    window->bSave->trigger();
    EXPECT_TRUE(messages.titles().contains(QString::fromUtf8("调出仓库与调入仓库不能相同！"))) << messages.titles().join(u'|').toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKMove")), 0);
    EXPECT_EQ(window->editMode(), 1);
}

LUMORA_INSTANTIATE_BACKENDS(TfrmCKMoveRoadTest);

class TfrmCKOtherInOutRoadTest : public StockWindowRoad {};

// An issue entered in its window: the direction offers the types of issues only, the type is
// required, and the approved issue takes the stock out.
TEST_P(TfrmCKOtherInOutRoadTest, IssueEnteredSavedApproved)
{
    std::unique_ptr<TfrmCKOtherInOut> window = openFromMenu<TfrmCKOtherInOut>("NCKOtherInOut");
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->suiCmbStoreType->isEnabled());
    window->bAdd->trigger();
    ASSERT_TRUE(window->suiCmbStoreType->isEnabled());
    window->suiCmbStoreType->setCurrentIndex(1);
    window->suiCmbStoreTypeChange();
    ASSERT_TRUE(window->suidblkbInOutType->isEnabled());
    ASSERT_EQ(window->suidblkbInOutType->count(), 1);
    EXPECT_EQ(window->suidblkbInOutType->itemText(0), QString::fromUtf8("其他出库"));
    typeInto(window->headerEdit(QStringLiteral("suidbStoreName")), QStringLiteral("001"));
    window->dtsDetail.setRecNo(0);
    window->dtsDetail.setValue(QStringLiteral("GoodsCode"), QStringLiteral("10001"));
    window->dtsDetail.setValue(QStringLiteral("Quantity"), 2.5);

    window->bSave->trigger();
    EXPECT_EQ(messages.titles().value(messages.count() - 1), QString::fromUtf8("【收发货类型】不能为空！"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKOtherInOut")), 0);

    window->suidblkbInOutType->setCurrentIndex(0);
    Q_EMIT window->suidblkbInOutType->activated(0);
    window->bSave->trigger();
    const QString orderNo = window->dtsMain.value(QStringLiteral("OrderNo")).toString();
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKOtherInOut WHERE OrderNo=? AND InOutFlag=1 AND InOutTypeNo=2 AND CKAmount=5"),
                    {orderNo}),
              1)
        << messages.titles().join(u'|').toStdString();
    EXPECT_FALSE(window->suiCmbStoreType->isEnabled());

    messages.answerYes();
    window->bCheck->trigger();
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("S1")), 7.5) << messages.titles().join(u'|').toStdString();
}

LUMORA_INSTANTIATE_BACKENDS(TfrmCKOtherInOutRoadTest);

class StockCostEntryRoadTest : public StockWindowRoad {};

// A cost price typed into a line sets the line's cost amount, and the saved header its total, in
// the windows whose lines are valued at cost.
TEST_P(StockCostEntryRoadTest, EditedCostPriceValuesTheLine)
{
    struct Case {
        const char* menuItem;
        const char* headerTable;
    };
    for (const Case& c : {Case{"NCKLose", "CKLose"}, Case{"NJBInitStore", "CKInitStore"}}) {
        SCOPED_TRACE(c.menuItem);
        std::unique_ptr<TfrmStockDocument> window = openFromMenu<TfrmStockDocument>(c.menuItem);
        ASSERT_NE(window, nullptr);
        window->bAdd->trigger();
        typeInto(window->headerEdit(QStringLiteral("suidbStoreName")), QStringLiteral("002"));
        data::DataSet& lines = window->dtsDetail;
        lines.setRecNo(0);
        lines.setValue(QStringLiteral("GoodsCode"), QStringLiteral("10001"));
        lines.setValue(QStringLiteral("Quantity"), 4);
        lines.setValue(QStringLiteral("CKPrice"), 3.25);
        EXPECT_DOUBLE_EQ(lines.value(QStringLiteral("CKAmount")).toDouble(), 13.0);
        window->bSave->trigger();
        const QString orderNo = window->dtsMain.value(QStringLiteral("OrderNo")).toString();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE OrderNo=? AND CKAmount=13").arg(QLatin1String(c.headerTable)), {orderNo}), 1)
            << messages.titles().join(u'|').toStdString();
    }
}

LUMORA_INSTANTIATE_BACKENDS(StockCostEntryRoadTest);

} // namespace
