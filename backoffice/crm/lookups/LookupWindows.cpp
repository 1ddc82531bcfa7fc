/*
 * Browses and edits the small code tables behind the customer records, with one window for all
 * tables and one dialog class driven by the LookupPage descriptions. The window keeps a data set,
 * model and grid per description, and the combo, the stack, m_pages and the descriptions share one
 * index. The constructor builds the widgets; IniForm then sets columns and rights and reads the
 * first page. Adding and editing go through showEditor to a dialog from the registry, whose
 * refresh signal makes the active page read its rows again. Deleting goes straight to
 * DeleteLookupRow and rereads the page afterwards.
 */
#include "backoffice/crm/lookups/LookupWindows.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "framework/forms/NamedWidgets.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/translation/DataSetTranslation.h"
#include "framework/translation/Translate.h"
#include "masterdata/bases/EditDialogRegistry.h"
#include "masterdata/bases/Templates.h"
#include "platform/db/DbError.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"
#include "platform/grid/FieldBinder.h"

namespace lumora::crm {

namespace {

// Database exceptions supply their own errorText(); for other exceptions what() is read as UTF-8.
QString errorText(const std::exception& error)
{
    if (const auto* dbError = dynamic_cast<const db::DbException*>(&error))
        return dbError->errorText();
    return QString::fromUtf8(error.what());
}

// True only for a unique-constraint violation. Another kind of database error, or an exception
// from elsewhere, gives false, so the save handler describes it instead of calling it a duplicate.
bool isDuplicate(const std::exception& error)
{
    const auto* dbError = dynamic_cast<const db::DbException*>(&error);
    return dbError && dbError->kind() == db::DbErrorKind::UniqueViolation;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TfrmLookupEdit

TfrmLookupEdit::TfrmLookupEdit(const forms::FormContext& context, const LookupPage& page, QWidget* owner)
    : TfrmRootSet(context, owner)
    , m_page(page)
{
    setObjectName(page.formName);
    setWindowTitle(page.caption);
    resize(400, 260);
    // Without a code field suidbCode stays null, so later code must test it before use; the name
    // then serves as the code control.
    if (!page.codeField.isEmpty())
        suidbCode = addEdit(page.codeLabel, "suidbCode", page.codeField);
    suidbName = addEdit(page.nameLabel, "suidbName", page.nameField);
    suidbMemo = forms::NamedMemo(pnlBody, "suidbMemo");
    suidbMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The cast relies on the base class laying out pnlBody with a QFormLayout; if that layout
    // changes, this line must change with it.
    static_cast<QFormLayout*>(pnlBody->layout())->addRow(QString::fromUtf8("备  注"), suidbMemo);
    dsBaseInfo->bind(suidbMemo, QStringLiteral("Memo"));
    addDataControl(suidbMemo);
    setCodeControl(suidbCode ? suidbCode : suidbName);
    // The dialog stays open after a save; a next row starts from the window's add.
    suichkContinue->hide();
}

// Refuses a blank code, then a blank name. Both are trimmed first, so a code of three spaces
// counts as empty. The first failing field gets the focus and the save stops there. Duplicates are
// not looked for here: the database reports them during SaveData.
bool TfrmLookupEdit::CheckInput()
{
    if (suidbCode && suidbCode->text().trimmed().isEmpty()) {
        ShowInfo(Translate("编号不能为空"));
        suidbCode->setFocus();
        return false;
    }
    if (suidbName->text().trimmed().isEmpty()) {
        ShowInfo(Translate("名称不能为空"));
        suidbName->setFocus();
        return false;
    }
    return true;
}

void TfrmLookupEdit::suibtSaveClick()
{
    // This can also be reached by a direct call, where a disabled button would not stop it by
    // itself.
    if (!suibtSave->isEnabled())
        return;
    // Input still held by an editor has to be committed before the check and SaveData, or the last
    // typed value could be missing from the row.
    commitPendingInput();
    if (!CheckInput())
        return;
    try {
        SaveData();
    } catch (const std::exception& error) {
        if (isDuplicate(error)) {
            ShowError(Translate(m_page.duplicateMessage));
        } else {
            const masterdata::SaveFailure failure = masterdata::DescribeSaveFailure(error);
            ShowError(failure.title, failure.detail);
        }
        (suidbCode ? suidbCode : suidbName)->setFocus();
        // After a refused save the row may be back in Browse state; it is put into edit again so
        // the operator can correct the value and retry. An inactive or empty data set has no row
        // to edit.
        if (dtsBaseInfo.isActive() && !dtsBaseInfo.isEmpty() && dtsBaseInfo.state() == data::DataSetState::Browse)
            dtsBaseInfo.edit();
        return;
    }
    ShowInfoBrief(Translate("保存成功"));
    // From now on the dialog edits the row it has stored: a second save must not add it again.
    intEdit = 2;
}

void RegisterLookupDialogs(masterdata::EditDialogRegistry& dialogs)
{
    // Pages without a form name belong to a master-data dialog that is registered elsewhere, so
    // they are skipped.
    for (const LookupPage& page : CustomerLookupPages()) {
        if (page.formName.isEmpty())
            continue;
        // The lambda holds a reference to the list's own element, and the dialog keeps that
        // reference in m_page. The list must therefore outlive the registry's entries and the
        // dialogs, and must not be rebuilt while they exist.
        dialogs.registerDialog(page.dialogClass, [&page](const forms::FormContext& context, QWidget* owner) -> masterdata::TfrmRootSet* {
            return new TfrmLookupEdit(context, page, owner);
        });
    }
}

// ---------------------------------------------------------------------------------------------
// TfrmKHBaseData

struct TfrmKHBaseData::Page {
    // The model holds a pointer to this data set, so a Page is kept on the heap and must not be
    // copied or moved.
    data::DataSet rows;
    grid::DataGridView* grid = nullptr;
    grid::DataSetModel* model = nullptr;
};

TfrmKHBaseData::TfrmKHBaseData(const forms::FormContext& context, const masterdata::EditDialogRegistry& dialogs, QWidget* parent)
    : TfrmRootMDI(context, parent)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("frmKHBaseData"));
    setWindowTitle(QString::fromUtf8("客户基础数据"));
    resize(640, 460);
    suicmbDataType = forms::Named<QComboBox>(this, "suicmbDataType");
    pgcBaseData = forms::Named<QStackedWidget>(this, "pgcBaseData");
    suipopBaseData = new QMenu(this);
    suipopBaseData->setObjectName(QStringLiteral("suipopBaseData"));
    NAdd = suipopBaseData->addAction(QString::fromUtf8("新增"));
    NEdit = suipopBaseData->addAction(QString::fromUtf8("修改"));
    NDelete = suipopBaseData->addAction(QString::fromUtf8("删除"));
    NOpen = suipopBaseData->addAction(QString::fromUtf8("打开"));
    NAdd->setObjectName(QStringLiteral("NAdd"));
    NEdit->setObjectName(QStringLiteral("NEdit"));
    NDelete->setObjectName(QStringLiteral("NDelete"));
    NOpen->setObjectName(QStringLiteral("NOpen"));

    // Adds grid, combo item and m_pages entry once per description, in the same order. Skipping a
    // description here would shift the later indexes and pair a grid with the wrong table.
    for (const LookupPage& description : CustomerLookupPages()) {
        auto page = std::make_shared<Page>();
        page->rows.setObjectName(QStringLiteral("dts") + description.table);
        page->grid = new grid::DataGridView(pgcBaseData);
        page->grid->setObjectName(QStringLiteral("dbg") + description.table);
        page->model = new grid::DataSetModel(&page->rows, this);
        page->model->setReadOnly(true);
        page->grid->setContextMenuPolicy(Qt::CustomContextMenu);
        // The grid pointer is captured by value because page goes out of scope at the end of each
        // pass. The position is mapped through the viewport, since scroll areas report it in
        // viewport coordinates.
        connect(page->grid, &QWidget::customContextMenuRequested, this,
                [this, grid = page->grid](const QPoint& at) { suipopBaseData->popup(grid->viewport()->mapToGlobal(at)); });
        connect(page->grid, &QAbstractItemView::doubleClicked, this, &TfrmKHBaseData::NOpenClick);
        pgcBaseData->addWidget(page->grid);
        suicmbDataType->addItem(description.item);
        m_pages << page;
    }

    suibtAdd = forms::NamedButton(this, "suibtAdd", "新 增");
    suibtEdit = forms::NamedButton(this, "suibtEdit", "修 改");
    suibtDelete = forms::NamedButton(this, "suibtDelete", "删 除");
    suibtQuit = forms::NamedButton(this, "suibtQuit", "退 出");
    auto* top = new QHBoxLayout;
    auto* typeLabel = new QLabel(QString::fromUtf8("选择编辑的数据类型"), this);
    typeLabel->setBuddy(suicmbDataType);
    top->addWidget(typeLabel);
    top->addWidget(suicmbDataType, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {suibtAdd, suibtEdit, suibtDelete, suibtQuit})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pgcBaseData, 1);
    layout->addLayout(buttons);

    // Buttons and menu items lead to the same slots, so a check placed in a slot covers both ways
    // in. The double click on a grid opens the row as NOpen does.
    connect(suibtAdd, &QPushButton::clicked, this, &TfrmKHBaseData::NAddClick);
    connect(suibtEdit, &QPushButton::clicked, this, &TfrmKHBaseData::NEditClick);
    connect(suibtDelete, &QPushButton::clicked, this, &TfrmKHBaseData::NDeleteClick);
    connect(suibtQuit, &QPushButton::clicked, this, &QWidget::close);
    connect(NAdd, &QAction::triggered, this, &TfrmKHBaseData::NAddClick);
    connect(NEdit, &QAction::triggered, this, &TfrmKHBaseData::NEditClick);
    connect(NDelete, &QAction::triggered, this, &TfrmKHBaseData::NDeleteClick);
    connect(NOpen, &QAction::triggered, this, &TfrmKHBaseData::NOpenClick);
}

TfrmKHBaseData::~TfrmKHBaseData() = default;

// Completes the window once the base class actions reflect the operator's rights: translated
// columns and combo texts, enabled states, then the first read. Columns are the code if the page
// has one, the name, and the memo if hasMemo is set.
void TfrmKHBaseData::IniForm()
{
    const QList<LookupPage>& descriptions = CustomerLookupPages();
    for (int i = 0; i < descriptions.size(); ++i) {
        const LookupPage& description = descriptions[i];
        QList<grid::ColumnSpec> columns;
        if (!description.codeField.isEmpty())
            columns << metadata::MakeColumn(description.codeField, Translate(description.codeTitle), 130);
        columns << metadata::MakeColumn(description.nameField, Translate(description.nameTitle), 200);
        if (description.hasMemo)
            columns << metadata::MakeColumn(QStringLiteral("Memo"), Translate("备注"), 220);
        m_pages[i]->model->setColumns(columns);
        m_pages[i]->grid->setDataSetModel(m_pages[i]->model);
        suicmbDataType->setItemText(i, Translate(description.item));
    }
    // The buttons and items follow the operator's rights on the window.
    suibtAdd->setEnabled(bAdd->isEnabled());
    NAdd->setEnabled(bAdd->isEnabled());
    suibtEdit->setEnabled(bEdit->isEnabled());
    NEdit->setEnabled(bEdit->isEnabled());
    suibtDelete->setEnabled(bDeleteOrder->isEnabled());
    NDelete->setEnabled(bDeleteOrder->isEnabled());
    // Connected only now, so that filling the combo in the constructor reads no table. Adding the
    // first item already made index 0 current, so setCurrentIndex(0) need not emit a signal; the
    // direct call below makes sure that page is read.
    connect(suicmbDataType, &QComboBox::currentIndexChanged, this, &TfrmKHBaseData::suicmbDataTypeChange, Qt::UniqueConnection);
    suicmbDataType->setCurrentIndex(0);
    suicmbDataTypeChange(0);
}

int TfrmKHBaseData::activePage() const
{
    return pgcBaseData->currentIndex();
}

data::DataSet& TfrmKHBaseData::pageDataSet(int page)
{
    return m_pages.at(page)->rows;
}

grid::DataGridView* TfrmKHBaseData::pageGrid(int page)
{
    return m_pages.at(page)->grid;
}

void TfrmKHBaseData::suicmbDataTypeChange(int index)
{
    if (index < 0 || index >= m_pages.size())
        return;
    pgcBaseData->setCurrentIndex(index);
    // A page that holds rows is shown as it is. An empty one is read again on each visit, so rows
    // added elsewhere in the meantime appear.
    if (!pageDataSet(index).isActive() || pageDataSet(index).isEmpty())
        OpenLookupTab(index);
}

// Reads the whole table of the page and keeps the cursor near its old row. The condition slot gets
// 1=1, giving "SELECT * FROM <table> WHERE 1=1 ORDER BY ...". An error is shown here and not
// passed on, so callers get no sign of it.
void TfrmKHBaseData::OpenLookupTab(int page)
{
    const LookupPage& description = CustomerLookupPages().at(page);
    data::DataSet& rows = pageDataSet(page);
    try {
        // Taken before open() replaces the rows; -1 marks a first read, which leaves the cursor
        // where open() and fetchAll() put it.
        const int position = rows.isActive() ? rows.recNo() : -1;
        rows.open(connection(), masterdata::FillCondition(description.selectTemplate(), QStringLiteral("1=1")));
        rows.fetchAll();
        TranslateDataSetFields(rows, description.nameField);
        // If the table has shrunk below the old position, the cursor goes to the last row.
        // Deleting the bottom one of five rows thus selects the fourth.
        if (position >= 0 && !rows.setRecNo(position) && !rows.isEmpty())
            rows.last();
    } catch (const std::exception& error) {
        ShowError(JoinPhrases({Translate("打开数据"), Translate("失败")}) + Translate("！") + Translate("出错原因") + Translate("：")
                  + errorText(error));
    }
}

void TfrmKHBaseData::BaseInfoRefresh()
{
    OpenLookupTab(activePage());
}

masterdata::TfrmRootSet* TfrmKHBaseData::PrepareLookupEditor(int page)
{
    const LookupPage& description = CustomerLookupPages().at(page);
    // The registry returns null for an unregistered class, and the action then ends without a
    // dialog.
    masterdata::TfrmRootSet* dialog = m_dialogs.create(description.dialogClass, context(), this);
    if (!dialog)
        return nullptr;
    // showEditor holds the dialog in a unique_ptr; deletion on close as well would free it twice.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->strTableName = description.table;
    dialog->strTableKey = description.key;
    connect(dialog, &masterdata::TfrmRootSet::baseInfoRefresh, this, &TfrmKHBaseData::BaseInfoRefresh);
    return dialog;
}

// Runs the dialog for the active page: mode 1 adds, 2 edits, 3 opens. Modes 2 and 3 need a current
// row with a key and otherwise do nothing.
void TfrmKHBaseData::showEditor(int mode)
{
    const int page = activePage();
    const LookupPage& description = CustomerLookupPages().at(page);
    data::DataSet& rows = pageDataSet(page);
    QString key;
    if (mode != 1) {
        if (!rows.isActive() || rows.isEmpty())
            return;
        // Copied out before the dialog runs, because a save rereads rows while the dialog is still
        // open.
        key = rows.value(description.key).toString();
        if (key.isEmpty())
            return;
    }
    std::unique_ptr<masterdata::TfrmRootSet> dialog(PrepareLookupEditor(page));
    if (!dialog)
        return;
    dialog->intEdit = mode;
    dialog->strKeyValue = key;
    dialog->strBaseSQL = description.selectTemplate();
    dialog->exec();
    // The reread restores a row number, not a row. If a changed code moves the edited row from
    // third to seventh place, the cursor would stay on the third; locating by key brings it back
    // to the seventh.
    if (mode != 1)
        rows.locate(description.key, key);
}

void TfrmKHBaseData::NAddClick()
{
    // Adding requires an organisation mark in the session context; editing and opening do not
    // check it.
    if (context().OrgDptNo().isEmpty()) {
        ShowInfo(Translate("请在本单位信息中设置机构标志"));
        return;
    }
    showEditor(1);
}

void TfrmKHBaseData::NEditClick()
{
    showEditor(2);
}

void TfrmKHBaseData::NOpenClick()
{
    showEditor(3);
}

void TfrmKHBaseData::NDeleteClick()
{
    const int page = activePage();
    const LookupPage& description = CustomerLookupPages().at(page);
    data::DataSet& rows = pageDataSet(page);
    if (!rows.isActive() || rows.isEmpty())
        return;
    const QString key = rows.value(description.key).toString();
    if (key.isEmpty())
        return;
    // Spares the operator the question for a row already known to be a system row. DeleteLookupRow
    // tests the flag again in its transaction, because the loaded rows may be out of date.
    if (rows.value(QStringLiteral("SysFlag")).toInt() == 1) {
        ShowError(Translate("系统默认，不能删除"));
        return;
    }
    if (AskYesNo(Translate("确实要删除该资料吗？")) != ui::MessageResultYes)
        return;
    // Needs no initial value: the catch block returns, so the switch is reached only after an
    // assignment.
    LookupDelete outcome;
    try {
        outcome = DeleteLookupRow(connection(), description, key);
    } catch (const std::exception& error) {
        ShowError(JoinPhrases({Translate("删除"), Translate("失败")}) + Translate("！") + Translate("出错原因") + Translate("：")
                  + errorText(error));
        return;
    }
    switch (outcome) {
    case LookupDelete::SystemRow:
        ShowError(Translate("系统默认，不能删除"));
        return;
    case LookupDelete::InUse:
        ShowInfo(Translate("该记录可能已经发生业务关系！不能删除"));
        return;
    case LookupDelete::Deleted:
        break;
    }
    // Reached only for Deleted, so refused or failed deletions are neither logged nor announced,
    // and the list is left as it was.
    WriteUserLog(context().SessionUser.UserNo, Translate("删除") + QLatin1Char(' ') + strModuleCName + NDelete->text() + key);
    AnnounceChange(description.table);
    OpenLookupTab(page);
}

} // namespace lumora::crm
