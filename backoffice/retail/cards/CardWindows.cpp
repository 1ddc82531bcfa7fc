/*
 * Builds the back-office windows for cards, discount bands, top-ups and vouchers, plus the mobile
 * settings dialog, and makes them available by class name. The list declarations tie each list to
 * its query, table, key and edit dialog, and RegisterRetailCardWindows uses their class names as
 * keys for the window factories. A factory creates a window and, for cards and vouchers, hands
 * over the pending condition, which IniForm then consumes, so it has to be set before IniForm
 * runs. Writes go through helper functions; after a successful delete or batch, the changed tables
 * are announced. A failed write shows a message and announces nothing.
 */
#include "backoffice/retail/cards/CardWindows.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "backoffice/retail/cards/CardBalance.h"
#include "backoffice/retail/cards/CardDialogs.h"
#include "backoffice/retail/cards/Vouchers.h"
#include "backoffice/retail/setup/RetailSetup.h"
#include "backoffice/retail/setup/RetailTexts.h"
#include "backoffice/retail/setup/SetupDialogs.h"
#include "backoffice/retail/setup/SetupWindows.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "framework/forms/Validation.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/ConditionBuilder.h"
#include "framework/translation/Translate.h"
#include "masterdata/bases/EditDialogRegistry.h"
#include "masterdata/bases/RootSet.h"
#include "platform/db/DbError.h"
#include "platform/grid/DateEdit.h"
#include "platform/grid/FieldBinder.h"

namespace lumora::retail {

namespace {

QDateEdit* dateEdit(QWidget* parent, const char* objectName, const QDate& date)
{
    // The parent owns the editor through Qt's object tree, so callers keep a plain pointer and
    // never delete it.
    auto* edit = new grid::DateEdit(parent);
    edit->setDate(date);
    edit->setObjectName(QLatin1String(objectName));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return edit;
}

QLineEdit* lineEdit(QWidget* parent, const char* objectName, const QString& text = {})
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(objectName));
    return edit;
}

QPushButton* button(QWidget* parent, const char* objectName, const char* caption)
{
    auto* b = new QPushButton(u8(caption), parent);
    b->setObjectName(QLatin1String(objectName));
    // Push buttons inside a QDialog are auto-default unless told otherwise, so Enter in a text
    // field could press one of them. Turning this off keeps Enter from storing or cancelling by
    // accident.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The declaration is built on the first call and returned by reference afterwards, so the
// registration and the window constructor read the same object. The dialog class named here has to
// match the name registered with AddDialog.
const masterdata::ListDeclaration& CardList()
{
    static const masterdata::ListDeclaration list = RetailList("TfrmCardsInfo", "frmCardsInfo", "会员卡/储值卡资料", "SQLCards", "QTCards", "CardNo",
                                                               "TfrmCardsInfoEdit", "Fields:CardType,SalesType,Sex,IsStopName");
    return list;
}

const masterdata::ListDeclaration& CardDiscountList()
{
    static const masterdata::ListDeclaration list = RetailList("TfrmCardDiscount", "frmCardDiscount", "累计积分折扣率设置", "SQLCardDiscount",
                                                               "QTCardDiscount", "IntegralNo", "TfrmCardDiscountEdit", "");
    return list;
}

const masterdata::ListDeclaration& AddCardAmountList()
{
    static const masterdata::ListDeclaration list = RetailList("TfrmAddCardAmount", "frmAddCardAmount", "储值卡充值", "SQLQTAddCardAmount",
                                                               "QTADDCardAmount", "AddCardNo", "TfrmAddCardAmountEdit", "");
    return list;
}

const masterdata::ListDeclaration& VoucherList()
{
    static const masterdata::ListDeclaration list = RetailList("TfrmVoucherInfo", "frmVoucherInfo", "购物券/礼券资料", "SQLVoucherInfo", "QTVoucher",
                                                               "VoucherNo", "TfrmVoucherEdit", "Fields:BackStatus");
    return list;
}

const masterdata::SelectDeclaration& SelectCardsDeclaration()
{
    // The lambda runs once, on the first call, so the fields are filled before anyone can see the
    // declaration. The code and name fields are the two columns for which the card picker receives
    // the typed text.
    static const masterdata::SelectDeclaration declaration = [] {
        masterdata::SelectDeclaration d;
        d.className = QStringLiteral("TfrmSelectCards");
        d.caption = u8("选择会员卡/储值卡");
        d.dataNo = QStringLiteral("SQLSelectCards");
        d.table = QStringLiteral("QTCards");
        d.keyField = QStringLiteral("CardNo");
        d.codeField = QStringLiteral("CardsCode");
        d.nameField = QStringLiteral("HolderNAme");
        d.rightModuleNo = QStringLiteral("frmCardsInfo");
        d.dialogClass = QStringLiteral("TfrmCardsInfoEdit");
        return d;
    }();
    return declaration;
}

// ---------------------------------------------------------------------------------------------

TfrmCardsInfo::TfrmCardsInfo(const forms::FormContext& context, const masterdata::ListServices& services, QWidget* parent)
    : TfrmRootBaseInfo(context, CardList(), services, parent)
{
}

// Has to run after the factory has set strPendingQuery. The condition goes into strWhere before
// the base call, because the base class does the opening and would otherwise start without it.
void TfrmCardsInfo::IniForm()
{
    if (!strPendingQuery.isEmpty()) {
        // The pending text is joined on as SQL, so it must be a condition that can follow "And": a
        // pending text of CardType='X' gives 1=1 And CardType='X'.
        strWhere = QStringLiteral("1=1 And ") + strPendingQuery;
        strPendingQuery.clear();
    }
    TfrmRootBaseInfo::IniForm();
}

// ---------------------------------------------------------------------------------------------

TfrmAddCardAmount::TfrmAddCardAmount(const forms::FormContext& context, const masterdata::ListServices& services, QWidget* parent)
    : TfrmRootBaseInfo(context, AddCardAmountList(), services, parent)
{
}

// Deletes the current top-up after a confirmation. With no open data, no row or an empty key it
// returns silently, before any question is asked.
void TfrmAddCardAmount::bDeleteOrderExecute()
{
    if (!dtsBaseData.isActive() || dtsBaseData.isEmpty())
        return;
    const QString key = dtsBaseData.value(strBTableKey).toString();
    if (key.isEmpty())
        return;
    if (AskYesNo(JoinPhrases({Translate("【"), Translate("确实要删除该资料吗？"), Translate("】")})) != ui::MessageResultYes)
        return;
    // The row position is read before the delete, since both the success and the failure path
    // reopen the list and return to this place.
    const int position = dtsBaseData.recNo();
    try {
        DeleteTopUp(connection(), key);
    } catch (const std::exception& error) {
        // On failure the list is still reopened, so it shows what the database holds now, but no
        // log entry is written and no change is announced.
        ShowInfo(Translate("该记录可能已经发生业务关系！不能删除"), ErrorReason(error));
        reopenAtPosition(position);
        return;
    }
    WriteUserLog(context().SessionUser.UserNo, Translate("删除") + QLatin1Char(' ') + strModuleCName + key);
    AnnounceChange(strMTableName);
    // Deleting a top-up also changes the balance of its card, so the card table is announced along
    // with the list's own table.
    AnnounceChange(QStringLiteral("QTCards"));
    reopenAtPosition(position);
}

// ---------------------------------------------------------------------------------------------

TfrmVoucherInfo::TfrmVoucherInfo(const forms::FormContext& context, const masterdata::ListServices& services, QWidget* parent)
    : TfrmRootBaseInfo(context, VoucherList(), services, parent)
{
    bAllAddVoucher = new QAction(u8("批量生成礼券"), this);
    bAllAddVoucher->setObjectName(QStringLiteral("bAllAddVoucher"));
    // The action is inserted in front of bEdit, so bEdit and the toolbar must already exist; the
    // base constructor has run by this point.
    suitbHead->insertAction(bEdit, bAllAddVoucher);
    connect(bAllAddVoucher, &QAction::triggered, this, &TfrmVoucherInfo::bAllAddVoucherClick);
}

void TfrmVoucherInfo::IniForm()
{
    // Only whether the pending text is empty matters here. Its content is not used as a condition:
    // any non-empty text selects the WeChat mode with the fixed filter below.
    m_weChat = !strPendingQuery.isEmpty();
    if (m_weChat) {
        // COALESCE turns a missing IsWXTake into 0, so vouchers where it was never set stay out of
        // the WeChat list.
        strWhere = QStringLiteral("COALESCE(IsWXTake,0)=1");
        strPendingQuery.clear();
        setWindowTitle(u8("微信会员卡/优惠券"));
    }
    TfrmRootBaseInfo::IniForm();
    // Set after the base call, so the mode has the last word on whether these two actions are
    // shown.
    bAdd->setVisible(!m_weChat);
    bAllAddVoucher->setVisible(!m_weChat);
}

void TfrmVoucherInfo::bAllAddVoucherClick()
{
    // Hiding the action does not stop a direct call of this public method, so the mode is checked
    // here as well.
    if (m_weChat)
        return;
    TfrmAllAddVoucher batch(context(), this);
    batch.exec();
    // Runs whatever the result of the dialog, so the list is read again after a cancel too.
    RefreshList();
}

// ---------------------------------------------------------------------------------------------

TfrmAllAddVoucher::TfrmAllAddVoucher(const forms::FormContext& context, QWidget* parent)
    : TfrmRootDialog(context, parent)
{
    setObjectName(QStringLiteral("frmAllAddVoucher"));
    setWindowTitle(u8("批量生成礼券"));
    const QDate today = QDate::currentDate();
    edtStartCode = lineEdit(this, "edtStartCode");
    // The starting 0 for count and face value fails the checks in btnOKClick, so both have to be
    // filled in before vouchers can be generated.
    edtCount = lineEdit(this, "edtCount", QStringLiteral("0"));
    edtAmount = lineEdit(this, "edtAmount", QStringLiteral("0"));
    dtpBeginDate = dateEdit(this, "dtpBeginDate", today);
    dtpEndDate = dateEdit(this, "dtpEndDate", today);
    auto* form = new QFormLayout;
    form->addRow(u8("起始号码"), edtStartCode);
    form->addRow(u8("张数"), edtCount);
    form->addRow(u8("面值金额"), edtAmount);
    form->addRow(u8("开始日期"), dtpBeginDate);
    form->addRow(u8("有效日期"), dtpEndDate);
    btnOK = button(this, "btnOK", "确定");
    btnCancel = button(this, "btnCancel", "取消");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TfrmAllAddVoucher::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmAllAddVoucher::btnOKClick()
{
    const QString start = edtStartCode->text().trimmed();
    // toInt gives 0 for text that is not a whole number, so "abc" and "1.5" both end as 0 and are
    // refused by the check for more than 0. The amount below works the same way for text that is
    // no number.
    const int count = edtCount->text().trimmed().toInt();
    const double amount = edtAmount->text().trimmed().toDouble();
    // Each check names the field it belongs to and the refusal text. The last two are passed as
    // functions because they have to work on the start number itself: it must split into a voucher
    // number, and the code list for the given count must not come back empty. They stand after the
    // simple checks, which cover an empty start number and a count of 0.
    forms::Validation checks;
    checks.require(!start.isEmpty(), edtStartCode, FieldRefusal("起始号码", "不能为空"))
        .require(!start.startsWith(QLatin1Char('0')), edtStartCode, FieldRefusal("起始号码", "不能以0开头"))
        .require(count > 0, edtCount, FieldRefusal("数量", "必须大于0"))
        .require(amount > 0, edtAmount, FieldRefusal("面值", "必须大于0"))
        .require(dtpBeginDate->date().isValid(), dtpBeginDate, FieldRefusal("开始日期", "不能为空"))
        .require(dtpEndDate->date().isValid(), dtpEndDate, FieldRefusal("有效日期", "不能为空"))
        .require([&] { return SplitVoucherNumber(start).has_value(); }, edtStartCode, FieldRefusal("起始号码", "必须以数字结尾"))
        .require([&] { return !VoucherCodes(start, count).isEmpty(); }, edtStartCode, FieldRefusal("起始号码", "数字太大"));
    if (!checks.check())
        return;
    try {
        // The amount is converted from double to Currency only here, after it has been checked to
        // be above 0.
        GenerateVouchers(connection(), context().AccountOptions,
                         {start, count, Currency::fromDouble(amount), dtpBeginDate->date(), dtpEndDate->date()});
    } catch (const std::exception& error) {
        // A failure leaves the dialog open with its input intact, so the user can change the start
        // number or count and try again.
        const masterdata::SaveFailure failure = masterdata::DescribeSaveFailure(error);
        ShowError(failure.title, failure.detail);
        return;
    }
    // Announced only once the vouchers are stored, and before the dialog closes.
    AnnounceChange(QStringLiteral("QTVoucher"));
    accept();
}

// ---------------------------------------------------------------------------------------------

TfrmMobileSet::TfrmMobileSet(const forms::FormContext& context, QWidget* parent)
    : TfrmRootDialog(context, parent)
{
    setObjectName(QStringLiteral("frmMobileSet"));
    setWindowTitle(u8("手机端参数设置"));
    dtsMobile.setObjectName(QStringLiteral("dtsMobile"));
    // The binder works on dtsMobile and has to exist before the bind calls below. It serves the
    // two number fields and the check box; the radio buttons are handled by addChoice and
    // showChoices instead.
    dsMobile = new grid::FieldBinder(&dtsMobile, this);

    auto* reports = new QGroupBox(u8("手机报表默认设置"), this);
    reports->setObjectName(QStringLiteral("gbReports"));
    auto* reportForm = new QFormLayout(reports);
    suidbRptLines = lineEdit(reports, "suidbRptLines");
    reportForm->addRow(u8("报表显示查询行数"), suidbRptLines);
    suidbAddGoodsCount = lineEdit(reports, "suidbAddGoodsCount");
    reportForm->addRow(u8("添加商品查询行数"), suidbAddGoodsCount);
    dsMobile->bind(suidbRptLines, QStringLiteral("RptLines"));
    dsMobile->bind(suidbAddGoodsCount, QStringLiteral("AddGoodsCount"));

    auto* charts = new QGroupBox(u8("手机图表统计设置"), this);
    charts->setObjectName(QStringLiteral("gbCharts"));
    auto* chartForm = new QFormLayout(charts);
    suidbChart3D = new QCheckBox(QStringLiteral("2D"), charts);
    suidbChart3D->setObjectName(QStringLiteral("suidbChart3D"));
    dsMobile->bind(suidbChart3D, QStringLiteral("Chart3D"), QStringLiteral("1"), QStringLiteral("0"));
    chartForm->addRow(QString(), suidbChart3D);
    // Creates two radio buttons and assigns them to the members passed by reference. Each pair
    // gets its own row widget as parent, because Qt makes radio buttons with the same parent
    // exclude each other; with charts as the common parent, only one of the six could be checked.
    const auto pair = [charts, chartForm](const char* caption, QRadioButton*& zero, const char* zeroName, const char* zeroCaption,
                                          QRadioButton*& one, const char* oneName, const char* oneCaption) {
        auto* row = new QWidget(charts);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        zero = new QRadioButton(u8(zeroCaption), row);
        zero->setObjectName(QLatin1String(zeroName));
        one = new QRadioButton(u8(oneCaption), row);
        one->setObjectName(QLatin1String(oneName));
        layout->addWidget(zero);
        layout->addWidget(one);
        layout->addStretch();
        chartForm->addRow(u8(caption), row);
    };
    pair("默认日期汇总方式", rbByDay, "rbByDay", "按日期汇总", rbByMonth, "rbByMonth", "按月汇总");
    pair("图表默认汇总方式", rbByAmount, "rbByAmount", "按金额汇总", rbByQuantity, "rbByQuantity", "按数量汇总");
    pair("图表默认显示方式", rbLine, "rbLine", "线状图", rbBar, "rbBar", "柱状图");
    // These calls must follow the pair calls, which set the button pointers. The order of the
    // arguments decides the stored value: the first button stands for 0, the second for 1.
    addChoice(rbByDay, rbByMonth, QStringLiteral("ChartMonth"));
    addChoice(rbByAmount, rbByQuantity, QStringLiteral("ChartQuantityTotal"));
    addChoice(rbLine, rbBar, QStringLiteral("ChartBar"));

    btnOK = button(this, "btnOK", "确定");
    btnCancel = button(this, "btnCancel", "取消");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(reports);
    layout->addWidget(charts);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TfrmMobileSet::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Remembers the pair for showChoices and writes a click straight into the row: clicking rbByMonth
// sets ChartMonth to 1, clicking rbByDay sets it to 0.
void TfrmMobileSet::addChoice(QRadioButton* zero, QRadioButton* one, const QString& field)
{
    m_choices.append({zero, one, field});
    for (QRadioButton* button : {zero, one}) {
        // Uses clicked rather than toggled, because setChecked in showChoices does not emit
        // clicked. Showing the stored values therefore never writes them back to the row.
        connect(button, &QRadioButton::clicked, this, [this, one, button, field] {
            if (dtsMobile.isActive())
                dtsMobile.setValue(field, button == one ? 1 : 0);
        });
    }
}

// Checks the button matching each stored value. Anything other than 1, an empty field included,
// selects the button for 0, so each pair has one button checked.
void TfrmMobileSet::showChoices()
{
    for (const auto& [zero, one, field] : m_choices)
        (dtsMobile.value(field).toInt() == 1 ? one : zero)->setChecked(true);
}

void TfrmMobileSet::IniForm()
{
    TfrmRootDialog::IniForm();
    try {
        // When no settings row could be opened, a new one is appended with 0 for the chart fields,
        // so the dialog has a row to edit. The two line counts are left unset for the user to fill
        // in, and StoreSettingsRow is called only on OK.
        if (!OpenSettingsRow(connection(), QStringLiteral("MB_SysSet"), dtsMobile)) {
            dtsMobile.append();
            dtsMobile.setValue(QStringLiteral("Chart3D"), QStringLiteral("0"));
            for (const auto& [zero, one, field] : m_choices)
                dtsMobile.setValue(field, 0);
        }
    } catch (const std::exception& error) {
        // Returns before the controls are filled, so they are not refreshed from a row that failed
        // to open.
        ShowError(JoinPhrases({Translate("打开数据"), Translate("失败")}) + Translate("！"), ErrorReason(error));
        return;
    }
    // Fills the bound controls from the row; the radio buttons are outside the binder and need the
    // separate call after it.
    dsMobile->refresh();
    showChoices();
}

void TfrmMobileSet::btnOKClick()
{
    // Without an open row there is nothing to store, so OK does nothing and the dialog stays open
    // until it is cancelled.
    if (!dtsMobile.isActive())
        return;
    // Has to come before the store, so that a value still being typed reaches the row and is saved
    // with it.
    commitPendingInput();
    try {
        StoreSettingsRow(connection(), QStringLiteral("MB_SysSet"), dtsMobile);
    } catch (const std::exception& error) {
        ShowError(Translate("保存失败"), ErrorReason(error));
        return;
    }
    accept();
}

// ---------------------------------------------------------------------------------------------

namespace {

// Registers a factory that creates the dialog for its owner. Dialog needs a constructor taking the
// form context and the owner, and the class name must be the one used in the list and picker
// declarations.
template <typename Dialog>
void AddDialog(masterdata::EditDialogRegistry& dialogs, const char* className)
{
    dialogs.registerDialog(QLatin1String(className),
                           [](const forms::FormContext& context, QWidget* owner) { return new Dialog(context, owner); });
}

} // namespace

// The factories keep references to registry and services, so both must outlive every window opened
// through them. The form context is requested when a window is opened, not at registration.
void RegisterRetailCardWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    masterdata::EditDialogRegistry& dialogs = masterdata::SessionEditDialogs();
    AddDialog<TfrmCardsInfoEdit>(dialogs, "TfrmCardsInfoEdit");
    AddDialog<TfrmCardDiscountEdit>(dialogs, "TfrmCardDiscountEdit");
    AddDialog<TfrmAddCardAmountEdit>(dialogs, "TfrmAddCardAmountEdit");
    AddDialog<TfrmVoucherEdit>(dialogs, "TfrmVoucherEdit");
    masterdata::ListServices lists;
    lists.dialogs = &dialogs;
    // Lets a list ask whether a window class has a factory. The question is answered at the time
    // of the call, so windows registered later are found too.
    lists.windowBuilt = [&registry](const QString& windowClass) { return registry.hasFactory(windowClass); };
    // The factory captures its own copy of lists, so the local variable may go out of scope. The
    // pending condition is set right after construction, ahead of IniForm.
    registry.registerWindow(CardList().className, [&services, lists](QWidget* owner, const windows::WindowRequest& request) {
        auto* list = new TfrmCardsInfo(services.formContext(), lists, owner);
        list->strPendingQuery = request.strPendingQuery;
        return list;
    });
    // The discount bands need no behaviour of their own, so the base list class is used directly
    // with their declaration.
    registry.registerWindow(CardDiscountList().className, [&services, lists](QWidget* owner, const windows::WindowRequest&) {
        return new masterdata::TfrmRootBaseInfo(services.formContext(), CardDiscountList(), lists, owner);
    });
    registry.registerWindow(AddCardAmountList().className, [&services, lists](QWidget* owner, const windows::WindowRequest&) {
        return new TfrmAddCardAmount(services.formContext(), lists, owner);
    });
    registry.registerWindow(VoucherList().className, [&services, lists](QWidget* owner, const windows::WindowRequest& request) {
        auto* list = new TfrmVoucherInfo(services.formContext(), lists, owner);
        list->strPendingQuery = request.strPendingQuery;
        return list;
    });
    registry.registerWindow(QStringLiteral("TfrmMobileSet"), [&services](QWidget* owner, const windows::WindowRequest&) {
        return new TfrmMobileSet(services.formContext(), owner);
    });
    // Pickers are optional in the session services; without them the windows are registered all
    // the same.
    if (services.pickers) {
        services.pickers->registerPicker(windows::PickerKind::Card, [&services](QWidget* owner, const QString& typed, const QString& condition) {
            masterdata::TfrmSelect picker(services.formContext(), SelectCardsDeclaration(), owner);
            // The typed text is given as both code and name, so the user may have entered either a
            // card number or a holder's name. The caller's condition is passed on separately.
            picker.strCodeFieldValue = typed;
            picker.strNameFieldValue = typed;
            picker.strWhereSelect = condition;
            picker.exec();
            // The result is taken after the modal dialog has closed and before the local picker is
            // destroyed.
            return picker.picked();
        });
    }
}

} // namespace lumora::retail
