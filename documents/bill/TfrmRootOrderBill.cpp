/*
 * Gives an order window its goods-and-money behaviour: header lookups, goods entry by typing, scan
 * or import, line arithmetic and settlement choices. Much of it is driven by change handlers on
 * dataset fields: opening the header or the lines binds them, and a later change of a value runs
 * the lookup or calculation. Goods entry passes the same set of callbacks, from lineSteps(), to
 * the line functions, which reach this window's filling and calculating methods through them. The
 * line counter intSeria is shared by opening, inserting, stripping and adding, and must stay at
 * the highest SerialNo in use.
 */
#include "documents/bill/TfrmRootOrderBill.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "documents/bill/BillLookups.h"
#include "documents/state/DocumentMessages.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "framework/export/ExportToExcel.h"
#include "framework/keys/Keys.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/rights/Rights.h"
#include "framework/translation/DataSetTranslation.h"
#include "framework/translation/Translate.h"
#include "framework/windows/DialogService.h"
#include "masterdata/pickers/TfrmSelectGoods.h"
#include "masterdata/pickers/TfrmSelectUnit.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"

namespace lumora::documents {

namespace {

const char kTag[] = "Tag";

// An object without the property yields 0, so callers pass the result to HeaderLookupOfTag and
// test for null.
LookupTag tagOf(const QObject* object)
{
    return static_cast<LookupTag>(object->property(kTag).toInt());
}

bool has(const data::DataSet& dataSet, const char* field)
{
    return dataSet.findField(QLatin1String(field)) != nullptr;
}

// The account controls of the settle boxes and the prepaid amount controls, found by name.
const char* const kRePayControls[] = {"lblRePayType", "suidbRePayType", "btSelectRePay", nullptr};
// These name lists end with a null pointer, at which setSettleControls stops; a name added to one
// goes before it.
const char* const kPrepaidControls[] = {"lblPreAmount", "suidbPreAmount", nullptr};
// Both arrays are indexed by settle type minus 1: type 2 is chkSelectPay and needs the right
// bMoney. The type is also the value stored in SettleTypeFlag, so the order of the entries is part
// of the stored data.
const char* const kSettleBoxes[] = {"chkSelectStore", "chkSelectPay", "chkSelectPayNStore"};
const char* const kSettleRights[] = {"bGoods", "bMoney", "bGoodsNMoney"};

QString noRightText()
{
    return Translate("对不起，您没有权限使用该功能，请与后台管理员联系");
}

} // namespace

TfrmRootOrderBill::TfrmRootOrderBill(const forms::FormContext& context, QWidget* parent)
    : TfrmRootOrder(context, parent)
{
    pnlBarcodeInput = new QWidget(this);
    pnlBarcodeInput->setObjectName(QStringLiteral("pnlBarcodeInput"));
    auto* barcodeLayout = new QHBoxLayout(pnlBarcodeInput);
    barcodeLayout->setContentsMargins(4, 2, 4, 2);
    lblBarcodeQty = new QLabel(QStringLiteral("Qty:"), pnlBarcodeInput);
    lblBarcodeQty->setObjectName(QStringLiteral("lblBarcodeQty"));
    suiEdtBarcodeQty = new QLineEdit(QStringLiteral("1"), pnlBarcodeInput);
    suiEdtBarcodeQty->setObjectName(QStringLiteral("suiEdtBarcodeQty"));
    suiEdtBarcodeQty->setMaximumWidth(80);
    lblBarcode = new QLabel(QStringLiteral("Barcode:"), pnlBarcodeInput);
    lblBarcode->setObjectName(QStringLiteral("lblBarcode"));
    suiEdtBarcode = new QLineEdit(pnlBarcodeInput);
    suiEdtBarcode->setObjectName(QStringLiteral("suiEdtBarcode"));
    barcodeLayout->addWidget(lblBarcodeQty);
    barcodeLayout->addWidget(suiEdtBarcodeQty);
    barcodeLayout->addWidget(lblBarcode);
    barcodeLayout->addWidget(suiEdtBarcode, 1);
    // Below the lines, above the bottom panel.
    if (auto* layout = qobject_cast<QBoxLayout*>(pnlBottom->parentWidget()->layout())) {
        // When the bottom panel is not directly in this layout, indexOf gives -1 and the barcode
        // panel goes to the end.
        const int bottom = layout->indexOf(pnlBottom);
        layout->insertWidget(bottom < 0 ? layout->count() : bottom, pnlBarcodeInput);
    }

    btAA->setText(QString::fromUtf8("导入"));
    btAA->setVisible(true);
    connect(btAA, &QToolButton::clicked, this, [this] { btAAClick(); });

    NQGoods = suiDetailMenu->addAction(QString::fromUtf8("查找商品"));
    NQGoods->setObjectName(QStringLiteral("NQGoods"));
    NQGoods->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    NQGoods->setShortcutContext(Qt::WindowShortcut);
    NQGoods->setVisible(false);
    // The shortcut works only while the action belongs to a widget of the window; the menu alone
    // would not be enough.
    addAction(NQGoods);
    connect(NQGoods, &QAction::triggered, this, [this] { NQGoodsClick(); });

    connect(dbgDetail, &QAbstractItemView::doubleClicked, this, [this] { dbgDetailDblClick(); });
    // Leaving the grid is seen through the application's focus signal, because a cell editor is a
    // child of the grid: moving from the grid to its editor must not count as leaving.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const auto inGrid = [this](QWidget* w) { return w && (w == dbgDetail || dbgDetail->isAncestorOf(w)); };
        // Another control of this window took the focus (not a picker opened from a cell).
        if (inGrid(old) && now && !inGrid(now) && now->window() == window())
            dbgDetailExit();
    });

    dtsDetail.setAfterOpen([this](data::DataSet&) { dtsDetailAfterOpen(); });
    // Numbers a line as it is inserted. The counter goes up first, so it holds the last number
    // given: at 7, the next line gets 8.
    dtsDetail.setAfterInsert([this](data::DataSet& lines) {
        if (!has(lines, "SerialNo"))
            return;
        ++intSeria;
        lines.setValue(QStringLiteral("SerialNo"), intSeria);
    });
    dtsMain.setAfterInsert([](data::DataSet& header) {
        if (has(header, "SettleTypeFlag"))
            header.setValue(QStringLiteral("SettleTypeFlag"), 0);
    });
}

TfrmRootOrderBill::~TfrmRootOrderBill()
{
    // The line handlers call into this window: none may outlive it.
    dtsDetail.setAfterOpen(nullptr);
    // The calculation handlers also reach m_arithmetic through this window, so the fields are
    // detached as well as the dataset events.
    dtsDetail.setAfterInsert(nullptr);
    dtsMain.setAfterInsert(nullptr);
    for (data::DataSet* dataSet : {&dtsMain, &dtsDetail})
        for (int i = 0; i < dataSet->fieldCount(); ++i)
            dataSet->fieldAt(i).detachOnChange();
}

// The settle and collate controls are looked up by name, so a window without them simply skips
// that part. They start disabled; adding or editing a document enables them.
void TfrmRootOrderBill::IniForm()
{
    bindLookupButtons();
    TfrmRootOrder::IniForm();
    for (int type = 1; type <= 3; ++type)
        if (auto* box = findChild<QCheckBox*>(QLatin1String(kSettleBoxes[type - 1])))
            connect(box, &QCheckBox::clicked, this, [this, type] { SettleTypeClick(type); });
    if (auto* group = findChild<QWidget*>(QStringLiteral("grbSelectType")))
        group->setEnabled(false);
    if (auto* box = findChild<QCheckBox*>(QStringLiteral("chkCollateMoney"))) {
        box->setEnabled(false);
        connect(box, &QCheckBox::clicked, this, [this] { chkCollateMoneyClick(); });
    }
}

// Connects the buttons that exist at this moment; a tagged button created after IniForm has to be
// connected separately.
void TfrmRootOrderBill::bindLookupButtons()
{
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        const LookupTag tag = tagOf(button);
        if (HeaderLookupOfTag(tag))
            connect(button, &QAbstractButton::clicked, this, [this, tag] { tag == LookupTag::Client ? SelectClient() : HeaderLookup(tag); });
    }
}

// Enter in the barcode box is used up by the scan. Enter in a lookup edit opens the lookup only
// while the header has neither key nor name, a state in which no name change would start it; the
// key then still goes on to the base window.
bool TfrmRootOrderBill::FormKeyDown(QWidget* focused, QKeyEvent* key)
{
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (focused == suiEdtBarcode) {
            suiEdtBarcodeKeyPress();
            return true;
        }
        const HeaderLookupKind* kind = qobject_cast<QLineEdit*>(focused) ? HeaderLookupOfTag(tagOf(focused)) : nullptr;
        if (kind && dtsMain.isActive() && dtsMain.findField(kind->numberField) && dtsMain.findField(kind->nameField)
            && dtsMain.field(kind->numberField).isNull() && dtsMain.field(kind->nameField).asString().isEmpty())
            kind->tag == LookupTag::Client ? SelectClient() : HeaderLookup(kind->tag);
    }
    return TfrmRootOrder::FormKeyDown(focused, key);
}

// Searches with the text shown in the edit of the same Tag, not with the field's value, so text
// not yet written to the header counts too. A read-only edit of that Tag stops the lookup, which
// also makes its button do nothing. Without such an edit the search value is empty.
void TfrmRootOrderBill::HeaderLookup(LookupTag tag)
{
    const HeaderLookupKind* kind = HeaderLookupOfTag(tag);
    if (!kind || !dtsMain.isActive())
        return;
    QString value;
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        if (tagOf(edit) != tag)
            continue;
        if (edit->isReadOnly())
            return;
        value = edit->text();
    }
    RunHeaderLookup(context(), *kind, value, dtsMain, this);
    // Puts the name field's handler in place again after the lookup, so that the next change of
    // the name starts one.
    bindNameField(tag);
}

void TfrmRootOrderBill::SelectClient()
{
    HeaderLookup(LookupTag::Client);
}

void TfrmRootOrderBill::bindNameField(LookupTag tag)
{
    const HeaderLookupKind* kind = HeaderLookupOfTag(tag);
    if (data::Field* name = kind ? dtsMain.findField(kind->nameField) : nullptr)
        name->setOnChange([this, tag](data::Field&) { nameFieldChanged(tag); });
}

// The test is repeated here because not each change calls for a lookup: emptying a name that has
// no key, for example, does nothing.
void TfrmRootOrderBill::nameFieldChanged(LookupTag tag)
{
    const HeaderLookupKind* kind = HeaderLookupOfTag(tag);
    if (!kind || !NameChangeRunsLookup(dtsMain, *kind))
        return;
    tag == LookupTag::Client ? SelectClient() : HeaderLookup(tag);
}

// Fields the header lacks are passed over by bindNameField, so one list of kinds serves documents
// with different headers.
void TfrmRootOrderBill::dtsMainAfterOpen()
{
    TfrmRootOrder::dtsMainAfterOpen();
    for (LookupTag tag : {LookupTag::Supplier, LookupTag::Client, LookupTag::Account, LookupTag::Store, LookupTag::OutStore,
                          LookupTag::InStore, LookupTag::Department, LookupTag::Employee})
        bindNameField(tag);
    for (const char* field : {"AccSubjectName", "RePayName"})
        if (has(dtsMain, field))
            TranslateAccountNames(dtsMain, QLatin1String(field));
}

// Prepares freshly opened lines. The order matters: lookups are bound first, then the arithmetic
// is built, the counter is read, blank rows are appended, and the unit and calculation events are
// bound last.
void TfrmRootOrderBill::dtsDetailAfterOpen()
{
    // A column the lines do not have is skipped, so the same bindings serve goods lines and
    // money-only lines.
    const auto bind = [this](const char* field, data::Field::ChangeHandler handler) {
        if (data::Field* f = dtsDetail.findField(QLatin1String(field)))
            f->setOnChange(std::move(handler));
    };
    bindGoodsEntry();
    bind("StoreName", [this](data::Field&) { LineStoreLookup(context(), dtsDetail, this); });
    bind("ExpenseName", [this](data::Field&) { LineExpenseLookup(context(), dtsDetail, traits.incomeItems, this); });
    // One handler serves both sides of a transfer; the name of the changed field tells the lookup
    // which account to fill.
    for (const char* field : {"OutRePayCode", "InRePayCode"})
        bind(field, [this](data::Field& code) {
            const QString message = LineAccountLookup(context(), dtsDetail, code.name(), this);
            if (!message.isEmpty())
                ShowInfo(message);
        });

    // The arithmetic gets pointers to the connection and the header, not copies, and callbacks
    // into this window. Its handlers go through the window's own methods, which hand the change
    // back to it, so whatever is added to those methods applies to each change it passes on.
    lines::LineEnvironment environment;
    environment.connection = &connection();
    environment.options = context().AccountOptions;
    environment.traits = traits;
    environment.header = &dtsMain;
    environment.chooseUnit = [this](const QStringList& units) { return chooseUnit(units); };
    lines::LineStepHandlers handlers;
    handlers.detailCalc = [this](data::Field& f) { DetailCalc(f); };
    handlers.taxCalc = [this](data::Field& f) { TaxCalc(f); };
    handlers.collateCalc = [this](data::Field& f) { CollateCalc(f); };
    handlers.unitChange = [this](data::Field& f) { UnitChange(f); };
    m_arithmetic = std::make_unique<lines::LineArithmetic>(environment, dtsDetail, handlers);
    m_arithmetic->BindCollateCalc();

    NQGoods->setVisible(has(dtsDetail, "GoodsCode"));
    // Money-only lines take no scans.
    pnlBarcodeInput->setVisible(has(dtsDetail, "GoodsNo"));
    // Read before the blank rows are appended, so that new rows number on from the stored ones:
    // with 12 as the highest SerialNo, the next inserted row gets 13.
    intSeria = static_cast<int>(data::MaxIntInDataSet(dtsDetail, QStringLiteral("SerialNo")));
    data::AppendBlankRows(dtsDetail, 30);
    m_arithmetic->BindUnitChange();
    SetCalcEvents();
}

// Once lines have been removed the counter may stand too high. Reading it again from what is left
// lets the next line follow on without a gap at the end.
void TfrmRootOrderBill::AfterLinesStripped()
{
    intSeria = static_cast<int>(data::MaxIntInDataSet(dtsDetail, QStringLiteral("SerialNo")));
}

// A typed name and a typed code take the same path, since EnterGoods treats the text as either.
void TfrmRootOrderBill::bindGoodsEntry()
{
    for (const char* field : {"GoodsName", "GoodsCode"})
        if (data::Field* f = dtsDetail.findField(QLatin1String(field)))
            f->setOnChange([this](data::Field& changed) { EnterGoods(changed.asString()); });
}

void TfrmRootOrderBill::SetCalcEvents()
{
    if (m_arithmetic)
        m_arithmetic->SetCalcEvents();
}

void TfrmRootOrderBill::UnitChange(data::Field& unit)
{
    if (m_arithmetic)
        m_arithmetic->UnitChange(unit);
}

void TfrmRootOrderBill::DetailCalc(data::Field& changed)
{
    if (m_arithmetic)
        m_arithmetic->DetailCalc(changed);
}

void TfrmRootOrderBill::TaxCalc(data::Field& changed)
{
    if (m_arithmetic)
        m_arithmetic->TaxCalc(changed);
}

void TfrmRootOrderBill::CollateCalc(data::Field& changed)
{
    if (m_arithmetic)
        m_arithmetic->CollateCalc(changed);
}

// Runs modally and returns nothing when the operator leaves without a choice or the chosen text is
// empty, so the caller can tell a refusal from a unit.
std::optional<QString> TfrmRootOrderBill::chooseUnit(const QStringList& unitNames)
{
    masterdata::TfrmSelectUnit picker(context(), this);
    for (const QString& unit : unitNames)
        picker.AddUnit(unit);
    picker.exec();
    if (picker.blnSelect && !picker.strSelectValue.isEmpty())
        return picker.strSelectValue;
    return std::nullopt;
}

// The callbacks capture this window and look up m_arithmetic only when they run; before the lines
// have been opened, prices and calculations are therefore skipped.
LineSteps TfrmRootOrderBill::lineSteps()
{
    LineSteps steps;
    steps.setDefaultPrices = [this](data::DataSet&, const data::DataSet& goods) {
        if (m_arithmetic)
            m_arithmetic->SetDefaultPrices(goods);
    };
    steps.detailCalc = [this](data::Field& changed) { DetailCalc(changed); };
    steps.afterFillGoods = [this] { AfterFillGoods(); };
    steps.fillGoods = [this](const data::DataSet& goods, const QString& barcode) { return FillGoods(goods, barcode); };
    return steps;
}

int TfrmRootOrderBill::FillGoods(const data::DataSet& goods, const QString& barcode)
{
    LineSteps steps = lineSteps();
    // The step set by lineSteps() calls this very method. Left in place, it could bring the shared
    // function back here without end.
    steps.fillGoods = nullptr;
    return static_cast<int>(documents::FillGoods(dtsDetail, dtsMain, goods, barcode, steps));
}

QString TfrmRootOrderBill::SetImportFields(const workbook::SheetTable& sheet, std::size_t row, data::DataSet& lines)
{
    return documents::SetImportFields(sheet, row, lines, traits);
}

QString TfrmRootOrderBill::AddImportGoods(const workbook::SheetTable& sheet, std::size_t row)
{
    return documents::AddImportGoods(connection(), context().AccountOptions, sheet, row);
}

void TfrmRootOrderBill::btAAClick()
{
    // An enabled save button stands for a document that can take changes, so it decides whether an
    // import is allowed.
    if (!suitbSave->isEnabled()) {
        ShowInfo(Translate("单据不是新增单据，不能导入单据"));
        return;
    }
    if (!context().dialogs)
        return;
    const QString path = gridexport::opgImport(*context().dialogs, this);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    // The sheet is read and checked in full before a line is touched; an error here leaves the
    // document as it was.
    const ImportSheet sheet = ReadImportSheet(path, traits);
    if (!sheet.error.isEmpty()) {
        ShowError(Translate("导入失败"), sheet.error);
        return;
    }
    ImportSteps steps;
    steps.askYesNoRemember = [](const QString& question, bool& ask) { return AskYesNoRemember(question, ask); };
    // These callbacks hold the sheet by reference, so they may be used only while this method
    // runs.
    steps.addGoods = [&](std::size_t row) { return AddImportGoods(sheet.table, row); };
    steps.setFields = [&](std::size_t row) { return SetImportFields(sheet.table, row, dtsDetail); };
    steps.lineSteps = lineSteps();
    const QString error = ImportLines(connection(), dtsDetail, dtsMain, sheet, steps);
    if (!error.isEmpty())
        ShowError(Translate("导入失败"), error);
}

// Text that identifies goods directly is settled without a window. Otherwise the picker opens with
// the text as both code and name, limited to goods whose StopFlag is null or 0.
void TfrmRootOrderBill::EnterGoods(const QString& text)
{
    if (EnterTypedGoods(connection(), dtsDetail, dtsMain, text, lineSteps()))
        return;
    masterdata::TfrmSelectGoods picker(context(), this, this);
    picker.strCodeFieldValue = text;
    picker.strNameFieldValue = text;
    picker.strWhereSelect = QStringLiteral(" COALESCE(a.StopFlag,0)=0");
    picker.exec();
    // Moves to the next cell of the same line, and stays put in the last column.
    if (picker.intChangeTap == 2) {
        const QModelIndex current = dbgDetail->currentIndex();
        if (current.isValid() && current.column() + 1 < dsDetail->columnCount())
            dbgDetail->setCurrentIndex(current.sibling(current.row(), current.column() + 1));
    }
}

void TfrmRootOrderBill::WMSelectGoods(const QString& goodsNo, int batchFlag)
{
    ReceivePickedGoods(connection(), dtsDetail, dtsMain, goodsNo, batchFlag, lineSteps());
}

void TfrmRootOrderBill::suiEdtBarcodeKeyPress()
{
    // The scan itself decides about the line; the outcome only says what the operator sees: a
    // message, whether the code is cleared, and whether the focus goes to the quantity or back to
    // the code for the next scan.
    const BarcodeOutcome outcome = ScanBarcode(connection(), dtsDetail, dtsMain,
                                               {suiEdtBarcode->text(), suiEdtBarcodeQty->text(), suitbSave->isEnabled()},
                                               traits, lineSteps());
    if (!outcome.message.isEmpty())
        ShowInfo(outcome.message);
    if (outcome.clearCode)
        suiEdtBarcode->clear();
    (outcome.focusQuantity ? suiEdtBarcodeQty : suiEdtBarcode)->setFocus();
}

void TfrmRootOrderBill::NQGoodsClick()
{
    if (!has(dtsDetail, "GoodsCode") || !has(dtsDetail, "GoodsName") || !context().dialogs)
        return;
    const std::optional<QString> text = context().dialogs->inputText(
        this, Translate("查询") + QLatin1Char(' ') + Translate("商品"),
        TranslatePieces({QStringLiteral("请输入"), QStringLiteral("【"), QStringLiteral("商品编号"), QStringLiteral("】"), QStringLiteral("或"), QStringLiteral("【"), QStringLiteral("名称"), QStringLiteral("】")}));
    // A cancelled dialog gives no text and an empty answer is treated alike, so the cursor stays
    // where it is.
    if (text && !text->isEmpty())
        FindGoodsLine(dtsDetail, *text);
}

bool TfrmRootOrderBill::gridWritable() const
{
    return !dsDetail->isReadOnly();
}

QString TfrmRootOrderBill::currentColumnField() const
{
    const QModelIndex current = dbgDetail->currentIndex();
    if (!current.isValid() || current.column() >= dsDetail->columns().size())
        return {};
    return dsDetail->columns().at(current.column()).fieldName;
}

// Both layers have to agree: the grid column must exist and be writable, and so must the dataset
// field.
bool TfrmRootOrderBill::columnEditable(const QString& fieldName) const
{
    const int column = dsDetail->columnOfField(fieldName);
    return column >= 0 && !dsDetail->columns().at(column).readOnly && dtsDetail.findField(fieldName)
           && !dtsDetail.field(fieldName).isReadOnly();
}

// Opens the lookup of a cell by emptying it: setting the field to null triggers its change
// handler, and that handler does the work. A double click on GoodsCode thus reaches EnterGoods
// with an empty text.
void TfrmRootOrderBill::dbgDetailDblClick()
{
    if (!gridWritable() || !dtsDetail.isActive() || dtsDetail.isEmpty())
        return;
    const QString field = currentColumnField();
    for (const char* name : {"GoodsCode", "Unit", "StoreName", "ExpenseName", "OutRePayCode", "InRePayCode"}) {
        if (field.compare(QLatin1String(name), Qt::CaseInsensitive) != 0)
            continue;
        const bool storeColumn = field.compare(QStringLiteral("StoreName"), Qt::CaseInsensitive) == 0;
        // For StoreName the GoodsCode column answers instead, so the warehouse can be picked even
        // where its own column is read-only.
        if (!columnEditable(storeColumn ? QStringLiteral("GoodsCode") : field))
            return;
        dtsDetail.edit();
        dtsDetail.setValue(field, QVariant());
        return;
    }
}

// Posts a pending line when the focus moves on, so that other controls work with the stored
// values; a line merely being browsed is left alone.
void TfrmRootOrderBill::dbgDetailExit()
{
    if (dtsDetail.state() == data::DataSetState::Edit || dtsDetail.state() == data::DataSetState::Insert)
        dtsDetail.post();
}

bool TfrmRootOrderBill::hasRight(const QString& right) const
{
    const forms::FormOperator& op = context().SessionUser;
    return UserHasRight(connection(), TSessionUser{op.UserNo, op.UserCode, op.UserName}, op.UserNo, strModuleNo, right);
}

void TfrmRootOrderBill::setSettleControls(const char* const* names, bool enabled, bool emptyPrepaid)
{
    for (; *names; ++names) {
        auto* control = findChild<QWidget*>(QLatin1String(*names));
        if (!control)
            continue;
        control->setEnabled(enabled);
        auto* edit = qobject_cast<QLineEdit*>(control);
        if (emptyPrepaid && edit && QLatin1String(*names) == QLatin1String("suidbPreAmount")) {
            // setText clears the edit's modified flag and does not emit editingFinished. Both are
            // supplied by hand, so that the emptied amount is handled like one the operator typed.
            edit->setText(QString());
            edit->setModified(true);
            Q_EMIT edit->editingFinished();
        }
    }
}

void TfrmRootOrderBill::clearRePay()
{
    if (!dtsMain.isActive())
        return;
    for (const char* field : {"RePayType", "RePayName"})
        if (data::Field* f = dtsMain.findField(QLatin1String(field))) {
            // The handler is detached while the field is emptied, since a changed name would
            // otherwise start its lookup.
            data::ChangeEventsDetached detached(dtsMain, {f->name()});
            f->setValue(QVariant());
        }
}

// setChecked does not emit clicked, so the click handler is called directly to take back what the
// box had switched on.
void TfrmRootOrderBill::untickBox(QCheckBox* box, int type)
{
    if (!box || !box->isChecked())
        return;
    box->setChecked(false);
    SettleTypeClick(type);
}

// Applies a click on a settle box; the box already shows its new state. Type 1 locks prepaid
// amount and account, type 2 opens both, type 3 opens only the account. Unticking leaves the flag
// at 0.
void TfrmRootOrderBill::SettleTypeClick(int type)
{
    auto* box = findChild<QCheckBox*>(QLatin1String(kSettleBoxes[type - 1]));
    if (!box)
        return;
    if (!hasRight(QLatin1String(kSettleRights[type - 1]))) {
        ShowInfo(noRightText());
        // The click has already changed the tick, so it is turned back, with signals blocked to
        // keep listeners from seeing a change that was refused.
        const QSignalBlocker blocker(box);
        box->setChecked(!box->isChecked());
        return;
    }
    int flag = 0;
    if (box->isChecked()) {
        // The other boxes must be unticked first, because that runs this method for them. Going
        // from 3 to 2, the call for 3 locks the account controls and writes 0; then type 2 opens
        // them again and writes 2. The other way round, the 0 would be what remains.
        for (int other = 1; other <= 3; ++other)
            if (other != type)
                untickBox(findChild<QCheckBox*>(QLatin1String(kSettleBoxes[other - 1])), other);
        switch (type) {
        case 1:
            setSettleControls(kPrepaidControls, false, true);
            setSettleControls(kRePayControls, false, false);
            clearRePay();
            break;
        case 2:
            setSettleControls(kPrepaidControls, true, true);
            setSettleControls(kRePayControls, true, false);
            break;
        default:
            setSettleControls(kPrepaidControls, false, true);
            setSettleControls(kRePayControls, true, false);
            break;
        }
        // Type 1 has nothing to take back when unticked, since ticking it locked the controls
        // already; only the flag changes.
        flag = type;
    } else if (type != 1) {
        if (type == 2)
            setSettleControls(kPrepaidControls, false, true);
        setSettleControls(kRePayControls, false, false);
        clearRePay();
    }
    if (dtsMain.isActive() && has(dtsMain, "SettleTypeFlag")) {
        dtsMain.edit();
        dtsMain.setValue(QStringLiteral("SettleTypeFlag"), flag);
    }
}

// Carries the header's flag to the boxes, the opposite direction of a click. Signals are blocked
// so that showing a document does not look like a choice: flag 3 ticks the third box and clears
// the others, 0 clears all three.
void TfrmRootOrderBill::SyncSettleTypeBoxes()
{
    if (!findChild<QWidget*>(QStringLiteral("grbSelectType")) || !has(dtsMain, "SettleTypeFlag"))
        return;
    const int flag = dtsMain.field(QStringLiteral("SettleTypeFlag")).asInteger();
    for (int type = 1; type <= 3; ++type)
        if (auto* box = findChild<QCheckBox*>(QLatin1String(kSettleBoxes[type - 1]))) {
            const QSignalBlocker blocker(box);
            box->setChecked(flag == type);
        }
}

void TfrmRootOrderBill::chkCollateMoneyClick()
{
    auto* box = findChild<QCheckBox*>(QStringLiteral("chkCollateMoney"));
    if (!box)
        return;
    // The right is asked for only while the document can be saved; in other states the click
    // passes without it.
    if (suitbSave->isEnabled() && !hasRight(QStringLiteral("bCollate"))) {
        ShowInfo(noRightText());
        const QSignalBlocker blocker(box);
        box->setChecked(!box->isChecked());
        return;
    }
    setSettleControls(kRePayControls, box->isChecked(), false);
    if (!dtsMain.isActive() || !has(dtsMain, "CollateType"))
        return;
    if (!box->isChecked())
        clearRePay();
    dtsMain.edit();
    dtsMain.setValue(QStringLiteral("CollateType"), box->isChecked() ? 1 : 0);
}

// Starts a new document: the base window does its part first, then the header is put into edit
// state for the values set here.
void TfrmRootOrderBill::bAddExecute()
{
    intSeria = 0;
    TfrmRootOrder::bAddExecute();
    dtsMain.edit();
    const TAccountOptions& options = context().AccountOptions;
    // A number is drawn only for a document with a bill name and when GetBillType is not 2. An
    // empty number means the counter failed: the operator is told, OrderNo is left as it is, and
    // the remaining defaults are still filled in.
    if (!strJBBillName.isEmpty() && options.GetBillType != 2) {
        const QString number = NewOrderNo(connection(), options, strJBBillName, 0);
        if (number.isEmpty())
            ShowError(CounterFailedText());
        else
            dtsMain.setValue(QStringLiteral("OrderNo"), number);
    }
    // The date comes from the server, so documents from different workstations share one clock.
    if (has(dtsMain, "OrderDate"))
        dtsMain.setValue(QStringLiteral("OrderDate"), GetServerTime(connection()));
    if (has(dtsMain, "Operator"))
        dtsMain.setValue(QStringLiteral("Operator"), context().SessionUser.UserName);
    for (const char* name : {"grbSelectType", "chkCollateMoney"})
        if (auto* control = findChild<QWidget*>(QLatin1String(name)))
            control->setEnabled(true);
}

// Lifts the lock IniForm put on the settle and collate controls, as adding does, but leaves the
// header's values untouched.
void TfrmRootOrderBill::bEditExecute()
{
    TfrmRootOrder::bEditExecute();
    for (const char* name : {"grbSelectType", "chkCollateMoney"})
        if (auto* control = findChild<QWidget*>(QLatin1String(name)))
            control->setEnabled(true);
}

} // namespace lumora::documents
