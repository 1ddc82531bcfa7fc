/*
 * Lets an administrator edit stored SQL statements and the grid column lines that belong to them.
 * The data work is left to SqlEditorModel: the slots hand it a type, keyword or text, while grid
 * models and a field binder tie the widgets to its dtsMaster and dtsDetail. Moving to another
 * statement while browsing reloads the column lines, and leaving the SQL memo after a change
 * offers to generate them anew. IniForm checks the rights before it opens any data, and the flag
 * it sets decides whether FormClose may store the search text.
 */
#include "framework/metadata/TfrmSQLMade.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/translation/Translate.h"
#include "platform/core/RuntimePaths.h"
#include "platform/db/SqlScript.h"
#include "platform/ini/IniFile.h"

namespace lumora::metadata {

namespace {

const QString kSettingSection = QStringLiteral("frmSQLMade");
const QString kSearchKey = QStringLiteral("搜索框");

} // namespace

QString TfrmSQLMade::UserSettingFile()
{
    return QDir(RuntimePaths::fromEnvironment().home()).filePath(QStringLiteral("Source/UserSetting.ini"));
}

// Builds widgets and connections but opens no statements. The grids get their models in IniForm,
// after the rights check, so the grids of a refused window stay empty.
TfrmSQLMade::TfrmSQLMade(const forms::FormContext& context, QWidget* parent)
    : TfrmRoot(context, parent)
    , model(*context.connection)
{
    setObjectName(QStringLiteral("frmSQLMade"));
    setWindowTitle(QString::fromUtf8("SQL语句编辑器"));
    resize(818, 569);
    cmbType = new QComboBox(this);
    cmbType->setObjectName(QStringLiteral("cmbType"));
    // Shown translated; the stored type (the filter's value) is the item's data.
    for (const QString& type : SqlEditorModel::statementTypes())
        cmbType->addItem(Translate(type), type);
    suiEditKeyword = new QLineEdit(this);
    suiEditKeyword->setObjectName(QStringLiteral("suiEditKeyword"));
    btnSearch = new QPushButton(QString::fromUtf8("查询"), this);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));

    masterGrid = new grid::DataGridView(this);
    masterGrid->setObjectName(QStringLiteral("masterGrid"));
    m_masterModel = new grid::DataSetModel(&model.dtsMaster, this);
    // This grid serves for moving among the statements; their fields are edited in the widgets
    // bound to dtsMaster below.
    m_masterModel->setReadOnly(true);
    m_masterModel->setColumns({MakeColumn(QStringLiteral("Name"), Translate("名称"), 200)});

    txtViewID = new QLineEdit(this);
    txtViewID->setObjectName(QStringLiteral("txtViewID"));
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    DBComboBoxType = new QComboBox(this);
    DBComboBoxType->setObjectName(QStringLiteral("DBComboBoxType"));
    DBComboBoxType->setEditable(true);
    // Added untranslated, unlike the entries of cmbType: these items carry no separate data, so
    // the text shown is the type itself.
    DBComboBoxType->addItems(SqlEditorModel::statementTypes());
    suiDBCheckBox1 = new QCheckBox(QString::fromUtf8("允许用户设置列"), this);
    suiDBCheckBox1->setObjectName(QStringLiteral("suiDBCheckBox1"));
    txtSql = new QPlainTextEdit(this);
    txtSql->setObjectName(QStringLiteral("txtSql"));
    // QPlainTextEdit has no signal for gaining or losing focus, so eventFilter watches the memo
    // and calls txtSqlExit.
    txtSql->installEventFilter(this);

    detailGrid = new grid::DataGridView(this);
    detailGrid->setObjectName(QStringLiteral("detailGrid"));
    m_detailModel = new grid::DataSetModel(&model.dtsDetail, this);
    // The order of the lines matters, since the menu inserts lines and moves them up and down. A
    // sorted view would hide the order that these commands change.
    m_detailModel->setSortEnabled(false);
    m_detailModel->setColumns({MakeColumn(QStringLiteral("SerialNo"), Translate("序号"), 40),
                               MakeColumn(QStringLiteral("SqFieldName"), Translate("字段名"), 120),
                               MakeColumn(QStringLiteral("SqCFieldName"), Translate("中文名"), 120),
                               MakeColumn(QStringLiteral("FieldWidth"), Translate("宽度"), 50),
                               MakeColumn(QStringLiteral("ReadFlag"), Translate("只读"), 40),
                               MakeColumn(QStringLiteral("VisibleFlag"), Translate("可见"), 40),
                               MakeColumn(QStringLiteral("FixFlag"), Translate("固定"), 40),
                               MakeColumn(QStringLiteral("KeyFlag"), Translate("主键"), 40)});
    detailGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Qt::ActionsContextMenu builds the popup from the actions of the widget, in the order they
    // were added. The grid owns each action, and the slots are members of this window without
    // arguments.
    auto addMenu = [this](const char* caption, const char* name, void (TfrmSQLMade::*slot)()) {
        auto* item = new QAction(QString::fromUtf8(caption), detailGrid);
        item->setObjectName(QString::fromLatin1(name));
        connect(item, &QAction::triggered, this, slot);
        detailGrid->addAction(item);
    };
    addMenu("插入行(&I)", "NInsertRow", &TfrmSQLMade::NInsertRowClick);
    addMenu("删除行(&X)", "NDeleteRow", &TfrmSQLMade::btnDeleteRowClick);
    addMenu("上移(&U)", "NMoveUp", &TfrmSQLMade::NMoveUpClick);
    addMenu("下移(&D)", "NMoveDown", &TfrmSQLMade::NMoveDownClick);

    btnNew = new QPushButton(QString::fromUtf8("新  增(F1)"), this);
    btnNew->setObjectName(QStringLiteral("btnNew"));
    btnDelete = new QPushButton(QString::fromUtf8("删  除(F2)"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnDeleteRow = new QPushButton(QString::fromUtf8("删除行(F3)"), this);
    btnDeleteRow->setObjectName(QStringLiteral("btnDeleteRow"));
    btnSave = new QPushButton(QString::fromUtf8("保 存(F4)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    suiButton5 = new QPushButton(QString::fromUtf8("取 消(Esc)"), this);
    suiButton5->setObjectName(QStringLiteral("suiButton5"));

    // Widgets are tied to dtsMaster by field name, so a field renamed in the model must be renamed
    // here as well.
    m_binder = new grid::FieldBinder(&model.dtsMaster, this);
    m_binder->bind(txtViewID, QStringLiteral("DataNo"));
    m_binder->bind(txtName, QStringLiteral("Name"));
    m_binder->bind(DBComboBoxType, QStringLiteral("DataType"));
    m_binder->bind(suiDBCheckBox1, QStringLiteral("ClientUseFlag"));
    m_binder->bind(txtSql, QStringLiteral("DataSql"));

    auto* filter = new QHBoxLayout;
    filter->addWidget(cmbType);
    filter->addWidget(new QLabel(QString::fromUtf8("标志或名称"), this));
    filter->addWidget(suiEditKeyword);
    filter->addWidget(btnSearch);
    auto* editors = new QFormLayout;
    editors->addRow(QString::fromUtf8("标志"), txtViewID);
    editors->addRow(QString::fromUtf8("名称"), txtName);
    editors->addRow(QString::fromUtf8("类型"), DBComboBoxType);
    editors->addRow(QString(), suiDBCheckBox1);
    auto* right = new QVBoxLayout;
    right->addLayout(editors);
    right->addWidget(txtSql, 1);
    right->addWidget(detailGrid, 2);
    auto* body = new QHBoxLayout;
    body->addWidget(masterGrid, 1);
    body->addLayout(right, 3);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnNew, btnDelete, btnDeleteRow, btnSave, suiButton5})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filter);
    layout->addLayout(body);
    layout->addLayout(buttons);

    connect(btnSearch, &QPushButton::clicked, this, &TfrmSQLMade::btnSearchClick);
    connect(suiEditKeyword, &QLineEdit::returnPressed, this, &TfrmSQLMade::btnSearchClick);
    // The activated signal comes from the operator's choice alone, so filling the box above loads
    // nothing. Choosing the same entry again does reload the list.
    connect(cmbType, qOverload<int>(&QComboBox::activated), this, &TfrmSQLMade::cmbTypeChange);
    connect(btnNew, &QPushButton::clicked, this, &TfrmSQLMade::btnNewClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmSQLMade::btnDeleteClick);
    connect(btnDeleteRow, &QPushButton::clicked, this, &TfrmSQLMade::btnDeleteRowClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmSQLMade::btnSaveClick);
    connect(suiButton5, &QPushButton::clicked, this, &TfrmSQLMade::suiButton5Click);
    // Entering the memo clears the mark (eventFilter), so it tells whether the text was edited since.
    connect(txtSql, &QPlainTextEdit::textChanged, this, [this] { blnChange = true; });
    // Each move among the statements shows its column lines.
    connect(&model.dtsMaster, &data::DataSet::currentChanged, this, [this](int) {
        // A move signalled while a record is being inserted or edited is passed over here. That is
        // why btnNewClick calls openDetail itself.
        if (model.dtsMaster.state() == data::DataSetState::Browse)
            model.openDetail();
    });
}

void TfrmSQLMade::IniForm()
{
    // The statements drive every window: only administrators edit them.
    if (!context().SessionUser.isSystemAdmin) {
        // Returning here leaves m_opened false and both grids without a model; OpNoViewRight
        // records the refusal for the form base.
        OpNoViewRight = true;
        ShowInfo(Translate("对不起，只有系统管理员有该权限！"));
        return;
    }
    model.openByType(cmbType->currentData().toString());
    masterGrid->setDataSetModel(m_masterModel);
    detailGrid->setDataSetModel(m_detailModel);
    m_opened = true;
    const QString settings = UserSettingFile();
    if (QFileInfo::exists(settings)) {
        // The list opened by type above is followed at once by a search for the remembered text.
        // This happens whenever the file exists, even if the key holds no text.
        suiEditKeyword->setText(IniFile(settings).readString(kSettingSection, kSearchKey));
        btnSearchClick();
    }
}

// Stores the search text under the same section and key that IniForm reads, then lets the base
// class finish the close.
void TfrmSQLMade::FormClose()
{
    // A refused window never showed the stored text: it must not overwrite it.
    const QString settings = UserSettingFile();
    if (m_opened && QFileInfo::exists(settings))
        IniFile(settings).writeString(kSettingSection, kSearchKey, suiEditKeyword->text());
    TfrmRoot::FormClose();
}

// Passes the keyword alone; the type chosen in cmbType is not handed over. Both the button and
// Enter in the keyword field come here.
void TfrmSQLMade::btnSearchClick()
{
    model.search(suiEditKeyword->text());
}

void TfrmSQLMade::cmbTypeChange()
{
    // The item's data is the stored type; the visible text is its translation and would not serve
    // as the filter value in another language.
    model.openByType(cmbType->currentData().toString());
}

void TfrmSQLMade::btnNewClick()
{
    // Moving the focus first makes a changed memo run txtSqlExit while the old statement is still
    // current. After newStatement, the generated lines would go to the wrong record.
    txtViewID->setFocus();
    model.newStatement();
    model.openDetail();
}

void TfrmSQLMade::btnSaveClick()
{
    try {
        model.save();
    } catch (const StatementRefused& refused) {
        ShowError(Translate(refused.message()) + Translate("！"));
    } catch (const std::exception&) {
        ShowError(Translate("保存数据失败！"));
    }
}

void TfrmSQLMade::btnDeleteClick()
{
    // The number is read before the question is asked, so the deletion applies to the statement
    // that was current at that moment. A null or empty number ends the slot without a question.
    const QString dataNo = model.dtsMaster.value(QStringLiteral("DataNo")).toString();
    if (dataNo.isEmpty())
        return;
    // Deletion needs an explicit Yes; closing the question in any other way keeps the statement.
    if (AskYesNo(Translate("被删除的数据将无法恢复。确定要删除吗？")) != ui::MessageResultYes)
        return;
    try {
        model.deleteStatement(dataNo);
    } catch (const std::exception&) {
        ShowError(Translate("删除数据失败！"));
    }
}

void TfrmSQLMade::btnDeleteRowClick()
{
    model.deleteLine();
}

void TfrmSQLMade::suiButton5Click()
{
    // Both data sets drop their pending edit before the window closes, the statement first and
    // then its lines.
    model.dtsMaster.cancel();
    model.dtsDetail.cancel();
    close();
}

void TfrmSQLMade::NInsertRowClick()
{
    model.insertLine();
}

void TfrmSQLMade::NMoveUpClick()
{
    model.moveUp();
}

void TfrmSQLMade::NMoveDownClick()
{
    model.moveDown();
}

void TfrmSQLMade::txtSqlExit()
{
    if (!blnChange)
        return;
    // Cleared before the question opens, because the message box moves the focus as well and
    // another FocusOut must not ask a second time.
    blnChange = false;
    // Here No is the answer that stops, while the deletion above goes on with Yes alone.
    if (AskYesNo(Translate("是否自动生成明细？")) == ui::MessageResultNo)
        return;
    // The text is checked for being a single statement before generateLines sees it, so each
    // failure gets its own message. Both calls take the text from the memo, not from the bound
    // field.
    if (!db::IsSingleStatement(txtSql->toPlainText()))
        ShowError(Translate(kOneStatementOnly) + Translate("！"));
    else if (!model.generateLines(txtSql->toPlainText()))
        ShowError(Translate("SQL语句有语法错!"));
}

// Runs before the memo handles the event. FocusIn starts a new round of change tracking and
// FocusOut ends it; the event then goes on to the base class, whose result decides whether the
// memo receives it.
bool TfrmSQLMade::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtSql) {
        if (event->type() == QEvent::FocusIn)
            blnChange = false;
        else if (event->type() == QEvent::FocusOut)
            txtSqlExit();
    }
    return TfrmRoot::eventFilter(watched, event);
}

bool TfrmSQLMade::FormKeyDown(QWidget* focused, QKeyEvent* key)
{
    // The keys count only without modifiers: F2 deletes, but Shift+F2 goes to the base class. True
    // tells the caller that the key has been used; keys without a case here, Esc among them, are
    // left to TfrmRoot.
    if (key->modifiers() == Qt::NoModifier) {
        switch (key->key()) {
        case Qt::Key_F1:
            btnNewClick();
            return true;
        case Qt::Key_F2:
            btnDeleteClick();
            return true;
        case Qt::Key_F3:
            btnDeleteRowClick();
            return true;
        case Qt::Key_F4:
            btnSaveClick();
            return true;
        default:
            break;
        }
    }
    return TfrmRoot::FormKeyDown(focused, key);
}

} // namespace lumora::metadata
