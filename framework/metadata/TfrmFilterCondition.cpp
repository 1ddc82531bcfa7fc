/*
 * Lets the operator assemble filter conditions and turns them into an SQL text and a readable
 * explanation. Choosing a field fills the operators and picks the value control; adding checks the
 * input and appends one row to dtsQuery; confirming reads those rows back, checks the demanded
 * fields and builds both texts. m_valueControl, m_pickerKind and strRealValue carry the state
 * between choosing and adding. Shown words are translated while the untranslated ones travel as
 * item data, so the two must not be mixed up. IniForm has to run before the field list holds
 * anything.
 */
#include "framework/metadata/TfrmFilterCondition.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/forms/Validation.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/ControlTranslator.h"
#include "framework/translation/Translate.h"
#include "platform/grid/DateEdit.h"

namespace lumora::metadata {

namespace {

// Hands the sentence over in pieces so that the word in the brackets is a piece of its own; for
// 比较符 the untranslated pieces read 请选择【比较符】！
QString chooseText(const char* what)
{
    return TranslatePieces({QStringLiteral("请选择"), QStringLiteral("【"), QString::fromUtf8(what), QStringLiteral("】"), QStringLiteral("！")});
}

} // namespace

TfrmFilterCondition::TfrmFilterCondition(const forms::FormContext& context, data::DataSet& fields, data::DataSet& conditions,
                                         QWidget* parent)
    : TfrmRootDialog(context, parent)
    , dtsFields(fields)
    , dtsQuery(conditions)
{
    setObjectName(QStringLiteral("frmFilterCondition"));
    setWindowTitle(QString::fromUtf8("查找条件设置"));
    cmbFieldName = new QComboBox(this);
    cmbFieldName->setObjectName(QStringLiteral("cmbFieldName"));
    cmbOperator = new QComboBox(this);
    cmbOperator->setObjectName(QStringLiteral("cmbOperator"));
    // The text box, picker button, list and date panel share one row of the form. The text box
    // alone starts visible, and showValueControl swaps them later.
    edtValue = new QLineEdit(this);
    edtValue->setObjectName(QStringLiteral("edtValue"));
    btSelectType = new QPushButton(QStringLiteral("......."), this);
    btSelectType->setObjectName(QStringLiteral("btSelectType"));
    btSelectType->hide();
    cmbValue = new QComboBox(this);
    cmbValue->setObjectName(QStringLiteral("cmbValue"));
    cmbValue->hide();
    pnlValue = new QWidget(this);
    pnlValue->setObjectName(QStringLiteral("pnlValue"));
    dteStart = new grid::DateEdit(pnlValue);
    dteStart->setObjectName(QStringLiteral("dteStart"));
    dteEnd = new grid::DateEdit(pnlValue);
    dteEnd->setObjectName(QStringLiteral("dteEnd"));
    for (QDateEdit* d : {dteStart, dteEnd}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    auto* dates = new QHBoxLayout(pnlValue);
    dates->setContentsMargins(0, 0, 0, 0);
    dates->addWidget(new QLabel(QString::fromUtf8("开始日期:"), pnlValue));
    dates->addWidget(dteStart);
    dates->addWidget(new QLabel(QString::fromUtf8("结束日期:"), pnlValue));
    dates->addWidget(dteEnd);
    pnlValue->hide();
    suiComboBoxAndOr = new QComboBox(this);
    suiComboBoxAndOr->setObjectName(QStringLiteral("suiComboBoxAndOr"));
    suiComboBoxAndOr->addItems({QString::fromUtf8("并且"), QString::fromUtf8("或者")});
    suitbAdd = new QPushButton(QString::fromUtf8("添  加"), this);
    suitbAdd->setObjectName(QStringLiteral("suitbAdd"));

    grdCondition = new grid::DataGridView(this);
    grdCondition->setObjectName(QStringLiteral("grdCondition"));
    m_conditionModel = new grid::DataSetModel(&dtsQuery, this);
    // Conditions are not edited in the grid; they change through the add, delete and clear
    // buttons, so each row has passed the checks in suitbAddClick.
    m_conditionModel->setReadOnly(true);
    // Operator holds the untranslated operator and stays hidden; OperatorC beside it shows the
    // translated one.
    m_conditionModel->setColumns({MakeColumn(QStringLiteral("CFieldName"), Translate("条件项目"), 120),
                                  MakeColumn(QStringLiteral("Operator"), QStringLiteral("Operator"), 80, false),
                                  MakeColumn(QStringLiteral("OperatorC"), Translate("比较符"), 80),
                                  MakeColumn(QStringLiteral("CValue"), Translate("条件值"), 160),
                                  MakeColumn(QStringLiteral("AndOr"), Translate("连接符号"), 80)});

    suitbSave = new QPushButton(QString::fromUtf8("确  定"), this);
    suitbSave->setObjectName(QStringLiteral("suitbSave"));
    suitbCancel = new QPushButton(QString::fromUtf8("取  消"), this);
    suitbCancel->setObjectName(QStringLiteral("suitbCancel"));
    suibtDelete = new QPushButton(QString::fromUtf8("删  除"), this);
    suibtDelete->setObjectName(QStringLiteral("suibtDelete"));
    suibtClear = new QPushButton(QString::fromUtf8("清  空"), this);
    suibtClear->setObjectName(QStringLiteral("suibtClear"));

    auto* form = new QFormLayout;
    form->addRow(QString::fromUtf8("条件项目:"), cmbFieldName);
    form->addRow(QString::fromUtf8("比较符"), cmbOperator);
    auto* value = new QHBoxLayout;
    value->addWidget(edtValue);
    value->addWidget(btSelectType);
    value->addWidget(cmbValue);
    value->addWidget(pnlValue);
    form->addRow(QString::fromUtf8("条件值"), value);
    form->addRow(QString::fromUtf8("连接符号:"), suiComboBoxAndOr);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(suitbAdd);
    buttons->addWidget(suibtDelete);
    buttons->addWidget(suibtClear);
    buttons->addStretch();
    buttons->addWidget(suitbSave);
    buttons->addWidget(suitbCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(grdCondition);
    layout->addLayout(buttons);

    // activated fires on the operator's choice and not when code sets the index, so filling the
    // list in IniForm does not start the handler.
    connect(cmbFieldName, qOverload<int>(&QComboBox::activated), this, &TfrmFilterCondition::cmbFieldNameClick);
    connect(suitbAdd, &QPushButton::clicked, this, &TfrmFilterCondition::suitbAddClick);
    connect(suibtDelete, &QPushButton::clicked, this, &TfrmFilterCondition::suibtDeleteClick);
    // A double click on a condition deletes it, just as the button does.
    connect(grdCondition, &QAbstractItemView::doubleClicked, this, &TfrmFilterCondition::suibtDeleteClick);
    connect(suibtClear, &QPushButton::clicked, this, &TfrmFilterCondition::suibtClearClick);
    connect(suitbSave, &QPushButton::clicked, this, &TfrmFilterCondition::suitbSaveClick);
    connect(suitbCancel, &QPushButton::clicked, this, &TfrmFilterCondition::suitbCancelClick);
    connect(btSelectType, &QPushButton::clicked, this, &TfrmFilterCondition::btSelectTypeClick);
}

// Each field is listed by its caption and carries FieldsName as data, which the handlers use to
// find its row again. The cursor of dtsFields is put back after the loop.
void TfrmFilterCondition::IniForm()
{
    cmbFieldName->clear();
    if (dtsFields.isActive()) {
        const int keep = dtsFields.recNo();
        for (dtsFields.first(); !dtsFields.eof(); dtsFields.next())
            cmbFieldName->addItem(dtsFields.value(QStringLiteral("CFieldName")).toString(),
                                  dtsFields.value(QStringLiteral("FieldsName")));
        if (keep >= 0)
            dtsFields.setRecNo(keep);
    }
    // A combo box selects its first item by itself when filled, so the selection is taken back to
    // make the operator choose a field.
    cmbFieldName->setCurrentIndex(-1);
    grdCondition->setDataSetModel(m_conditionModel);
    // The original words are stored as item data before TranslateComboBox runs, while the item
    // texts are still untranslated.
    for (int i = 0; i < suiComboBoxAndOr->count(); ++i)
        suiComboBoxAndOr->setItemData(i, suiComboBoxAndOr->itemText(i));
    TranslateComboBox(suiComboBoxAndOr);
    suiComboBoxAndOr->setCurrentIndex(0);
}

// Also records the control for suitbAddClick, which reads the value from it. The picker button is
// hidden for lists and dates; for the text box the caller decides, as only some fields have a
// picker.
void TfrmFilterCondition::showValueControl(Control control)
{
    m_valueControl = control;
    edtValue->setVisible(control == Control::Edit);
    cmbValue->setVisible(control == Control::List);
    pnlValue->setVisible(control == Control::Dates);
    if (control != Control::Edit)
        btSelectType->hide();
}

void TfrmFilterCondition::cmbFieldNameClick()
{
    const QString name = cmbFieldName->currentData().toString();
    // locate also moves dtsFields to the chosen field, and the type values below are read from
    // that row.
    if (name.isEmpty() || !dtsFields.locate(QStringLiteral("FieldsName"), name))
        return;
    const int dataType = static_cast<int>(dtsFields.field(QStringLiteral("DataType")).asInteger());
    const int typeValue = static_cast<int>(dtsFields.field(QStringLiteral("TypeValue")).asInteger());
    cmbOperator->clear();
    for (const QString& op : FilterOperators(dataType))
        cmbOperator->addItem(Translate(op), op);
    // findData gives -1 when the default is not among the operators; nothing is then selected and
    // adding is refused until one is chosen.
    cmbOperator->setCurrentIndex(cmbOperator->findData(DefaultFilterOperator(dataType)));

    switch (FilterValueEntry(typeValue)) {
    case ValueEntry::FreeText:
        showValueControl(Control::Edit);
        edtValue->clear();
        edtValue->setReadOnly(false);
        btSelectType->hide();
        break;
    case ValueEntry::DateRange:
        showValueControl(Control::Dates);
        // The range starts out as the last 15 days: opened on the 20th, it runs from the 5th to
        // the 20th.
        dteStart->setDate(QDate::currentDate().addDays(-15));
        dteEnd->setDate(QDate::currentDate());
        break;
    case ValueEntry::Picker: {
        showValueControl(Control::Edit);
        edtValue->clear();
        // The key picked for an earlier field must not end up in a condition on this one.
        strRealValue.clear();
        const std::optional<windows::PickerKind> kind = windows::PickerKindOfFilterType(typeValue);
        const bool picker = kind && context().pickers && context().pickers->hasPicker(*kind);
        // Without a picker for the kind the key is typed.
        edtValue->setReadOnly(picker);
        btSelectType->setVisible(picker);
        // Empty when no picker serves this kind, which makes btSelectTypeClick return at once.
        m_pickerKind = picker ? kind : std::nullopt;
        break;
    }
    case ValueEntry::FixedList:
        showValueControl(Control::List);
        cmbValue->clear();
        for (const FixedItem& item : FilterFixedList(typeValue))
            cmbValue->addItem(Translate(item.shown), item.key);
        // No entry is preselected, so the empty text fails the check in suitbAddClick until the
        // operator chooses.
        cmbValue->setCurrentIndex(-1);
        break;
    // The control of the previously chosen field stays, together with what was entered in it.
    case ValueEntry::Unchanged:
        break;
    }
}

void TfrmFilterCondition::btSelectTypeClick()
{
    if (!context().pickers || !m_pickerKind)
        return;
    // The picker opens on every record: it is called with an empty value.
    if (const std::optional<windows::PickedValue> picked = context().pickers->pick(*m_pickerKind, this)) {
        const QString field = dtsFields.locate(QStringLiteral("FieldsName"), cmbFieldName->currentData())
            ? dtsFields.value(QStringLiteral("FieldsName")).toString()
            : QString();
        // Two values are kept apart: strRealValue goes into the SQL, while the text box shows the
        // picked text.
        strRealValue = PickedFilterValue(field, IsCategoryKind(*m_pickerKind), picked->key, picked->code, picked->text);
        edtValue->setText(picked->text);
    } else {
        // Leaving the picker without a choice also discards an earlier pick, so the condition
        // cannot be added until something is picked again.
        strRealValue.clear();
        edtValue->clear();
    }
}

void TfrmFilterCondition::suitbAddClick()
{
    // The field is looked up again to put dtsFields on its row; the condition below is read from
    // there, so nothing in between may move that cursor.
    const bool fieldChosen = cmbFieldName->currentIndex() >= 0
        && dtsFields.locate(QStringLiteral("FieldsName"), cmbFieldName->currentData());
    // The 0 is a mere placeholder: without a field the first check fails and the type is not used.
    const int dataType = fieldChosen ? static_cast<int>(dtsFields.field(QStringLiteral("DataType")).asInteger()) : 0;
    const QString valueText =
        TranslatePieces({QStringLiteral("请输入"), QStringLiteral("【"), QStringLiteral("条件值"), QStringLiteral("】"), QStringLiteral("！")});
    forms::Validation checks;
    checks.require(fieldChosen, cmbFieldName, chooseText("条件项目"))
        .require([this] { return cmbOperator->currentIndex() >= 0; }, cmbOperator, chooseText("比较符"));
    switch (m_valueControl) {
    case Control::Edit:
        // Spaces alone count as no value. The number check applies to fields of type FilterNumber
        // and lets other types pass.
        checks.require([this] { return !edtValue->text().trimmed().isEmpty(); }, edtValue, valueText)
            .require([this] { return !suiComboBoxAndOr->currentText().isEmpty(); }, cmbFieldName, chooseText("连接符号"))
            .require([this, dataType] { return dataType != FilterNumber || cond::isNumberText(edtValue->text()); }, edtValue,
                     Translate("您输入的不是数字") + Translate("！"));
        break;
    case Control::List:
        checks.require([this] { return !cmbValue->currentText().isEmpty(); }, cmbValue, valueText);
        break;
    case Control::Dates:
        checks.require([this] { return dteStart->date().isValid() && dteEnd->date().isValid(); }, dteStart,
                       TranslatePieces({QStringLiteral("请输入"), QStringLiteral("【"), QStringLiteral("起止日期"), QStringLiteral("】"), QStringLiteral("！")}));
        break;
    }
    if (!checks.check())
        return;

    FilterCondition row;
    row.FieldsName = dtsFields.value(QStringLiteral("FieldsName")).toString();
    row.CFieldName = dtsFields.value(QStringLiteral("CFieldName")).toString();
    row.DataType = dataType;
    row.TypeValue = static_cast<int>(dtsFields.field(QStringLiteral("TypeValue")).asInteger());
    row.Operator = cmbOperator->currentData().toString();
    row.OperatorC = cmbOperator->currentText();
    row.AndOr = suiComboBoxAndOr->currentText();
    switch (m_valueControl) {
    case Control::Edit:
        // The button's visibility tells a picked value from a typed one. isVisible is true only
        // while the dialog itself is shown, so a picked key is taken only then.
        row.CValue1 = btSelectType->isVisible() ? strRealValue : edtValue->text();
        row.CValue = edtValue->text();
        break;
    case Control::List:
        // The untranslated key goes into the SQL; the shown word into the explanation.
        row.CValue1 = cmbValue->currentData().toString();
        row.CValue = cmbValue->currentText();
        break;
    case Control::Dates:
        // The two ends are stored separately in year-month-day form, and CValue joins them with a
        // dash for the grid.
        row.CValue1 = dteStart->date().toString(QStringLiteral("yyyy-MM-dd"));
        row.CValue2 = dteEnd->date().toString(QStringLiteral("yyyy-MM-dd"));
        row.CValue = row.CValue1 + QStringLiteral(" - ") + row.CValue2;
        break;
    }
    AppendFilterCondition(dtsQuery, row);
}

void TfrmFilterCondition::suibtDeleteClick()
{
    if (!dtsQuery.isEmpty() && dtsQuery.recNo() >= 0)
        dtsQuery.remove();
}

void TfrmFilterCondition::suibtClearClick()
{
    // Clears by opening the dataset anew instead of removing row by row, so it ends up with
    // whatever the dataset opens with.
    dtsQuery.reopen();
}

void TfrmFilterCondition::suitbSaveClick()
{
    const QList<FilterCondition> rows = ReadFilterConditions(dtsQuery);
    // Checked before any SQL is built. The message names the missing field, and the dialog stays
    // open with the conditions kept.
    const QString missing = MissingDemandField(dtsFields, rows);
    if (!missing.isEmpty()) {
        ShowInfo(Translate("查询条件") + QStringLiteral(" [") + Translate(missing) + QStringLiteral("] ") + Translate("为必须添加的条件！")
                 + QLatin1Char('\n') + Translate("请将它添加到查询条件中。"));
        return;
    }
    try {
        // Both texts are assigned after the build has succeeded, so a ConditionError leaves them
        // unchanged and the dialog open.
        const FilterSql built = BuildFilterSql(rows);
        strFilterString = built.sql;
        strFilterExplain = built.explain;
    } catch (const ConditionError& error) {
        ShowError(Translate(error.message()));
        return;
    }
    blnIsOK = true;
    accept();
}

void TfrmFilterCondition::suitbCancelClick()
{
    blnIsOK = false;
    // runFilterDialog copies the texts after a cancel too, so they are emptied here. Rows added to
    // or removed from dtsQuery are not undone.
    strFilterString.clear();
    strFilterExplain.clear();
    reject();
}

} // namespace lumora::metadata
