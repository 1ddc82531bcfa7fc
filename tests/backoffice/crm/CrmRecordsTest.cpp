/*
 * Tests the customer records of the CRM in three layers: the arithmetic of an opportunity line,
 * the functions that save and delete records, and the client window with its dialogs. The
 * arithmetic cases need no database, while the rest run on each backend the last macro sets up.
 * Window tests store rows by SQL, open the window, place it on a client and act on the current
 * tab, then check the tables, the recorded messages and the log. Modal dialogs are driven by a
 * callback that runs while the call that opened them is still waiting. Tabs are addressed by
 * index, so their order in the window matters to these tests.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <cmath>
#include <functional>

#include "backoffice/crm/records/ClientManage.h"
#include "backoffice/crm/records/CustomerRecords.h"
#include "backoffice/crm/records/RecordDialogs.h"
#include "backoffice/crm/records/SaleChanceDialog.h"
#include "framework/rights/Rights.h"
#include "framework/translation/SessionLanguage.h"
#include "masterdata/bases/EditDialogRegistry.h"
#include "platform/db/DbError.h"
#include "tests/masterdata/MasterDataTest.h"
#include "tests/support/OnModal.h"
#include "tests/support/Pictures.h"

using namespace lumora;
using namespace lumora::crm;

namespace {

// ---- Line arithmetic of an opportunity -------------------------------------------------------

struct LineCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    // The line as it stands when the recalculation starts: the changed field already has its new
    // value and the others still have their old ones.
    SaleChanceLine before;
    // Decides the direction of the calculation, because the same numbers give different results
    // depending on which field was edited.
    SaleChanceField changed;
    SaleChanceLine after;
};

class CrmSaleChanceLineTest : public ::testing::TestWithParam<LineCase> {};

// Each field has its own direction. A quantity of 4 with prices 2, 5 and 4.5 gives the amounts 8,
// 20 and 18. A new price changes just its own amount: 7 times 3 gives 21. A new amount sets its
// price instead: 22 over 4 gives 5.5. At quantity 0 there is nothing to divide by, so the amount
// is kept as typed and the price stays.
TEST_P(CrmSaleChanceLineTest, RecomputesFromTheChangedField)
{
    // A copy, because the recalculation changes the line in place and the parameter is constant.
    SaleChanceLine line = GetParam().before;
    RecalcSaleChanceLine(line, GetParam().changed);
    // All eight fields are compared, so a field that should have been left alone is checked as
    // well.
    const SaleChanceLine& want = GetParam().after;
    EXPECT_DOUBLE_EQ(line.Quantity, want.Quantity);
    EXPECT_DOUBLE_EQ(line.CPrice, want.CPrice);
    EXPECT_DOUBLE_EQ(line.CAmount, want.CAmount);
    EXPECT_DOUBLE_EQ(line.WePrice, want.WePrice);
    EXPECT_DOUBLE_EQ(line.WeAmount, want.WeAmount);
    EXPECT_DOUBLE_EQ(line.ClientPrice, want.ClientPrice);
    EXPECT_DOUBLE_EQ(line.ClientAmount, want.ClientAmount);
    // Our amount less the client's, recomputed in each case: 20 - 18 = 2. It may go below zero, as
    // with 15 - 18 = -3.
    EXPECT_DOUBLE_EQ(line.DiffAmount, want.DiffAmount);
}

// Fields: Quantity, CPrice, CAmount, WePrice, WeAmount, ClientPrice, ClientAmount, DiffAmount.
INSTANTIATE_TEST_SUITE_P(Cases, CrmSaleChanceLineTest,
    ::testing::Values(
        LineCase{"QuantityRescalesAllThree", {4, 2, 0, 5, 0, 4.5, 0, 0}, SaleChanceField::Quantity, {4, 2, 8, 5, 20, 4.5, 18, 2}},
        LineCase{"QuantityZeroClearsTheAmounts", {0, 2, 8, 5, 20, 4.5, 18, 2}, SaleChanceField::Quantity, {0, 2, 0, 5, 0, 4.5, 0, 0}},
        LineCase{"OurPriceOnlyOurAmount", {3, 2, 6, 7, 15, 4, 12, 3}, SaleChanceField::WePrice, {3, 2, 6, 7, 21, 4, 12, 9}},
        LineCase{"ClientPriceOnlyTheirAmount", {3, 2, 6, 5, 15, 6, 12, 3}, SaleChanceField::ClientPrice, {3, 2, 6, 5, 15, 6, 18, -3}},
        LineCase{"OurAmountGivesOurPrice", {4, 2, 8, 5, 22, 4, 16, 4}, SaleChanceField::WeAmount, {4, 2, 8, 5.5, 22, 4, 16, 6}},
        LineCase{"ClientAmountGivesTheirPrice", {4, 2, 8, 5, 20, 4, 18, 4}, SaleChanceField::ClientAmount, {4, 2, 8, 5, 20, 4.5, 18, 2}},
        LineCase{"OurAmountAtQuantityZeroKeepsThePrice", {0, 2, 0, 5, 30, 4, 0, 0}, SaleChanceField::WeAmount, {0, 2, 0, 5, 30, 4, 0, 30}},
        LineCase{"ClientAmountAtQuantityZeroKeepsThePrice", {0, 2, 0, 5, 30, 4, 12, 0}, SaleChanceField::ClientAmount, {0, 2, 0, 5, 30, 4, 12, 18}}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// ---- Records on both engines ----------------------------------------------------------------

class CrmRecordsTest : public test::MasterDataTest {
protected:
    void SetUp() override
    {
        // The base comes first, since the connection and the other services used below belong to
        // it.
        test::MasterDataTest::SetUp();
        // A skip or a fatal failure in the base just returns from its own SetUp. Without this
        // check the statements below would go on without a usable fixture.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The fixture's own lookup rows in place of the defaults the account set comes with.
        for (const char* table : {"KHContactMeans", "KHContactKind", "KHBChanceLevel"})
            conn().execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        // The keys m1, k1 and c1 are written into the SQL of contact() and opportunity(), so these
        // rows have to exist before either helper is called.
        conn().execute(QString::fromUtf8("INSERT INTO KHContactMeans (CMeansNo, CMeansName) VALUES ('m1', '电话')"));
        conn().execute(QString::fromUtf8("INSERT INTO KHContactKind (CKindNo, CKindNAme) VALUES ('k1', '回款')"));
        conn().execute(QString::fromUtf8("INSERT INTO KHBChanceLevel (ChanceLevelNo, ChanceLeveName) VALUES ('c1', '高')"));
        insertClient(QStringLiteral("C1"), QStringLiteral("0001"), QString::fromUtf8("安和超市"));
        insertClient(QStringLiteral("C2"), QStringLiteral("0002"), QString::fromUtf8("百顺超市"));
        // The cost price comes back as CPrice when the opportunity dialog adds this item.
        goods(QStringLiteral("G1"), QStringLiteral("001"), QString::fromUtf8("绿茶"), {{QStringLiteral("CostPrice"), 2.5}});
        goods(QStringLiteral("G2"), QStringLiteral("002"), QString::fromUtf8("红茶"), {{QStringLiteral("CostPrice"), 3.0}});
        // Answers the goods picker without opening a window. The lambda reads pickedGoods when it
        // is called, so a test can change the item between two picks.
        pickers.registerPicker(windows::PickerKind::Goods, [this](QWidget*, const QString&, const QString&) {
            return std::optional<windows::PickedValue>(windows::PickedValue{pickedGoods, {}, {}});
        });
    }

    // The key is chosen by the caller and bound as a value, so keys such as '001' or one with a
    // quote are stored exactly as given.
    void contact(const QString& key, const QString& clientNo, const QString& content)
    {
        conn().execute(QStringLiteral("INSERT INTO KHContact (ContactNo, ClientNo, CMeansNo, CKindNo, Content) VALUES (?, ?, 'm1', 'k1', ?)"),
                       {key, clientNo, content});
    }
    // Stores the header alone. Lines are added with SaveSaleChanceLines, which the tests use as
    // the code under test.
    void opportunity(const QString& key, const QString& clientNo)
    {
        conn().execute(QStringLiteral("INSERT INTO KHSaleChance (SaleChanceNo, ClientNo, Theme, ChanceLevelNo) VALUES (?, ?, 'T', 'c1')"),
                       {key, clientNo});
    }
    // Prices are fixed at 2, 5 and 4, and the amounts are worked out from the quantity. A quantity
    // of 2 gives 4, 10 and 8, with a difference of 2.
    static SaleChanceLineRow line(const char* goodsNo, double quantity)
    {
        SaleChanceLine amounts{quantity, 2, 0, 5, 0, 4, 0, 0};
        RecalcSaleChanceLine(amounts, SaleChanceField::Quantity);
        return {QLatin1String(goodsNo), amounts, {}};
    }
    // The caller owns the window, which is therefore destroyed at the end of the test body, before
    // the fixture members it refers to.
    std::unique_ptr<TfrmClientManage> openWindow()
    {
        auto window = std::make_unique<TfrmClientManage>(form, listServices());
        window->show();
        // Handles the events that showing the window has posted, so a test does not start on a
        // half-prepared window.
        QCoreApplication::processEvents();
        return window;
    }
    masterdata::ListServices listServices()
    {
        masterdata::ListServices lists;
        // Hands out a pointer to the fixture's registry, which therefore has to live longer than
        // any window opened with these services.
        lists.dialogs = &dialogRegistry;
        return lists;
    }
    static bool selectClient(TfrmClientManage& window, const QString& clientNo)
    {
        // Moves the list to the client as a click on its row would, and the tabs then show that
        // client's records. Returns false when the client is not in the list, which is why callers
        // assert on it.
        return window.dtsBaseData.locate(QStringLiteral("ClientNo"), clientNo);
    }

    masterdata::EditDialogRegistry dialogRegistry;
    QString pickedGoods = QStringLiteral("G1");
};

TEST_P(CrmRecordsTest, OpportunityLinesAreReplacedAndDuplicateGoodsRefused)
{
    opportunity(QStringLiteral("S1"), QStringLiteral("C1"));
    // The stored WeAmount of G1 is 2 times 5, which is the 10 checked below.
    SaveSaleChanceLines(conn(), QStringLiteral("S1"), {line("G1", 2), line("", 5), line("G2", 1)});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KHSaleChanceDetail WHERE SaleChanceNo='S1'")), 2) << "the line without goods is left out";
    EXPECT_DOUBLE_EQ(conn().scalar(QStringLiteral("SELECT WeAmount FROM KHSaleChanceDetail WHERE GoodsNo='G1'")).toDouble(), 10);

    // The doubled item is refused before anything is lost: the two lines stored earlier are still
    // there afterwards, although saving normally replaces them.
    EXPECT_THROW(SaveSaleChanceLines(conn(), QStringLiteral("S1"), {line("G2", 3), line("G2", 4)}), DuplicateGoodsError);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KHSaleChanceDetail WHERE SaleChanceNo='S1'")), 2) << "the stored lines stay";
    // The table refuses a second line of the goods item whoever writes it.
    try {
        conn().execute(QStringLiteral("INSERT INTO KHSaleChanceDetail (SaleChanceNo, GoodsNo) VALUES ('S1', 'G1')"));
        ADD_FAILURE() << "a second line of G1 was stored";
    } catch (const db::DbException& error) {
        // The kind is checked and not just the exception, so each engine's own error has to be
        // recognised as a broken unique key.
        EXPECT_EQ(error.kind(), db::DbErrorKind::UniqueViolation);
    }

    // Saving replaces the whole set: G1 is not in the new list, so its line goes, and G2 now has
    // the new quantity.
    SaveSaleChanceLines(conn(), QStringLiteral("S1"), {line("G2", 3)});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KHSaleChanceDetail WHERE SaleChanceNo='S1' AND GoodsNo='G2' AND Quantity=3")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KHSaleChanceDetail")), 1);
}

TEST_P(CrmRecordsTest, DeletesBindTheKeyAndAnOpportunityTakesItsLines)
{
    // Pages are taken by position: 0 contacts, 1 contact persons, 2 opportunities. The window's
    // tabs use the same numbers.
    const ClientDetailPage& contacts = ClientDetailPages().at(0);
    const ClientDetailPage& opportunities = ClientDetailPages().at(2);
    const ClientDetailPage& persons = ClientDetailPages().at(1);
    // '001' and '1' are different texts but equal numbers. A key put into the SQL without quotes
    // could be compared as a number and take both records.
    contact(QStringLiteral("001"), QStringLiteral("C1"), QStringLiteral("a"));
    contact(QStringLiteral("1"), QStringLiteral("C1"), QStringLiteral("b"));
    DeleteClientRecord(conn(), contacts, QStringLiteral("001"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KHContact WHERE ContactNo='1'")), 1) << "'001' never matches '1'";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KHContact")), 1);

    opportunity(QStringLiteral("S1"), QStringLiteral("C1"));
    opportunity(QStringLiteral("S2"), QStringLiteral("C1"));
    // Two opportunities share the item G1, so deleting lines by goods or without the header key
    // would show up as a missing line of S2.
    SaveSaleChanceLines(conn(), QStringLiteral("S1"), {line("G1", 1), line("G2", 1)});
    SaveSaleChanceLines(conn(), QStringLiteral("S2"), {line("G1", 1)});
    DeleteClientRecord(conn(), opportunities, QStringLiteral("S1"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KHSaleChance")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KHSaleChanceDetail WHERE SaleChanceNo='S1'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KHSaleChanceDetail WHERE SaleChanceNo='S2'")), 1);

    // A contact person a contact record names stays, whole.
    conn().execute(QStringLiteral("INSERT INTO KHContactMan (LinkManNo, ClientNo, LinkManCode, LinkManName) VALUES ('P1', 'C1', '01', 'x')"));
    // Needs no condition, as one contact is left. From here on it refers to P1.
    conn().execute(QStringLiteral("UPDATE KHContact SET LinkManNo='P1'"));
    EXPECT_THROW(DeleteClientRecord(conn(), persons, QStringLiteral("P1")), db::DbException);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KHContactMan")), 1);
}

TEST_P(CrmRecordsTest, WindowDeletesLogOnlyWhatWasDeleted)
{
    contact(QStringLiteral("001"), QStringLiteral("C1"), QStringLiteral("a"));
    contact(QStringLiteral("1"), QStringLiteral("C1"), QStringLiteral("b"));
    auto window = openWindow();
    ASSERT_TRUE(selectClient(*window, QStringLiteral("C1")));
    // Kept as a reference: after the deletion the same data set has to show one record less,
    // without the test loading it again.
    data::DataSet& contacts = window->detailDataSet(0);
    ASSERT_EQ(contacts.recordCount(), 2);
    ASSERT_TRUE(contacts.locate(QStringLiteral("ContactNo"), QStringLiteral("001")));
    // Prepared before the click, because the question is asked inside NDeleteClick, which does not
    // return until it is answered.
    messages.answerYes();
    window->NDeleteClick();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KHContact WHERE ContactNo='1'")), 1);
    EXPECT_EQ(contacts.recordCount(), 1);
    // Exactly one line, for the record that was deleted.
    EXPECT_EQ(logLinesContaining(QStringLiteral("001")).size(), 1);

    // A person still named by a contact: refused, rolled back, nothing logged.
    conn().execute(QStringLiteral("INSERT INTO KHContactMan (LinkManNo, ClientNo, LinkManCode, LinkManName) VALUES ('P1', 'C1', '01', 'x')"));
    conn().execute(QStringLiteral("UPDATE KHContact SET LinkManNo='P1'"));
    // The person was stored after the window had opened and is expected in the data set once its
    // tab is shown.
    window->suiPageControl1->setCurrentIndex(1);
    ASSERT_EQ(window->detailDataSet(1).recordCount(), 1);
    // Drops the titles of the first deletion, so that the refusal checked below can come from the
    // second one alone.
    messages.clear();
    messages.answerYes();
    window->NDeleteClick();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KHContactMan")), 1);
    EXPECT_TRUE(messages.titles().contains(QString::fromUtf8("该记录可能已经发生业务关系！不能删除")));
    // The log must not claim a deletion that was rolled back, so no line may name P1.
    EXPECT_TRUE(logLinesContaining(QStringLiteral("P1")).isEmpty());

    // The owner-change page has no record actions.
    window->suiPageControl1->setCurrentIndex(7);
    messages.clear();
    window->NAddClick();
    window->NDeleteClick();
    // A question, a refusal or an error would each leave a title here, so an empty list means that
    // neither action did anything.
    EXPECT_TRUE(messages.titles().isEmpty());
}

// On an English screen the contact means and kinds the account set ships are shown in English, in
// the client's records and in the contact dialog's lists; names people gave stay as given.
TEST_P(CrmRecordsTest, ShippedContactNamesAreShownInTheScreensLanguage)
{
    // k2 has a name the program can translate, k3 a name made up for this test.
    conn().execute(QString::fromUtf8("INSERT INTO KHContactKind (CKindNo, CKindNAme) VALUES ('k2', '业务洽谈'), ('k3', '门店例会')"));
    contact(QStringLiteral("001"), QStringLiteral("C1"), QStringLiteral("a"));
    conn().execute(QStringLiteral("UPDATE KHContact SET CKindNo='k2'"));
    // Set before the window opens, and kept until the end of the test so that the dialog is
    // covered too.
    ScopedSessionLanguage english(LanguageEnglish);
    auto window = openWindow();
    ASSERT_TRUE(selectClient(*window, QStringLiteral("C1")));
    data::DataSet& contacts = window->detailDataSet(0);
    ASSERT_EQ(contacts.recordCount(), 1);
    EXPECT_EQ(contacts.displayTextAt(0, contacts.fieldIndex(QStringLiteral("CMeansName"))), QStringLiteral("Telephone"));
    EXPECT_EQ(contacts.displayTextAt(0, contacts.fieldIndex(QStringLiteral("CKindNAme"))), QStringLiteral("Business Negotiation"));
    // The translation is for display. The field still holds the stored name, so saving the record
    // cannot write the English text into the table.
    EXPECT_EQ(contacts.value(QStringLiteral("CKindNAme")).toString(), QString::fromUtf8("业务洽谈"));

    QStringList kinds;
    QString means;
    QString kindKey;
    // onModal takes the work on the dialog first and the call that opens it second. driveModal,
    // used in the tests below, takes them the other way round.
    test::onModal<TfrmContactEdit>(
        [&](TfrmContactEdit& dialog) {
            // Entry 0 is the blank choice, so the three kinds stand at 1 to 3 and k2 is found at
            // index 2.
            for (int i = 0; i < dialog.suicmbCKind->count(); ++i)
                kinds << dialog.suicmbCKind->itemText(i);
            // The entry keeps the record's key beside its shown text, so translating the text does
            // not change what is saved.
            kindKey = dialog.suicmbCKind->itemData(2).toString();
            means = dialog.suicmbCMeans->itemText(1);
            messages.answerYes(); // leave the new record unsaved
            dialog.close();
        },
        [&] { window->NAddClick(); });
    // The two names without a translation appear as stored, next to the translated one.
    EXPECT_EQ(kinds, (QStringList{QString(), QString::fromUtf8("回款"), QStringLiteral("Business Negotiation"), QString::fromUtf8("门店例会")}));
    EXPECT_EQ(kindKey, QStringLiteral("k2"));
    EXPECT_EQ(means, QStringLiteral("Telephone"));
}

TEST_P(CrmRecordsTest, StopRecordMarksTheClientAndCloses)
{
    auto window = openWindow();
    ASSERT_TRUE(selectClient(*window, QStringLiteral("C2")));
    window->suiPageControl1->setCurrentIndex(6);
    // driveModal reports whether the dialog came up at all. Without checking that, a dialog that
    // failed to open would skip the checks inside and the test would lose them silently.
    const bool seen = test::driveModal<TfrmKHStop>([&] { window->NAddClick(); }, [&](TfrmKHStop& dialog) {
        EXPECT_FALSE(dialog.suichkContinue->isVisible());
        // The first attempt has no reason and must be refused. The dialog stays open, and the same
        // record is then completed and saved.
        dialog.suibtSaveClick();
        EXPECT_EQ(messages.titles().value(0), QString::fromUtf8("【终止原因】不能为空"));
        dialog.suidbReasons->setPlainText(QString::fromUtf8("歇业"));
        // Setting the text changes the input field. This passes the pending text on to the record
        // before it is saved.
        dialog.commitPendingInput();
        dialog.suibtSaveClick();
        EXPECT_FALSE(dialog.isVisible()) << "the dialog closes after saving, so it cannot save twice";
    });
    EXPECT_TRUE(seen);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KHStop WHERE ClientNo='C2'")), 1);
    // Saving touches two tables: the stop record itself and the flag on the client. C1 is checked
    // next to make sure that the flag is not set on other clients.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT StopFlag FROM JBClient WHERE ClientNo='C2'")).toInt(), 1);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT StopFlag FROM JBClient WHERE ClientNo='C1'")).toInt(), 0);
    EXPECT_EQ(window->detailDataSet(6).recordCount(), 1) << "the tab shows the new record";
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT StopNo FROM KHStop")).toString().startsWith(QStringLiteral("1234")));
}

TEST_P(CrmRecordsTest, OnlyADuplicateCodeReadsAsDuplicate)
{
    // Takes the code 01 for C1 in advance, so that the dialog's first attempt runs into it.
    conn().execute(QStringLiteral("INSERT INTO KHContactMan (LinkManNo, ClientNo, LinkManCode, LinkManName) VALUES ('P1', 'C1', '01', 'x')"));
    auto window = openWindow();
    ASSERT_TRUE(selectClient(*window, QStringLiteral("C1")));
    window->suiPageControl1->setCurrentIndex(1);
    test::driveModal<TfrmContactManEdit>([&] { window->NAddClick(); }, [&](TfrmContactManEdit& dialog) {
        typeInto(dialog.suidbLinkManCode, QStringLiteral("01"));
        typeInto(dialog.suidbLinkManName, QString::fromUtf8("王"));
        dialog.suibtSaveClick();
        EXPECT_EQ(messages.titles().value(0), QString::fromUtf8("保存失败，已存在相同编号"));
        // After the refusal the entry is still there, so the code alone has to be corrected and
        // the name need not be typed again.
        EXPECT_TRUE(dialog.isVisible());
        messages.clear();
        typeInto(dialog.suidbLinkManCode, QStringLiteral("02"));
        dialog.suibtSaveClick();
        // Titles were cleared before the second attempt, so position 0 holds its result.
        EXPECT_EQ(messages.titles().value(0), QString::fromUtf8("保存成功"));
    });
    // P1 and the corrected person: the refused attempt left no row behind.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KHContactMan WHERE ClientNo='C1'")), 2);

    // A record naming a contact method that is gone fails for that reason, not as a duplicate.
    window->suiPageControl1->setCurrentIndex(0);
    messages.clear();
    test::driveModal<TfrmContactEdit>([&] { window->NAddClick(); }, [&](TfrmContactEdit& dialog) {
        // Written into the data set directly, because a key without a lookup row is not among the
        // choices of the list.
        dialog.dtsBaseInfo.setValue(QStringLiteral("CMeansNo"), QStringLiteral("gone"));
        dialog.dtsBaseInfo.setValue(QStringLiteral("CKindNo"), QStringLiteral("k1"));
        dialog.suidbContent->setPlainText(QStringLiteral("x"));
        dialog.commitPendingInput();
        dialog.suibtSaveClick();
        // The general text, without the part about an existing code: the fault lies in a
        // reference, not in a repeated key.
        EXPECT_EQ(messages.titles().value(0), QString::fromUtf8("保存失败"));
    });
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KHContact")), 0);
}

TEST_P(CrmRecordsTest, OpportunityDialogStoresHeaderAndLinesTogether)
{
    auto window = openWindow();
    ASSERT_TRUE(selectClient(*window, QStringLiteral("C1")));
    window->suiPageControl1->setCurrentIndex(2);
    test::driveModal<TfrmKHSaleChance>([&] { window->NAddClick(); }, [&](TfrmKHSaleChance& dialog) {
        typeInto(dialog.suidbTheme, QString::fromUtf8("年货"));
        // The level is looked up by its key, which shows that the list carries keys and not just
        // captions.
        EXPECT_GE(dialog.suicmbLevel->findData(QStringLiteral("c1")), 0);
        dialog.dtsBaseInfo.setValue(QStringLiteral("ChanceLevelNo"), QStringLiteral("c1"));
        // The picker of the fixture answers with G1, so a line is added without any selection
        // window.
        dialog.NAddLine->trigger();
        messages.clear();
        // The same item again: a message appears and the line count stays at 1, so the duplicate
        // is stopped in the dialog before saving.
        dialog.NAddLine->trigger();
        EXPECT_EQ(messages.titles().value(0), QString::fromUtf8("【该商品】已存在"));
        EXPECT_EQ(dialog.dtsDetail.recordCount(), 1);
        dialog.dtsDetail.first();
        // Taken from the item's CostPrice when the line was added.
        EXPECT_DOUBLE_EQ(dialog.dtsDetail.value(QStringLiteral("CPrice")).toDouble(), 2.5);
        dialog.dtsDetail.setValue(QStringLiteral("WePrice"), 5.0);
        dialog.dtsDetail.setValue(QStringLiteral("ClientPrice"), 4.0);
        // With a quantity of 10, our amount is 50, the client's is 40 and the cost is 25, so the
        // difference is 10.
        dialog.dtsDetail.setValue(QStringLiteral("Quantity"), 10.0);
        dialog.dtsDetail.post();
        EXPECT_DOUBLE_EQ(dialog.dtsDetail.value(QStringLiteral("DiffAmount")).toDouble(), 10);
        messages.clear();
        dialog.suibtSaveClick();
        EXPECT_EQ(messages.titles().value(0), QString::fromUtf8("保存成功"));
    });
    // The header stores the difference of its lines as well. With one line it equals that line's
    // 10, and both are written by the same save.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KHSaleChance WHERE ClientNo='C1' AND DiffAmount=10")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM KHSaleChanceDetail WHERE GoodsNo='G1' AND CAmount=25 AND WeAmount=50")), 1);
    EXPECT_EQ(window->detailDataSet(2).recordCount(), 1);
}

TEST_P(CrmRecordsTest, ListShowsTheClientsTheOperatorMaySee)
{
    conn().execute(QStringLiteral("INSERT INTO JBUser (UserNo, UserCode, UserName, Password, StopFlag, SystemFlag) VALUES ('002', 'zs', 'zs', '', 0, 0)"));
    // Gives the operator a right on the module, apart from the question of which clients he may
    // see.
    conn().execute(QStringLiteral("INSERT INTO XTOPRight (UserNo, ModuleId, RightTypeNo) VALUES ('002', 410, '01')"));
    conn().execute(QStringLiteral("UPDATE JBClient SET OperatorRight='P003P' WHERE ClientNo='C2'"));
    // His token stands second, so visibility has to be found anywhere in the column and not just
    // at its start.
    insertClient(QStringLiteral("C3"), QStringLiteral("0003"), QStringLiteral("Mine"), QStringLiteral("P003PP002P"));
    insertClient(QStringLiteral("C4"), QStringLiteral("0004"), QStringLiteral("Everyone"), QString());
    form.SessionUser = {QStringLiteral("002"), QStringLiteral("zs"), QStringLiteral("zs"), false};
    // The filter is worked out for the same operator as the session user and is in place before
    // the window opens and loads its list.
    form.strClientRightFilter = ClientRightFilter(conn(), QStringLiteral("002"), QStringLiteral("zs"), 0);
    auto window = openWindow();
    QStringList seen;
    for (int row = 0; row < window->dtsBaseData.recordCount(); ++row)
        seen << window->dtsBaseData.valueAt(row, window->dtsBaseData.fieldIndex(QStringLiteral("ClientNo"))).toString();
    // Sorted because this test is about which clients appear, not about their order.
    seen.sort();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("C1"), QStringLiteral("C3"), QStringLiteral("C4")}))
        << "an empty OperatorRight is visible to all; another operator's client is not";

    // An ordinary operator may move his clients: the window asks for the move window by name.
    messages.clear();
    // No message means that the move was not refused. An administrator gets a refusal from the
    // same action, which a later test checks.
    window->NMoveClientClick();
    EXPECT_TRUE(messages.titles().isEmpty());
}

TEST_P(CrmRecordsTest, AQuoteAndPercentInEveryFilter)
{
    // The two clients differ in a single character, a percent sign against an x, in the key, the
    // code and the name. Wherever the text is used as a pattern, both are found instead of one.
    insertClient(QStringLiteral("Q'1%"), QStringLiteral("O'B%1"), QStringLiteral("Quote 100%"));
    insertClient(QStringLiteral("Q'1x"), QStringLiteral("O'Bx1"), QStringLiteral("Quote 100x"));
    // One contact for each client, with different contents, so the tab shows whose records it has
    // loaded.
    contact(QStringLiteral("K1"), QStringLiteral("Q'1%"), QStringLiteral("first"));
    contact(QStringLiteral("K2"), QStringLiteral("Q'1x"), QStringLiteral("second"));
    auto window = openWindow();

    // The quick query: code and name.
    window->btBBClick();
    for (QLineEdit* edit : {window->suiEdtCode, window->suiEdtName}) {
        // Both fields are emptied first, so each round filters by one field and the code of the
        // first round does not narrow the second.
        window->suiEdtCode->clear();
        window->suiEdtName->clear();
        // As patterns, both texts would fit both clients: O'B% also covers O'Bx1, and 100% also
        // covers 100x.
        edit->setText(edit == window->suiEdtCode ? QStringLiteral("O'B%") : QStringLiteral("100%"));
        window->SpeedButton1->trigger();
        ASSERT_EQ(window->dtsBaseData.recordCount(), 1) << edit->objectName().toStdString();
        EXPECT_EQ(window->dtsBaseData.value(QStringLiteral("ClientNo")).toString(), QStringLiteral("Q'1%"));
        // The tabs follow the client by its key, quote and "%" included.
        EXPECT_EQ(window->detailDataSet(0).recordCount(), 1);
        EXPECT_EQ(window->detailDataSet(0).value(QStringLiteral("Content")).toString(), QStringLiteral("first"));
    }
    // The category tree: a category key with a quote and "%".
    conn().execute(QStringLiteral("INSERT INTO JBClientType (TypeNo, ParentNo, TypeCode, TypeName, AutoCode) VALUES ('T''%', '0', '01', 'Odd', 'A''%')"));
    conn().execute(QStringLiteral("INSERT INTO JBClientType (TypeNo, ParentNo, TypeCode, TypeName, AutoCode) VALUES ('Tx', '0', '02', 'Plain', 'A''x')"));
    conn().execute(QStringLiteral("UPDATE JBClient SET TypeNo='T''%' WHERE ClientNo='Q''1%'"));
    conn().execute(QStringLiteral("UPDATE JBClient SET TypeNo='Tx' WHERE ClientNo='Q''1x'"));
    // The categories were stored after the window opened, so the tree has to be filled again
    // before the new item can be found.
    window->IniForm();
    // Searched at every depth, because the categories hang below the root item.
    const QList<QTreeWidgetItem*> odd = window->suitreeType->findItems(QStringLiteral("Odd"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(odd.size(), 1);
    // Calls the click handler directly with the item found. The list must then hold just the
    // client of that category.
    window->suitreeTypeClick(odd.first());
    ASSERT_EQ(window->dtsBaseData.recordCount(), 1);
    EXPECT_EQ(window->dtsBaseData.value(QStringLiteral("ClientNo")).toString(), QStringLiteral("Q'1%"));
}

TEST_P(CrmRecordsTest, NewClientsOnlyInALastCategoryAndNotMovedByAnAdministrator)
{
    // Puts a category below the root, so the root selected next is not a last level and a new
    // client must be refused there.
    conn().execute(QStringLiteral("INSERT INTO JBClientType (TypeNo, ParentNo, TypeCode, TypeName, AutoCode) VALUES ('T1', '0', '01', 'Top', 'T1')"));
    auto window = openWindow();
    window->suitreeType->setCurrentItem(window->suitreeType->topLevelItem(0));
    window->bAddExecute();
    EXPECT_EQ(messages.titles().value(0), QString::fromUtf8("只能在最后一级增加！"));
    messages.clear();
    // No other session user is set in this test, so the fixture's own user counts as administrator
    // here and is told to share instead of move.
    window->NMoveClientClick();
    EXPECT_EQ(messages.titles().value(0), QString::fromUtf8("系统管理员不能移交客户，请共享客户！"));
}

// The category tree shows its root caption whole on either screen, not "Customer Cate...".
TEST_P(CrmRecordsTest, TheCategoryTreeShowsItsRootCaptionWhole)
{
    for (const auto& [language, caption] : {std::pair{LanguageChinese, "客户类别"}, std::pair{LanguageEnglish, "Customer Category"}}) {
        // The language is set before the window is built in each round and ends with the round, as
        // does the window.
        ScopedSessionLanguage session(language);
        auto window = openWindow();
        QTreeWidget* tree = window->suitreeType;
        ASSERT_NE(tree, nullptr);
        const QModelIndex root = tree->model()->index(0, 0);
        ASSERT_EQ(root.data().toString(), QString::fromUtf8(caption));
        const QRect shown = tree->visualRect(root);
        // visualRect is the space the caption gets, sizeHintForIndex the width it needs. With less
        // space the tree would cut the text short with dots.
        EXPECT_GE(shown.width(), tree->sizeHintForIndex(root).width()) << caption;
        // Width alone is not enough: a caption that runs past the right edge of the viewport would
        // be laid out whole but partly out of sight.
        EXPECT_LE(shown.right(), tree->viewport()->width()) << caption;
    }
}

// Pictures of the customer process window for the documentation; written to the folder named by
// LUMORA_SCREENSHOT_DIR when it is set.
TEST_P(CrmRecordsTest, Screenshots)
{
    // Both backends would write the same file names, so a second run would add nothing but time.
    if (backend() != db::Backend::Sqlite)
        GTEST_SKIP() << "one engine is enough for pictures";
    for (const auto& [language, file] : {std::pair{LanguageChinese, "client-manage-zh.png"}, std::pair{LanguageEnglish, "client-manage-en.png"}}) {
        ScopedSessionLanguage session(language);
        const bool english = language == LanguageEnglish;
        // The contacts of the first round have to go, since the second round stores new ones under
        // the same keys K0 and K1.
        conn().execute(QStringLiteral("DELETE FROM KHContact"));
        conn().execute(QStringLiteral("UPDATE JBClient SET ClientName=? WHERE ClientNo='C1'"),
                       {english ? QStringLiteral("Anhe Market") : QString::fromUtf8("安和超市")});
        conn().execute(QStringLiteral("UPDATE JBClient SET ClientName=? WHERE ClientNo='C2'"),
                       {english ? QStringLiteral("Baishun Market") : QString::fromUtf8("百顺超市")});
        // No condition is needed: SetUp leaves one row in this table, and the same holds for the
        // kinds below.
        conn().execute(QStringLiteral("UPDATE KHContactMeans SET CMeansName=?"), {english ? QStringLiteral("Phone") : QString::fromUtf8("电话")});
        conn().execute(QStringLiteral("UPDATE KHContactKind SET CKindNAme=?"), {english ? QStringLiteral("Payment") : QString::fromUtf8("回款")});
        const QStringList texts = english ? QStringList{QStringLiteral("Asked for the November order"), QStringLiteral("Payment reminder")}
                                          : QStringList{QString::fromUtf8("询问十一月订货"), QString::fromUtf8("催收货款")};
        for (int i = 0; i < texts.size(); ++i) {
            contact(QStringLiteral("K%1").arg(i), QStringLiteral("C1"), texts[i]);
            // The day is a single digit after a written zero: i = 0 gives 03 and i = 1 gives 04.
            // This holds up to i = 6, so a longer list of texts needs another format.
            conn().execute(QStringLiteral("UPDATE KHContact SET ContactDate=? WHERE ContactNo=?"),
                           {QStringLiteral("2026-11-0%1 10:00:00").arg(i + 3), QStringLiteral("K%1").arg(i)});
        }
        auto window = openWindow();
        window->resize(1000, 620);
        selectClient(*window, QStringLiteral("C1"));
        // Handling one round of events can post further ones, such as layout and repaint, so
        // several rounds run before the picture is taken.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        test::TakePicture(*window, QString::fromLatin1(file));
    }
}

// Parameterised tests run only once they are instantiated. This line adds the backends for each
// test of the fixture, while the arithmetic cases above have their own list.
LUMORA_INSTANTIATE_BACKENDS(CrmRecordsTest);

} // namespace
