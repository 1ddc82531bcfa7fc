/*
 * Builds and runs the dialog for one employee record. The constructor creates the controls and
 * binds them to columns, IniForm fills the lists before the base class loads the record, and
 * SaveData and AfterAddData carry the department name over to the next new employee. The counter
 * list depends on the shop box, so code that refills the shops with signals held back must call
 * dsShopDataChange afterwards. Presets of a new employee are set twice: in the controls by
 * IniForm, and in the row by rowInserted once the row exists.
 */
#include "masterdata/partners/EmployeeEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "framework/forms/NamedWidgets.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "framework/lookups/Lookups.h"
#include "platform/grid/DateEdit.h"
#include "platform/grid/FieldBinder.h"

namespace lumora::masterdata {

namespace {

QDateEdit* DateEdit(QWidget* owner, const char* name)
{
    auto* edit = forms::Named<grid::DateEdit>(owner, name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The earliest date stands for none.
    edit->setMinimumDate(QDate(1900, 1, 1));
    // Qt shows this text in place of the minimum date, so 1900-01-01 looks blank. It has to be a
    // space, since an empty text turns the feature off.
    edit->setSpecialValueText(QStringLiteral(" "));
    return edit;
}

// A null that keeps the string type. It is the data of the blank list items, which lets comboValue
// report them as null.
QVariant NullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

} // namespace

TfrmEmployeeEdit::TfrmEmployeeEdit(const forms::FormContext& context, QWidget* owner)
    : TfrmMasterEdit(context, QStringLiteral("SQLEmployee"), owner)
{
    setObjectName(QStringLiteral("frmEmployeeEdit"));
    setWindowTitle(QString::fromUtf8("员工资料编辑"));
    resize(600, 400);

    auto* page = new QWidget(pnlBody);
    // The cast relies on pnlBody having a QFormLayout. Added without a label, the page spans the
    // whole width of the form.
    static_cast<QFormLayout*>(pnlBody->layout())->addRow(page);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    column->addLayout(grid);

    suidbEmployeeCode = addGridEdit(grid, QString::fromUtf8("员工编号"), "suidbEmployeeCode", QStringLiteral("EmployeeCode"));
    suidbEmployeeName = addGridEdit(grid, QString::fromUtf8("员工名称"), "suidbEmployeeName", QStringLiteral("EmployeeName"));
    // The edit is bound to the department's name only; btDepartmentClick writes the number that
    // belongs to it.
    suiDepartment = addGridChooser(grid, QString::fromUtf8("部    门"), "suiDepartment", "btDepartment",
                                   QStringLiteral("DepartmentName"), &btDepartment);
    suicmbSex = addGridCombo(grid, QString::fromUtf8("性    别"), "suicmbSex");
    suicmbDiploma = addGridCombo(grid, QString::fromUtf8("学    历"), "suicmbDiploma");
    addGridEdit(grid, QString::fromUtf8("年    龄"), "suidbAge", QStringLiteral("Age"));
    suidbBirthDay = DateEdit(page, "suidbBirthDay");
    addGridControl(grid, QString::fromUtf8("出生日期"), suidbBirthDay);
    addDataControl(suidbBirthDay);
    suidbJoinDate = DateEdit(page, "suidbJoinDate");
    addGridControl(grid, QString::fromUtf8("入职日期"), suidbJoinDate);
    addDataControl(suidbJoinDate);
    addGridEdit(grid, QString::fromUtf8("联系电话"), "suidbTelephoe", QStringLiteral("Telephoe"));
    addGridEdit(grid, QString::fromUtf8("传    真"), "suidbFax", QStringLiteral("Fax"));
    addGridEdit(grid, QString::fromUtf8("身份证号"), "suidbIdCard", QStringLiteral("IdCard"));
    addGridEdit(grid, QStringLiteral("Email"), "suidbEmail", QStringLiteral("Email"));
    addGridEdit(grid, QString::fromUtf8("手    机"), "suidbMobilePhone", QStringLiteral("MobilePhone"));
    addGridEdit(grid, QString::fromUtf8("职    位"), "suidbDuty", QStringLiteral("Duty"));
    addGridEdit(grid, QString::fromUtf8("工    资"), "suidbWage", QStringLiteral("Wage"));
    addGridEdit(grid, QString::fromUtf8("提成率(%)"), "suidbTSRate", QStringLiteral("TSRate"));
    suicmbShop = addGridCombo(grid, QString::fromUtf8("所 属 店"), "suicmbShop");
    suicmbShopTem = addGridCombo(grid, QString::fromUtf8("所属柜组"), "suicmbShopTem");

    auto* wide = new QFormLayout;
    column->addLayout(wide);
    QLineEdit* memo = forms::NamedLineEdit(page, "suidbMemo");
    wide->addRow(QString::fromUtf8("备    注"), memo);
    dsBaseInfo->bind(memo, QStringLiteral("Memo"));
    addDataControl(memo);

    auto* flags = new QHBoxLayout;
    column->addLayout(flags);
    suidbCounterman = forms::Named<QCheckBox>(page, "suidbCounterman");
    suidbCounterman->setText(QString::fromUtf8("业务员"));
    suidbStopFlag = forms::Named<QCheckBox>(page, "suidbStopFlag");
    suidbStopFlag->setText(QString::fromUtf8("停用"));
    // Shop assistants are marked by the retail back office.
    suidbQTEmployee = forms::Named<QCheckBox>(page, "suidbQTEmployee");
    suidbQTEmployee->setText(QString::fromUtf8("导购员"));
    suidbQTEmployee->setVisible(false);
    flags->addWidget(suidbCounterman);
    flags->addWidget(suidbStopFlag);
    flags->addWidget(suidbQTEmployee);
    flags->addStretch();
    column->addStretch();

    dsBaseInfo->bind(suicmbSex, QStringLiteral("Sex"));
    dsBaseInfo->bind(suicmbDiploma, QStringLiteral("Diploma"));
    dsBaseInfo->bind(suidbBirthDay, QStringLiteral("BirthDay"));
    dsBaseInfo->bind(suidbJoinDate, QStringLiteral("JoinDate"));
    // The shop before its counter: showing a row fills the counter list of its shop first.
    dsBaseInfo->bind(suicmbShop, QStringLiteral("ShopNo"));
    dsBaseInfo->bind(suicmbShopTem, QStringLiteral("ShopTemNo"));
    dsBaseInfo->bind(suidbCounterman, QStringLiteral("CountermanFlag"));
    dsBaseInfo->bind(suidbStopFlag, QStringLiteral("StopFlag"));
    dsBaseInfo->bind(suidbQTEmployee, QStringLiteral("QTEmployeeFlag"));

    // A code left empty is drawn at save, 3 digits wide, in TfrmMasterEdit::suibtSaveClick. That
    // happens before the base save, so the code may be required below and still be left blank by
    // the operator.
    setAutoCode(suidbEmployeeCode, QStringLiteral("JBEmployee"), QStringLiteral("EmployeeCode"), 3);
    addRequired(suidbEmployeeName, QString::fromUtf8("员工姓名"));
    addRequired(suidbEmployeeCode, QString::fromUtf8("员工编号"));
    setCodeControl(suidbEmployeeCode);

    dtsBaseInfo.setAfterInsert([this](data::DataSet&) { rowInserted(); });
    connect(btDepartment, &QPushButton::clicked, this, &TfrmEmployeeEdit::btDepartmentClick);
    // Each change of the shop box, by the operator or by a row being shown, rebuilds the counter
    // list.
    connect(suicmbShop, &QComboBox::currentIndexChanged, this, &TfrmEmployeeEdit::dsShopDataChange);
}

void TfrmEmployeeEdit::openShops()
{
    // Clearing and refilling move the current index, which would query the counters for passing
    // values. With the signals held back the counters are not rebuilt at all, so both callers run
    // dsShopDataChange afterwards.
    const QSignalBlocker quiet(suicmbShop);
    suicmbShop->clear();
    suicmbShop->addItem(QString(), NullText());
    QSqlQuery shops = connection().exec(QStringLiteral("SELECT * FROM QTShop ORDER BY ShopCode"));
    while (shops.next())
        suicmbShop->addItem(shops.value(QStringLiteral("ShopNAme")).toString(), shops.value(QStringLiteral("ShopNo")).toString());
}

void TfrmEmployeeEdit::dsShopDataChange()
{
    // The list is reset to its blank item first, so that no counter of the former shop can stay on
    // offer, even when no shop is chosen or the query fails.
    suicmbShopTem->clear();
    suicmbShopTem->addItem(QString(), NullText());
    // Null both for the blank item and for a box with nothing selected.
    const QVariant shop = comboValue(suicmbShop);
    if (shop.isNull())
        return;
    try {
        QSqlQuery counters = connection().exec(QStringLiteral("SELECT * FROM QTShopTem WHERE ShopNo=? ORDER BY ShopTemCode"), {shop});
        while (counters.next())
            suicmbShopTem->addItem(counters.value(QStringLiteral("ShopTemName")).toString(),
                                   counters.value(QStringLiteral("ShopTemNo")).toString());
    } catch (const std::exception& error) {
        ShowOpenFailure(error);
    }
}

void TfrmEmployeeEdit::IniForm()
{
    // fillCombo translates the texts but not the values: the stored value is the Chinese word on a
    // screen of any language.
    fillCombo(suicmbSex, {QString(), QString::fromUtf8("男"), QString::fromUtf8("女")}, {NullText(), QString::fromUtf8("男"), QString::fromUtf8("女")});
    QStringList diplomas{QString()};
    QVariantList values{NullText()};
    for (const char* diploma : {"小学", "初中", "中专", "高中", "大专", "本科", "硕士", "博士"}) {
        diplomas << QString::fromUtf8(diploma);
        values << QString::fromUtf8(diploma);
    }
    // Texts and values were built side by side, the blank item first, so that they match by index.
    fillCombo(suicmbDiploma, diplomas, values);
    try {
        // openShops adds the blank item before it queries, so after a failure the box still offers
        // "no shop".
        openShops();
    } catch (const std::exception& error) {
        ShowOpenFailure(error);
    }
    // Needed because openShops kept the change signal back. It also gives the counter box its
    // blank item before the record is loaded.
    dsShopDataChange();
    TfrmMasterEdit::IniForm();
    if (intEdit == 1 && dtsBaseInfo.isEmpty()) {
        // The new row starts with the first change; until then the controls show its presets.
        suiDepartment->setText(strTypeNameValue);
        suidbCounterman->setChecked(true);
    }
}

// Runs as the insert handler of the data set, so a new row counts as sales staff from the start.
// Without a preset department number both department fields are left alone; with one, number and
// name are set together.
void TfrmEmployeeEdit::rowInserted()
{
    dtsBaseInfo.setValue(QStringLiteral("CountermanFlag"), 1);
    if (strTypeNOValue.isEmpty())
        return;
    dtsBaseInfo.setValue(QStringLiteral("DepartmentNo"), strTypeNOValue);
    dtsBaseInfo.setValue(QStringLiteral("DepartmentName"), strTypeNameValue);
}

void TfrmEmployeeEdit::btDepartmentClick()
{
    // In mode 3 the button does nothing; a cancelled pick below leaves the row as it was.
    if (intEdit == 3)
        return;
    if (!lookups::PickDepartment(context(), m_picked, this))
        return;
    // Number and name are written as a pair: the edit shows the name, while the number identifies
    // the department.
    writeField(QStringLiteral("DepartmentNo"), m_picked.value(QStringLiteral("DepartmentNo")));
    writeField(QStringLiteral("DepartmentName"), m_picked.value(QStringLiteral("DepartmentName")));
}

bool TfrmEmployeeEdit::CheckInput()
{
    // Only a shop assistant needs a shop and a counter. An empty data set passes, and so does a
    // null flag, since toInt() makes it 0.
    if (dtsBaseInfo.isEmpty() || dtsBaseInfo.value(QStringLiteral("QTEmployeeFlag")).toInt() != 1)
        return true;
    const struct {
        QComboBox* combo;
        const char* label;
    } required[] = {{suicmbShop, "导购员所属店"}, {suicmbShopTem, "导购员所属柜组"}};
    // The first gap ends the check. With flag 1, a shop chosen and no counter, the first entry
    // passes, the second shows its message, takes the focus and refuses the save.
    for (const auto& r : required) {
        if (comboValue(r.combo).isNull()) {
            ShowInfo(JoinPhrases({Translate("【"), Translate(r.label), Translate("】"), Translate("不能为空")}));
            r.combo->setFocus();
            return false;
        }
    }
    return true;
}

void TfrmEmployeeEdit::SaveData()
{
    // An empty or blank department number is stored as null, so it does not count as a reference
    // to a department.
    emptyToNull(QStringLiteral("DepartmentNo"));
    // A stop box that was never touched can leave the field null; it is stored as 0, not stopped.
    if (dtsBaseInfo.value(QStringLiteral("StopFlag")).isNull())
        writeField(QStringLiteral("StopFlag"), 0);
    TfrmMasterEdit::SaveData();
    // Reached only if the base save did not throw, so a failed save leaves the name remembered
    // before.
    m_savedDepartmentName = dtsBaseInfo.value(QStringLiteral("DepartmentName")).toString();
}

void TfrmEmployeeEdit::AfterAddData()
{
    // Only the name is put back here, as null when the saved employee had no department.
    writeField(QStringLiteral("DepartmentName"),
               m_savedDepartmentName.isEmpty() ? NullText() : QVariant(m_savedDepartmentName));
    // The lists may have changed meanwhile; the row's shop and counter stay chosen.
    try {
        openShops();
    } catch (const std::exception& error) {
        ShowOpenFailure(error);
    }
    // The counters are read for whatever the shop box shows after the refill, which need not be
    // the shop of the row.
    dsShopDataChange();
    // Refilling the lists lost the chosen items. This sets the controls from the row again, the
    // shop before the counter because they were bound in that order.
    dsBaseInfo->refresh();
}

} // namespace lumora::masterdata
