#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPixmap>
#include <QTableView>
#include <QToolButton>

#include <tuple>

#include "documents/picklist/TfrmRootSelectOrder.h"
#include "documents/service/DocumentService.h"
#include "framework/export/GridExportSource.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"
#include "shell/menu/MenuTable.h"
#include "shell/menu/WindowOpener.h"
#include "shell/menu/WindowRegistry.h"
#include "stock/RegisterStockWindows.h"
#include "stock/common/TfrmStockDocument.h"
#include "stock/cost/TfrmCKAdjPrice.h"
#include "stock/move/CKMove.h"
#include "stock/move/TfrmCKMove.h"
#include "stock/opening/InitStore.h"
#include "stock/otherinout/CKOtherInOut.h"
#include "stock/otherinout/TfrmCKOtherInOut.h"
#include "tests/masterdata/MasterDataTest.h"
#include "tests/stock/assembly/StockFigures.h"
#include "tests/support/CostRightOperators.h"
#include "tests/support/LedgerSnapshot.h"
#include "tests/support/Pictures.h"
#include "tests/support/VisibleTexts.h"
#include "tests/support/Workstations.h"

using namespace lumora;
using namespace lumora::stock;

namespace {

// The values a window shows in its edits and grids (footers included) that hold Chinese.
QStringList ChineseValues(QWidget& window)
{
    QStringList found;
    for (const QLineEdit* edit : window.findChildren<QLineEdit*>())
        if (edit->isVisibleTo(&window) && test::HasChinese(edit->text()))
            found << edit->objectName() + QStringLiteral(": ") + edit->text();
    for (const QTableView* view : window.findChildren<QTableView*>()) {
        const QAbstractItemModel* model = view->model();
        if (!model || !view->isVisibleTo(&window))
            continue;
        for (int row = 0; row < model->rowCount(); ++row)
            for (int column = 0; column < model->columnCount(); ++column) {
                const QString text = model->index(row, column).data().toString();
                if (test::HasChinese(text))
                    found << view->objectName() + QStringLiteral(": ") + text;
            }
    }
    return found;
}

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
        const documents::SaveResult opened = documents::DocumentService(conn(), form.AccountOptions, QStringLiteral("clerk"), InitStoreType()).CreateAndApprove({{QStringLiteral("StoreNo"), QStringLiteral("S1")}},
            {{{QStringLiteral("GoodsNo"), QStringLiteral("G1")}, {QStringLiteral("Quantity"), 10}, {QStringLiteral("CKPrice"), 2}}});
        ASSERT_TRUE(opened.saved()) << opened.error.toStdString();

        services.formContext = [this]() -> const forms::FormContext& { return form; };
        RegisterStockWindows(registry, services);
    }

    // The window of a menu item, shown (on the document orderNo when given).
    template <class Window>
    std::unique_ptr<Window> openFromMenu(const char* menuItem, const QString& orderNo = {})
    {
        const shell::MenuItemDef* item = shell::MenuTable::mainMenu().find(QLatin1String(menuItem));
        if (!item)
            return nullptr;
        const windows::WindowFactory* factory = registry.factory(item->target);
        if (!factory)
            return nullptr;
        windows::WindowRequest request;
        request.orderNo = orderNo;
        std::unique_ptr<Window> opened(qobject_cast<Window*>((*factory)(nullptr, request)));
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

    shell::WindowRegistry registry;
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

// A save refused by a check leaves the lines numbered on from the lines kept: the next line entered
// is stored as line 2, not after the blank rows the save took away.
TEST_P(TfrmCKMoveRoadTest, RefusedSaveKeepsTheLineNumbers)
{
    enter(QStringLiteral("001"), QString(), 1);
    window->bSave->trigger();
    ASSERT_TRUE(messages.titles().contains(QString::fromUtf8("【调入仓库】不能为空！"))) << messages.titles().join(u'|').toStdString();
    lines().setRecNo(1);
    EXPECT_EQ(line("SerialNo").toInt(), 2);
    lines().setValue(QStringLiteral("GoodsCode"), QStringLiteral("10001"));
    lines().setValue(QStringLiteral("Quantity"), 2);
    typeInto(window->headerEdit(QStringLiteral("suidbInStoreName")), QStringLiteral("002"));
    window->bSave->trigger();
    const QString orderNo = window->dtsMain.value(QStringLiteral("OrderNo")).toString();
    ASSERT_FALSE(orderNo.isEmpty()) << messages.titles().join(u'|').toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKMoveDetail WHERE OrderNo=? AND SerialNo IN (1, 2)"), {orderNo}), 2);
}

// Pictures of an approved transfer of three goods from the main warehouse to the shop for the
// documentation, Chinese and English; written to the folder named by LUMORA_SCREENSHOT_DIR when it
// is set. The English one shows no Chinese.
TEST_P(TfrmCKMoveRoadTest, Screenshots)
{
    if (backend() != db::Backend::Sqlite)
        GTEST_SKIP() << "one engine is enough for pictures";
    conn().execute(QStringLiteral("UPDATE JBGoods SET GoodsName=?, BaseUnit=? WHERE GoodsNo='G1'"),
                   {QString::fromUtf8("龙井茶 250g"), QString::fromUtf8("罐")});
    goods(QStringLiteral("G2"), QStringLiteral("10002"), QString::fromUtf8("矿泉水 550ml"),
          {{QStringLiteral("BaseUnit"), QString::fromUtf8("瓶")}, {QStringLiteral("SRefPrice"), 2.0}});
    goods(QStringLiteral("G3"), QStringLiteral("10003"), QString::fromUtf8("铅笔 HB"),
          {{QStringLiteral("BaseUnit"), QString::fromUtf8("支")}, {QStringLiteral("SRefPrice"), 1.5}});
    conn().execute(QStringLiteral("UPDATE JBStore SET StoreName=? WHERE StoreNo='S1'"), {QString::fromUtf8("总仓")});
    conn().execute(QStringLiteral("UPDATE JBStore SET StoreName=? WHERE StoreNo='S2'"), {QString::fromUtf8("门市部")});
    const documents::SaveResult opened = documents::DocumentService(conn(), form.AccountOptions, QStringLiteral("clerk"), InitStoreType()).CreateAndApprove({{QStringLiteral("StoreNo"), QStringLiteral("S1")}},
        {{{QStringLiteral("GoodsNo"), QStringLiteral("G2")}, {QStringLiteral("Quantity"), 100}, {QStringLiteral("CKPrice"), 1.2}},
         {{QStringLiteral("GoodsNo"), QStringLiteral("G3")}, {QStringLiteral("Quantity"), 200}, {QStringLiteral("CKPrice"), 0.6}}});
    ASSERT_TRUE(opened.saved()) << opened.error.toStdString();

    enter(QStringLiteral("001"), QStringLiteral("002"), 4);
    const QList<std::pair<QString, double>> more{{QStringLiteral("10002"), 24}, {QStringLiteral("10003"), 50}};
    for (int row = 0; row < more.size(); ++row) {
        lines().setRecNo(row + 1);
        lines().setValue(QStringLiteral("GoodsCode"), more[row].first);
        lines().setValue(QStringLiteral("Quantity"), more[row].second);
    }
    typeInto(window->suidbMemo, QString::fromUtf8("门市补货"));
    window->bSave->trigger();
    const QString orderNo = window->dtsMain.value(QStringLiteral("OrderNo")).toString();
    messages.answerYes();
    window->bCheck->trigger();
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKMove WHERE OrderNo=? AND CheckFlag=1"), {orderNo}), 1)
        << messages.titles().join(u'|').toStdString();
    window.reset();

    for (const auto& [language, file] :
         {std::pair{LanguageChinese, "stock-transfer-zh.png"}, std::pair{LanguageEnglish, "stock-transfer-en.png"}}) {
        ScopedSessionLanguage session(language);
        if (language == LanguageEnglish) {
            // Names are shown as people gave them: an English account set for the English picture.
            for (const auto& [goodsNo, name, unit, quantity] :
                 {std::tuple{"G1", "Green tea 250g", "tin", 4}, std::tuple{"G2", "Mineral water 550ml", "btl", 24},
                  std::tuple{"G3", "Pencil HB", "pc", 50}}) {
                conn().execute(QStringLiteral("UPDATE JBGoods SET GoodsName=?, BaseUnit=? WHERE GoodsNo=?"),
                               {QString::fromLatin1(name), QString::fromLatin1(unit), QString::fromLatin1(goodsNo)});
                conn().execute(QStringLiteral("UPDATE CKMoveDetail SET Unit=?, MixUnit=? WHERE GoodsNo=?"),
                               {QString::fromLatin1(unit), QString::number(quantity) + QString::fromLatin1(unit), QString::fromLatin1(goodsNo)});
            }
            conn().execute(QStringLiteral("UPDATE JBStore SET StoreName='Main warehouse' WHERE StoreNo='S1'"));
            conn().execute(QStringLiteral("UPDATE JBStore SET StoreName='Shop' WHERE StoreNo='S2'"));
            conn().execute(QStringLiteral("UPDATE CKMove SET Memo='Restocking the shop', Operator='Zhang San', CheckMan='Zhang San'"));
        }
        const std::unique_ptr<TfrmCKMove> shown = openFromMenu<TfrmCKMove>("NCKMove", orderNo);
        ASSERT_NE(shown, nullptr);
        shown->resize(1100, 560);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(shown->dtsMain.value(QStringLiteral("OrderNo")).toString(), orderNo);
        if (language == LanguageEnglish) {
            EXPECT_EQ(test::VisibleChineseTexts(*shown), QStringList());
            EXPECT_EQ(ChineseValues(*shown), QStringList());
        }
        test::TakePicture(*shown, QString::fromLatin1(file));
    }
}

LUMORA_INSTANTIATE_BACKENDS(TfrmCKMoveRoadTest);

// Two stored transfers from warehouse 001 to 002, and the window opener of a main window over the
// stock windows, through which the menu and other windows ask for them.
class TfrmCKMoveRequestTest : public StockWindowRoad {
protected:
    void SetUp() override
    {
        StockWindowRoad::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        goods(QStringLiteral("G2"), QStringLiteral("10002"), QStringLiteral("Water"), {{QStringLiteral("BaseUnit"), QStringLiteral("bottle")}});
        approve(InitStoreType(), {{QStringLiteral("StoreNo"), QStringLiteral("S1")}},
                {{{QStringLiteral("GoodsNo"), QStringLiteral("G2")}, {QStringLiteral("Quantity"), 6}, {QStringLiteral("CKPrice"), 1}}});
        const QVariantMap route{{QStringLiteral("OutStoreNo"), QStringLiteral("S1")}, {QStringLiteral("InStoreNo"), QStringLiteral("S2")}};
        first = approve(CKMoveType(), route, {{{QStringLiteral("GoodsNo"), QStringLiteral("G1")}, {QStringLiteral("Quantity"), 4}}});
        second = approve(CKMoveType(), route,
                         {{{QStringLiteral("GoodsNo"), QStringLiteral("G2")}, {QStringLiteral("Quantity"), 2}},
                          {{QStringLiteral("GoodsNo"), QStringLiteral("G1")}, {QStringLiteral("Quantity"), 1}}});
        main = std::make_unique<QMainWindow>();
        area = new QMdiArea(main.get());
        area->setViewMode(QMdiArea::TabbedView);
        main->setCentralWidget(area);
        main->show();
        opener = std::make_unique<shell::WindowOpener>(main.get(), area, registry);
    }
    void TearDown() override
    {
        opener.reset();
        main.reset();
        StockWindowRoad::TearDown();
    }

    QString approve(const documents::DocumentType& type, const QVariantMap& header, const QList<QVariantMap>& lines)
    {
        const documents::SaveResult made =
            documents::DocumentService(conn(), form.AccountOptions, QStringLiteral("clerk"), type).CreateAndApprove(header, lines);
        EXPECT_TRUE(made.saved()) << made.error.toStdString();
        return made.orderNo;
    }
    // The shown lines that hold goods (the window pads the rest with blank rows): goods and
    // quantity, in line order.
    static QStringList shownLines(TfrmCKMove& window)
    {
        QStringList out;
        data::DataSet& lines = window.dtsDetail;
        for (lines.first(); !lines.eof(); lines.next()) {
            const QString goods = lines.value(QStringLiteral("GoodsNo")).toString();
            if (!goods.isEmpty())
                out << goods + QLatin1Char(':') + QString::number(lines.value(QStringLiteral("Quantity")).toDouble());
        }
        return out;
    }

    QString first;
    QString second;
    std::unique_ptr<QMainWindow> main;
    QMdiArea* area = nullptr;
    std::unique_ptr<shell::WindowOpener> opener;
};

// The transfer window opened on one transfer and asked for the other shows the other, header and
// lines, in the same window; the menu item clicked again leaves it on the transfer shown.
TEST_P(TfrmCKMoveRequestTest, OpenWindowShowsTheRequestedTransfer)
{
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    auto* window = qobject_cast<TfrmCKMove*>(opener->openClass(QStringLiteral("TfrmCKMove"), {.orderNo = first}));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->dtsMain.value(QStringLiteral("OrderNo")).toString(), first);
    EXPECT_EQ(shownLines(*window), QStringList{QStringLiteral("G1:4")});

    EXPECT_EQ(opener->openClass(QStringLiteral("TfrmCKMove"), {.orderNo = second}), window);
    EXPECT_EQ(window->dtsMain.value(QStringLiteral("OrderNo")).toString(), second);
    EXPECT_EQ(window->dbOrderNo->text(), second);
    EXPECT_EQ(shownLines(*window), (QStringList{QStringLiteral("G2:2"), QStringLiteral("G1:1")}));

    EXPECT_EQ(opener->open(QStringLiteral("NCKMove")), window);
    EXPECT_EQ(window->dtsMain.value(QStringLiteral("OrderNo")).toString(), second);
    EXPECT_EQ(area->subWindowList().size(), 1);
    EXPECT_EQ(messages.count(), 0) << messages.titles().join(u'|').toStdString();
}

LUMORA_INSTANTIATE_BACKENDS(TfrmCKMoveRequestTest);

class TfrmCKOtherInOutRoadTest : public StockWindowRoad {
protected:
    // A receipt of `quantity` × 10001 at 2 into warehouse 001, stored new or as the edit of
    // `editedNo` (by `connection`, another workstation's when given).
    QString storeReceipt(double quantity, const QString& editedNo = {}, db::Connection* connection = nullptr)
    {
        const QVariantMap header{{QStringLiteral("StoreNo"), QStringLiteral("S1")},
                                 {QStringLiteral("InOutFlag"), 0},
                                 {QStringLiteral("InOutTypeNo"), 1}};
        const QList<QVariantMap> lines{
            {{QStringLiteral("GoodsNo"), QStringLiteral("G1")}, {QStringLiteral("Quantity"), quantity}, {QStringLiteral("CKPrice"), 2}}};
        documents::DocumentService service = receipts(connection);
        const documents::SaveResult saved = editedNo.isEmpty() ? service.Save(header, lines) : service.SaveEdited(editedNo, header, lines);
        EXPECT_TRUE(saved.saved()) << saved.error.toStdString();
        return saved.orderNo;
    }
    documents::DocumentService receipts(db::Connection* connection = nullptr)
    {
        return documents::DocumentService(connection ? *connection : conn(), form.AccountOptions, QStringLiteral("clerk"),
                                          CKOtherInOutType());
    }
};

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

// "其他入库单" of 4 read by its window and stored at 1 by another workstation before the approval
// claims it is approved as stored, and its un-approval takes exactly that back. Approved through the
// service while an edit to 3 is being stored, it posts the edit (SQLite, whose approval waits for
// the edit's commit before it claims) or is refused as changed meanwhile.
TEST_P(TfrmCKOtherInOutRoadTest, ReceiptApprovedAsStoredWhenEditedMeanwhile)
{
    const QString orderNo = storeReceipt(4);
    const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
    std::unique_ptr<TfrmCKOtherInOut> window = openFromMenu<TfrmCKOtherInOut>("NCKOtherInOut", orderNo);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->dtsMain.value(QStringLiteral("OrderNo")).toString(), orderNo);
    test::AfterNextOpen(window->dtsMain, [&] { storeReceipt(1, orderNo, scratch().connect().get()); });
    messages.answerYes();
    window->bCheck->trigger();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKOtherInOut WHERE OrderNo=? AND CheckFlag=1"), {orderNo}), 1)
        << messages.titles().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("S1")), 11);
    window->bUnCheck->trigger();
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));

    documents::StepResult approved;
    test::WhileUncommitted(
        scratch().params(), [&](db::Connection& other) { storeReceipt(3, orderNo, &other); },
        [&] { approved = receipts().Approve(orderNo); });
    if (approved) {
        EXPECT_EQ(backend(), db::Backend::Sqlite);
        EXPECT_DOUBLE_EQ(stock(QStringLiteral("S1")), 13);
        ASSERT_TRUE(receipts().UnApprove(orderNo));
    } else {
        EXPECT_EQ(approved.refusal, QString::fromUtf8("该单已被其他用户修改或删除，请重新打开。"));
    }
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
}

// A receipt deleted by another workstation while its window edits it is not stored again as a new
// one: the save says it was changed or deleted meanwhile, and nothing is stored.
TEST_P(TfrmCKOtherInOutRoadTest, EditOfADeletedReceiptIsRefused)
{
    const QString orderNo = storeReceipt(4);
    std::unique_ptr<TfrmCKOtherInOut> window = openFromMenu<TfrmCKOtherInOut>("NCKOtherInOut", orderNo);
    ASSERT_NE(window, nullptr);
    window->bEdit->trigger();
    window->dtsDetail.setRecNo(0);
    window->dtsDetail.setValue(QStringLiteral("Quantity"), 6.0);
    window->dtsDetail.post();
    EXPECT_EQ(receipts(scratch().connect().get()).Delete(orderNo), QString());
    messages.clear();
    window->bSave->trigger();
    EXPECT_EQ(messages.titles(), QStringList{QString::fromUtf8("保存失败！出错原因：该单已被其他用户修改或删除，请重新打开。")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKOtherInOut")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKOtherInOutDetail")), 0);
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

class StockCostMaskRoadTest : public StockWindowRoad {};

// An operator without the cost-price right sees "******" for the cost price and cost amount of
// every stock document window whose lines are valued at cost, in its lines (each time they open),
// footer, export and pick list, and for the header's cost (a count's total of its lines' costs) in
// the window and its pick list;
// the administrator sees the figures. A transfer's header amount at sales prices is no cost.
// Assembly, dismantling and cost adjustment show theirs as before.
TEST_P(StockCostMaskRoadTest, CostsHiddenWithoutTheRight)
{
    const forms::FormOperator clerk = test::AddCostRightOperators(conn()).withoutRight;
    const forms::FormOperator administrator = form.SessionUser;
    struct Case {
        const char* menuItem;
        bool masked;
        const char* headerCost;  // a header field holding a cost, or null
        const char* headerShown; // a header amount that is no cost, or null
    };
    const Case cases[] = {
        {"NJBInitStore", true, "CKAmount", nullptr},  {"NCKMove", true, "CKAmount", "Amount"},
        {"NCKOtherInOut", true, "CKAmount", nullptr}, {"NCKLose", true, "CKAmount", nullptr},
        {"NCKCheck", true, "Amount", nullptr},        {"NCKWholeCheck", true, "Amount", nullptr},
        {"NCKInputCheck", true, nullptr, nullptr},    {"NCKCombine", false, "CKPrice", nullptr},
        {"NCKDepart", false, "CKPrice", nullptr},     {"NCKAdirice", false, nullptr, "Amount"},
    };
    const QString hidden = QStringLiteral("******");
    for (const bool withRight : {false, true}) {
        form.SessionUser = withRight ? administrator : clerk;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.menuItem) + (withRight ? " with the right" : " without the right"));
            const bool expectHidden = c.masked && !withRight;
            std::unique_ptr<TfrmStockDocument> window = openFromMenu<TfrmStockDocument>(c.menuItem);
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(window->isVisible()) << messages.titles().join(u'|').toStdString();
            for (int opening = 0; opening < 2; ++opening) {
                window->bAdd->trigger(); // the lines open anew
                if (c.headerCost) {
                    EXPECT_EQ(window->dtsMain.field(QLatin1String(c.headerCost)).displayFormat() == hidden, expectHidden)
                        << "header " << c.headerCost;
                }
                if (c.headerShown) {
                    EXPECT_NE(window->dtsMain.field(QLatin1String(c.headerShown)).displayFormat(), hidden) << "header " << c.headerShown;
                }
                data::DataSet& lines = window->dtsDetail;
                for (const char* name : {"CKPrice", "CKAmount"}) {
                    const data::Field* field = lines.findField(QLatin1String(name));
                    if (!field)
                        continue;
                    EXPECT_EQ(field->displayFormat() == hidden, expectHidden) << name;
                }
                if (!lines.findField(QStringLiteral("CKPrice")))
                    continue;
                lines.setRecNo(0);
                lines.setValue(QStringLiteral("GoodsNo"), QStringLiteral("G1"));
                lines.setValue(QStringLiteral("CKPrice"), 2.75);
                const auto* model = qobject_cast<const grid::DataSetModel*>(window->dbgDetail->model());
                ASSERT_NE(model, nullptr);
                const gridexport::GridExportSource exported(*model);
                for (int column = 0; column < exported.columnCount(); ++column) {
                    const QString field = exported.column(column).fieldName;
                    if (field.compare(QLatin1String("CKPrice"), Qt::CaseInsensitive) != 0)
                        continue;
                    EXPECT_EQ(exported.displayText(0, column) == hidden, expectHidden) << "exported " << field.toStdString();
                }
                for (int column = 0; column < model->columns().size(); ++column)
                    if (model->columns().at(column).fieldName.compare(QLatin1String("CKPrice"), Qt::CaseInsensitive) == 0) {
                        EXPECT_EQ(model->index(0, column).data().toString() == hidden, expectHidden) << "shown";
                    }
            }
            window->bCancel->trigger();
            std::unique_ptr<documents::TfrmRootSelectOrder> pickList = documents::CreateSelectOrder(window->type().selectClass, form);
            ASSERT_NE(pickList, nullptr);
            pickList->show();
            for (data::DataSet* rows : {&pickList->dtsMain, &pickList->dtsDetail})
                for (const char* name : {"CKPrice", "CKAmount"})
                    if (const data::Field* field = rows->findField(QLatin1String(name))) {
                        EXPECT_EQ(field->displayFormat() == hidden, expectHidden) << "pick list " << name;
                    }
            if (c.headerCost)
                if (const data::Field* field = pickList->dtsMain.findField(QLatin1String(c.headerCost))) {
                    EXPECT_EQ(field->displayFormat() == hidden, expectHidden) << "pick list header " << c.headerCost;
                }
            if (c.headerShown)
                if (const data::Field* field = pickList->dtsMain.findField(QLatin1String(c.headerShown))) {
                    EXPECT_NE(field->displayFormat(), hidden) << "pick list header " << c.headerShown;
                }
            pickList->close();
        }
    }
}

LUMORA_INSTANTIATE_BACKENDS(StockCostMaskRoadTest);

class TfrmCKAdjPriceRoadTest : public StockWindowRoad {};

// A cost adjustment entered in its window: the goods brings its cost and its stock in all
// warehouses, a new cost gives the change and a change the new cost, each with the amount, and
// the header takes the total; approval writes the new cost into every warehouse, a red reversal is
// refused and changes nothing, and un-approval brings back every figure.
TEST_P(TfrmCKAdjPriceRoadTest, EnteredApprovedRefusedTakenBack)
{
    conn().execute(QStringLiteral("INSERT INTO CKCurrStore (StoreNo, GoodsNo, Quantity, CostPrice, Amount) VALUES ('S2', 'G1', 5, 2, 10)"));
    const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
    const std::unique_ptr<TfrmCKAdjPrice> window = openFromMenu<TfrmCKAdjPrice>("NCKAdirice");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), QStringLiteral("frmCKAdjPrice"));
    EXPECT_FALSE(window->suitbRed->isVisible());
    data::DataSet& lines = window->dtsDetail;
    const auto line = [&lines](const char* field) { return lines.value(QLatin1String(field)).toDouble(); };

    window->bAdd->trigger();
    lines.setRecNo(0);
    lines.setValue(QStringLiteral("GoodsCode"), QStringLiteral("10001"));
    EXPECT_DOUBLE_EQ(line("CKOPrice"), 2.0);
    EXPECT_DOUBLE_EQ(line("CkNPrice"), 2.0);
    EXPECT_DOUBLE_EQ(line("Quantity"), 15.0);
    EXPECT_DOUBLE_EQ(line("Amount"), 0.0);
    lines.setValue(QStringLiteral("CkNPrice"), 2.5);
    EXPECT_DOUBLE_EQ(line("Price"), 0.5);
    EXPECT_DOUBLE_EQ(line("Amount"), 7.5);
    lines.setValue(QStringLiteral("Price"), 1.0);
    EXPECT_DOUBLE_EQ(line("CkNPrice"), 3.0);
    EXPECT_DOUBLE_EQ(line("Amount"), 15.0);

    window->bSave->trigger();
    const QString orderNo = window->dtsMain.value(QStringLiteral("OrderNo")).toString();
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKAdjustPc WHERE OrderNo=? AND Amount=15"), {orderNo}), 1)
        << messages.titles().join(u'|').toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKAdjustPcDetail WHERE OrderNo=?"), {orderNo}), 1);

    messages.answerYes();
    window->bCheck->trigger();
    const test::StockFigures approved = test::ReadStockFigures(conn());
    EXPECT_NEAR(approved.goodsCost.value(QStringLiteral("G1")), 3, 1e-9) << messages.titles().join(u'|').toStdString();
    EXPECT_EQ(test::StockOf(approved, QStringLiteral("S1"), QStringLiteral("G1")).amount, QStringLiteral("30.0000"));
    EXPECT_EQ(test::StockOf(approved, QStringLiteral("S2"), QStringLiteral("G1")).amount, QStringLiteral("15.0000"));
    const test::LedgerSnapshot approvedLedger = test::TakeLedgerSnapshot(conn());

    // Refused at once: the question of a red reversal is never asked.
    const int shown = messages.count();
    window->bRed->trigger();
    EXPECT_EQ(messages.titles().mid(shown), QStringList{QString::fromUtf8("成本调价单不能冲红")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKAdjustPc")), 1);
    EXPECT_TRUE(test::SameFigures(approvedLedger, test::TakeLedgerSnapshot(conn())));

    messages.answerYes();
    window->bUnCheck->trigger();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKAdjustPc WHERE OrderNo=? AND CheckFlag=0"), {orderNo}), 1)
        << messages.titles().join(u'|').toStdString();
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
}

LUMORA_INSTANTIATE_BACKENDS(TfrmCKAdjPriceRoadTest);

} // namespace
