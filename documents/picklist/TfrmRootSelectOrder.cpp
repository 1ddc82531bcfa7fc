/*
 * Lets an operator pick one document number from a modal dialog with headers above and the lines
 * of the current header below. Each query joins the module's header statement with the opener's
 * condition, the approval state and either a date range or an advanced filter, then opens the
 * header data set. Opening or scrolling the headers starts a short timer, and its tick opens the
 * lines, so the two grids are linked through that timer alone. After-open hooks mask costs and
 * translate coded values. A class name must be resolved to its declared kind before the dialog is
 * shown, since the data numbers drive everything else.
 */
#include "documents/picklist/TfrmRootSelectOrder.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include "documents/state/DocumentNames.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/ConditionBuilder.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/metadata/TfrmSetColumns.h"
#include "framework/rights/Rights.h"
#include "framework/translation/ControlTranslator.h"
#include "framework/translation/DataSetTranslation.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "platform/core/TsvTable.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DateEdit.h"
#include "platform/grid/DataSetModel.h"

namespace lumora::documents {

namespace {

const char* const kDateFormat = "yyyy-MM-dd";

QPushButton* Button(const char* caption, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QLatin1String(name));
    // Buttons in a QDialog are auto-default otherwise, and Enter in an edit could press one of
    // them; FormKeyDown decides what Enter does.
    button->setAutoDefault(false);
    return button;
}

QLabel* Label(const char* caption, const char* name, QWidget* parent)
{
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

grid::DataGridView* ReadOnlyGrid(const char* name, QWidget* parent, grid::DataSetModel* model)
{
    auto* grid = new grid::DataGridView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setFooterVisible(false);
    model->setReadOnly(true);
    grid->setDataSetModel(model);
    // This policy makes the grid's own actions its context menu, which is why MenuAction adds each
    // action to the grid.
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    return grid;
}

QAction* MenuAction(const char* caption, const char* name, QWidget* grid)
{
    auto* action = new QAction(QString::fromUtf8(caption), grid);
    action->setObjectName(QLatin1String(name));
    grid->addAction(action);
    return action;
}

// The day an edit of the range holds ("yyyy-MM-dd"); empty while it holds none.
QString dayText(const QDateEdit* edit)
{
    // An edit that is not a TypedDateInput cannot be empty, so its date is taken as it is.
    const auto* typed = dynamic_cast<const grid::TypedDateInput*>(edit);
    return typed && typed->isEmpty() ? QString() : edit->date().toString(QLatin1String(kDateFormat));
}

// Guards each read of the current header: the set must be open, hold rows and have its cursor on
// one of them.
bool hasCurrentRow(const data::DataSet& dataSet)
{
    return dataSet.isActive() && !dataSet.isEmpty() && dataSet.recNo() >= 0;
}

// The pick list of a kind whose costs are masked (its class is "T" + the object name) shows cost
// prices and amounts, and the header columns its row declares as costs, to operators with the
// cost-price right only.
void maskCosts(const TfrmRootSelectOrder& pickList, data::DataSet& rows, bool header)
{
    // The list is recognised by its object name, so that name must be set before the first open:
    // "frmSelectBOrder" gives "TfrmSelectBOrder". A list without a match among the masked kinds
    // keeps its values.
    const QString className = QLatin1Char('T') + pickList.objectName();
    for (const DocumentNames& kind : DeclaredDocuments()) {
        if (kind.selectClass != className || !kind.traits.costMasked)
            continue;
        const forms::FormOperator& user = pickList.context().SessionUser;
        const TSessionUser sessionUser{user.UserNo, user.UserCode, user.UserName};
        ApplyCostMask(pickList.connection(), sessionUser, rows);
        // The declared cost columns belong to the headers, so the lines need only the general mask
        // above.
        if (!header)
            return;
        for (const SelectOrderKind& list : SelectOrderKinds())
            if (list.className == className)
                for (const QString& column : list.costColumns)
                    if (rows.findField(column))
                        ApplyCostPriceMask(pickList.connection(), sessionUser, rows, column);
        // One matching kind is enough; going on could mask the same rows again for another kind
        // with this list.
        return;
    }
}

// Coded values the lists show as words of the screen's language: the approval state of every header
// list, the direction of a receipt or issue, a ticket's day-end; a line's collation.
const QString kCodedHeaderFields = QStringLiteral("CheckStatus,InOutFlagName,TotalStatus");
const QString kCodedLineFields = QStringLiteral("CollateType");

// A word of a coded value is read whole: its column widens to the words shown, which may be longer
// than the Chinese its width was chosen for ("Not Approved" for "未审核").
void widenCodedColumns(grid::DataGridView* grid, const QString& fields)
{
    const grid::DataSetModel* model = grid->dataSetModel();
    for (const QString& field : fields.split(QLatin1Char(','))) {
        // A field the statement does not return has no column, and a hidden column is left alone.
        const int column = model->columnOfField(field);
        if (column >= 0 && !grid->isColumnHidden(column))
            grid->widenToContents(column);
    }
}

} // namespace

TfrmRootSelectOrder::TfrmRootSelectOrder(const forms::FormContext& context, QWidget* parent)
    : TfrmRootSui(context, parent)
{
    setModal(true);
    resize(900, 560);

    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    lblBeginDate = Label("开始日期", "lblBeginDate", pnlTop);
    dbtBeginDate = new grid::DateEdit(pnlTop);
    dbtBeginDate->setObjectName(QStringLiteral("dbtBeginDate"));
    lblEndDate = Label("结束日期", "lblEndDate", pnlTop);
    dbtEndDate = new grid::DateEdit(pnlTop);
    dbtEndDate->setObjectName(QStringLiteral("dbtEndDate"));
    lblOrderNo = Label("单号", "lblOrderNo", pnlTop);
    edtOrderNo = new QLineEdit(pnlTop);
    edtOrderNo->setObjectName(QStringLiteral("edtOrderNo"));
    lblStatus = Label("状态", "lblStatus", pnlTop);
    suicmbStatus = new QComboBox(pnlTop);
    suicmbStatus->setObjectName(QStringLiteral("suicmbStatus"));
    // The order is fixed: GetStatusWhere and IniForm go by index, 0 for not approved, 1 for
    // approved and 2 for all.
    suicmbStatus->addItems({QString::fromUtf8("未审核"), QString::fromUtf8("已审核"), QString::fromUtf8("全部")});
    btQuery = Button("查找", "btQuery", pnlTop);
    auto* top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : std::initializer_list<QWidget*>{lblBeginDate, dbtBeginDate, lblEndDate, dbtEndDate, lblOrderNo, edtOrderNo, lblStatus,
                                                     suicmbStatus, btQuery})
        top->addWidget(w);
    top->addStretch(1);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // The models point at the dialog's own data sets, so a new query reopens the same set and the
    // grid keeps its model.
    m_mainModel = new grid::DataSetModel(&dtsMain, this);
    m_detailModel = new grid::DataSetModel(&dtsDetail, this);
    dbgMain = ReadOnlyGrid("dbgMain", Splitter1, m_mainModel);
    dbgDetail = ReadOnlyGrid("dbgDetail", Splitter1, m_detailModel);
    Splitter1->setStretchFactor(0, 3);
    Splitter1->setStretchFactor(1, 2);
    MenuItem1 = MenuAction("保存界面", "MenuItem1", dbgMain);
    MenuItem2 = MenuAction("修改模块列", "MenuItem2", dbgMain);
    N1 = MenuAction("保存界面", "N1", dbgDetail);
    N2 = MenuAction("修改模块列", "N2", dbgDetail);

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    btSelect = Button("选择", "btSelect", pnlBottom);
    suiButton3 = Button("高级查询", "suiButton3", pnlBottom);
    suiButton4 = Button("打印", "suiButton4", pnlBottom);
    suiButton4->setVisible(false);
    suiButton5 = Button("导出", "suiButton5", pnlBottom);
    suiButton6 = Button("退出", "suiButton6", pnlBottom);
    auto* bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{btSelect, suiButton3, suiButton4, suiButton5, suiButton6})
        bottom->addWidget(w);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlTop);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(pnlBottom);

    Timer100msDelayOpenDetail = new QTimer(this);
    Timer100msDelayOpenDetail->setObjectName(QStringLiteral("Timer100msDelayOpenDetail"));
    // Holding an arrow key that scrolls every 30 ms keeps restarting the 100 ms wait, so ten rows
    // passed cost one line query, not ten.
    Timer100msDelayOpenDetail->setInterval(100);
    Timer100msDelayOpenDetail->setSingleShot(true);

    // The hooks are called through this, so a descendant's override of the virtual method runs as
    // well.
    dtsMain.setAfterOpen([this](data::DataSet&) { dtsMainAfterOpen(); });
    dtsDetail.setAfterOpen([this](data::DataSet&) { dtsDetailAfterOpen(); });
    connect(&dtsMain, &data::DataSet::currentChanged, this, [this] { dtsMainAfterScroll(); });
    connect(Timer100msDelayOpenDetail, &QTimer::timeout, this, &TfrmRootSelectOrder::Timer100msDelayOpenDetailTimer);
    connect(btQuery, &QPushButton::clicked, this, &TfrmRootSelectOrder::btQueryClick);
    connect(btSelect, &QPushButton::clicked, this, &TfrmRootSelectOrder::btSelectClick);
    connect(dbgMain, &QAbstractItemView::doubleClicked, this, &TfrmRootSelectOrder::btSelectClick);
    connect(suiButton3, &QPushButton::clicked, this, &TfrmRootSelectOrder::suiButton3Click);
    connect(suiButton5, &QPushButton::clicked, this, &TfrmRootSelectOrder::suiButton5Click);
    connect(suiButton6, &QPushButton::clicked, this, &TfrmRootSelectOrder::suiButton6Click);
    connect(MenuItem1, &QAction::triggered, this, &TfrmRootSelectOrder::MenuItem1Click);
    connect(MenuItem2, &QAction::triggered, this, &TfrmRootSelectOrder::MenuItem2Click);
    connect(N1, &QAction::triggered, this, &TfrmRootSelectOrder::N1Click);
    connect(N2, &QAction::triggered, this, &TfrmRootSelectOrder::N2Click);
}

TfrmRootSelectOrder::~TfrmRootSelectOrder() = default;

void TfrmRootSelectOrder::CheckFormRights()
{
    OpNoViewRight = false;
}

QString TfrmRootSelectOrder::GetStatusWhere() const
{
    // isHidden looks at the combo's own state, whereas isVisible would also be false while the
    // dialog is not yet on screen. A hidden combo adds no restriction.
    if (suicmbStatus->isHidden())
        return QStringLiteral(" 1=1 ");
    // A NULL CheckFlag counts as not approved. An index of -1, with nothing selected, falls to the
    // default and restricts nothing.
    switch (suicmbStatus->currentIndex()) {
    case 0:
        return QStringLiteral(" COALESCE(CheckFlag,0)=0 ");
    case 1:
        return QStringLiteral(" COALESCE(CheckFlag,0)=1 ");
    default:
        return QStringLiteral(" 1=1 ");
    }
}

void TfrmRootSelectOrder::IniForm()
{
    // Only btSelectClick fills the number, so clearing it here makes every other way of closing
    // the dialog return an empty choice.
    strOrderNo.clear();
    strMSQL = metadata::OpenModuleSql(connection(), strMDataSQL);
    // Without a header statement nothing is opened; the query buttons test the same string and
    // then do nothing.
    if (strMSQL.isEmpty())
        return;
    if (!strDDataSQL.isEmpty())
        strDSQL = metadata::OpenModuleSql(connection(), strDDataSQL);

    // The range starts from the workstation's date.
    const QDate today = QDate::currentDate();
    // On the 20th the range starts on the 5th.
    dbtBeginDate->setDate(today.addDays(-15));
    dbtEndDate->setDate(today);
    strBeginDate = dayText(dbtBeginDate);
    strEndDate = dayText(dbtEndDate);

    // Must come before the headers are opened, because GetStatusWhere reads the index. Disabling
    // the combo keeps the operator from leaving the approved state.
    suicmbStatus->setCurrentIndex(blnApprovedOnly ? 1 : 0);
    suicmbStatus->setEnabled(!blnApprovedOnly);
    if (strWhere.trimmed().isEmpty())
        strWhere = QStringLiteral(" 1=1 ");

    // A where clause is appended, so the module's statement must end where one can follow and
    // bring none of its own.
    openHeaders(strMSQL + QStringLiteral(" where ") + strWhere + QStringLiteral(" And ") + GetStatusWhere() + QStringLiteral(" And ")
                + metadata::cond::dateBetween(QStringLiteral("OrderDate"), strBeginDate, strEndDate));
    // The layout is set up only after the first open, so the coded columns are widened again on
    // top of it.
    initDbGrid(dbgMain, strMDataSQL);
    widenCodedColumns(dbgMain, kCodedHeaderFields);
    if (!strDDataSQL.isEmpty())
        initDbGrid(dbgDetail, strDDataSQL);
    // Changes only the words shown; the status condition goes by index and does not depend on the
    // language.
    TranslateComboBox(suicmbStatus);
}

// Shared by the first open and both kinds of query. Because errors are caught here, callers can go
// on to restore their own state and need only test the result.
bool TfrmRootSelectOrder::openHeaders(const QString& sql)
{
    try {
        dtsMain.open(connection(), sql);
    } catch (const std::exception&) {
        dtsMain.close();
        // The lines are closed too, otherwise those of a header no longer listed would stay on
        // screen.
        dtsDetail.close();
        ShowError(Translate("SQL语句存在语法错误"));
        return false;
    }
    // The grid has taken the rows read (and the column widths of its layout) once the open is done.
    widenCodedColumns(dbgMain, kCodedHeaderFields);
    // The end of an open counts as a scroll: the lines of the first header follow.
    Timer100msDelayOpenDetail->start();
    return true;
}

void TfrmRootSelectOrder::btQueryClick()
{
    // A date still being typed is taken first; one its edit refuses (with its message) runs nothing.
    if (strMSQL.isEmpty() || !commitPendingInput())
        return;
    strBeginDate = dayText(dbtBeginDate);
    strEndDate = dayText(dbtEndDate);
    // Reached also after an advanced query, which empties both dates: the operator must enter a
    // range again before using this button.
    if (strBeginDate.isEmpty() || strEndDate.isEmpty()) {
        ShowInfo(TranslatePieces({QStringLiteral("请选择"), QStringLiteral("【"), QStringLiteral("开始日期"), QStringLiteral("，"), QStringLiteral("结束日期"), QStringLiteral("】")}));
        return;
    }
    QString condition = (strWhere.trimmed().isEmpty() ? QStringLiteral(" 1=1 ") : strWhere) + QStringLiteral(" And ") + GetStatusWhere()
        + QStringLiteral(" And ") + metadata::cond::dateBetween(QStringLiteral("OrderDate"), strBeginDate, strEndDate);
    // The number narrows the date range and does not replace it: "012" finds numbers containing
    // 012 among the documents of the chosen days only.
    const QString number = edtOrderNo->text().trimmed();
    if (!number.isEmpty())
        condition += QStringLiteral(" And ") + metadata::cond::textLike(QStringLiteral("OrderNo"), metadata::TextMatch::Contains, number);
    openHeaders(strMSQL + QStringLiteral(" where ") + condition);
}

void TfrmRootSelectOrder::suiButton3Click()
{
    if (strMSQL.isEmpty())
        return;
    QString filter;
    QString explanation;
    // A cancelled dialog or an empty filter leaves the list and the entered conditions as they
    // were.
    if (!ShowFilterDialog(filter, explanation) || filter.trimmed().isEmpty())
        return;
    // The opener's condition and the approval state still apply, so an advanced query cannot reach
    // documents outside them.
    const QString condition = (strWhere.trimmed().isEmpty() ? QStringLiteral(" 1=1 ") : strWhere) + QStringLiteral(" And ") + filter
        + QStringLiteral(" And ") + GetStatusWhere();
    strwhereExplain = explanation;
    // The filter replaces the date range and the number.
    dbtBeginDate->clear();
    dbtEndDate->clear();
    edtOrderNo->clear();
    // Cursor changes during the open no longer start the timer. openHeaders reports failure by its
    // result and does not throw for a refused statement, so the flag is reset on that path too.
    m_scrollDetached = true;
    const bool opened = openHeaders(strMSQL + QLatin1Char('\n') + QStringLiteral(" where ") + condition);
    m_scrollDetached = false;
    if (opened) {
        // Puts the cursor on the first header before the lines are fetched; restarting the timer
        // still gives a single fetch.
        dtsMain.first();
        Timer100msDelayOpenDetail->start();
    }
}

void TfrmRootSelectOrder::btSelectClick()
{
    // With no current header the dialog still closes, with an empty number that the opener reads
    // as no choice.
    strOrderNo = hasCurrentRow(dtsMain) ? dtsMain.value(QStringLiteral("OrderNo")).toString() : QString();
    accept();
}

void TfrmRootSelectOrder::suiButton6Click()
{
    strOrderNo.clear();
    reject();
}

void TfrmRootSelectOrder::suiButton5Click()
{
    // Exports the headers; the lines are not included.
    ExportGrid(dbgMain, windowTitle());
}

void TfrmRootSelectOrder::dtsMainAfterScroll()
{
    if (!m_scrollDetached)
        Timer100msDelayOpenDetail->start();
}

void TfrmRootSelectOrder::Timer100msDelayOpenDetailTimer()
{
    Timer100msDelayOpenDetail->stop();
    // A list without a line statement stops here, so scrolling its headers costs no query.
    if (strDSQL.isEmpty())
        return;
    try {
        // The key is read when the timer fires, not when it was started, so the lines belong to
        // the header the cursor rests on.
        if (hasCurrentRow(dtsMain))
            dtsDetail.open(connection(), strDSQL + QStringLiteral(" where OrderNo=?"), {dtsMain.value(QStringLiteral("OrderNo")).toString()});
        else
            dtsDetail.open(connection(), strDSQL + QStringLiteral(" where 1=2 "));
    } catch (const std::exception&) {
        dtsDetail.close();
        ShowError(Translate("SQL语句存在语法错误"));
        return;
    }
    widenCodedColumns(dbgDetail, kCodedLineFields);
}

void TfrmRootSelectOrder::dtsMainAfterOpen()
{
    // Runs after every open, as each query brings fresh rows, and in every language. An override
    // that does not call this method loses the masking along with the translation.
    maskCosts(*this, dtsMain, true);
    if (SessionLanguage() == LanguageEnglish) {
        TranslateDataSetFields(dtsMain, kCodedHeaderFields);
        TranslateAdminName(dtsMain, QStringLiteral("Operator,CheckMan"));
        TranslateAccountNames(dtsMain, QStringLiteral("RePayName"));
        TranslateItemKindNames(dtsMain, QStringLiteral("ExpenseTypeName,ExpenseType"));
    }
}

void TfrmRootSelectOrder::dtsDetailAfterOpen()
{
    maskCosts(*this, dtsDetail, false);
    if (SessionLanguage() == LanguageEnglish)
        TranslateDataSetFields(dtsDetail, kCodedLineFields);
}

void TfrmRootSelectOrder::MenuItem1Click()
{
    // The layout is stored under the header's data number, the same key initDbGrid is given when
    // the dialog opens.
    if (!strMDataSQL.isEmpty())
        SaveGridLayout(dbgMain, strMDataSQL);
}

void TfrmRootSelectOrder::MenuItem2Click()
{
    editColumns(strMDataSQL);
}

void TfrmRootSelectOrder::N1Click()
{
    if (!strDDataSQL.isEmpty())
        SaveGridLayout(dbgDetail, strDDataSQL);
}

void TfrmRootSelectOrder::N2Click()
{
    editColumns(strDDataSQL);
}

void TfrmRootSelectOrder::editColumns(const QString& dataNo)
{
    if (dataNo.isEmpty())
        return;
    // The column setup is stored per module and not per operator, so it is refused before the
    // dialog is built.
    if (!context().SessionUser.isSystemAdmin) {
        ShowInfo(Translate("对不起，只有系统管理员有该权限！"));
        return;
    }
    metadata::TfrmSetColumns columns(context(), this);
    columns.strIniDataNo = dataNo;
    columns.exec();
    // The statement and the grid layout are read once, in IniForm, so the open dialog keeps its
    // old columns.
    if (columns.blnSave)
        ShowInfo(Translate("模块列已保存，重新打开此窗体可改变列设置"));
}

bool TfrmRootSelectOrder::FormKeyDown(QWidget* focused, QKeyEvent* key)
{
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && key->modifiers() == Qt::NoModifier) {
        // Enter in the number or a date runs the query, so no default button is needed.
        if (focused == edtOrderNo || focused == dbtBeginDate || focused == dbtEndDate) {
            btQueryClick();
            return true;
        }
        // The focus may sit on a child of the grid, so descendants count as the grid itself.
        if (focused && (focused == dbgMain || dbgMain->isAncestorOf(focused))) {
            btSelectClick();
            return true;
        }
    }
    return TfrmRootSui::FormKeyDown(focused, key);
}

const QList<SelectOrderKind>& SelectOrderKinds()
{
    // The table is read on the first call and kept for the life of the program, so the returned
    // reference stays valid and later calls do not read it again.
    static const QList<SelectOrderKind> kinds = [] {
        // The order must match the columns of the table; ColumnCount, being last, gives their
        // number to the reader.
        enum Column { Class, Caption, HeaderDataNo, LineDataNo, StatusFilter, CostColumns, ColumnCount };
        // A dash marks an empty cell. For the cost columns it becomes an empty text, and skipping
        // empty parts then gives an empty list, not a list with one blank name.
        const auto cell = [](const QString& text) { return text == QLatin1String("-") ? QString() : text; };
        QList<SelectOrderKind> list;
        for (const QStringList& cells : ReadTsvRows(QStringLiteral(":/documents/PickLists.tsv"), ColumnCount))
            list.append({cells[Class], cells[Caption], cells[HeaderDataNo], cell(cells[LineDataNo]), cells[StatusFilter] == QLatin1String("1"),
                         cell(cells[CostColumns]).split(QLatin1Char(','), Qt::SkipEmptyParts)});
        return list;
    }();
    return kinds;
}

std::unique_ptr<TfrmRootSelectOrder> CreateSelectOrder(const QString& className, const forms::FormContext& context, QWidget* parent)
{
    for (const SelectOrderKind& kind : SelectOrderKinds()) {
        if (kind.className != className)
            continue;
        auto dialog = std::make_unique<TfrmRootSelectOrder>(context, parent);
        // Dropping the leading "T" is what maskCosts reverses to find the kind again.
        dialog->setObjectName(className.mid(1));
        dialog->setWindowTitle(kind.caption);
        dialog->strMDataSQL = kind.headerDataNo;
        dialog->strDDataSQL = kind.lineDataNo;
        // A kind without lines (the plan) shows its headers alone.
        dialog->dbgDetail->setVisible(!kind.lineDataNo.isEmpty());
        dialog->lblStatus->setVisible(kind.statusFilter);
        // Setting the visibility explicitly also decides the condition: GetStatusWhere adds no
        // approval test for a hidden combo.
        dialog->suicmbStatus->setVisible(kind.statusFilter);
        return dialog;
    }
    return nullptr;
}

QString SelectOrderNo(const QString& className, const forms::FormContext& context, QWidget* owner, const QString& where, bool approvedOnly)
{
    std::unique_ptr<TfrmRootSelectOrder> dialog = CreateSelectOrder(className, context, owner);
    if (!dialog)
        return {};
    // Everything the first query uses must be set before exec, which shows the dialog.
    dialog->strWhere = where.trimmed().isEmpty() ? QStringLiteral(" 1=1 ") : where;
    dialog->strwhereExplain.clear();
    dialog->blnApprovedOnly = approvedOnly;
    dialog->exec();
    // The result of exec is not needed, as an empty number already tells a cancelled dialog. The
    // text is copied out before the dialog is destroyed on return.
    return dialog->strOrderNo;
}

// The "a." prefixes require the list's header statement to give its document table the alias a.
QString ImportSourceWhere(const QString& partnerField, const QString& partnerNo, const QString& storeNo, bool unfinishedOnly)
{
    QStringList parts;
    // An empty partner or warehouse adds no test, so documents of all partners or warehouses are
    // offered.
    if (!partnerNo.isEmpty())
        parts << metadata::cond::textCompare(partnerField, metadata::Compare::Equal, partnerNo);
    if (!storeNo.isEmpty())
        parts << metadata::cond::textCompare(QStringLiteral("a.StoreNo"), metadata::Compare::Equal, storeNo);
    if (unfinishedOnly)
        parts << QStringLiteral("COALESCE(FinishFlag,0)=0");
    // NULL flags count as not stopped, not red and not reversed, but a NULL CheckFlag fails the
    // approval test. These parts are added in every case, so the condition is never blank.
    parts << QStringLiteral("COALESCE(a.StopFlag,0)=0") << QStringLiteral("CheckFlag=1") << QStringLiteral("COALESCE(RedFlag,0)<>1")
          << QStringLiteral("COALESCE(HasRed,0)<>1");
    // With only a client given, the text is the client test, then the four fixed tests, joined by
    // And; the outer spaces let it be placed directly after a keyword.
    return QLatin1Char(' ') + parts.join(QStringLiteral(" And ")) + QLatin1Char(' ');
}

} // namespace lumora::documents
