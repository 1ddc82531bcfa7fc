/*
 * Holds the common base of the master-data dialogs and, built on it, the dialog shared by clients
 * and suppliers. TfrmMasterEdit places and binds controls in a two-pair grid, takes its statement
 * from the module metadata and draws an automatic code when the save button is pressed.
 * TfrmPartnerEdit is written once for both sides: a PartnerSide table supplies the labels, fields
 * and names that differ. Its SaveData keeps the row, the opening balance and the steps of derived
 * dialogs in one transaction, and remembers the names that AfterAddData puts on the next record.
 */
#include "masterdata/partners/PartnerEdit.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "framework/forms/NamedWidgets.h"
#include "framework/keys/Keys.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/translation/Translate.h"
#include "masterdata/bases/OpeningBalance.h"
#include "framework/lookups/Lookups.h"
#include "platform/grid/FieldBinder.h"

namespace lumora::masterdata {

namespace {

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// Does not trim, unlike emptyToNull: a text of spaces stays a text.
QVariant NullIfEmpty(const QString& text)
{
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

} // namespace

TfrmMasterEdit::TfrmMasterEdit(const forms::FormContext& context, const QString& listDataNo, QWidget* owner)
    : TfrmRootSet(context, owner)
    , m_listDataNo(listDataNo)
{
}

void TfrmMasterEdit::IniForm()
{
    // An empty result keeps the statement that strBaseSQL already holds. The choice is made before
    // the base IniForm runs, so that it works with the right statement.
    const QString listSql = metadata::OpenModuleSql(connection(), m_listDataNo);
    if (!listSql.isEmpty())
        strBaseSQL = listSql;
    TfrmRootSet::IniForm();
}

// Only remembers where the code belongs. The number itself is drawn in suibtSaveClick, and only if
// the edit is still empty then.
void TfrmMasterEdit::setAutoCode(QLineEdit* edit, const QString& table, const QString& field, int width)
{
    m_autoCodeEdit = edit;
    m_autoCodeTable = table;
    m_autoCodeField = field;
    m_autoCodeWidth = width;
}

void TfrmMasterEdit::suibtSaveClick()
{
    // Pending input is committed before the code is looked at, so a code just typed is not taken
    // for a missing one.
    if (!suibtSave->isEnabled() || !commitPendingInput())
        return;
    // A code of spaces counts as empty. The number is drawn before the base save, so a required
    // code is already filled in there.
    if (m_autoCodeEdit && m_autoCodeEdit->text().trimmed().isEmpty()) {
        try {
            // The number goes into the row through writeField; the bound edit itself is not
            // written to.
            writeField(m_autoCodeField, NextNumericCode(connection(), m_autoCodeTable, m_autoCodeField, m_autoCodeWidth));
        } catch (const std::exception& error) {
            const SaveFailure failure = DescribeSaveFailure(error);
            ShowError(failure.title, failure.detail);
            // Without a number nothing is saved: the dialog stays open with what was entered.
            return;
        }
    }
    TfrmRootSet::suibtSaveClick();
}

void TfrmMasterEdit::addGridControl(QGridLayout* grid, const QString& label, QWidget* control)
{
    // Two label-control pairs a row: the next pair goes after the last cell taken.
    int cells = 0;
    // Looks for the furthest cell taken instead of counting items, so a control that spans
    // columns, or a gap, does not make pairs overlap. The cell behind an item is row * 4 + column
    // + columnSpan, with four cells to a row.
    for (int i = 0; i < grid->count(); ++i) {
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        cells = std::max(cells, row * 4 + column + columnSpan);
    }
    // Rounds up, so a half-filled pair counts as taken. After three pairs the last control sits at
    // row 1, column 1: cells is 1 * 4 + 1 + 1 = 6, slot is 3, and the fourth pair goes to row 1,
    // column 2. An empty grid gives slot 0.
    const int slot = (cells + 1) / 2; // pairs taken
    const int row = slot / 2;
    const int column = (slot % 2) * 2;
    auto* caption = new QLabel(label, grid->parentWidget());
    caption->setBuddy(control);
    grid->addWidget(caption, row, column);
    grid->addWidget(control, row, column + 1);
}

QLineEdit* TfrmMasterEdit::addGridEdit(QGridLayout* grid, const QString& label, const char* objectName, const QString& fieldName)
{
    // The grid must already belong to a widget's layout, because parentWidget() is null until
    // then. The constructors therefore add their grid to the page before the first control.
    QLineEdit* edit = forms::NamedLineEdit(grid->parentWidget(), objectName);
    addGridControl(grid, label, edit);
    dsBaseInfo->bind(edit, fieldName);
    addDataControl(edit);
    return edit;
}

// Does not bind the box, unlike addGridEdit. The caller binds it afterwards and so decides the
// order in which boxes follow the row, as the shop and its counter need.
QComboBox* TfrmMasterEdit::addGridCombo(QGridLayout* grid, const QString& label, const char* objectName)
{
    auto* combo = forms::Named<QComboBox>(grid->parentWidget(), objectName);
    addGridControl(grid, label, combo);
    addDataControl(combo);
    return combo;
}

// Puts a read-only name edit and a small button in one grid cell. The new button is stored through
// the last parameter, which must not be null; the caller connects it and writes the key behind the
// name.
QLineEdit* TfrmMasterEdit::addGridChooser(QGridLayout* grid, const QString& label, const char* editName, const char* buttonName,
                                          const QString& nameField, QPushButton** button)
{
    auto* box = new QWidget(grid->parentWidget());
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(2);
    QLineEdit* edit = forms::NamedLineEdit(box, editName);
    edit->setReadOnly(true);
    *button = forms::NamedButton(box, buttonName, ".......");
    (*button)->setAutoDefault(false);
    (*button)->setFixedWidth(32);
    line->addWidget(edit, 1);
    line->addWidget(*button);
    addGridControl(grid, label, box);
    dsBaseInfo->bind(edit, nameField);
    // The binder is told as well that this edit stays read-only. Only the button is registered as
    // a data control below, since the operator makes changes through it.
    dsBaseInfo->setControlReadOnly(edit, true);
    addDataControl(*button);
    return edit;
}

// Texts and values are matched by index, so there must be at least as many values as texts. Only
// the texts are translated; the values are what a box stands for.
void TfrmMasterEdit::fillCombo(QComboBox* combo, const QStringList& texts, const QVariantList& values)
{
    combo->clear();
    for (int i = 0; i < texts.size(); ++i)
        combo->addItem(Translate(texts.at(i)), values.at(i));
}

// Gives one kind of null for "nothing selected" and for an item without data, so callers need to
// test isNull() only.
QVariant TfrmMasterEdit::comboValue(const QComboBox* combo)
{
    const QVariant value = combo->currentIndex() < 0 ? QVariant() : combo->currentData();
    return value.isValid() ? value : QVariant(QMetaType::fromType<QString>());
}

// For changes made by code outside an insert: edit() has to come before setValue. The insert
// handlers call setValue directly, because the new row is already open there.
void TfrmMasterEdit::writeField(const QString& fieldName, const QVariant& value)
{
    dtsBaseInfo.edit();
    dtsBaseInfo.setValue(fieldName, value);
}

void TfrmMasterEdit::emptyToNull(const QString& fieldName)
{
    const QVariant value = dtsBaseInfo.value(fieldName);
    // A field that is already null is left alone, so the row is not put into edit for nothing.
    // Spaces count as empty.
    if (!value.isNull() && value.toString().trimmed().isEmpty())
        writeField(fieldName, QVariant(QMetaType::fromType<QString>()));
}

// Shows the failure and returns, so a caller goes on with whatever it has loaded so far.
void TfrmMasterEdit::ShowOpenFailure(const std::exception& error)
{
    ShowError(Translate("打开数据") + Translate("失败") + Translate("！"), DescribeSaveFailure(error).detail);
}

// The values are matched to the members of PartnerSide by position, here and in SupplierSide. A
// new member needs its value at the same place in both, and two swapped texts would still compile.
// The object is made on the first call and lives until the program ends, so references to it stay
// valid.
const PartnerSide& ClientSide()
{
    static const PartnerSide side{
        "frmClientEdit",   "客户资料编辑", "SQLClient",  "JBClient",   "ClientCode", "客户编号",   "ClientName",
        "客户名称",        "TypeNo",       "TypeName",   windows::PickerKind::ClientCategory,     " 联系人",
        "送货地址",        "备    注",     "PreAmount",  "期初应收",   "SaleAmount", "销售总金额", "SaleCount",
        "销售总次数",      "SDayMax",      "SAmountMax", "售价级别",   "销价级别",   true,
    };
    return side;
}

// The supplier's counterpart, in the same order. It has its own category fields, credit fields and
// purchase totals, while the opening amount has the same field name on both sides.
const PartnerSide& SupplierSide()
{
    static const PartnerSide side{
        "frmSupplierEdit", "供应商资料编辑", "SQLSupplier", "JBSupplier", "SupplierCode", "供应商编号", "SupplierName",
        "供应商名称",      "SupplierTypeNo", "SupplierTypeName", windows::PickerKind::SupplierCategory, "联 系 人",
        "收货地址",        "备   注",        "PreAmount",   "期初应付",   "BuyAmount",    "采购总金额", "BuyCount",
        "采购总次数",      "PDayMax",        "PAmountMax",  "进价级别",   "进价级别",     false,
    };
    return side;
}


TfrmPartnerEdit::TfrmPartnerEdit(const forms::FormContext& context, const PartnerSide& side, QWidget* owner)
    : TfrmMasterEdit(context, utf8(side.listDataNo), owner)
    , m_side(side)
{
    setObjectName(utf8(side.formName));
    setWindowTitle(utf8(side.caption));
    resize(640, 470);

    pgcInfo = forms::Named<QTabWidget>(pnlBody, "pgcInfo");
    tbsBase = forms::Named<QWidget>(pgcInfo, "tbsBase");
    pgcInfo->addTab(tbsBase, QString::fromUtf8("基本信息"));
    static_cast<QFormLayout*>(pnlBody->layout())->addRow(pgcInfo);

    auto* page = new QVBoxLayout(tbsBase);
    baseGrid = new QGridLayout;
    baseGrid->setColumnStretch(1, 1);
    baseGrid->setColumnStretch(3, 1);
    wideRows = new QFormLayout;
    flagRow = new QHBoxLayout;
    // The layouts join the page before any control is added, because the grid helpers take the
    // parent of each control from the grid. Derived dialogs go on adding to them after this
    // constructor.
    page->addLayout(baseGrid);
    page->addLayout(wideRows);
    page->addLayout(flagRow);
    page->addStretch();

    // The order of these calls is the order on screen, two pairs to a row: code and name share the
    // first row.
    suidbCode = addGridEdit(baseGrid, utf8(side.codeLabel), "suidbCode", utf8(side.codeField));
    suidbName = addGridEdit(baseGrid, utf8(side.nameLabel), "suidbName", utf8(side.nameField));
    suiType = addGridChooser(baseGrid, QString::fromUtf8("所属类别"), "suiType", "btType", utf8(side.typeNameField), &btType);
    suiEmployee = addGridChooser(baseGrid, QString::fromUtf8("业务员"), "suiEmployee", "btEmployee",
                                 QStringLiteral("EmployeeName"), &btEmployee);
    addGridEdit(baseGrid, QString::fromUtf8("联系电话"), "suidbTelePhone", QStringLiteral("TelePhone"));
    addGridEdit(baseGrid, QString::fromUtf8("传  真"), "suidbFax", QStringLiteral("Fax"));
    addGridEdit(baseGrid, utf8(side.linkManLabel), "suidbLinkMan", QStringLiteral("LinkMan"));
    addGridEdit(baseGrid, QString::fromUtf8("手  机"), "suidbMobilePhone", QStringLiteral("MobilePhone"));
    addGridEdit(baseGrid, QString::fromUtf8("邮    编"), "suidbPostNo", QStringLiteral("PostNo"));
    addGridEdit(baseGrid, QStringLiteral("Email"), "suidbEmail", QStringLiteral("Email"));
    addGridEdit(baseGrid, QString::fromUtf8("网    址"), "suidbUrl", QStringLiteral("Url"));
    addGridEdit(baseGrid, QString::fromUtf8("开户银行"), "suidbBankNo", QStringLiteral("BankNo"));
    addGridEdit(baseGrid, QString::fromUtf8("银行账号"), "suidbBankAccount", QStringLiteral("BankAccount"));
    suicmbAccounType = addGridCombo(baseGrid, QString::fromUtf8("结帐类型"), "suicmbAccounType");
    suicmbPriceLevel = addGridCombo(baseGrid, utf8(side.priceLevelLabel), "suicmbPriceLevel");
    addGridEdit(baseGrid, QString::fromUtf8("信用天数"), "suidbDayMax", utf8(side.creditDaysField));
    addGridEdit(baseGrid, QString::fromUtf8("信用金额"), "suidbAmountMax", utf8(side.creditAmountField));
    suidbPreAmount = addGridEdit(baseGrid, utf8(side.openingLabel), "suidbPreAmount", utf8(side.openingField));
    addGridEdit(baseGrid, utf8(side.totalAmountLabel), "suidbTotalAmount", utf8(side.totalAmountField));
    addGridEdit(baseGrid, utf8(side.totalCountLabel), "suidbTotalCount", utf8(side.totalCountField));
    dsBaseInfo->bind(suicmbAccounType, QStringLiteral("AccounType"));
    dsBaseInfo->bind(suicmbPriceLevel, QStringLiteral("PriceLevel"));

    const struct {
        const char* label;
        const char* name;
        const char* field;
    } wide[] = {{"通讯地址", "suidbAddress", "Address"}, {side.sendAddressLabel, "suidbSendAddress", "SendAddress"},
                {side.memoLabel, "suidbMemo", "Memo"}};
    for (const auto& w : wide) {
        QLineEdit* edit = forms::NamedLineEdit(tbsBase, w.name);
        wideRows->addRow(utf8(w.label), edit);
        dsBaseInfo->bind(edit, QLatin1String(w.field));
        addDataControl(edit);
    }
    auto* stop = forms::Named<QCheckBox>(tbsBase, "suidbStopFlag");
    stop->setText(QString::fromUtf8("停用"));
    dsBaseInfo->bind(stop, QStringLiteral("StopFlag"));
    // The stop box has to stay the first item: the client dialog inserts its own flag at index 1,
    // right behind it.
    flagRow->addWidget(stop);
    flagRow->addStretch();

    // The remembered table and field tell suibtSaveClick where to look for the next number, which
    // is 4 wide for clients and suppliers alike.
    setAutoCode(suidbCode, utf8(side.table), utf8(side.codeField), 4);
    addRequired(suidbName, utf8(side.nameLabel));
    addRequired(suidbCode, utf8(side.codeLabel));
    setCodeControl(suidbCode);

    dtsBaseInfo.setAfterInsert([this](data::DataSet&) { rowInserted(); });
    connect(btType, &QPushButton::clicked, this, &TfrmPartnerEdit::btTypeClick);
    connect(btEmployee, &QPushButton::clicked, this, &TfrmPartnerEdit::btEmployeeClick);
    // Enter in the salesman edit presses its button.
    connect(suiEmployee, &QLineEdit::returnPressed, btEmployee, &QPushButton::click);
}

void TfrmPartnerEdit::IniForm()
{
    // The values equal the item positions, 0 and 1. SaveData stores the position, so the two must
    // stay the same if items are added or moved.
    fillCombo(suicmbAccounType, {QString::fromUtf8("收货"), QString::fromUtf8("月结")}, {0, 1});
    QStringList levels{QString()};
    for (int level = 1; level <= 4; ++level)
        levels << utf8(m_side.priceLevelItem) + QString::number(level);
    // The blank item stands for 0 and the levels for 1 to 4, so again position and value agree:
    // the item at index 2 is level 2 and is stored as 2.
    fillCombo(suicmbPriceLevel, levels, {0, 1, 2, 3, 4});
    // The boxes are filled before the record is loaded, so that its values find their items.
    TfrmMasterEdit::IniForm();
    // A new row is not started until the first change; its presets show already.
    if (intEdit == 1 && dtsBaseInfo.isEmpty()) {
        suiType->setText(strTypeNameValue);
        suicmbPriceLevel->setCurrentIndex(0);
        suicmbAccounType->setCurrentIndex(0);
    }
}

// Writes into the new row what IniForm could only show in the controls. Without a preset category
// number both category fields are left alone.
void TfrmPartnerEdit::rowInserted()
{
    dtsBaseInfo.setValue(QStringLiteral("PriceLevel"), 0);
    dtsBaseInfo.setValue(QStringLiteral("AccounType"), 0);
    if (strTypeNOValue.isEmpty())
        return;
    dtsBaseInfo.setValue(utf8(m_side.typeField), strTypeNOValue);
    dtsBaseInfo.setValue(utf8(m_side.typeNameField), strTypeNameValue);
}

void TfrmPartnerEdit::btTypeClick()
{
    // Nothing happens in mode 3, nor when the form context offers no pickers.
    if (intEdit == 3 || !context().pickers)
        return;
    const std::optional<windows::PickedValue> picked = context().pickers->pick(m_side.categoryKind, this);
    // An empty key is treated like a cancelled pick: the category chosen before stays.
    if (!picked || picked->key.isEmpty())
        return;
    writeField(utf8(m_side.typeField), picked->key);
    writeField(utf8(m_side.typeNameField), picked->text);
}

void TfrmPartnerEdit::btEmployeeClick()
{
    if (intEdit == 3)
        return;
    // No salesman has an empty name: the picker opens on all sales staff not stopped.
    if (!lookups::PickEmployee(context(), QStringLiteral("EmployeeName"), QString(), QStringLiteral("CountermanFlag=1"), m_picked, this))
        return;
    // Key and name are written together, so the name on screen belongs to the stored key.
    writeField(QStringLiteral("EmployeeNo"), m_picked.value(QStringLiteral("EmployeeNo")));
    writeField(QStringLiteral("EmployeeName"), m_picked.value(QStringLiteral("EmployeeName")));
}

void TfrmPartnerEdit::SaveData()
{
    db::Connection& db = connection();
    // All that follows up to commit() is one unit; an exception on the way leaves before the
    // commit is reached.
    db::Transaction transaction(db);
    // Taken once at the start, so the steps after the base save still know that this was a new
    // row.
    const bool adding = intEdit == 1;
    // A category or salesman that was never chosen is stored as null, not as an empty key.
    emptyToNull(utf8(m_side.typeField));
    emptyToNull(QStringLiteral("EmployeeNo"));
    if (dtsBaseInfo.value(QStringLiteral("StopFlag")).isNull())
        writeField(QStringLiteral("StopFlag"), 0);
    // A box with nothing selected has index -1 and is stored as 0, the same value as its first
    // item.
    writeField(QStringLiteral("PriceLevel"), std::max(0, suicmbPriceLevel->currentIndex()));
    writeField(QStringLiteral("AccounType"), std::max(0, suicmbAccounType->currentIndex()));
    // Comes before the base save, so the fields a derived dialog sets are stored with the row.
    if (adding)
        PrepareNewRow(db);
    OpeningBalanceRule opening(m_side.clientBalance ? ClientOpeningBalance() : SupplierOpeningBalance());
    // A new row (one of "continue" too) has no stored opening amount: it starts at its own.
    opening.before(db, adding ? QString() : dtsBaseInfo.value(strTableKey).toString());
    TfrmMasterEdit::SaveData();
    // The key is read again here, because before() got an empty one for a new row.
    opening.after(db, dtsBaseInfo.value(strTableKey).toString());
    AfterRowStored(db, adding);
    transaction.commit();
    // Set after the commit, so the remembered names are always those of a record that was really
    // stored.
    m_savedTypeName = dtsBaseInfo.value(utf8(m_side.typeNameField)).toString();
    m_savedEmployeeName = dtsBaseInfo.value(QStringLiteral("EmployeeName")).toString();
}

// Puts the category and salesman names of the last saved record on the next one, or null where it
// had none. An override that wants them kept calls this first, as the client dialog does.
void TfrmPartnerEdit::AfterAddData()
{
    writeField(utf8(m_side.typeNameField), NullIfEmpty(m_savedTypeName));
    writeField(QStringLiteral("EmployeeName"), NullIfEmpty(m_savedEmployeeName));
}

} // namespace lumora::masterdata
