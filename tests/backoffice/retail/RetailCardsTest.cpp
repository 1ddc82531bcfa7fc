/*
 * Checks stored-value cards, their top-ups and vouchers by driving the dialogs and list windows
 * against a database. The voucher code test needs only strings; the others run on a fixture that
 * seeds four cards and replaces the card picker with one that records its offer and picks nothing.
 * A typical test opens a dialog, types, clicks save, then compares the last message and the stored
 * rows, so what the user sees and what is kept are checked together. Direct SQL between these
 * steps resets state or plays the part of another workstation. Tests that loop over cases share
 * one database, so they must clear or tell apart the rows of earlier cases.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include "backoffice/retail/cards/CardBalance.h"
#include "backoffice/retail/cards/CardDialogs.h"
#include "backoffice/retail/cards/CardWindows.h"
#include "backoffice/retail/cards/Vouchers.h"
#include "backoffice/retail/tickets/PosFrontEnd.h"
#include "framework/metadata/ConditionBuilder.h"
#include "framework/translation/Translate.h"
#include "platform/grid/DataGridView.h"
#include "tests/accountdb/DatabaseShape.h"
#include "tests/backoffice/retail/RetailTestSupport.h"
#include "tests/support/VisibleTexts.h"
#include "tests/support/Workstations.h"

using namespace lumora;
using namespace lumora::retail;

namespace {

using test::u;

// The voucher codes a start code and a count give; overflow and a code without trailing digits
// give none.
TEST(VoucherNumbers, CodesFromTheStartCode)
{
    // The number keeps its zero padding, so A0099 is followed by A0100, and grows when the digits
    // run out: A9999 gives A10000. The hyphen in A-5 belongs to the prefix and is no minus sign.
    // The largest number is 9223372036854775807, the top of a signed 64-bit integer: starting one
    // below it, two codes fit; starting on it, the second would overflow, and the result is an
    // empty list instead of the one code that fits.
    const struct {
        const char* start;
        int count;
        QStringList codes;
    } cases[] = {
        {"A0098", 3, {QStringLiteral("A0098"), QStringLiteral("A0099"), QStringLiteral("A0100")}},
        {"A9999", 2, {QStringLiteral("A9999"), QStringLiteral("A10000")}},
        {"1000", 2, {QStringLiteral("1000"), QStringLiteral("1001")}},
        {"A-5", 2, {QStringLiteral("A-5"), QStringLiteral("A-6")}},
        {"X9223372036854775806", 2, {QStringLiteral("X9223372036854775806"), QStringLiteral("X9223372036854775807")}},
        {"X9223372036854775807", 2, {}},
        {"X99999999999999999999", 1, {}},
        {"ABC", 1, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VoucherCodes(QLatin1String(c.start), c.count), c.codes) << c.start;
    // Split directly, since counting up from A-5 alone would not show where the prefix ends.
    // ASSERT stops the test here because the lines below dereference the optional.
    const std::optional<VoucherNumber> split = SplitVoucherNumber(QStringLiteral("A-5"));
    ASSERT_TRUE(split);
    EXPECT_EQ(split->prefix, QStringLiteral("A-"));
    EXPECT_EQ(split->number, 5);
}

// Fixture for the card and voucher tests. SetUp seeds the cards and the picker, saveTopUp plays a
// user at the top-up dialog, and offered carries what the picker would have shown back to the
// test.
class RetailCardsTest : public test::RetailTest {
protected:
    void SetUp() override
    {
        test::RetailTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be asked for here; otherwise the inserts below would run on a fixture that is not ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Two usable stored-value cards, a member card and, with the last argument 1, a stopped
        // stored-value card. Balances start at 0. Tests rely on this set: the picker is expected
        // to offer C1 and C2 exactly, and the unfiltered card list to show 4 rows.
        insertCard(QStringLiteral("C1"), kStoredValueCard, 0);
        insertCard(QStringLiteral("C2"), kStoredValueCard, 0);
        insertCard(QStringLiteral("M1"), kMemberCard, 0);
        insertCard(QStringLiteral("S1"), kStoredValueCard, 0, 1);
        // The card picker offers the rows its condition allows and chooses none.
        pickers.registerPicker(windows::PickerKind::Card,
                               [this](QWidget*, const QString&, const QString& condition) -> std::optional<windows::PickedValue> {
                                   // Runs the condition given to the picker as a real query, so
                                   // the test sees which cards it lets through without opening a
                                   // picker window. ORDER BY gives the comparison a fixed order.
                                   offered = column(QStringLiteral("SELECT CardsCode FROM QTCards WHERE ") + condition
                                                    + QStringLiteral(" ORDER BY CardsCode"));
                                   // Acts like a user who closes the picker without choosing, so
                                   // the dialog is left with no card.
                                   return std::nullopt;
                               });
    }

    // A top-up saved through its dialog: a new one (key empty) or the stored one changed.
    void saveTopUp(const QString& key, const QString& card, const QString& amount)
    {
        TfrmAddCardAmountEdit dialog(form);
        // The number before the key is the mode: 1 opens a new row, 2 the stored row with that
        // key.
        open(dialog, "SQLQTAddCardAmount", "QTADDCardAmount", "AddCardNo", key.isEmpty() ? 1 : 2, key);
        // An empty card or amount means the field is left as loaded, which lets an edit change one
        // of the two and keep the other.
        if (!card.isEmpty())
            typeInto(dialog.suidbCardsCode, card);
        if (!amount.isEmpty())
            typeInto(dialog.suidbAmount, amount);
        dialog.suibtSave->click();
        dialog.close();
    }
    // The highest key is the row just saved only while the table holds a single top-up, which the
    // balance test ensures by emptying it before every case.
    QString topUpKey() { return conn().scalar(QStringLiteral("SELECT MAX(AddCardNo) FROM QTADDCardAmount")).toString(); }

    // Keeps the last offer until it is cleared or the picker is asked again.
    QStringList offered;
};

// A top-up moves the balance of its card: a new one adds its amount, an edit the difference, a
// change of card gives the old card its amount back, a delete takes it off again.
TEST_P(RetailCardsTest, TopUpsMoveTheBalance)
{
    enum class Then { Nothing, Edit, Delete };
    // Every case starts with a top-up of 100 on C1; c1 and c2 are the balances at the end. From
    // 100 to 80 the difference of -20 leaves 80. With the card changed to C2 and the amount to 70,
    // C1 gets its 100 taken off and ends at 0, while C2 gains the new 70, not the old 100.
    const struct {
        const char* name;
        Then then;
        const char* card;
        const char* amount;
        double c1;
        double c2;
    } cases[] = {
        {"new +100", Then::Nothing, "", "", 100, 0},
        {"100 to 150", Then::Edit, "", "150", 150, 0},
        {"100 to 80", Then::Edit, "", "80", 80, 0},
        {"card changed", Then::Edit, "C2", "", 0, 100},
        {"card changed and amount", Then::Edit, "C2", "70", 0, 70},
        {"delete", Then::Delete, "", "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Deleting the rows by SQL goes past the dialog and does not touch the balances, so they
        // are set to 0 separately.
        conn().execute(QStringLiteral("DELETE FROM QTADDCardAmount"));
        conn().execute(QStringLiteral("UPDATE QTCards SET Amount=0"));
        saveTopUp({}, QStringLiteral("C1"), QStringLiteral("100"));
        ASSERT_EQ(lastMessage(), JoinPhrases({u("充值"), u("成功")}));
        const QString key = topUpKey();
        // EndAmount is 0 although the card holds 100 after the save: it is the balance before the
        // top-up. The casts to INTEGER keep the number format of the database engine out of the
        // text comparison.
        EXPECT_EQ(test::QueryRows(conn(), QStringLiteral("SELECT CardsCode, CAST(EndAmount AS INTEGER), CAST(Amount AS INTEGER), Operator FROM QTADDCardAmount")),
                  QStringList{u("C1|0|100|系统管理员")});
        if (c.then == Then::Edit)
            saveTopUp(key, QLatin1String(c.card), QLatin1String(c.amount));
        if (c.then == Then::Delete) {
            auto list = openList<TfrmAddCardAmount>();
            // The delete works on the list's current row, so the top-up must be found and made
            // current first.
            ASSERT_TRUE(list->dtsBaseData.locate(QStringLiteral("AddCardNo"), key));
            // The answer has to be queued before the delete runs, since the confirmation is asked
            // during the call.
            messages.answerYes();
            list->bDeleteOrderExecute();
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QTADDCardAmount")), 0);
        }
        EXPECT_DOUBLE_EQ(balance(QStringLiteral("C1")), c.c1);
        EXPECT_DOUBLE_EQ(balance(QStringLiteral("C2")), c.c2);
    }
    // No answer left over shows that the delete did ask for confirmation and used the queued yes.
    EXPECT_EQ(messages.pendingAnswers(), 0);
}

// A stopped card and an ordinary member card are not found by typing; the picker then offers only
// stored-value cards not stopped. A top-up whose card is gone fails whole, and the balance
// function refuses a number no card has.
TEST_P(RetailCardsTest, TopUpFindsOnlyStoredValueCardsAndFailsWithoutOne)
{
    for (const char* typed : {"S1", "M1"}) {
        SCOPED_TRACE(typed);
        TfrmAddCardAmountEdit dialog(form);
        open(dialog, "SQLQTAddCardAmount", "QTADDCardAmount", "AddCardNo", 1);
        // Without clearing, the offer recorded for S1 would still be there for M1 and the check
        // would pass even if the picker were not asked.
        offered.clear();
        typeInto(dialog.suidbCardsCode, QLatin1String(typed));
        EXPECT_EQ(offered, (QStringList{QStringLiteral("C1"), QStringLiteral("C2")}));
        // With nothing picked, both the stored field and the text box end up empty, so the refused
        // number cannot stay on screen as if it were accepted. The save is then refused for want
        // of a card.
        EXPECT_TRUE(dialog.dtsBaseInfo.value(QStringLiteral("CardsCode")).isNull());
        EXPECT_TRUE(dialog.suidbCardsCode->text().isEmpty());
        dialog.suibtSave->click();
        EXPECT_EQ(lastMessage(), u("【卡号】不能为空"));
        dialog.dtsBaseInfo.cancel();
    }

    TfrmAddCardAmountEdit dialog(form);
    open(dialog, "SQLQTAddCardAmount", "QTADDCardAmount", "AddCardNo", 1);
    typeInto(dialog.suidbCardsCode, QStringLiteral("C2"));
    typeInto(dialog.suidbAmount, QStringLiteral("40"));
    // The card vanishes after the dialog has accepted it, so the failure comes while saving and
    // not from the check on typing. The count of 0 below shows that no top-up row survives without
    // its balance change.
    conn().execute(QStringLiteral("DELETE FROM QTCards WHERE CardsCode='C2'"));
    dialog.suibtSave->click();
    EXPECT_EQ(lastMessage(), JoinPhrases({u("充值"), u("失败")}));
    EXPECT_EQ(messages.last().kind, ui::MessageError);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QTADDCardAmount")), 0);

    {
        // The transaction is never committed, so leaving this block rolls it back. The 12.5 put on
        // C1 before the exception must go with it, which the balance of 0 after the block proves.
        db::Transaction transaction(conn());
        AddCardBalance(conn(), QStringLiteral("C1"), Currency::fromDouble(12.5));
        EXPECT_THROW(AddCardBalance(conn(), QStringLiteral("NONE"), Currency::fromDouble(1)), db::DbException);
    }
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("C1")), 0) << "rolled back with the failure";
}

// Two workstations top up one card 200 times each while a counter takes 200 payments by it through
// the front end: every amount reaches the card, and the card's sales add up.
TEST_P(RetailCardsTest, TwoWorkstationsTopUpOneCard)
{
    constexpr int kEach = 200;
    // One copy taken before the workstations start, so none of them reads the options from the
    // form.
    const TAccountOptions options = form.AccountOptions;
    const double before = balance(QStringLiteral("C1"));
    test::RunWorkstations(scratch().params(), 3, [&](int index, db::Connection& connection) {
        for (int i = 0; i < kEach; ++i) {
            // Workstations 0 and 1 top up with 1.25 and 0.75; number 2 is the counter, writing a
            // ticket and then paying it from the card.
            if (index == 2) {
                PosTicket ticket;
                // Padded to four digits, T0000 to T0199, so that every ticket has its own order
                // number.
                ticket.orderNo = QStringLiteral("T%1").arg(i, 4, 10, QLatin1Char('0'));
                ticket.orderDate = QDateTime(QDate(2026, 11, 20), QTime(10, 0));
                ticket.cardCode = QStringLiteral("C1");
                ticket.cardAmount = Currency::fromDouble(0.5);
                ticket.lines = {{QStringLiteral("G1"), 1, 0.5, {}, {}, 0, {}}};
                PosFrontEnd front(connection);
                front.WriteTicket(ticket);
                front.PayByCard(ticket.cardCode, ticket.cardAmount);
                continue;
            }
            StoreTopUp(connection, options, {QStringLiteral("C1"), Currency::fromDouble(index == 0 ? 1.25 : 0.75)},
                       QStringLiteral("ws-%1").arg(index), QDate(2026, 11, 20));
        }
    });
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QTADDCardAmount")), 2 * kEach);
    // 200 x 1.25 + 200 x 0.75 - 200 x 0.5 = 300 above the start. A balance read, changed and
    // written back without protection would lose some amounts and end elsewhere. The three amounts
    // are exact in binary, so rounding cannot blur the result.
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("C1")), before + kEach * 1.25 + kEach * 0.75 - kEach * 0.5);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QTSaleORder WHERE CardCode='C1' AND CardAmount=0.5")), kEach);
    EXPECT_EQ(count(QStringLiteral("SELECT TotalSaleCount FROM QTCards WHERE CardsCode='C1'")), kEach);
    EXPECT_DOUBLE_EQ(conn().scalar(QStringLiteral("SELECT TotalSaleAmount FROM QTCards WHERE CardsCode='C1'")).toDouble(), kEach * 0.5);
    // COUNT(DISTINCT) passes over nulls, so 1 means that the card row has a DownLogNo.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT DownLogNo) FROM QTCards WHERE CardsCode='C1'")), 1);
}

// The batch generator: its refusals, a batch stored whole, and a batch meeting a stored code
// stored not at all.
TEST_P(RetailCardsTest, VoucherBatches)
{
    // Fills and confirms the batch dialog once and returns the message it raised, or an empty
    // string if it raised none.
    const auto run = [this](const char* start, const char* count, const char* amount) {
        TfrmAllAddVoucher batch(form);
        batch.show();
        QApplication::processEvents();
        batch.edtStartCode->setText(QLatin1String(start));
        batch.edtCount->setText(QLatin1String(count));
        batch.edtAmount->setText(QLatin1String(amount));
        batch.dtpBeginDate->setDate(QDate(2026, 11, 1));
        batch.dtpEndDate->setDate(QDate(2026, 12, 31));
        // The count is taken before the click because lastMessage would otherwise hand back the
        // message of an earlier run when this one stays silent.
        const int shown = messages.count();
        batch.btnOK->click();
        return messages.count() > shown ? lastMessage() : QString();
    };
    // Each row breaks one rule and is otherwise valid. A leading 0 is refused only at the very
    // start: 0123 fails, while A0098 further down is accepted. The last row starts on the largest
    // number, so its second code would overflow.
    const struct {
        const char* start;
        const char* count;
        const char* amount;
        QString message;
    } refusals[] = {
        {"", "3", "50", u("【起始号码】不能为空")},
        {"0123", "3", "50", u("【起始号码】不能以0开头")},
        {"A1", "0", "50", u("【数量】必须大于0")},
        {"A1", "3", "0", u("【面值】必须大于0")},
        {"ABC", "3", "50", u("【起始号码】必须以数字结尾")},
        {"A9223372036854775807", "2", "50", u("【起始号码】数字太大")},
    };
    for (const auto& r : refusals)
        EXPECT_EQ(run(r.start, r.count, r.amount), r.message) << r.start;
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QTVoucher")), 0);

    EXPECT_EQ(run("A0098", "3", "50"), QString()) << "closes without a message";
    EXPECT_EQ(column(QStringLiteral("SELECT VoucherCode FROM QTVoucher ORDER BY VoucherCode")),
              (QStringList{QStringLiteral("A0098"), QStringLiteral("A0099"), QStringLiteral("A0100")}));
    EXPECT_EQ(test::QueryRows(conn(), QStringLiteral("SELECT VoucherNo, CAST(Amount AS INTEGER), BeginDate, EndDate, IsBack FROM QTVoucher "
                                                     "WHERE VoucherCode='A0098'")),
              QStringList{QStringLiteral("1234000001|50|2026-11-01 00:00:00|2026-12-31 00:00:00|0")});
    // Three distinct values for three vouchers: each has a DownLogNo of its own, not one shared by
    // the batch.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT DownLogNo) FROM QTVoucher")), 3);

    // A0100 is already stored from the batch above, and A0101 would be free. The count staying at
    // 3 shows that the whole batch is undone, not just the clashing code.
    EXPECT_EQ(run("A0100", "2", "50"), u("保存失败，已存在相同编号"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QTVoucher")), 3) << "A0101 went with the duplicate";
}

// The refusals of the card dialog, each on an otherwise complete stored-value card.
TEST_P(RetailCardsTest, CardDialogRefusals)
{
    using Prepare = std::function<void(TfrmCardsInfoEdit&)>;
    // Builds a preparation step that chooses the given benefit. The returned lambda holds the
    // pointer by value because it runs long after this call has ended; the text it points to must
    // live as long, as the constants and literals used here do.
    const auto salesType = [](const char* type) { return [type](TfrmCardsInfoEdit& d) { choose(d.suidbSalesType, u(type)); }; };
    // The first six cases are refused, the last two saved. A validity date equal to the issue date
    // is refused too, although the message speaks of an earlier one. A fixed discount needs a
    // rate, the member price does not, yet a typed rate of 0 is refused even where no rate is
    // needed.
    const struct {
        const char* name;
        Prepare prepare;
        QString message;
    } cases[] = {
        {"no number", [](TfrmCardsInfoEdit& d) { typeInto(d.suidbCardsCode, QString()); }, u("【卡编号】不能为空")},
        {"no type", [](TfrmCardsInfoEdit& d) { d.dtsBaseInfo.setValue(QStringLiteral("CardType"), QVariant()); }, u("【卡类型】不能为空")},
        {"no benefit", [](TfrmCardsInfoEdit& d) { d.dtsBaseInfo.setValue(QStringLiteral("SalesType"), QVariant()); }, u("【优惠方式】不能为空")},
        {"valid on the issue day", [](TfrmCardsInfoEdit& d) { d.suidbBeginDate->setDate(QDate::fromString(d.dtsBaseInfo.value(QStringLiteral("SendDate")).toString().left(10), Qt::ISODate)); },
         u("有效日期不能小于发卡日期！")},
        {"fixed discount without rate", salesType(kFixedDiscount), u("【折扣率】不能为空！")},
        {"rate of 0", [](TfrmCardsInfoEdit& d) { typeInto(d.suidbDiscount, QStringLiteral("0")); }, u("【折扣率】必须大于0！")},
        {"member price without rate", salesType("会员价消费"), u("保存成功")},
        {"fixed discount of 95", [&](TfrmCardsInfoEdit& d) { salesType(kFixedDiscount)(d); typeInto(d.suidbDiscount, QStringLiteral("95")); },
         u("保存成功")},
    };
    // Raised before use, so the cases get N11 to N18 and the two that are saved, seventh and
    // eighth, are N17 and N18.
    int code = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmCardsInfoEdit dialog(form);
        open(dialog, "SQLCards", "QTCards", "CardNo", 1);
        typeInto(dialog.suidbCardsCode, QStringLiteral("N%1").arg(++code));
        typeInto(dialog.suidbHolderNAme, u("王五"));
        choose(dialog.suidbCardType, u(kStoredValueCard));
        choose(dialog.suidbSalesType, u("累计积分折扣"));
        // Runs after the complete card has been filled in, so it overrides just the field its case
        // is about.
        c.prepare(dialog);
        dialog.suibtSave->click();
        EXPECT_EQ(lastMessage(), c.message) << messages.last().detail.toStdString();
        // A refused save leaves the dialog open with its unsaved row, which is dropped before
        // closing; after a successful save the dialog is already gone.
        if (dialog.isVisible()) {
            dialog.dtsBaseInfo.cancel();
            dialog.close();
        }
    }
    // None of the seeded cards begins with N, so the result is exactly what this test stored: the
    // refused cases left no row. The member price card keeps a null discount.
    EXPECT_EQ(test::QueryRows(conn(), QStringLiteral("SELECT CardsCode, SalesType, Discount, SendOperator, CAST(Amount AS INTEGER) FROM QTCards "
                                                     "WHERE CardsCode LIKE 'N%' ORDER BY CardsCode")),
              (QStringList{u("N17|会员价消费|<null>|系统管理员|0"), u("N18|固定折扣|95|系统管理员|0")}));
}

// A balance typed in the card dialog adds its difference to what the card holds: a payment made
// at the front end meanwhile stays. A new card takes the typed balance.
TEST_P(RetailCardsTest, TypedBalanceAddsItsDifference)
{
    conn().execute(QStringLiteral("UPDATE QTCards SET Amount=100 WHERE CardsCode='C1'"));
    const QString key = conn().scalar(QStringLiteral("SELECT CardNo FROM QTCards WHERE CardsCode='C1'")).toString();
    TfrmCardsInfoEdit dialog(form);
    open(dialog, "SQLCards", "QTCards", "CardNo", 2, key);
    EXPECT_TRUE(dialog.suidbAmount->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.suidbDiscount->isVisibleTo(&dialog));
    // The front end takes a payment of 30 while the dialog is open.
    conn().execute(QStringLiteral("UPDATE QTCards SET Amount=Amount-30, TotalSaleCount=1, TotalSaleAmount=30 WHERE CardsCode='C1'"));
    // The dialog loaded 100, so typing 150 means +50. The card holds 70 after the payment and ends
    // at 120; writing 150 outright would wipe out the 30 paid.
    typeInto(dialog.suidbAmount, QStringLiteral("150"));
    typeInto(dialog.suidbHolderNAme, u("李明"));
    dialog.suibtSave->click();
    ASSERT_EQ(lastMessage(), u("保存成功")) << messages.last().detail.toStdString();
    // The sale count and sale total were changed behind the open dialog as well; 1 and 30 show
    // that saving does not write back the older values it loaded.
    EXPECT_EQ(test::QueryRows(conn(), QStringLiteral("SELECT HolderNAme, CAST(Amount AS INTEGER), TotalSaleCount, CAST(TotalSaleAmount AS INTEGER) FROM QTCards "
                                                     "WHERE CardsCode='C1'")),
              QStringList{u("李明|120|1|30")});

    TfrmCardsInfoEdit fresh(form);
    open(fresh, "SQLCards", "QTCards", "CardNo", 1);
    typeInto(fresh.suidbCardsCode, QStringLiteral("C9"));
    choose(fresh.suidbCardType, u(kStoredValueCard));
    // Asked after the card type is chosen, because the balance box has to be there for a
    // stored-value card before an amount can be typed.
    EXPECT_TRUE(fresh.suidbAmount->isVisibleTo(&fresh));
    choose(fresh.suidbSalesType, u("会员价消费"));
    typeInto(fresh.suidbAmount, QStringLiteral("50"));
    fresh.suibtSave->click();
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("C9")), 50);
}

// The desktop's one member narrows the list it opens; the next list shows every card.
TEST_P(RetailCardsTest, PendingConditionNarrowsOneList)
{
    auto one = std::make_unique<TfrmCardsInfo>(form, lists);
    one->strPendingQuery = QStringLiteral(" CardsCode= ") + metadata::cond::quoteText(QStringLiteral("C2"));
    // The unique_ptr owns the window; if closing deleted it as well, it would be destroyed twice.
    one->setAttribute(Qt::WA_DeleteOnClose, false);
    one->show();
    QApplication::processEvents();
    EXPECT_EQ(one->dtsBaseData.recordCount(), 1);
    // Showing the window takes the condition and empties the member, yet the refresh below still
    // finds one row: the window keeps its own copy of the filter.
    EXPECT_TRUE(one->strPendingQuery.isEmpty());
    one->RefreshList();
    EXPECT_EQ(one->dtsBaseData.recordCount(), 1) << "for this window's life";
    auto all = openList<TfrmCardsInfo>();
    EXPECT_EQ(all->dtsBaseData.recordCount(), 4);
}

// The voucher list made with a pending condition shows the vouchers taken through WeChat only,
// without "新增" and the batch generator; made without one it shows every voucher with both.
TEST_P(RetailCardsTest, VoucherListModes)
{
    // Only Q2 is marked as taken through WeChat.
    for (const auto& [code, weChat] : {std::pair{"Q1", 0}, std::pair{"Q2", 1}, std::pair{"Q3", 0}})
        conn().execute(QStringLiteral("INSERT INTO QTVoucher (VoucherNo, VoucherCode, Amount, IsWXTake) VALUES (?, ?, 50, ?)"),
                       {QStringLiteral("1234%1").arg(QLatin1String(code)), QLatin1String(code), weChat});
    // The condition 1=1 excludes nothing by itself, so the narrowing to Q2 comes from a condition
    // being present at all, which switches the list to its WeChat mode.
    const struct {
        const char* name;
        QString pending;
        QStringList codes;
        QString caption;
        bool buttons;
    } modes[] = {
        {"WeChat", QStringLiteral("1=1"), {QStringLiteral("Q2")}, u("微信会员卡/优惠券"), false},
        {"all", QString(), {QStringLiteral("Q1"), QStringLiteral("Q2"), QStringLiteral("Q3")}, u("购物券/礼券资料"), true},
    };
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        TfrmVoucherInfo list(form, lists);
        // The list lives on the stack, so Qt must not delete it when it closes.
        list.setAttribute(Qt::WA_DeleteOnClose, false);
        // Has to be set before the window is shown, since that is when the mode is settled and the
        // member emptied.
        list.strPendingQuery = mode.pending;
        list.show();
        QApplication::processEvents();
        QStringList shown;
        for (int row = 0; row < list.dtsBaseData.recordCount(); ++row)
            shown << list.dtsBaseData.valueAt(row, list.dtsBaseData.fieldIndex(QStringLiteral("VoucherCode"))).toString();
        EXPECT_EQ(shown, mode.codes);
        EXPECT_EQ(list.windowTitle(), mode.caption);
        EXPECT_EQ(list.bAdd->isVisible(), mode.buttons);
        EXPECT_EQ(list.bAllAddVoucher->isVisible(), mode.buttons);
        EXPECT_TRUE(list.strPendingQuery.isEmpty());
        list.close();
    }
}

// Shows the same four cards in Chinese and in English, checks that the English list has no Chinese
// left in it, and saves pictures if a folder is given.
TEST_P(RetailCardsTest, CardListScreenshots)
{
    if (backend() != db::Backend::Sqlite)
        GTEST_SKIP() << "one engine is enough for pictures";
    conn().execute(QStringLiteral("DELETE FROM QTCards"));
    for (const auto& [language, file] : {std::pair{LanguageChinese, "card-list-zh.png"}, std::pair{LanguageEnglish, "card-list-en.png"}}) {
        // Must stand before the list is opened so that the window is built in this language, and
        // lasts for one pass of the loop.
        ScopedSessionLanguage session(language);
        // Both passes use the same card numbers and keys, so the rows of the first have to go
        // before the second inserts its own.
        conn().execute(QStringLiteral("DELETE FROM QTCards"));
        // Names of holders and of the operator are plain data that no translation reaches, so the
        // English pass stores English ones; Chinese names would fail the check for Chinese texts.
        const bool english = language == LanguageEnglish;
        const struct {
            const char* code;
            const char* holder;
            const char* type;
            const char* sales;
            double amount;
            const char* sex;
            int stopped;
        } cards[] = {
            {"V0001", english ? "Li Ming" : "李明", kStoredValueCard, "会员价消费", 650, "男", 0},
            {"V0002", english ? "Zhou Ting" : "周婷", kStoredValueCard, kFixedDiscount, 300, "女", 0},
            {"M0001", english ? "Wu Qiang" : "吴强", kMemberCard, "累计积分折扣", 0, "男", 0},
            {"M0002", english ? "Zheng Li" : "郑丽", kMemberCard, kFixedDiscount, 0, "女", 1},
        };
        int key = 0;
        for (const auto& c : cards)
            conn().execute(QStringLiteral("INSERT INTO QTCards (CardNo, CardsCode, HolderNAme, CardType, SalesType, Discount, Amount, Sex, "
                                          "SendDate, BirhtDate, Telephone, SendOperator, StopFlag) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                                          "'2026-09-01 00:00:00', '1988-11-26 00:00:00', '13905711001', ?, ?)"),
                           {QStringLiteral("123400000%1").arg(++key), QLatin1String(c.code), u(c.holder), u(c.type), u(c.sales),
                            u(c.sales) == u(kFixedDiscount) ? QVariant(95) : QVariant(), c.amount, u(c.sex),
                            english ? QStringLiteral("Administrator") : u("系统管理员"), c.stopped});
        auto list = openList<TfrmCardsInfo>();
        list->resize(1100, 360);
        QApplication::processEvents();
        EXPECT_EQ(list->dtsBaseData.recordCount(), 4);
        if (english) {
            EXPECT_EQ(test::VisibleChineseTexts(*list), QStringList());
            // Goes through the display text of every row as well, so these fields are checked
            // whether or not their cells are in view.
            for (int row = 0; row < list->dtsBaseData.recordCount(); ++row)
                for (const char* field : {"CardType", "SalesType", "Sex", "IsStopName"}) // shown translated, stored as they are
                    EXPECT_FALSE(test::HasChinese(list->dtsBaseData.displayTextAt(row, list->dtsBaseData.fieldIndex(QLatin1String(field)))))
                        << field;
        }
        const QPixmap picture = list->grab();
        const QString folder = qEnvironmentVariable("LUMORA_SCREENSHOT_DIR");
        // Without LUMORA_SCREENSHOT_DIR the window is still drawn and checked, but no file is
        // written.
        if (!folder.isEmpty()) {
            EXPECT_TRUE(picture.save(QDir(folder).filePath(QLatin1String(file))));
        }
        list->close();
    }
}

// Tests written with TEST_P run only once they are instantiated; this gives the fixture its
// database backends, which the screenshot test asks for through backend(). The plain voucher code
// test is not affected.
LUMORA_INSTANTIATE_BACKENDS(RetailCardsTest);

} // namespace
