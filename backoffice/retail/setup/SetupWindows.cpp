/*
 * Builds the retail setup windows of the back office: the lists of shops, counters and cashiers,
 * two pickers, and the dialog for receipt and points settings. Lists and pickers are mostly data:
 * declarations kept in function-local statics and handed to shared list and picker classes, while
 * the cashier list has its own class because its delete differs. RegisterRetailSetupWindows ties
 * the parts together by entering the edit dialogs under the class names the declarations carry,
 * then the factories that build a window or picker on request. The settings dialog edits one row
 * through a field binder: the constructor binds, IniForm loads, suibtSaveClick stores.
 */
#include "backoffice/retail/setup/SetupWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "backoffice/retail/setup/RetailSetup.h"
#include "backoffice/retail/setup/RetailTexts.h"
#include "backoffice/retail/setup/SetupDialogs.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "masterdata/bases/EditDialogRegistry.h"
#include "platform/db/DbError.h"
#include "platform/grid/FieldBinder.h"

namespace lumora::retail {

namespace {

// The nine parameters share one type, so swapped arguments still compile; the order is class,
// caption, data number, table, key, code, name, right module, dialog. The caption alone goes
// through u8, because it holds Chinese text; the others must stay Latin-1.
masterdata::SelectDeclaration Picker(const char* className, const char* caption, const char* dataNo, const char* table, const char* key,
                                     const char* code, const char* name, const char* rightModule, const char* dialog)
{
    masterdata::SelectDeclaration d;
    d.className = QLatin1String(className);
    d.caption = u8(caption);
    d.dataNo = QLatin1String(dataNo);
    d.table = QLatin1String(table);
    d.keyField = QLatin1String(key);
    d.codeField = QLatin1String(code);
    d.nameField = QLatin1String(name);
    // Both pickers pass the form name of the matching list here, such as frmShopInfo, so renaming
    // that form means changing two places.
    d.rightModuleNo = QLatin1String(rightModule);
    d.dialogClass = QLatin1String(dialog);
    return d;
}

} // namespace

// Takes the same kind of positional strings as Picker. The dialog class must be a name that
// AddDialog registers, since the list refers to its edit dialog by this text alone.
masterdata::ListDeclaration RetailList(const char* className, const char* formName, const char* caption, const char* dataNo,
                                       const char* table, const char* key, const char* dialogClass, const char* translations)
{
    masterdata::ListDeclaration list;
    list.className = QLatin1String(className);
    list.formName = QLatin1String(formName);
    list.caption = u8(caption);
    list.dataNo = QLatin1String(dataNo);
    list.table = QLatin1String(table);
    list.key = QLatin1String(key);
    list.dialogClass = QLatin1String(dialogClass);
    const QString declared = QLatin1String(translations);
    // An empty text adds no entry. Otherwise the first colon divides it: "Fields:RegistFlag" has
    // its colon at index 6, giving "Fields" on the left and a list with the one name "RegistFlag"
    // from index 7 on; a comma would start another name.
    if (!declared.isEmpty()) {
        const qsizetype colon = declared.indexOf(QLatin1Char(':'));
        list.translations.append({declared.left(colon), declared.mid(colon + 1).split(QLatin1Char(','))});
    }
    return list;
}

const masterdata::ListDeclaration& ShopList()
{
    // Built on the first call and alive until the program ends. RegisterRetailSetupWindows keeps
    // the address of this object in a window factory, so it can't become a local or a returned
    // copy.
    static const masterdata::ListDeclaration list = RetailList("TfrmShopInfo", "frmShopInfo", "零售店资料", "SQLShopInfo", "QTShop", "ShopNo",
                                                               "TfrmShopInfoEdit", "Fields:RegistFlag");
    return list;
}

const masterdata::ListDeclaration& ShopTemList()
{
    static const masterdata::ListDeclaration list = RetailList("TfrmShopTemInfo", "frmShopTemInfo", "柜组资料", "SQLShopTemInfo", "QTShopTem",
                                                               "ShopTemNo", "TfrmShopTemEdit", "");
    return list;
}

const masterdata::ListDeclaration& CashierList()
{
    static const masterdata::ListDeclaration list = RetailList("TfrmCashierInfo", "frmCashierInfo", "收银员资料", "SQLCashier", "QTCashier",
                                                               "CashierNo", "TfrmCashierEdit", "Fields:PremiumTypeName");
    return list;
}

const masterdata::SelectDeclaration& SelectQTShopDeclaration()
{
    static const masterdata::SelectDeclaration d = Picker("TfrmSelectQTShop", "选择零售店", "SQLSelectQTShop", "QTShop", "ShopNo", "ShopCode",
                                                          "ShopNAme", "frmShopInfo", "TfrmShopInfoEdit");
    return d;
}

const masterdata::SelectDeclaration& SelectCashierDeclaration()
{
    // The dialog class at the end is the one CashierList names too, so list and picker lead to the
    // same edit dialog.
    static const masterdata::SelectDeclaration d = Picker("TfrmSelectCashier", "选择收银员", "SQLSelectCashier", "QTCashier", "CashierNo",
                                                          "CashierCode", "CashierName", "frmCashierInfo", "TfrmCashierEdit");
    return d;
}

// ---------------------------------------------------------------------------------------------

TfrmCashierInfo::TfrmCashierInfo(const forms::FormContext& context, const masterdata::ListServices& services, QWidget* parent)
    : TfrmRootBaseInfo(context, CashierList(), services, parent)
{
}

// Every exit before DeleteCashier leaves the database untouched. From there on both outcomes
// reopen the list, but only success writes the log and announces the change.
void TfrmCashierInfo::bDeleteOrderExecute()
{
    if (!dtsBaseData.isActive() || dtsBaseData.isEmpty())
        return;
    const QString key = dtsBaseData.value(strBTableKey).toString();
    if (key.isEmpty())
        return;
    // The field is looked up rather than read directly because the result may lack it; without the
    // column, or with a value other than 1, the delete goes on to the question.
    if (const data::Field* system = dtsBaseData.findField(QStringLiteral("SysFlag")); system && system->value().toInt() == 1) {
        ShowError(Translate("系统默认，不能删除"));
        return;
    }
    if (AskYesNo(JoinPhrases({Translate("【"), Translate("确实要删除该资料吗？"), Translate("】")})) != ui::MessageResultYes)
        return;
    // Remembered before the delete, since both paths below reopen the list and need the old row
    // number to return to.
    const int position = dtsBaseData.recNo();
    try {
        DeleteCashier(connection(), key);
    } catch (const std::exception& error) {
        // The handler takes any exception, so the cast finds out whether the database refused
        // because of a foreign key. In that case the message already says it all and the detail
        // stays empty; any other error adds its own reason.
        const auto* dbError = dynamic_cast<const db::DbException*>(&error);
        const bool inUse = dbError && dbError->kind() == db::DbErrorKind::ForeignKeyViolation;
        ShowInfo(Translate("该记录可能已经发生业务关系！不能删除"), inUse ? QString() : ErrorReason(error));
        reopenAtPosition(position);
        return;
    }
    // Runs only after DeleteCashier returned without throwing. It stands outside the try block, so
    // an error while logging isn't reported as a refused delete.
    WriteUserLog(context().SessionUser.UserNo, Translate("删除") + QLatin1Char(' ') + strModuleCName + key);
    AnnounceChange(strMTableName);
    reopenAtPosition(position);
}

// ---------------------------------------------------------------------------------------------

TfrmSHOPSysSet::TfrmSHOPSysSet(const forms::FormContext& context, QWidget* parent)
    : TfrmRootDialog(context, parent)
{
    setObjectName(QStringLiteral("frmSHOPSysSet"));
    setWindowTitle(u8("零售店设置"));
    resize(520, 460);
    dtsSysSet.setObjectName(QStringLiteral("dtsSysSet"));
    // Must exist before the first field is made: the edit lambda and option() both bind through
    // it.
    dsSysSet = new grid::FieldBinder(&dtsSysSet, this);

    auto* content = new QGroupBox(u8("打印内容"), this);
    content->setObjectName(QStringLiteral("gbPrintContent"));
    auto* contentForm = new QFormLayout(content);
    // Creates, names, places and binds a line edit in one step, so that no field is left unbound.
    // The last argument is the column of the settings row, the first text only the object name.
    const auto edit = [this](QFormLayout* form, QWidget* parent, const char* objectName, const char* caption, const char* field) {
        auto* line = new QLineEdit(parent);
        line->setObjectName(QLatin1String(objectName));
        form->addRow(u8(caption), line);
        dsSysSet->bind(line, QLatin1String(field));
        return line;
    };
    suidbHeader = edit(contentForm, content, "suidbHeader", "报表标题", "Header");
    suidbHeaderExplain = edit(contentForm, content, "suidbHeaderExplain", "附属说明", "HeaderExplain");
    suidbFooterExplain = edit(contentForm, content, "suidbFooterExplain", "附属脚注", "FooterExplain");
    suidbFooter = edit(contentForm, content, "suidbFooter", "报表脚注", "Footer");
    // Bound here but still without items; IniForm fills them in before the row is shown.
    suidbPrintContent = new QComboBox(content);
    suidbPrintContent->setObjectName(QStringLiteral("suidbPrintContent"));
    contentForm->addRow(u8("小票内容"), suidbPrintContent);
    dsSysSet->bind(suidbPrintContent, QStringLiteral("PrintContent"));

    auto* options = new QGroupBox(u8("打印选项"), this);
    options->setObjectName(QStringLiteral("gbPrintOptions"));
    auto* optionRows = new QHBoxLayout(options);
    // The boxes aren't kept in members: after this loop they are reached through the binder or by
    // object name.
    for (const auto& [name, caption, field] : {std::tuple{"suidbPrintDiscount", "打印折扣", "PrintDiscount"},
                                                std::tuple{"suidbPrintCardNo", "打印会员卡号", "PrintCardNo"},
                                                std::tuple{"suidbPrintOrderNo", "打印流水号", "PrintOrderNo"},
                                                std::tuple{"suidbPrintDisAmount", "打印优惠金额", "PrintDisAmount"},
                                                std::tuple{"suidbPrintPOSEmployee", "打印导购员", "PrintPOSEmployee"}})
        optionRows->addWidget(option(options, name, caption, field));

    auto* other = new QGroupBox(u8("其他设置"), this);
    other->setObjectName(QStringLiteral("gbOther"));
    auto* otherForm = new QFormLayout(other);
    suidbAmountPoint = edit(otherForm, other, "suidbAmountPoint", "金额小数位数", "AmountPoint");
    suidbPerJFAmount = edit(otherForm, other, "suidbPerJFAmount", "每一积分金额", "PerJFAmount");
    for (const auto& [name, caption, field] : {std::tuple{"suidbSPNotDiscount", "促销商品不积分", "SPNotDiscount"},
                                                std::tuple{"suidbVIPNotDiscount", "会员价销售不积分", "VIPNotDiscount"},
                                                std::tuple{"suidbVoucher", "礼券消费必须输编号", "Voucher"}})
        otherForm->addRow(QString(), option(other, name, caption, field));

    suibtSave = new QPushButton(u8("保存"), this);
    suibtSave->setObjectName(QStringLiteral("suibtSave"));
    // Push buttons in a QDialog are auto-default, so Enter in a line edit would click one of them.
    // Switching it off for both buttons keeps Enter from saving or closing half-finished input.
    suibtSave->setAutoDefault(false);
    suibtCancel = new QPushButton(u8("取消"), this);
    suibtCancel->setObjectName(QStringLiteral("suibtCancel"));
    suibtCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(suibtSave);
    buttons->addWidget(suibtCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(content);
    layout->addWidget(options);
    layout->addWidget(other);
    layout->addLayout(buttons);
    connect(suibtSave, &QPushButton::clicked, this, &TfrmSHOPSysSet::suibtSaveClick);
    // Goes straight to reject, so edits already bound into dtsSysSet never reach StoreSettingsRow.
    connect(suibtCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Order and wording both matter. The first entry becomes the value of a new row, and a changed
// text would no longer match rows stored with the old one.
QStringList TfrmSHOPSysSet::PrintContents()
{
    return {u8("品名+数量+单价+金额"), u8("代码+数量+单价+金额"), u8("条码+数量+单价+金额")};
}

// Stores "1" for ticked and "0" for unticked; IniForm writes the same "0" when it starts a new
// row.
QCheckBox* TfrmSHOPSysSet::option(QWidget* parent, const char* objectName, const char* caption, const char* field)
{
    auto* box = new QCheckBox(u8(caption), parent);
    box->setObjectName(QLatin1String(objectName));
    dsSysSet->bind(box, QLatin1String(field), QStringLiteral("1"), QStringLiteral("0"));
    return box;
}

// The order counts: the layouts go into the drop-down first, then the row is opened, and refresh
// comes last so that the stored layout finds its item.
void TfrmSHOPSysSet::IniForm()
{
    TfrmRootDialog::IniForm();
    // Keeps a second call from listing each layout twice.
    suidbPrintContent->clear();
    // The operator sees the translation, while the item data keeps the untranslated text, so the
    // stored value doesn't depend on the language.
    for (const QString& layout : PrintContents())
        suidbPrintContent->addItem(Translate(layout), layout);
    try {
        // False means there is no settings row yet. The appended one exists only in the data set
        // until suibtSaveClick stores it, so cancelling leaves the table as it was.
        if (!OpenSettingsRow(connection(), QStringLiteral("QTSysSet"), dtsSysSet)) {
            // The first save creates the row: the first layout, every option off.
            dtsSysSet.append();
            dtsSysSet.setValue(QStringLiteral("PrintContent"), PrintContents().first());
            // These names repeat the fields the constructor binds to check boxes. A new option
            // belongs in both places, or it starts unset in a new row.
            for (const char* flag : {"PrintDiscount", "PrintCardNo", "PrintOrderNo", "PrintDisAmount", "PrintPOSEmployee", "SPNotDiscount",
                                     "VIPNotDiscount", "Voucher"})
                dtsSysSet.setValue(QLatin1String(flag), QStringLiteral("0"));
        }
    } catch (const std::exception& error) {
        ShowError(JoinPhrases({Translate("打开数据"), Translate("失败")}) + Translate("！"), ErrorReason(error));
    }
    dsSysSet->refresh();
}

void TfrmSHOPSysSet::suibtSaveClick()
{
    // Covers an IniForm that failed to open the row: without an active data set there is nothing
    // to store, and the dialog stays open.
    if (!dtsSysSet.isActive())
        return;
    // Has to precede the check and the store, which read the data set and not the controls; a
    // value still being typed would otherwise be missed.
    commitPendingInput();
    if (dtsSysSet.value(QStringLiteral("PrintContent")).toString().isEmpty()) {
        ShowInfo(TranslatePieces({QStringLiteral("请选择"), QStringLiteral("【"), QStringLiteral("打印内容"), QStringLiteral("】")}));
        suidbPrintContent->setFocus();
        return;
    }
    try {
        StoreSettingsRow(connection(), QStringLiteral("QTSysSet"), dtsSysSet);
    } catch (const std::exception& error) {
        // The dialog stays open with the input intact, so the operator can try again or cancel.
        ShowError(Translate("保存失败"), ErrorReason(error));
        return;
    }
    accept();
}

// ---------------------------------------------------------------------------------------------

namespace {

// Runs the picker modally and answers with what was picked, or an empty optional. The result of
// exec() is not used; picked() alone decides.
std::optional<windows::PickedValue> RunPicker(const masterdata::SelectDeclaration& declaration, const forms::FormContext& context,
                                              QWidget* owner, const QString& typed, const QString& condition)
{
    masterdata::TfrmSelect picker(context, declaration, owner);
    // The typed text may be a code or a name, so it is offered as both. These members are set
    // before exec(), while the picker isn't yet running.
    picker.strCodeFieldValue = typed;
    picker.strNameFieldValue = typed;
    picker.strWhereSelect = condition;
    picker.exec();
    return picker.picked();
}

// Turns a dialog type into a factory under a text name, because the declarations know their
// dialogs by name only. Dialog needs a constructor taking a context and an owner.
template <typename Dialog>
void AddDialog(masterdata::EditDialogRegistry& dialogs, const char* className)
{
    dialogs.registerDialog(QLatin1String(className),
                           [](const forms::FormContext& context, QWidget* owner) { return new Dialog(context, owner); });
}

} // namespace

// The stored factories hold registry and services by reference, so both must outlive every window
// or picker opened through them.
void RegisterRetailSetupWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    masterdata::EditDialogRegistry& dialogs = masterdata::SessionEditDialogs();
    AddDialog<TfrmShopInfoEdit>(dialogs, "TfrmShopInfoEdit");
    AddDialog<TfrmShopTemEdit>(dialogs, "TfrmShopTemEdit");
    AddDialog<TfrmCashierEdit>(dialogs, "TfrmCashierEdit");
    masterdata::ListServices lists;
    lists.dialogs = &dialogs;
    // Asks the registry at the time of the call, so a window registered after this function has
    // run counts as well.
    lists.windowBuilt = [&registry](const QString& windowClass) { return registry.hasFactory(windowClass); };
    for (const masterdata::ListDeclaration* list : {&ShopList(), &ShopTemList()}) {
        // The pointer list refers to a static declaration, and lists is copied because the local
        // ends with this function. The form context is fetched when a window opens, not at
        // registration.
        registry.registerWindow(list->className, [&services, list, lists](QWidget* owner, const windows::WindowRequest&) {
            return new masterdata::TfrmRootBaseInfo(services.formContext(), *list, lists, owner);
        });
    }
    // Registered apart from the loop because the generic list class would lack the cashier's own
    // delete.
    registry.registerWindow(CashierList().className, [&services, lists](QWidget* owner, const windows::WindowRequest&) {
        return new TfrmCashierInfo(services.formContext(), lists, owner);
    });
    registry.registerWindow(QStringLiteral("TfrmSHOPSysSet"), [&services](QWidget* owner, const windows::WindowRequest&) {
        return new TfrmSHOPSysSet(services.formContext(), owner);
    });
    // Pickers are optional in the session services; without them the windows are still registered.
    if (services.pickers) {
        services.pickers->registerPicker(windows::PickerKind::Shop, [&services](QWidget* owner, const QString& typed, const QString& condition) {
            return RunPicker(SelectQTShopDeclaration(), services.formContext(), owner, typed, condition);
        });
        services.pickers->registerPicker(windows::PickerKind::Cashier,
                                         [&services](QWidget* owner, const QString& typed, const QString& condition) {
                                             return RunPicker(SelectCashierDeclaration(), services.formContext(), owner, typed, condition);
                                         });
    }
}

} // namespace lumora::retail
