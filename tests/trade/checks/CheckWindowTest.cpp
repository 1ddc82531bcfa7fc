#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTimer>

#include "documents/picklist/TfrmRootSelectOrder.h"
#include "framework/windows/WindowRegistry.h"
#include "platform/db/Posting.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportTemplate.h"
#include "platform/workbook/WorkbookReader.h"
#include "shell/menu/MenuTable.h"
#include "tests/masterdata/MasterDataTest.h"
#include "tests/support/CostRightOperators.h"
#include "tests/support/LedgerSnapshot.h"
#include "tests/support/Pictures.h"
#include "tests/support/VisibleTexts.h"
#include "tests/support/Workstations.h"
#include "tests/trade/checks/CheckFixture.h"
#include "trade/RegisterTradeWindows.h"
#include "trade/checks/TfrmCheckBill.h"

using namespace lumora;
using namespace lumora::trade;

namespace {

// Runs `work` on the pick list that `open` brings up modally.
void onPickList(const std::function<void(documents::TfrmRootSelectOrder&)>& work, const std::function<void()>& open)
{
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* list = qobject_cast<documents::TfrmRootSelectOrder*>(QApplication::activeModalWidget());
        if (!list) {
            ADD_FAILURE() << "no pick list";
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        seen = true;
        work(*list);
    });
    open();
    EXPECT_TRUE(seen);
}

QStringList offered(const documents::TfrmRootSelectOrder& list)
{
    QStringList numbers;
    for (int row = 0; row < list.dtsMain.recordCount(); ++row)
        numbers << list.dtsMain.valueAt(row, list.dtsMain.fieldIndex(QStringLiteral("OrderNo"))).toString();
    numbers.sort();
    return numbers;
}

// The windows as the main menu opens them, over the suites' masters and sources.
class CheckWindowTest : public test::MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        test::CreateCheckMasters(conn());
        form.AccountOptions = test::CheckOptions();
        form.AccountOptions.OrgDptNo = QStringLiteral("1234");
        form.SessionUser.UserName = QStringLiteral("clerk");
        services.formContext = [this]() -> const forms::FormContext& { return form; };
        RegisterTradeWindows(registry, services);
    }
    void TearDown() override
    {
        window.reset();
        MasterDataTest::TearDown();
    }

    TfrmCheckBill& open(const char* className)
    {
        const windows::WindowFactory* factory = registry.factory(QLatin1String(className));
        EXPECT_NE(factory, nullptr);
        window.reset(qobject_cast<TfrmCheckBill*>((*factory)(nullptr, {})));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        return *window;
    }
    // The receipt window showing the stored receipt orderNo.
    TfrmCheckBill& openReceipt(const QString& orderNo)
    {
        TfrmCheckBill& bill = open("TfrmCKJHOrder");
        windows::WindowRequest request;
        request.orderNo = orderNo;
        bill.ReceiveRequest(request);
        return bill;
    }
    // A receipt on account of `quantity` × G1 at 8, stored new or as the edit of `editedNo` (by
    // `connection`, another workstation's when given).
    QString storeReceipt(double quantity, const QString& editedNo = {}, db::Connection* connection = nullptr)
    {
        test::CheckInput input;
        input.orderDate = QDate(2026, 12, 13);
        input.partnerNo = QStringLiteral("S1");
        input.storeNo = QStringLiteral("W1");
        input.lines = {test::GoodsLine(QStringLiteral("G1"), quantity, 8)};
        const documents::SaveResult saved = test::SaveCheck(connection ? *connection : conn(), form.AccountOptions, QStringLiteral("clerk"),
                                                            ReceiptKind(), input, editedNo);
        EXPECT_TRUE(saved.saved()) << saved.error.toStdString();
        return saved.orderNo;
    }
    double stock() { return conn().scalar(QStringLiteral("SELECT Quantity FROM CKCurrStore WHERE GoodsNo='G1'")).toDouble(); }
    data::DataSet& lines() { return window->dtsDetail; }
    QVariant line(int row, const char* field) { return lines().valueAt(row, lines().fieldIndex(QLatin1String(field))); }
    QString money(const QString& sql) { return db::moneyFromDatabase(conn().scalar(sql)).toString(2); }

    windows::WindowRegistry registry;
    windows::SessionServices services;
    std::unique_ptr<TfrmCheckBill> window;
};

// "采购入库单": a new receipt asks for its type before it imports, offers the approved open orders,
// takes the chosen order's open lines, is saved and approved on account: the supplier owes the
// amount, the goods are in stock and the order is received. An import into a stored document is
// refused.
TEST_P(CheckWindowTest, ReceiptImportsAnOrderAndIsApprovedOnAccount)
{
    conn().execute(QStringLiteral("INSERT INTO JHOrder (OrderNo, OrderDate, SupplierNo, StoreNo, CheckFlag, StopFlag) VALUES "
                                  "('O2', '2026-12-01 00:00:00', 'S1', 'W1', 1, 1), ('O3', '2026-12-01 00:00:00', 'S1', 'W1', 0, 0)"));
    TfrmCheckBill& bill = open("TfrmCKJHOrder");
    EXPECT_EQ(bill.objectName(), QStringLiteral("frmCKJHOrder"));
    bill.bAdd->trigger();
    EXPECT_TRUE(bill.suiCmbInStoreType->isEnabled());
    bill.bt->click();
    EXPECT_EQ(messages.titles().value(0), QString::fromUtf8("请选择【入库类型】"));

    bill.suiCmbInStoreType->setCurrentIndex(0);
    onPickList(
        [](documents::TfrmRootSelectOrder& list) {
            EXPECT_EQ(offered(list), QStringList{QStringLiteral("O1")}) << "approved, not stopped";
            list.dtsMain.locate(QStringLiteral("OrderNo"), QStringLiteral("O1"));
            list.btSelectClick();
        },
        [&] { bill.bt->click(); });
    EXPECT_EQ(bill.suidbPartner->text(), QStringLiteral("Tea Farm"));
    EXPECT_EQ(bill.suidbBuyOrder->text(), QStringLiteral("O1"));
    ASSERT_GE(lines().recordCount(), 2);
    EXPECT_EQ(line(0, "GoodsCode").toString(), QStringLiteral("10001"));
    EXPECT_DOUBLE_EQ(line(0, "Amount").toDouble(), 88);
    EXPECT_DOUBLE_EQ(line(1, "Quantity").toDouble(), 4);

    bill.bSave->trigger();
    const QString orderNo = bill.dtsMain.value(QStringLiteral("OrderNo")).toString();
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck WHERE OrderNo=? AND InOutTypeNo=1 AND Amount=112"), {orderNo}), 1)
        << messages.titles().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(bill.suiCmbInStoreType->isEnabled());

    bill.bCheck->trigger();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck WHERE OrderNo=? AND CheckFlag=1"), {orderNo}), 1)
        << messages.titles().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(money(QStringLiteral("SELECT NeedPay FROM JBSupplier WHERE SupplierNo='S1'")), QStringLiteral("112.00"));
    EXPECT_DOUBLE_EQ(conn().scalar(QStringLiteral("SELECT Quantity FROM CKCurrStore WHERE GoodsNo='G1'")).toDouble(), 110);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT FinishFlag FROM JHOrder WHERE OrderNo='O1'")).toInt(), 1);

    messages.clear();
    bill.bt->click();
    EXPECT_EQ(messages.titles(), QStringList{QString::fromUtf8("单据不是新增单据，不能选单号")});
}

// A receipt without a type is not saved; the message asks for it.
TEST_P(CheckWindowTest, SaveWithoutTypeIsRefused)
{
    TfrmCheckBill& bill = open("TfrmCKJHOrder");
    bill.bAdd->trigger();
    typeInto(bill.suidbPartner, QStringLiteral("0001"));
    typeInto(bill.suidbStoreName, QStringLiteral("001"));
    lines().setRecNo(0);
    lines().setValue(QStringLiteral("GoodsCode"), QStringLiteral("10001"));
    lines().setValue(QStringLiteral("Price"), 7.0);
    bill.bSave->trigger();
    EXPECT_EQ(messages.titles().value(0), QString::fromUtf8("请选择【入库类型】"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck")), 0);
    EXPECT_EQ(bill.editMode(), 1) << "the document stays in entry";
}

// "销售出库单" settled at once: the customer receipt is generated, the account receives the money,
// the receivable is left as it was and the credit labels show the client's figures.
TEST_P(CheckWindowTest, DeliverySettledAtOnce)
{
    conn().execute(QStringLiteral("UPDATE JBClient SET NeedRecive=50 WHERE ClientNo='C1'"));
    TfrmCheckBill& bill = open("TfrmCKXSOrder");
    EXPECT_EQ(bill.objectName(), QStringLiteral("frmCKXSOrder"));
    bill.bAdd->trigger();
    bill.suiCmbInStoreType->setCurrentIndex(0);
    typeInto(bill.suidbPartner, QStringLiteral("0001"));
    EXPECT_EQ(bill.lblNeedRecive->text(), QStringLiteral("50.00"));
    EXPECT_EQ(bill.lblMaxDay->text(), QStringLiteral("30")); // a count of days, as the order shows it
    EXPECT_EQ(bill.lblMaxAmount->text(), QStringLiteral("5000.00"));
    typeInto(bill.suidbStoreName, QStringLiteral("001"));
    lines().setRecNo(0);
    lines().setValue(QStringLiteral("GoodsCode"), QStringLiteral("10002"));
    lines().setValue(QStringLiteral("Quantity"), 3.0);
    lines().setValue(QStringLiteral("Price"), 9.0);
    lines().post();
    bill.chkCollateMoney->click();
    EXPECT_TRUE(bill.suidbRePayType->isEnabled());
    typeInto(bill.suidbRePayType, QStringLiteral("002"));
    bill.bSave->trigger();
    const QString orderNo = bill.dtsMain.value(QStringLiteral("OrderNo")).toString();
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKXSCheck WHERE OrderNo=? AND CollateType=1 AND RePayType='00000002'"), {orderNo}),
              1)
        << messages.titles().join(QLatin1Char('|')).toStdString();

    bill.bCheck->trigger();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM XSReceive WHERE BillOrderNo=? AND Amount=27 AND CheckFlag=1"), {orderNo}), 1)
        << messages.titles().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(money(QStringLiteral("SELECT Amount FROM JBAccountDetail WHERE AccSubjectNo='00000002'")), QStringLiteral("27.00"));
    EXPECT_EQ(money(QStringLiteral("SELECT NeedRecive FROM JBClient WHERE ClientNo='C1'")), QStringLiteral("50.00"));
    EXPECT_DOUBLE_EQ(conn().scalar(QStringLiteral("SELECT Quantity FROM CKCurrStore WHERE GoodsNo='G2'")).toDouble(), 97);
    EXPECT_TRUE(bill.chkCollateMoney->isChecked());
    EXPECT_EQ(bill.suiCmbInStoreType->currentIndex(), 0);
}

// "采购入库单" of 10 read by the window, and stored at 20 by another workstation before the approval
// claims it, is approved as stored: 20 in stock and owed, and its un-approval takes exactly that
// back. Approved through the service while an edit to 5 is being stored, it posts the edit (SQLite,
// whose approval waits for the edit's commit before it claims) or is refused as changed meanwhile.
TEST_P(CheckWindowTest, ReceiptApprovedAsStoredWhenEditedMeanwhile)
{
    const QString orderNo = storeReceipt(10);
    const test::LedgerSnapshot before = test::TakeLedgerSnapshot(conn());
    TfrmCheckBill& bill = openReceipt(orderNo);
    ASSERT_DOUBLE_EQ(line(0, "Quantity").toDouble(), 10);
    test::AfterNextOpen(bill.dtsMain, [&] { storeReceipt(20, orderNo, scratch().connect().get()); });
    bill.bCheck->trigger();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck WHERE OrderNo=? AND CheckFlag=1 AND Amount=160"), {orderNo}), 1)
        << messages.titles().join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(stock(), 120);
    EXPECT_EQ(money(QStringLiteral("SELECT NeedPay FROM JBSupplier WHERE SupplierNo='S1'")), QStringLiteral("160.00"));
    EXPECT_DOUBLE_EQ(line(0, "Quantity").toDouble(), 20);
    bill.bUnCheck->trigger();
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));

    documents::StepResult approved;
    test::WhileUncommitted(
        scratch().params(), [&](db::Connection& other) { storeReceipt(5, orderNo, &other); },
        [&] {
            approved = documents::DocumentService(conn(), form.AccountOptions, QStringLiteral("clerk"), ReceiptKind()).Approve(orderNo);
        });
    if (approved) {
        EXPECT_EQ(backend(), db::Backend::Sqlite);
        EXPECT_DOUBLE_EQ(stock(), 105);
        EXPECT_EQ(money(QStringLiteral("SELECT NeedPay FROM JBSupplier WHERE SupplierNo='S1'")), QStringLiteral("40.00"));
        ASSERT_TRUE(documents::DocumentService(conn(), form.AccountOptions, QStringLiteral("clerk"), ReceiptKind()).UnApprove(orderNo));
    } else {
        EXPECT_EQ(approved.refusal, QString::fromUtf8("该单已被其他用户修改或删除，请重新打开。"));
    }
    EXPECT_TRUE(test::SameFigures(before, test::TakeLedgerSnapshot(conn())));
}

// A receipt deleted by another workstation while it is edited is not stored again as a new one: the
// window's save and the service's, its deletion being stored meanwhile, say it was changed or
// deleted meanwhile, and nothing is stored.
TEST_P(CheckWindowTest, EditOfADeletedReceiptIsRefused)
{
    const QString changed = QString::fromUtf8("该单已被其他用户修改或删除，请重新打开。");
    const QString first = storeReceipt(10);
    TfrmCheckBill& bill = openReceipt(first);
    bill.bEdit->trigger();
    lines().setRecNo(0);
    lines().setValue(QStringLiteral("Quantity"), 12.0);
    lines().post();
    {
        std::unique_ptr<db::Connection> other = scratch().connect();
        ASSERT_EQ(documents::DocumentService(*other, form.AccountOptions, QStringLiteral("clerk"), ReceiptKind()).Delete(first), QString());
    }
    messages.clear();
    bill.bSave->trigger();
    EXPECT_EQ(messages.titles(), QStringList{QString::fromUtf8("保存失败！出错原因：") + changed});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheckDetail")), 0);

    const QString second = storeReceipt(10);
    documents::SaveResult edited;
    test::WhileUncommitted(
        scratch().params(),
        [&](db::Connection& other) {
            EXPECT_EQ(documents::DocumentService(other, form.AccountOptions, QStringLiteral("clerk"), ReceiptKind()).Delete(second),
                      QString());
        },
        [&] {
            test::CheckInput input;
            input.orderDate = QDate(2026, 12, 13);
            input.partnerNo = QStringLiteral("S1");
            input.storeNo = QStringLiteral("W1");
            input.lines = {test::GoodsLine(QStringLiteral("G1"), 12, 8)};
            edited = test::SaveCheck(conn(), form.AccountOptions, QStringLiteral("clerk"), ReceiptKind(), input, second);
        });
    EXPECT_EQ(edited.error, changed);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKJHCheck")), 0);
}

// On an English screen neither window shows Chinese.
TEST_P(CheckWindowTest, EnglishScreens)
{
    ScopedSessionLanguage english{LanguageEnglish};
    for (const char* className : {"TfrmCKJHOrder", "TfrmCKXSOrder"}) {
        TfrmCheckBill& bill = open(className);
        bill.bAdd->trigger();
        EXPECT_EQ(test::VisibleChineseTexts(bill), QStringList()) << className;
        window.reset();
    }
}

// What an operator is given of the costs of a document window's first line: the grid's cost price
// and cost amount, the workbook 导出 writes (its cells under the grid's captions of those columns)
// and, where the window prints, a template of the header's cost amount over the lines' costs. A
// column the grid does not show is given as "-".
class CostsGiven {
public:
    explicit CostsGiven(test::FakeServices& services)
        : m_services(services)
    {
        report::ReportObject header;
        header.geometry = QRectF(0, 0, 190, 6);
        header.text = QStringLiteral("[Header.CKAmount]");
        report::ReportBand title;
        title.kind = report::BandKind::ReportTitle;
        title.objects = {header};
        report::ReportObject line = header;
        line.text = QStringLiteral("[CKPrice] [CKAmount]");
        report::ReportBand lines;
        lines.kind = report::BandKind::MasterData;
        lines.objects = {line};
        m_template.bands = {title, lines};
        services.print.onPrint = [this](const report::ReportInput& input) {
            m_printed = report::ReportEngine().prepare(m_template, input).pages.front().texts().join(u'|');
        };
    }

    // The template, offered by the print menu of the module.
    void offerTemplate(const QString& moduleNo)
    {
        m_services.print.rows.push_back({moduleNo, {QStringLiteral("9"), QStringLiteral("Costs")}, m_template.toBytes()});
    }

    // "screen: <price> <amount>; export: <price> <amount>", and "; paper: <header>|<price> <amount>"
    // where the window prints in its state.
    std::string of(documents::TfrmRootOrder& window, test::ScriptedDialogService& dialogs)
    {
        const grid::DataSetModel& model = *window.dbgDetail->dataSetModel();
        const int columns[] = {model.columnOfField(QStringLiteral("CKPrice")), model.columnOfField(QStringLiteral("CKAmount"))};
        QStringList screen;
        for (const int column : columns)
            screen << (column < 0 ? QStringLiteral("-") : model.index(0, column).data().toString());
        QString given = QStringLiteral("screen: ") + screen.join(u' ');

        const QString path = m_folder.filePath(QStringLiteral("lines%1.xlsx").arg(++m_exports));
        dialogs.answerFile(path);
        window.bExcel->trigger();
        const workbook::ReadResult read = workbook::readWorkbook(path);
        if (!read.ok())
            return (given + QStringLiteral("; export: ") + read.error).toStdString();
        const workbook::SheetTable sheet = workbook::sheetTable(read.workbook.worksheet(0));
        QStringList exported;
        for (const int column : columns)
            exported << (column < 0 ? QStringLiteral("-") : sheet.value(0, model.columnTitle(column)).toString());
        given += QStringLiteral("; export: ") + exported.join(u' ');

        if (window.bPrint->isEnabled()) {
            m_printed.clear();
            QAction* item = window.suiPrintMenu->findChild<QAction*>(QStringLiteral("Pm9"));
            if (!item)
                return (given + QStringLiteral("; no template")).toStdString();
            item->trigger();
            given += QStringLiteral("; paper: ") + m_printed;
        }
        return given.toStdString();
    }

private:
    test::FakeServices& m_services;
    report::ReportTemplate m_template;
    QString m_printed;
    QTemporaryDir m_folder;
    int m_exports = 0;
};

// An operator holding every right but the cost-price right opens 采购入库单 and 销售出库单 (a
// receipt and a return of each), 销售订单 and 销售退回单 from the menu: every cost column of the
// lines shows "******" on screen and in the exported workbook, and the lines' cost price and cost
// amount and the header's cost amount print so, while the document is entered, saved, edited,
// approved and reversed, on a Chinese and an English screen. An operator with the right is given
// the figures, cost prices as 0.###, amounts as money.
TEST_P(CheckWindowTest, CostsFollowTheCostPriceRight)
{
    const test::CostRightOperators operators = test::AddCostRightOperators(conn());
    CostsGiven costs(formServices);
    struct Case {
        const char* menuItem;
        const char* moduleNo;
        int type; // the item of the stock-type combo; -1 where there is none
        // The grid has a column of the cost price, of the cost amount.
        bool priceShown;
        bool amountShown;
    };
    const Case cases[] = {{"NCKBuyOrder", "frmCKJHOrder", 0, true, true},  {"NCKBuyOrder", "frmCKJHOrder", 1, true, true},
                          {"NCKSaleORder", "frmCKXSOrder", 0, true, true}, {"NCKSaleORder", "frmCKXSOrder", 1, true, true},
                          {"NXSOrder", "frmSaleOrder", -1, false, false},  {"NXSReOrder", "frmSaleReturnOrder", -1, false, true}};
    for (const Case& c : cases)
        costs.offerTemplate(QLatin1String(c.moduleNo));
    struct Operator {
        const forms::FormOperator& user;
        int language;
    };
    const Operator operatorsShown[] = {{operators.withoutRight, LanguageChinese},
                                       {operators.withoutRight, LanguageEnglish},
                                       {operators.withRight, LanguageChinese}};
    for (const Operator& o : operatorsShown) {
        ScopedSessionLanguage language{o.language};
        form.SessionUser = o.user;
        const bool hidden = &o.user == &operators.withoutRight;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.menuItem) + " type " + std::to_string(c.type) + " " + o.user.UserCode.toStdString() + " language "
                         + std::to_string(o.language));
            const shell::MenuItemDef* item = shell::MenuTable::mainMenu().find(QLatin1String(c.menuItem));
            ASSERT_NE(item, nullptr);
            const windows::WindowFactory* factory = registry.factory(item->target);
            ASSERT_NE(factory, nullptr);
            std::unique_ptr<documents::TfrmRootOrder> w(qobject_cast<documents::TfrmRootOrder*>((*factory)(nullptr, {})));
            ASSERT_NE(w, nullptr);
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->show();
            ASSERT_EQ(w->objectName(), QLatin1String(c.moduleNo));

            w->bAdd->trigger();
            if (auto* check = qobject_cast<TfrmCheckBill*>(w.get()))
                check->suiCmbInStoreType->setCurrentIndex(c.type);
            w->dtsMain.setValue(w->traits.purchase() ? QStringLiteral("SupplierNo") : QStringLiteral("ClientNo"),
                                w->traits.purchase() ? QStringLiteral("S1") : QStringLiteral("C1"));
            w->dtsMain.setValue(QStringLiteral("StoreNo"), QStringLiteral("W1"));
            data::DataSet& entered = w->dtsDetail;
            entered.setRecNo(0);
            entered.setValue(QStringLiteral("GoodsCode"), QStringLiteral("10001"));
            entered.setValue(QStringLiteral("Quantity"), 10.0);
            entered.setValue(QStringLiteral("Price"), 5.0);
            entered.post();

            // Hidden, or the cost price as 0.### and the amount as money (a number in the workbook).
            struct Figures {
                const char* price;
                const char* amount;
                const char* exportedAmount;
                const char* header;
            };
            const Figures stored = hidden ? Figures{"******", "******", "******", "******"} : Figures{"5", "50.00", "50", "50"};
            const Figures reversed = hidden ? stored : Figures{"5", "-50.00", "-50", "-50"};
            const auto expected = [&](const Figures& f, bool onPaper) {
                const std::string price = c.priceShown ? f.price : "-";
                const std::string amount = c.amountShown ? f.amount : "-";
                const std::string exported = c.amountShown ? f.exportedAmount : "-";
                std::string text = "screen: " + price + " " + amount + "; export: " + price + " " + exported;
                if (onPaper)
                    text += std::string("; paper: ") + f.header + "|" + f.price + " " + f.amount;
                return text;
            };
            EXPECT_EQ(costs.of(*w, dialogs), expected(stored, false)) << "new";
            w->bSave->trigger();
            ASSERT_FALSE(w->hasUnsavedInput()) << messages.titles().join(u'|').toStdString();
            EXPECT_EQ(costs.of(*w, dialogs), expected(stored, true)) << "saved";
            w->bEdit->trigger();
            EXPECT_EQ(costs.of(*w, dialogs), expected(stored, false)) << "edited";
            w->bSave->trigger();
            w->bCheck->trigger();
            ASSERT_EQ(w->dtsMain.value(QStringLiteral("CheckFlag")).toInt(), 1) << messages.titles().join(u'|').toStdString();
            EXPECT_EQ(costs.of(*w, dialogs), expected(stored, true)) << "approved";
            // Pictures of an approved delivery as the operator without the right sees it.
            if (hidden && c.type == 0 && !w->traits.purchase()) {
                w->resize(1900, 560);
                test::TakeScreenPicture(*w, o.language,
                                        o.language == LanguageEnglish ? QStringLiteral("delivery-costs-hidden-en.png")
                                                                      : QStringLiteral("delivery-costs-hidden-zh.png"));
            }
            messages.answerYes();
            w->bRed->trigger();
            ASSERT_EQ(w->dtsMain.value(QStringLiteral("RedFlag")).toInt(), 1) << messages.titles().join(u'|').toStdString();
            EXPECT_EQ(costs.of(*w, dialogs), expected(reversed, true)) << "red";
            EXPECT_DOUBLE_EQ(w->dtsDetail.value(QStringLiteral("CKPrice")).toDouble(), 5) << "the value itself stays";
        }
    }
}

LUMORA_INSTANTIATE_BACKENDS(CheckWindowTest);

} // namespace
