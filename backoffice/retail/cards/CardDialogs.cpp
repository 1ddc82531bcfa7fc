/*
 * Holds the edit dialogs for cards, point discounts, card top-ups and vouchers, each built on
 * TfrmRootSet: the constructor makes and binds the fields, IniForm prepares the row, CheckInput
 * decides whether it may be saved. The two dialogs that touch a card's balance also replace
 * SaveData: they turn the entry into a difference and post it through CardBalance in the same
 * transaction as the row. intEdit 1 stands for a new record, whose defaults are set in code;
 * dsBaseInfo->refresh() then brings such values to the screen.
 */
#include "backoffice/retail/cards/CardDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "backoffice/retail/setup/RetailTexts.h"
#include "backoffice/retail/setup/SetupDialogs.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "framework/forms/Validation.h"
#include "framework/lookups/Lookups.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/ConditionBuilder.h"
#include "framework/translation/Translate.h"
#include "platform/db/Posting.h"
#include "platform/grid/DateEdit.h"
#include "platform/grid/FieldBinder.h"

namespace lumora::retail {

namespace {

// The day of a stored date text ("YYYY-MM-DD HH:MM:SS"); invalid when there is none.
QDate dayOf(const QVariant& value)
{
    // The first ten characters are the day: "2024-03-05 14:20:00" gives 2024-03-05.
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

// The counterpart of dayOf: a day becomes text at midnight, such as "2024-03-05 00:00:00".
QString storedDay(const QDate& date)
{
    return date.toString(Qt::ISODate) + QStringLiteral(" 00:00:00");
}

// A drop-down of stored texts, shown in the session language.
QComboBox* textChoices(QWidget* parent, const char* objectName, const QStringList& texts)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(objectName));
    // Each text is both caption and item data; the data stays as stored while translateChoices
    // changes the caption.
    for (const QString& text : texts)
        combo->addItem(text, text);
    return combo;
}

// Translates from the item data, not from the caption, so it can run again without translating a
// translation.
void translateChoices(QComboBox* combo)
{
    for (int i = 0; i < combo->count(); ++i)
        combo->setItemText(i, Translate(combo->itemData(i).toString()));
}

QDateEdit* dateEdit(QWidget* parent, const char* objectName)
{
    auto* edit = new grid::DateEdit(parent);
    edit->setObjectName(QLatin1String(objectName));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return edit;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TfrmCardsInfoEdit::TfrmCardsInfoEdit(const forms::FormContext& context, QWidget* owner)
    : TfrmRootSet(context, owner)
{
    setObjectName(QStringLiteral("frmCardsInfoEdit"));
    setWindowTitle(u8("会员卡/储值卡编辑"));
    resize(520, 620);
    // The cast is unchecked, so the layout of pnlBody must be a QFormLayout.
    auto* form = static_cast<QFormLayout*>(pnlBody->layout());
    suidbCardsCode = addEdit(u8("卡编号"), "suidbCardsCode", QStringLiteral("CardsCode"));
    suidbHolderNAme = addEdit(u8("持卡人姓名"), "suidbHolderNAme", QStringLiteral("HolderNAme"));
    suidbCardType = textChoices(pnlBody, "suidbCardType", {u8(kMemberCard), u8(kStoredValueCard)});
    form->addRow(u8("卡类型"), suidbCardType);
    suidbSalesType = textChoices(pnlBody, "suidbSalesType", {u8("会员价消费"), u8("累计积分折扣"), u8(kFixedDiscount)});
    form->addRow(u8("优惠方式"), suidbSalesType);
    suidbPassword = addEdit(u8("卡密码"), "suidbPassword", QStringLiteral("Password"));
    suidbPassword->setEchoMode(QLineEdit::Password);
    suidbSex = textChoices(pnlBody, "suidbSex", {u8("男"), u8("女")});
    form->addRow(u8("性    别"), suidbSex);
    suidbSendDate = dateEdit(pnlBody, "suidbSendDate");
    form->addRow(u8("发卡日期"), suidbSendDate);
    suidbBeginDate = dateEdit(pnlBody, "suidbBeginDate");
    form->addRow(u8("有效日期"), suidbBeginDate);
    suidbBirhtDate = dateEdit(pnlBody, "suidbBirhtDate");
    form->addRow(u8("生   日"), suidbBirhtDate);
    addEdit(u8("电  话"), "suidbTelephone", QStringLiteral("Telephone"));
    addEdit(u8("邮  编"), "suidbPostNo", QStringLiteral("PostNo"));
    addEdit(u8("地  址"), "suidbAddress", QStringLiteral("Address"));
    suidbDiscount = addEdit(u8("折扣率"), "suidbDiscount", QStringLiteral("Discount"));
    suidbAmount = addEdit(u8("卡内金额"), "suidbAmount", QStringLiteral("Amount"));
    suidbSendOperator = addEdit(u8("发卡人"), "suidbSendOperator", QStringLiteral("SendOperator"));
    suidbTotalSaleCount = addEdit(u8("消费总次数"), "suidbTotalSaleCount", QStringLiteral("TotalSaleCount"));
    suidbTotalSaleAmount = addEdit(u8("消费总金额"), "suidbTotalSaleAmount", QStringLiteral("TotalSaleAmount"));
    addEdit(u8("备注"), "suidbMemo", QStringLiteral("Memo"));
    suidbStopFlag = new QCheckBox(u8("停用"), pnlBody);
    suidbStopFlag->setObjectName(QStringLiteral("suidbStopFlag"));
    form->addRow(QString(), suidbStopFlag);

    // The combos are made without addEdit, so they are registered and bound to their fields here.
    for (QComboBox* combo : {suidbCardType, suidbSalesType, suidbSex}) {
        addDataControl(combo);
        dsBaseInfo->bind(combo, combo == suidbCardType ? QStringLiteral("CardType")
                                : combo == suidbSalesType ? QStringLiteral("SalesType")
                                                          : QStringLiteral("Sex"));
    }
    for (const auto& [edit, field] : {std::pair{suidbSendDate, "SendDate"}, std::pair{suidbBeginDate, "BeginDate"},
                                      std::pair{suidbBirhtDate, "BirhtDate"}}) {
        addDataControl(edit);
        dsBaseInfo->bind(edit, QLatin1String(field));
    }
    dsBaseInfo->bind(suidbStopFlag, QStringLiteral("StopFlag"), 1, 0);
    // Shown, never typed: the issuing operator and what the front end counted.
    for (QLineEdit* shown : {suidbSendOperator, suidbTotalSaleCount, suidbTotalSaleAmount})
        dsBaseInfo->setControlReadOnly(shown, true);
    setCodeControl(suidbCardsCode);

    // activated fires for a choice by the user, not for a value set in code, so IniForm and
    // AfterAddData call showTypeFields themselves.
    connect(suidbCardType, &QComboBox::activated, this, [this] { showTypeFields(); });
    connect(suidbSalesType, &QComboBox::activated, this, [this] { showTypeFields(); });
    // The defaults of a new card as soon as its row is started.
    dtsBaseInfo.setAfterInsert([this](data::DataSet&) { startRow(); });
}

// Runs from the after-insert hook and from AfterAddData. In modes other than 1 it leaves the row
// alone, so an existing card keeps its issue date, issuer and balance.
void TfrmCardsInfoEdit::startRow()
{
    if (intEdit != 1)
        return;
    // The server's day is used, as the clocks of the workstations may differ.
    dtsBaseInfo.setValue(QStringLiteral("SendDate"), storedDay(GetServerTime(connection()).date()));
    dtsBaseInfo.setValue(QStringLiteral("Amount"), 0);
    dtsBaseInfo.setValue(QStringLiteral("SendOperator"), context().SessionUser.UserName);
    dtsBaseInfo.setValue(QStringLiteral("Password"), QString());
}

void TfrmCardsInfoEdit::IniForm()
{
    translateChoices(suidbCardType);
    translateChoices(suidbSalesType);
    translateChoices(suidbSex);
    TfrmRootSet::IniForm();
    // Read after the base has initialised the row: this is the balance as the operator sees it,
    // from which SaveData works out the difference. For a new card it is zero.
    m_shownAmount = intEdit == 1 || dtsBaseInfo.isEmpty() ? Currency() : Currency::fromVariant(dtsBaseInfo.value(QStringLiteral("Amount")));
    showTypeFields();
}

void TfrmCardsInfoEdit::showTypeFields()
{
    auto* form = static_cast<QFormLayout*>(pnlBody->layout());
    // The item data holds the stored text, so the tests below work in any session language. The
    // balance row shows only for stored-value cards, the discount row only for a fixed discount.
    const QString type = suidbCardType->currentData().toString();
    const QString sales = suidbSalesType->currentData().toString();
    form->setRowVisible(suidbAmount, type == u8(kStoredValueCard));
    form->setRowVisible(suidbDiscount, sales == u8(kFixedDiscount));
}

bool TfrmCardsInfoEdit::CheckInput()
{
    // Kept in a local that the checks capture by reference; check() runs while it is still in
    // scope. A blank discount is refused only with the fixed discount. One that is given must be
    // above 0, so text that is no number, which converts to 0, is refused too.
    const QVariant discount = dtsBaseInfo.value(QStringLiteral("Discount"));
    forms::Validation checks;
    checks.require(!suidbCardsCode->text().trimmed().isEmpty(), suidbCardsCode, FieldRefusal("卡编号", "不能为空"))
        .require([this] { return !IsBlank(dtsBaseInfo.value(QStringLiteral("CardType"))); }, suidbCardType, FieldRefusal("卡类型", "不能为空"))
        .require([this] { return !IsBlank(dtsBaseInfo.value(QStringLiteral("SalesType"))); }, suidbSalesType, FieldRefusal("优惠方式", "不能为空"))
        .require(
            [this] {
                const QDate begin = dayOf(dtsBaseInfo.value(QStringLiteral("BeginDate")));
                // A blank expiry day passes. One that is given must be later than the issue day:
                // issued 2024-05-01, 2024-05-02 passes.
                return !begin.isValid() || begin > dayOf(dtsBaseInfo.value(QStringLiteral("SendDate")));
            },
            suidbBeginDate, Translate("有效日期不能小于发卡日期") + Translate("！"))
        .require([&] { return !(dtsBaseInfo.value(QStringLiteral("SalesType")).toString() == u8(kFixedDiscount) && IsBlank(discount)); },
                 suidbDiscount, FieldRefusal("折扣率", "不能为空") + Translate("！"))
        .require([&] { return IsBlank(discount) || discount.toDouble() > 0; }, suidbDiscount, FieldRefusal("折扣率", "必须大于0") + Translate("！"));
    if (!checks.check())
        return false;
    // A field still null, as when no value was ever set for the box, is saved as 0.
    if (dtsBaseInfo.value(QStringLiteral("StopFlag")).isNull())
        dtsBaseInfo.setValue(QStringLiteral("StopFlag"), 0);
    return true;
}

void TfrmCardsInfoEdit::SaveData()
{
    const QVariant typed = dtsBaseInfo.value(QStringLiteral("Amount"));
    // Shown 100 and typed 150 gives a change of 50; shown 100 and typed 80 gives -20. A new card
    // starts from zero, so its whole typed amount is the change.
    const Currency change = Currency::fromVariant(typed) - m_shownAmount;
    const QString code = dtsBaseInfo.value(QStringLiteral("CardsCode")).toString();
    // The row keeps the balance shown; the difference is added to what the card holds now.
    dtsBaseInfo.setValue(QStringLiteral("Amount"), m_shownAmount.toDouble());
    try {
        db::Transaction transaction(connection());
        // The row is saved first: a new card must exist before AddCardBalance can update it, as
        // that throws when no card matches.
        TfrmRootSet::SaveData();
        if (change != Currency())
            AddCardBalance(connection(), code, change);
        transaction.commit();
    } catch (...) {
        // After a failure the typed amount goes back into the row and m_shownAmount stays
        // unchanged, so the next try finds the same difference.
        if (dtsBaseInfo.isActive() && !dtsBaseInfo.isEmpty())
            dtsBaseInfo.setValue(QStringLiteral("Amount"), typed);
        throw;
    }
    // Set only after the commit: the amount just saved is the base of the next difference.
    m_shownAmount = Currency::fromVariant(typed);
}

void TfrmCardsInfoEdit::AfterAddData()
{
    // The next card starts as a new one: no balance, no purchases, issued by this operator.
    m_shownAmount = Currency();
    startRow();
    dtsBaseInfo.setValue(QStringLiteral("TotalSaleCount"), 0);
    dtsBaseInfo.setValue(QStringLiteral("TotalSaleAmount"), 0);
    dsBaseInfo->refresh();
    showTypeFields();
}

// ---------------------------------------------------------------------------------------------

TfrmCardDiscountEdit::TfrmCardDiscountEdit(const forms::FormContext& context, QWidget* owner)
    : TfrmRootSet(context, owner)
{
    setObjectName(QStringLiteral("frmCardDiscountEdit"));
    setWindowTitle(u8("累计积分折扣编辑"));
    suidbDownAmount = addEdit(u8("积分下限"), "suidbDownAmount", QStringLiteral("DownAmount"));
    suidbUpAmount = addEdit(u8("积分上限"), "suidbUpAmount", QStringLiteral("UpAmount"));
    suidbDiscount = addEdit(u8("折扣率(%)"), "suidbDiscount", QStringLiteral("Discount"));
    setCodeControl(suidbDownAmount);
}

bool TfrmCardDiscountEdit::CheckInput()
{
    forms::Validation checks;
    // The three blank tests look at the text on screen, the last test at the value in the row,
    // where 0 or a text that is no number fails.
    checks.require(!suidbDownAmount->text().trimmed().isEmpty(), suidbDownAmount, FieldRefusal("积分下限", "不能为空") + Translate("！"))
        .require(!suidbUpAmount->text().trimmed().isEmpty(), suidbUpAmount, FieldRefusal("积分上限", "不能为空") + Translate("！"))
        .require(!suidbDiscount->text().trimmed().isEmpty(), suidbDiscount, FieldRefusal("折扣率", "不能为空") + Translate("！"))
        .require([this] { return dtsBaseInfo.value(QStringLiteral("Discount")).toDouble() > 0; }, suidbDiscount,
                 FieldRefusal("折扣率", "必须大于0") + Translate("！"));
    return checks.check();
}

// ---------------------------------------------------------------------------------------------

TfrmAddCardAmountEdit::TfrmAddCardAmountEdit(const forms::FormContext& context, QWidget* owner)
    : TfrmRootSet(context, owner)
{
    setObjectName(QStringLiteral("frmAddCardAmountEdit"));
    setWindowTitle(u8("储值卡充值编辑"));
    auto* form = static_cast<QFormLayout*>(pnlBody->layout());
    auto* cardRow = new QWidget(pnlBody);
    auto* cardLayout = new QHBoxLayout(cardRow);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    // This edit is not bound to CardsCode: typing alone does not change the row, only ChooseCard
    // does. Its text therefore has to be set by hand wherever the row's card changes.
    suidbCardsCode = new QLineEdit(cardRow);
    suidbCardsCode->setObjectName(QStringLiteral("suidbCardsCode"));
    btnCard = new QPushButton(QStringLiteral("......."), cardRow);
    btnCard->setObjectName(QStringLiteral("btnCard"));
    // Otherwise Enter in another field could press this button and start the card choice.
    btnCard->setAutoDefault(false);
    cardLayout->addWidget(suidbCardsCode, 1);
    cardLayout->addWidget(btnCard);
    form->addRow(u8("卡编号"), cardRow);
    addDataControl(suidbCardsCode);
    addDataControl(btnCard);
    suidbEndAmount = addEdit(u8("上次卡余额"), "suidbEndAmount", QStringLiteral("EndAmount"));
    suidbAmount = addEdit(u8("充值金额"), "suidbAmount", QStringLiteral("Amount"));
    suidbOperator = addEdit(u8("经手人"), "suidbOperator", QStringLiteral("Operator"));
    suidbAddDate = addEdit(u8("充值日期"), "suidbAddDate", QStringLiteral("AddDate"));
    for (QLineEdit* shown : {suidbEndAmount, suidbOperator, suidbAddDate})
        dsBaseInfo->setControlReadOnly(shown, true);
    setCodeControl(suidbCardsCode);

    connect(btnCard, &QPushButton::clicked, this, &TfrmAddCardAmountEdit::ChooseCard);
    connect(suidbCardsCode, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the focus leaves the edit; the modified flag limits the
        // search to text the operator typed.
        if (suidbCardsCode->isModified() && !suidbCardsCode->text().trimmed().isEmpty())
            ChooseCard();
    });
    dtsBaseInfo.setAfterInsert([this](data::DataSet&) { startRow(); });
}

void TfrmAddCardAmountEdit::startRow()
{
    if (intEdit != 1)
        return;
    dtsBaseInfo.setValue(QStringLiteral("AddDate"), storedDay(GetServerTime(connection()).date()));
    dtsBaseInfo.setValue(QStringLiteral("Operator"), context().SessionUser.UserName);
}

void TfrmAddCardAmountEdit::IniForm()
{
    TfrmRootSet::IniForm();
    fltOldAmount = intEdit == 1 || dtsBaseInfo.isEmpty() ? Currency() : Currency::fromVariant(dtsBaseInfo.value(QStringLiteral("Amount")));
    suidbCardsCode->setText(dtsBaseInfo.isActive() && !dtsBaseInfo.isEmpty() ? dtsBaseInfo.value(QStringLiteral("CardsCode")).toString()
                                                                               : QString());
    suidbCardsCode->setModified(false);
}

void TfrmAddCardAmountEdit::ChooseCard()
{
    // Mode 3 and a closed set leave the card as it is.
    if (intEdit == 3 || !dtsBaseInfo.isActive())
        return;
    const QString typed = suidbCardsCode->text().trimmed();
    // Cleared before the search: if that opens a window and the edit loses the focus,
    // editingFinished finds the flag off and does not start a second search.
    suidbCardsCode->setModified(false);
    data::DataSet card;
    // Limits the choice to stored-value cards, the type for which the card dialog shows a balance.
    const QString storedValue = metadata::cond::textCompare(QStringLiteral("CardType"), metadata::Compare::Equal, u8(kStoredValueCard));
    if (lookups::PickCard(context(), QStringLiteral("CardsCode"), typed, storedValue, card, this)) {
        dtsBaseInfo.setValue(QStringLiteral("CardsCode"), card.value(QStringLiteral("CardsCode")));
        dtsBaseInfo.setValue(QStringLiteral("EndAmount"), Currency::fromVariant(card.value(QStringLiteral("Amount"))).toDouble());
    } else {
        // Without a picked card both fields are emptied, even if a card was chosen before, so
        // CheckInput refuses the top-up until one is found.
        dtsBaseInfo.setValue(QStringLiteral("CardsCode"), QVariant());
        dtsBaseInfo.setValue(QStringLiteral("EndAmount"), QVariant());
    }
    suidbCardsCode->setText(dtsBaseInfo.value(QStringLiteral("CardsCode")).toString());
    dsBaseInfo->refresh();
}

bool TfrmAddCardAmountEdit::CheckInput()
{
    forms::Validation checks;
    // Tests the row, not the text: a number that was typed but not picked does not count as a
    // card.
    checks.require([this] { return !IsBlank(dtsBaseInfo.value(QStringLiteral("CardsCode"))); }, suidbCardsCode, FieldRefusal("卡号", "不能为空"))
        .require([this] { return !IsBlank(dtsBaseInfo.value(QStringLiteral("Amount"))); }, suidbAmount, FieldRefusal("充值金额", "不能为空"));
    return checks.check();
}

void TfrmAddCardAmountEdit::SaveData()
{
    db::Connection& db = connection();
    db::Transaction transaction(db);
    // What the cards hold follows the top-up as stored, whatever this dialog saw when it opened.
    const std::optional<TopUp> before = intEdit == 1 ? std::nullopt : ReadStoredTopUp(db, strKeyValue);
    // The stored top-up has to be read above, before this writes over it. If the dialog opened
    // with 80, another workstation has since stored 100 and 120 is saved now, the same card gets
    // 20, not 40.
    TfrmRootSet::SaveData();
    const TopUp after{dtsBaseInfo.value(QStringLiteral("CardsCode")).toString(), Currency::fromVariant(dtsBaseInfo.value(QStringLiteral("Amount")))};
    ApplyTopUpChange(db, before, after);
    // Row and balance become final together; an exception above skips this and reaches the handler
    // in suibtSaveClick.
    transaction.commit();
    fltOldAmount = after.amount;
}

void TfrmAddCardAmountEdit::suibtSaveClick()
{
    if (!suibtSave->isEnabled())
        return;
    // Comes before the checks, because those read the values from the row and not from the
    // editors.
    commitPendingInput();
    if (!CheckInput())
        return;
    try {
        SaveData();
    } catch (const std::exception&) {
        ShowError(JoinPhrases({u8("充值"), u8("失败")}));
        // A save that failed after the row was posted leaves it in Browse; edit() opens it again
        // so the operator can correct it.
        if (dtsBaseInfo.isActive() && !dtsBaseInfo.isEmpty() && dtsBaseInfo.state() == data::DataSetState::Browse)
            dtsBaseInfo.edit();
        return;
    }
    ShowInfoBrief(JoinPhrases({u8("充值"), u8("成功")}));
    if (!suichkContinue->isChecked()) {
        accept();
        return;
    }
    if (!AddData())
        return;
    fltOldAmount = Currency();
    // The day and the operator are set afresh for the next top-up, with the server asked for its
    // day again.
    startRow();
    // The same card again: its balance now holds the top-up just saved.
    const QString code = dtsBaseInfo.value(QStringLiteral("CardsCode")).toString();
    // Read after the commit: a card with 50 that was just topped up by 100 now shows 150.
    if (!code.isEmpty())
        dtsBaseInfo.setValue(QStringLiteral("EndAmount"),
                             db::moneyFromDatabase(connection().scalar(QStringLiteral("SELECT Amount FROM QTCards WHERE CardsCode=?"), {code}))
                                 .toDouble());
    dsBaseInfo->refresh();
    suidbCardsCode->setText(dtsBaseInfo.value(QStringLiteral("CardsCode")).toString());
    suidbCardsCode->setFocus();
}

bool TfrmAddCardAmountEdit::FormKeyDown(QWidget* focused, QKeyEvent* key)
{
    // Enter searches even when the text is empty or unchanged, unlike editingFinished. Returning
    // true keeps the base from handling the key as well.
    if (focused == suidbCardsCode && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        ChooseCard();
        return true;
    }
    return TfrmRootSet::FormKeyDown(focused, key);
}

// ---------------------------------------------------------------------------------------------

TfrmVoucherEdit::TfrmVoucherEdit(const forms::FormContext& context, QWidget* owner)
    : TfrmRootSet(context, owner)
{
    setObjectName(QStringLiteral("frmVoucherEdit"));
    setWindowTitle(u8("购物券/礼券资料编辑"));
    auto* form = static_cast<QFormLayout*>(pnlBody->layout());
    suidbVoucherCode = addEdit(u8("礼券编号"), "suidbVoucherCode", QStringLiteral("VoucherCode"));
    suidbAmount = addEdit(u8("礼券面值"), "suidbAmount", QStringLiteral("Amount"));
    suidbBeginDate = dateEdit(pnlBody, "suidbBeginDate");
    form->addRow(u8("开始日期"), suidbBeginDate);
    suidbEndDate = dateEdit(pnlBody, "suidbEndDate");
    form->addRow(u8("有效日期"), suidbEndDate);
    for (const auto& [edit, field] : {std::pair{suidbBeginDate, "BeginDate"}, std::pair{suidbEndDate, "EndDate"}}) {
        addDataControl(edit);
        dsBaseInfo->bind(edit, QLatin1String(field));
    }
    suidbIsBack = new QCheckBox(u8("是否已回收"), pnlBody);
    suidbIsBack->setObjectName(QStringLiteral("suidbIsBack"));
    form->addRow(QString(), suidbIsBack);
    dsBaseInfo->bind(suidbIsBack, QStringLiteral("IsBack"), 1, 0);
    setCodeControl(suidbVoucherCode);
}

void TfrmVoucherEdit::IniForm()
{
    TfrmRootSet::IniForm();
    // A new voucher starts on display, valid from the server's day.
    if (intEdit == 1 && dtsBaseInfo.isActive() && dtsBaseInfo.isEmpty()) {
        // Reached only with an empty set, so no second row is added to one that is already there.
        dtsBaseInfo.append();
        dtsBaseInfo.setValue(QStringLiteral("BeginDate"), storedDay(GetServerTime(connection()).date()));
        dtsBaseInfo.setValue(QStringLiteral("IsBack"), 0);
        dsBaseInfo->refresh();
    }
}

bool TfrmVoucherEdit::CheckInput()
{
    forms::Validation checks;
    // Code and face value are tested as text on screen, the two days by parsing the row's values,
    // so a text that is no date counts as blank.
    checks.require(!suidbVoucherCode->text().trimmed().isEmpty(), suidbVoucherCode, Translate("编号不能为空"))
        .require(!suidbAmount->text().trimmed().isEmpty(), suidbAmount, FieldRefusal("面值", "不能为空"))
        .require([this] { return dayOf(dtsBaseInfo.value(QStringLiteral("BeginDate"))).isValid(); }, suidbBeginDate, FieldRefusal("开始日期", "不能为空"))
        .require([this] { return dayOf(dtsBaseInfo.value(QStringLiteral("EndDate"))).isValid(); }, suidbEndDate, FieldRefusal("有效日期", "不能为空"));
    return checks.check();
}

} // namespace lumora::retail
