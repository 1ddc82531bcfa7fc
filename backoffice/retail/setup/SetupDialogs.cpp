/*
 * Builds the edit dialogs for shops, counter groups and cashiers on top of TfrmRootSet. Each
 * constructor adds controls and binds them to columns of dtsBaseInfo through dsBaseInfo; IniForm
 * then fills the drop-downs and refreshes the display, and CheckInput refuses incomplete rows and,
 * for shops and cashiers, fills in defaults. The shop and cashier dialogs can open another dialog
 * to add a missing warehouse or shop and select it at once. The cashier's rights lie outside the
 * bound row, so they are loaded and saved separately.
 */
#include "backoffice/retail/setup/SetupDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>

#include "backoffice/retail/setup/RetailSetup.h"
#include "backoffice/retail/setup/RetailTexts.h"
#include "framework/forms/Validation.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/translation/Translate.h"
#include "masterdata/places/StoreEdit.h"
#include "platform/grid/FieldBinder.h"

namespace lumora::retail {

namespace {

// A drop-down and a "新增" button beside it, as one row of the dialog's form.
QWidget* choiceRow(QWidget* parent, QComboBox* combo, QPushButton* button)
{
    // The button is optional; with a null one the drop-down fills the row alone.
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(combo, 1);
    if (button)
        layout->addWidget(button);
    return row;
}

QComboBox* choiceBox(QWidget* parent, const char* objectName)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(objectName));
    return combo;
}

QPushButton* addButton(QWidget* parent, const char* objectName)
{
    auto* button = new QPushButton(u8("新增"), parent);
    button->setObjectName(QLatin1String(objectName));
    // Push buttons in a dialog are auto-default, so without this the Enter key could open the add
    // dialog.
    button->setAutoDefault(false);
    return button;
}

// Runs a master-data dialog in add mode on the table with the template of its data number; the
// key of the row it saved last, empty when it saved none.
QString AddThrough(masterdata::TfrmRootSet& dialog, const QString& table, const QString& key, const QString& dataNo)
{
    // Mode 1 adds a row, and the empty key keeps an earlier row from being taken for the new one.
    // The caller supplies the dialog already built, with its own connection.
    dialog.strTableName = table;
    dialog.strTableKey = key;
    dialog.strBaseSQL = metadata::OpenModuleSql(dialog.connection(), dataNo);
    dialog.strKeyValue.clear();
    dialog.intEdit = 1;
    // The key is read when the save is announced: "continue" clears it for the next row.
    QString saved;
    // Each announced save overwrites the last, so after several rows in one sitting the caller
    // gets the newest. Closing the dialog without a save leaves the result empty.
    QObject::connect(&dialog, &masterdata::TfrmRootSet::baseInfoRefresh, &dialog, [&saved, &dialog] { saved = dialog.strKeyValue; });
    dialog.exec();
    return saved;
}

} // namespace

// Field name and phrase are translated apart, so one phrase such as "不能为空" serves many fields.
QString FieldRefusal(const char* field, const char* rest)
{
    return JoinPhrases({Translate("【"), Translate(field), Translate("】"), Translate(rest)});
}

// The SQL must give the key first and the text to show second; the key becomes the item's data.
// Clearing avoids doubled entries on a refill but loses the selection, which is why callers
// refresh dsBaseInfo afterwards.
void FillChoices(QComboBox* combo, db::Connection& connection, const QString& sql)
{
    combo->clear();
    QSqlQuery rows = connection.exec(sql);
    while (rows.next())
        combo->addItem(rows.value(1).toString(), rows.value(0));
}

// ---------------------------------------------------------------------------------------------

TfrmShopInfoEdit::TfrmShopInfoEdit(const forms::FormContext& context, QWidget* owner)
    : TfrmRootSet(context, owner)
{
    setObjectName(QStringLiteral("frmShopInfoEdit"));
    setWindowTitle(u8("零售店资料编辑"));
    // Relies on the base class having given pnlBody a QFormLayout; the cast does not check it.
    auto* form = static_cast<QFormLayout*>(pnlBody->layout());
    suidbShopCode = addEdit(u8("店编号"), "suidbShopCode", QStringLiteral("ShopCode"));
    suidbShopNAme = addEdit(u8("店名称"), "suidbShopNAme", QStringLiteral("ShopNAme"));
    suidbStoreNo = choiceBox(pnlBody, "suidbStoreNo");
    btnAddStore = addButton(pnlBody, "btnAddStore");
    form->addRow(u8("店仓库"), choiceRow(pnlBody, suidbStoreNo, btnAddStore));
    dsBaseInfo->bind(suidbStoreNo, QStringLiteral("StoreNo"));
    addDataControl(suidbStoreNo);
    addDataControl(btnAddStore);
    // The edit shares its row with a percent sign, so it is created, bound and registered step by
    // step here.
    auto* taxRow = new QWidget(pnlBody);
    auto* taxLayout = new QHBoxLayout(taxRow);
    taxLayout->setContentsMargins(0, 0, 0, 0);
    suidbTaxRate = new QLineEdit(taxRow);
    suidbTaxRate->setObjectName(QStringLiteral("suidbTaxRate"));
    taxLayout->addWidget(suidbTaxRate, 1);
    taxLayout->addWidget(new QLabel(QStringLiteral("%"), taxRow));
    form->addRow(u8("税率"), taxRow);
    dsBaseInfo->bind(suidbTaxRate, QStringLiteral("TaxRate"));
    addDataControl(suidbTaxRate);
    addEdit(u8("备  注"), "suidbMemo", QStringLiteral("Memo"));
    suidbIsRegist = new QCheckBox(u8("已使用"), pnlBody);
    suidbIsRegist->setObjectName(QStringLiteral("suidbIsRegist"));
    form->addRow(QString(), suidbIsRegist);
    // Stores 1 for a ticked box and 0 for an empty one.
    dsBaseInfo->bind(suidbIsRegist, QStringLiteral("IsRegist"), 1, 0);
    setCodeControl(suidbShopCode);
    connect(btnAddStore, &QPushButton::clicked, this, &TfrmShopInfoEdit::btnAddStoreClick);
}

// The order matters: the base class prepares the row, the list is filled, and only then can the
// refresh find the entry that matches the row's StoreNo.
void TfrmShopInfoEdit::IniForm()
{
    TfrmRootSet::IniForm();
    FillChoices(suidbStoreNo, connection(), QStringLiteral("SELECT StoreNo, StoreName FROM JBStore ORDER BY StoreCode"));
    dsBaseInfo->refresh();
}

// The list is read again for the next new shop, so it also offers warehouses stored since the
// dialog opened.
void TfrmShopInfoEdit::AfterAddData()
{
    FillChoices(suidbStoreNo, connection(), QStringLiteral("SELECT StoreNo, StoreName FROM JBStore ORDER BY StoreCode"));
    dsBaseInfo->refresh();
}

void TfrmShopInfoEdit::btnAddStoreClick()
{
    // Nothing may change in view mode, which is 3, or without an open row.
    if (intEdit == 3 || !dtsBaseInfo.isActive())
        return;
    // Whatever is still being typed must reach the row first, because the refresh at the end shows
    // the row's values again and would overwrite it.
    commitPendingInput();
    masterdata::TfrmStoreEdit store(context(), this);
    const QString saved = AddThrough(store, QStringLiteral("JBStore"), QStringLiteral("StoreNo"), QStringLiteral("SQLStore"));
    // Refilled even when nothing was saved. An empty key leaves the row's StoreNo as it was, and
    // the refresh selects that warehouse again.
    FillChoices(suidbStoreNo, connection(), QStringLiteral("SELECT StoreNo, StoreName FROM JBStore ORDER BY StoreCode"));
    if (!saved.isEmpty())
        dtsBaseInfo.setValue(QStringLiteral("StoreNo"), saved);
    dsBaseInfo->refresh();
}

bool TfrmShopInfoEdit::CheckInput()
{
    const QString code = suidbShopCode->text().trimmed();
    forms::Validation checks;
    // The code is measured without surrounding blanks. The warehouse test reads the key in the
    // row, not the text shown in the drop-down.
    checks.require(!code.isEmpty(), suidbShopCode, FieldRefusal("零售店编号", "不能为空"))
        .require(code.size() <= kShopCodeLength, suidbShopCode,
                 FieldRefusal("零售店编号", "长度不能大于") + QLatin1Char(' ') + QString::number(kShopCodeLength))
        .require(!suidbShopNAme->text().trimmed().isEmpty(), suidbShopNAme, FieldRefusal("零售店名称", "不能为空"))
        .require([this] { return !IsBlank(dtsBaseInfo.value(QStringLiteral("StoreNo"))); }, suidbStoreNo, FieldRefusal("店仓库", "不能为空"));
    if (!checks.check())
        return false;
    // Reached only after the checks pass, so refused input leaves the row alone. An untouched box
    // leaves the column null, and it is stored as 0.
    if (dtsBaseInfo.value(QStringLiteral("IsRegist")).isNull())
        dtsBaseInfo.setValue(QStringLiteral("IsRegist"), 0);
    return true;
}

// ---------------------------------------------------------------------------------------------

TfrmShopTemEdit::TfrmShopTemEdit(const forms::FormContext& context, QWidget* owner)
    : TfrmRootSet(context, owner)
{
    setObjectName(QStringLiteral("frmShopTemEdit"));
    setWindowTitle(u8("柜组资料编辑"));
    auto* form = static_cast<QFormLayout*>(pnlBody->layout());
    suidbShopTemCode = addEdit(u8("柜组编号"), "suidbShopTemCode", QStringLiteral("ShopTemCode"));
    suidbShopTemName = addEdit(u8("柜组名称"), "suidbShopTemName", QStringLiteral("ShopTemName"));
    suidbShopNo = choiceBox(pnlBody, "suidbShopNo");
    form->addRow(u8("所属零售店"), suidbShopNo);
    dsBaseInfo->bind(suidbShopNo, QStringLiteral("ShopNo"));
    addDataControl(suidbShopNo);
    setCodeControl(suidbShopTemCode);
}

// As in the shop dialog, the list must be filled before the refresh so that the row's ShopNo finds
// its entry.
void TfrmShopTemEdit::IniForm()
{
    TfrmRootSet::IniForm();
    FillChoices(suidbShopNo, connection(), QStringLiteral("SELECT ShopNo, ShopNAme FROM QTShop ORDER BY ShopCode"));
    dsBaseInfo->refresh();
}

bool TfrmShopTemEdit::CheckInput()
{
    forms::Validation checks;
    // Code and name are tested as typed, less blanks; the shop is tested by the key in the row. No
    // defaults are filled in, so the result of the checks is returned directly.
    checks.require(!suidbShopTemCode->text().trimmed().isEmpty(), suidbShopTemCode, FieldRefusal("柜组编号", "不能为空"))
        .require(!suidbShopTemName->text().trimmed().isEmpty(), suidbShopTemName, FieldRefusal("柜组名称", "不能为空"))
        .require([this] { return !IsBlank(dtsBaseInfo.value(QStringLiteral("ShopNo"))); }, suidbShopNo, FieldRefusal("所属店", "不能为空"));
    return checks.check();
}

// ---------------------------------------------------------------------------------------------

TfrmCashierEdit::TfrmCashierEdit(const forms::FormContext& context, QWidget* owner)
    : TfrmRootSet(context, owner)
{
    setObjectName(QStringLiteral("frmCashierEdit"));
    setWindowTitle(u8("收银员资料编辑"));
    resize(560, 520);
    auto* form = static_cast<QFormLayout*>(pnlBody->layout());
    suidbCashierCode = addEdit(u8("收银员编号"), "suidbCashierCode", QStringLiteral("CashierCode"));
    suidbCashierName = addEdit(u8("收银员名称"), "suidbCashierName", QStringLiteral("CashierName"));
    suidbShopNo = choiceBox(pnlBody, "suidbShopNo");
    btnAddShop = addButton(pnlBody, "btnAddShop");
    form->addRow(u8("所属零售店"), choiceRow(pnlBody, suidbShopNo, btnAddShop));
    dsBaseInfo->bind(suidbShopNo, QStringLiteral("ShopNo"));
    addDataControl(suidbShopNo);
    addDataControl(btnAddShop);
    suidbPassword = addEdit(u8("收银员密码"), "suidbPassword", QStringLiteral("Password"));
    suidbPassword->setEchoMode(QLineEdit::Password);

    // The two buttons share one parent, which makes them exclude each other. They are not bound to
    // the row: showPremiumType displays the value and the click handler writes it.
    auto* premium = new QWidget(pnlBody);
    auto* premiumLayout = new QHBoxLayout(premium);
    premiumLayout->setContentsMargins(0, 0, 0, 0);
    rbGrossSales = new QRadioButton(u8("毛销售额"), premium);
    rbGrossSales->setObjectName(QStringLiteral("rbGrossSales"));
    rbNetSales = new QRadioButton(u8("净销售额"), premium);
    rbNetSales->setObjectName(QStringLiteral("rbNetSales"));
    premiumLayout->addWidget(rbGrossSales);
    premiumLayout->addWidget(rbNetSales);
    premiumLayout->addStretch();
    form->addRow(u8("奖金 依据"), premium);
    suidbPremiumRate = addEdit(u8("奖金率(%)"), "suidbPremiumRate", QStringLiteral("PremiumRate"));
    for (QRadioButton* button : {rbGrossSales, rbNetSales}) {
        // Listens to clicked, which setChecked does not emit, so showing a stored basis never
        // writes to the row. The button is captured by value because the loop variable is gone
        // when the handler runs.
        connect(button, &QRadioButton::clicked, this, [this, button] {
            if (intEdit == 3 || !dtsBaseInfo.isActive())
                return;
            dtsBaseInfo.setValue(QStringLiteral("PremiumType"), button == rbNetSales ? 1 : 0);
        });
    }

    gbRights = new QGroupBox(u8("收银员权限设置"), pnlBody);
    gbRights->setObjectName(QStringLiteral("gbRights"));
    auto* grid = new QGridLayout(gbRights);
    int index = 0;
    for (const CashierRightBox& right : CashierRightBoxes()) {
        auto* box = new QCheckBox(u8(right.caption), gbRights);
        box->setObjectName(QLatin1String(right.boxName));
        // The property ties the box to its RightID; loading and saving go by it, not by the
        // position in the grid.
        box->setProperty("rightId", right.rightId);
        // Four boxes to a row: index 7 lands in row 1, column 3.
        grid->addWidget(box, index / 4, index % 4);
        rightBoxes << box;
        ++index;
    }
    btnSelectAll = new QPushButton(u8("全选"), gbRights);
    btnSelectAll->setObjectName(QStringLiteral("btnSelectAll"));
    btnSelectAll->setAutoDefault(false);
    btnClearAll = new QPushButton(u8("全清"), gbRights);
    btnClearAll->setObjectName(QStringLiteral("btnClearAll"));
    btnClearAll->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSelectAll);
    buttons->addWidget(btnClearAll);
    // After twenty boxes index is 20, which puts the buttons in row 6 across all four columns,
    // below the last box row, 4.
    grid->addLayout(buttons, index / 4 + 1, 0, 1, 4);
    form->addRow(gbRights);
    // A cashier opened for viewing offers no change of his rights.
    addDataControl(btnSelectAll);
    addDataControl(btnClearAll);

    setCodeControl(suidbCashierCode);
    connect(btnSelectAll, &QPushButton::clicked, this, [this] { SetAllRights(true); });
    connect(btnClearAll, &QPushButton::clicked, this, [this] { SetAllRights(false); });
    connect(btnAddShop, &QPushButton::clicked, this, &TfrmCashierEdit::btnAddShopClick);
}

void TfrmCashierEdit::IniForm()
{
    TfrmRootSet::IniForm();
    FillChoices(suidbShopNo, connection(), QStringLiteral("SELECT ShopNo, ShopNAme FROM QTShop ORDER BY ShopCode"));
    dsBaseInfo->refresh();
    // A new cashier shows the gross-sales basis; the row takes it when saved untouched.
    showPremiumType();
    // Boxes are cleared first so that a new cashier starts without rights. Only when editing (2)
    // or viewing (3) a row with a key are the stored rights ticked.
    for (QCheckBox* box : rightBoxes)
        box->setChecked(false);
    if ((intEdit == 2 || intEdit == 3) && !strKeyValue.isEmpty()) {
        const QList<int> rights = ReadCashierRights(connection(), strKeyValue);
        for (QCheckBox* box : rightBoxes)
            box->setChecked(rights.contains(box->property("rightId").toInt()));
    }
}

void TfrmCashierEdit::showPremiumType()
{
    // Net only for a stored 1; a null, any other value or no row at all shows gross.
    const bool net = dtsBaseInfo.isActive() && !dtsBaseInfo.isEmpty() && dtsBaseInfo.value(QStringLiteral("PremiumType")).toInt() == 1;
    (net ? rbNetSales : rbGrossSales)->setChecked(true);
}

// Changes the ticks only; the database follows when the cashier is saved. Boxes whose "tag"
// property is 1 are left out, and a box without that property reads as 0 and is included.
void TfrmCashierEdit::SetAllRights(bool checked)
{
    if (intEdit == 3)
        return;
    for (QCheckBox* box : gbRights->findChildren<QCheckBox*>()) {
        if (box->property("tag").toInt() != 1)
            box->setChecked(checked);
    }
}

// Collected in box order, which is ascending RightID, the same order ReadCashierRights returns.
QList<int> TfrmCashierEdit::CheckedRights() const
{
    QList<int> rights;
    for (const QCheckBox* box : rightBoxes) {
        if (box->isChecked())
            rights << box->property("rightId").toInt();
    }
    return rights;
}

void TfrmCashierEdit::btnAddShopClick()
{
    if (intEdit == 3 || !dtsBaseInfo.isActive())
        return;
    // Same sequence as for a shop's new warehouse: commit the typing, run the add dialog, refill
    // the list, take over the new key if there is one, refresh. The refresh comes last so that the
    // drop-down has both the entry and the value.
    commitPendingInput();
    TfrmShopInfoEdit shop(context(), this);
    const QString saved = AddThrough(shop, QStringLiteral("QTShop"), QStringLiteral("ShopNo"), QStringLiteral("SQLShopInfo"));
    FillChoices(suidbShopNo, connection(), QStringLiteral("SELECT ShopNo, ShopNAme FROM QTShop ORDER BY ShopCode"));
    if (!saved.isEmpty())
        dtsBaseInfo.setValue(QStringLiteral("ShopNo"), saved);
    dsBaseInfo->refresh();
}

bool TfrmCashierEdit::CheckInput()
{
    forms::Validation checks;
    // The password is tested untrimmed, so blanks count as characters of it, unlike in the code
    // and the name.
    checks.require(!suidbCashierCode->text().trimmed().isEmpty(), suidbCashierCode, FieldRefusal("收银员编号", "不能为空"))
        .require(!suidbCashierName->text().trimmed().isEmpty(), suidbCashierName, FieldRefusal("收银员名称", "不能为空"))
        .require(!suidbPassword->text().isEmpty(), suidbPassword, FieldRefusal("密码", "不能为空"))
        .require([this] { return !IsBlank(dtsBaseInfo.value(QStringLiteral("ShopNo"))); }, suidbShopNo, FieldRefusal("零售店", "不能为空"));
    if (!checks.check())
        return false;
    // The basis is null as long as neither button was clicked; the row then takes the one on
    // display, 0 for gross and 1 for net.
    if (dtsBaseInfo.value(QStringLiteral("PremiumType")).isNull())
        dtsBaseInfo.setValue(QStringLiteral("PremiumType"), rbNetSales->isChecked() ? 1 : 0);
    return true;
}

// Must run inside the transaction that saves the cashier, because SaveCashierRights insists on an
// open one. The key comes from the row, which has to hold it by then; strKeyValue is empty when a
// new cashier is started through AddThrough.
void TfrmCashierEdit::SaveDetails()
{
    SaveCashierRights(connection(), dtsBaseInfo.value(strTableKey).toString(), CheckedRights());
}

void TfrmCashierEdit::AfterAddData()
{
    // The next new cashier must not inherit the ticks of the one just saved.
    for (QCheckBox* box : rightBoxes)
        box->setChecked(false);
    FillChoices(suidbShopNo, connection(), QStringLiteral("SELECT ShopNo, ShopNAme FROM QTShop ORDER BY ShopCode"));
    dsBaseInfo->refresh();
    // The radio buttons are not bound, so the refresh does not reach them and they are set from
    // the new row here.
    showPremiumType();
}

} // namespace lumora::retail
