/*
 * Runs the two-page wizard that shares clients or moves them, the differences between the two
 * coming from an OwnerWizardSide. The constructor builds the widgets and connections; IniForm
 * loads operators and filter lists and starts the first query. On page 0 the user filters and
 * ticks rows of dtsClient, on page 1 operators pass between dtsOperator and dtsSelectOperator.
 * Finishing gathers the ticks, the chosen operators and the reason into an OwnerChange and gives
 * it to RunOwnerChange. The ticks exist only in dtsClient, so a new query drops them.
 */
#include "backoffice/crm/share/ClientOwnerWizard.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "framework/forms/NamedWidgets.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/rights/Rights.h"
#include "framework/translation/DataSetTranslation.h"
#include "framework/translation/Translate.h"
#include "framework/windows/Pickers.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/db/DbError.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"

namespace lumora::crm {

namespace {

const QString kSelectFlag = QStringLiteral("SelectFlag");
// The columns copied when an operator changes lists. They must match the columns kOperatorSql
// selects, since both lists are opened with that statement.
const QStringList kOperatorFields{QStringLiteral("UserNo"), QStringLiteral("UserCode"), QStringLiteral("UserName"),
                                  QStringLiteral("DepartmentName")};

// Active operators who are not administrators.
const QString kOperatorSql = QStringLiteral("SELECT a.UserNo, a.UserCode, a.UserName, b.DepartmentName FROM JBUser a "
                                            "LEFT JOIN JBDepartMent b ON a.DepartmentNo=b.DepartmentNo "
                                            "WHERE COALESCE(a.SystemFlag,0)=0 AND COALESCE(a.StopFlag,0)=0 AND %1 ORDER BY a.UserCode");

// A database exception offers its own text; the pointer cast yields null for other exceptions, and
// those fall back to what().
QString errorText(const std::exception& error)
{
    if (const auto* dbError = dynamic_cast<const db::DbException*>(&error))
        return dbError->errorText();
    return QString::fromUtf8(error.what());
}

// Caption and phrases are translated one by one and joined, so the caption must be given
// untranslated. The error's own text is added as it is.
QString failureOf(const char* caption, const std::exception& error)
{
    return Translate(caption) + Translate("失败") + Translate("！") + Translate("出错原因") + Translate("：")
        + errorText(error);
}

} // namespace

const OwnerWizardSide& ShareClientSide()
{
    // A local static, so the reference handed out stays valid for the whole run of the program.
    // The blank at the start of the memo text is wanted: suibtNextClick keeps it as the gap after
    // the operator's name.
    static const OwnerWizardSide side{"frmShareClient", "共享客户资料", OwnerChangeKind::Share, " 共享客户资料", "", false};
    return side;
}

const OwnerWizardSide& MoveClientSide()
{
    // The last value lets an administrator choose the owner the clients are taken from. The
    // question is put to the user by suibtFinishClick before anything is changed.
    static const OwnerWizardSide side{"frmMoveClient", "转移客户资料", OwnerChangeKind::Move, "  转移客户", "确实要转移客户资料？", true};
    return side;
}

// Moves the current row. Nothing happens when the source is closed, empty or has no current row.
// The values are read from that row, so it is removed only after the copy is posted. The row is
// appended, so a list that operators return to is no longer sorted by code.
void MoveOperatorRow(data::DataSet& from, data::DataSet& to)
{
    if (!from.isActive() || from.isEmpty() || from.recNo() < 0)
        return;
    to.append();
    for (const QString& field : kOperatorFields)
        to.setValue(field, from.value(field));
    to.post();
    from.remove();
}

// Copies all rows first and empties the source afterwards; deleting inside the loop would shift
// the rows under the cursor that next() moves.
void MoveAllOperatorRows(data::DataSet& from, data::DataSet& to)
{
    if (!from.isActive())
        return;
    for (from.first(); !from.eof(); from.next()) {
        to.append();
        for (const QString& field : kOperatorFields)
            to.setValue(field, from.value(field));
        to.post();
    }
    data::DeleteAllRows(from);
}

// Only builds and connects; no query runs before IniForm. The object name comes from the side, so
// the two wizards can be told apart although they share this class.
TfrmClientOwnerWizard::TfrmClientOwnerWizard(const forms::FormContext& context, const OwnerWizardSide& side, QWidget* parent)
    : TfrmRootMDI(context, parent)
    , m_side(side)
{
    setObjectName(QLatin1String(side.formName));
    setWindowTitle(QString::fromUtf8(side.caption));
    resize(820, 560);
    using forms::Named;
    using forms::NamedButton;
    using forms::NamedLineEdit;

    pgcMain = Named<QStackedWidget>(this, "pgcMain");
    auto* pageClients = Named<QWidget>(pgcMain, "tbsClient");
    auto* pageOperators = Named<QWidget>(pgcMain, "tbsOperator");
    // The order of these two calls fixes the page numbers that IniForm and the Next and Back
    // buttons use: 0 for the clients, 1 for the operators.
    pgcMain->addWidget(pageClients);
    pgcMain->addWidget(pageOperators);

    // Page 0: the clients.
    suigrpOperator = Named<QGroupBox>(pageClients, "suigrpOperator");
    suigrpOperator->setTitle(QString::fromUtf8("选择所属用户"));
    dbCmbOperator = Named<QComboBox>(suigrpOperator, "dbCmbOperator");
    auto* ownerRow = new QHBoxLayout(suigrpOperator);
    ownerRow->addWidget(dbCmbOperator, 1);
    auto* filters = Named<QGroupBox>(pageClients, "suiGroupBox1");
    filters->setTitle(QString::fromUtf8("查询条件"));
    suiEdtClientCode = NamedLineEdit(filters, "suiEdtClientCode");
    suiEdtClientNAme = NamedLineEdit(filters, "suiEdtClientNAme");
    suiEdtClientType = NamedLineEdit(filters, "suiEdtClientType");
    btClientType = NamedButton(filters, "btClientType", ".......");
    // In a dialog Enter can press an auto-default button. Enter in the type field is meant to run
    // the query and not to open the picker.
    btClientType->setAutoDefault(false);
    suiCmbLevel = Named<QComboBox>(filters, "suiCmbLevel");
    suiCmbSource = Named<QComboBox>(filters, "suiCmbSource");
    suiCmbStatus = Named<QComboBox>(filters, "suiCmbStatus");
    suiButton1 = NamedButton(filters, "suiButton1", "查   询");
    auto* filterGrid = new QGridLayout(filters);
    // Each filter takes two grid columns, caption then control: logical column 2 lands in grid
    // columns 4 and 5. That leaves column 6 free for the query button, which spans both rows.
    const auto addFilter = [&](int row, int column, const char* label, QWidget* control) {
        auto* caption = new QLabel(QString::fromUtf8(label), filters);
        caption->setBuddy(control);
        filterGrid->addWidget(caption, row, column * 2);
        filterGrid->addWidget(control, row, column * 2 + 1);
    };
    addFilter(0, 0, "客户编号", suiEdtClientCode);
    addFilter(0, 1, "客户名称", suiEdtClientNAme);
    // Puts the type field and its picker button into one widget, so that together they fill a
    // single control cell of the grid.
    auto* typeBox = new QWidget(filters);
    auto* typeRow = new QHBoxLayout(typeBox);
    typeRow->setContentsMargins(0, 0, 0, 0);
    typeRow->addWidget(suiEdtClientType, 1);
    typeRow->addWidget(btClientType);
    addFilter(0, 2, "客户类别", typeBox);
    addFilter(1, 0, "客户等级", suiCmbLevel);
    addFilter(1, 1, "客户来源", suiCmbSource);
    addFilter(1, 2, "客户状态", suiCmbStatus);
    filterGrid->addWidget(suiButton1, 0, 6, 2, 1);

    dbgClient = new grid::DataGridView(pageClients);
    dbgClient->setObjectName(QStringLiteral("dbgClient"));
    m_clientModel = new grid::DataSetModel(&dtsClient, this);
    // Cells cannot be edited in place; a tick is changed by toggleTick, or for all rows by the two
    // buttons.
    m_clientModel->setReadOnly(true);
    suibtAll = NamedButton(pageClients, "suibtAll", "全选");
    suibtClear = NamedButton(pageClients, "suibtClear", "全清");
    suibtNext = NamedButton(pageClients, "suibtNext", "下一步");
    suibtCancel = NamedButton(pageClients, "suibtCancel", "取  消");
    auto* clientButtons = new QHBoxLayout;
    clientButtons->addWidget(suibtAll);
    clientButtons->addWidget(suibtClear);
    clientButtons->addStretch();
    clientButtons->addWidget(suibtNext);
    clientButtons->addWidget(suibtCancel);
    auto* clientPage = new QVBoxLayout(pageClients);
    clientPage->addWidget(suigrpOperator);
    clientPage->addWidget(filters);
    clientPage->addWidget(dbgClient, 1);
    clientPage->addLayout(clientButtons);

    // Page 1: the operators the clients go to.
    dbgOperator = new grid::DataGridView(pageOperators);
    dbgOperator->setObjectName(QStringLiteral("dbgOperator"));
    dbgSelectOPerator = new grid::DataGridView(pageOperators);
    dbgSelectOPerator->setObjectName(QStringLiteral("dbgSelectOPerator"));
    // Each list has a model of its own over its own data set, so a row moved in the data leaves
    // one grid and appears in the other.
    m_operatorModel = new grid::DataSetModel(&dtsOperator, this);
    m_operatorModel->setReadOnly(true);
    m_selectedModel = new grid::DataSetModel(&dtsSelectOperator, this);
    m_selectedModel->setReadOnly(true);
    btSelectOne = NamedButton(pageOperators, "btSelectOne", ">");
    btSelectAll = NamedButton(pageOperators, "btSelectAll", ">>");
    btRemoveOne = NamedButton(pageOperators, "btRemoveOne", "<");
    btRemoveAll = NamedButton(pageOperators, "btRemoveAll", "<<");
    auto* moveButtons = new QVBoxLayout;
    moveButtons->addStretch();
    for (QPushButton* button : {btSelectOne, btSelectAll, btRemoveOne, btRemoveAll})
        moveButtons->addWidget(button);
    moveButtons->addStretch();
    auto* lists = new QHBoxLayout;
    lists->addWidget(dbgOperator, 1);
    lists->addLayout(moveButtons);
    lists->addWidget(dbgSelectOPerator, 1);
    suiMoveReason = forms::NamedMemo(pageOperators, "suiMoveReason");
    suiMoveReason->setMaximumHeight(110);
    auto* reasonLabel = new QLabel(QString::fromUtf8("转移原因"), pageOperators);
    reasonLabel->setObjectName(QStringLiteral("lblMoveReason"));
    suibtFinish = NamedButton(pageOperators, "suibtFinish", "完  成");
    suibtCancel2 = NamedButton(pageOperators, "suibtCancel2", "取  消");
    suibtPrior = NamedButton(pageOperators, "suibtPrior", "上一步");
    auto* finishButtons = new QHBoxLayout;
    finishButtons->addStretch();
    finishButtons->addWidget(suibtPrior);
    finishButtons->addWidget(suibtFinish);
    finishButtons->addWidget(suibtCancel2);
    auto* operatorPage = new QVBoxLayout(pageOperators);
    operatorPage->addLayout(lists, 1);
    operatorPage->addWidget(reasonLabel);
    operatorPage->addWidget(suiMoveReason);
    operatorPage->addLayout(finishButtons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgcMain);

    dtsClient.setObjectName(QStringLiteral("dtsClient"));
    dtsOperator.setObjectName(QStringLiteral("dtsOperator"));
    dtsSelectOperator.setObjectName(QStringLiteral("dtsSelectOperator"));

    connect(suiButton1, &QPushButton::clicked, this, &TfrmClientOwnerWizard::suiButton1Click);
    connect(btClientType, &QPushButton::clicked, this, &TfrmClientOwnerWizard::btClientTypeClick);
    // Enter in the type field starts the same query as the button.
    connect(suiEdtClientType, &QLineEdit::returnPressed, this, &TfrmClientOwnerWizard::suiButton1Click);
    connect(suibtAll, &QPushButton::clicked, this, &TfrmClientOwnerWizard::suibtAllClick);
    connect(suibtClear, &QPushButton::clicked, this, &TfrmClientOwnerWizard::suibtClearClick);
    connect(suibtNext, &QPushButton::clicked, this, &TfrmClientOwnerWizard::suibtNextClick);
    connect(suibtPrior, &QPushButton::clicked, this, &TfrmClientOwnerWizard::suibtPriorClick);
    connect(suibtFinish, &QPushButton::clicked, this, &TfrmClientOwnerWizard::suibtFinishClick);
    connect(suibtCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(suibtCancel2, &QPushButton::clicked, this, &QWidget::close);
    // Only a click in the tick column changes a tick; a click elsewhere just selects. The grid row
    // is used as the record number, so the model must show the rows in the order of the data set.
    connect(dbgClient, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && m_clientModel->columns().value(index.column()).fieldName == kSelectFlag)
            toggleTick(index.row());
    });
    // The buttons and double clicks share two helpers; swapping the arguments reverses the
    // direction.
    connect(btSelectOne, &QPushButton::clicked, this, [this] { MoveOperatorRow(dtsOperator, dtsSelectOperator); });
    connect(btSelectAll, &QPushButton::clicked, this, [this] { MoveAllOperatorRows(dtsOperator, dtsSelectOperator); });
    connect(btRemoveOne, &QPushButton::clicked, this, [this] { MoveOperatorRow(dtsSelectOperator, dtsOperator); });
    connect(btRemoveAll, &QPushButton::clicked, this, [this] { MoveAllOperatorRows(dtsSelectOperator, dtsOperator); });
    connect(dbgOperator, &QAbstractItemView::doubleClicked, this, [this] { MoveOperatorRow(dtsOperator, dtsSelectOperator); });
    connect(dbgSelectOPerator, &QAbstractItemView::doubleClicked, this, [this] { MoveOperatorRow(dtsSelectOperator, dtsOperator); });
    // A line edit has no signal for a double click, so eventFilter watches for it.
    suiEdtClientType->installEventFilter(this);
}

// Brings the wizard to its starting state. The visibility condition is fetched before the closing
// query because that query passes it on. A failure while loading is reported, and the columns are
// still set up after it.
void TfrmClientOwnerWizard::IniForm()
{
    pgcMain->setCurrentIndex(0);
    db::Connection& db = connection();
    const forms::FormOperator& op = context().SessionUser;
    try {
        strFixWhere = ClientRightFilter(db, op.UserNo, op.UserCode, 0);
        // The same statement opens both lists: one condition is always true and gives all eligible
        // operators, the other never is and gives an empty set with identical columns to move rows
        // into.
        dtsOperator.open(db, kOperatorSql.arg(QStringLiteral("1=1")));
        dtsSelectOperator.open(db, kOperatorSql.arg(QStringLiteral("1=2")));
        fillNames(suiCmbLevel, QStringLiteral("SELECT LevelName FROM JBClientLevel ORDER BY LevelCode"));
        fillNames(suiCmbSource, QStringLiteral("SELECT KHSoureceName FROM KHBSourece ORDER BY KHSoureceCode"));
        fillNames(suiCmbStatus, QStringLiteral("SELECT KHStatusNAme FROM KHBStatus ORDER BY KHStatusCode"));
        dbCmbOperator->clear();
        // Both must hold: the side offers the choice and the operator is a system administrator.
        // Otherwise the box stays hidden and the clients come from the operator of the session.
        m_chooseOwner = m_side.chooseOwner && IsSystemAdmin(db, op.UserCode);
        if (m_chooseOwner) {
            QSqlQuery owners = db.exec(QStringLiteral("SELECT UserNo, UserName FROM JBUser WHERE COALESCE(StopFlag,0)=0 "
                                                      "AND COALESCE(SystemFlag,0)=0 ORDER BY UserCode"));
            // The name is shown and the number kept as the item's data; suibtFinishClick reads
            // back both.
            while (owners.next())
                dbCmbOperator->addItem(owners.value(1).toString(), owners.value(0));
            // With no owners the index is -1, which suibtFinishClick takes as no choice made.
            dbCmbOperator->setCurrentIndex(dbCmbOperator->count() > 0 ? 0 : -1);
        }
        suigrpOperator->setVisible(m_chooseOwner);
    } catch (const std::exception& error) {
        ShowError(failureOf("打开数据", error));
    }
    const QList<grid::ColumnSpec> operatorColumns{metadata::MakeColumn(QStringLiteral("UserCode"), Translate("操作员代码"), 130),
                                                  metadata::MakeColumn(QStringLiteral("UserName"), Translate("操作员名称"), 150)};
    // Only code and name are shown. UserNo stays in the data set, where the finish step reads it.
    m_operatorModel->setColumns(operatorColumns);
    m_selectedModel->setColumns(operatorColumns);
    dbgOperator->setDataSetModel(m_operatorModel);
    dbgSelectOPerator->setDataSetModel(m_selectedModel);
    m_clientModel->setColumns({metadata::MakeColumn(kSelectFlag, Translate("选择"), 60),
                               metadata::MakeColumn(QStringLiteral("ClientCode"), Translate("客户代码"), 130),
                               metadata::MakeColumn(QStringLiteral("ClientName"), Translate("客户名称"), 180),
                               metadata::MakeColumn(QStringLiteral("TypeName"), Translate("客户区域"), 130),
                               metadata::MakeColumn(QStringLiteral("LevelName"), Translate("客户级别"), 130),
                               metadata::MakeColumn(QStringLiteral("ClientKindName"), Translate("客户类型"), 130),
                               metadata::MakeColumn(QStringLiteral("KHSoureceName"), Translate("客户来源"), 130),
                               metadata::MakeColumn(QStringLiteral("KHStatusNAme"), Translate("客户状态"), 130),
                               metadata::MakeColumn(QStringLiteral("CreaditNAme"), Translate("信用等级"), 130),
                               metadata::MakeColumn(QStringLiteral("IndustryName"), Translate("行业类型"), 130),
                               metadata::MakeColumn(QStringLiteral("Demand"), Translate("客户需求描述"), 220)});
    // Runs the first query with the filters as they stand, so the page opens with a list.
    suiButton1Click();
}

// A double click in the type field opens the picker. Returning true ends the event here, so the
// field does not also select the word under the mouse; everything else goes to the base.
bool TfrmClientOwnerWizard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == suiEdtClientType && event->type() == QEvent::MouseButtonDblClick) {
        btClientTypeClick();
        return true;
    }
    return TfrmRootMDI::eventFilter(watched, event);
}

// Fills a filter list with a blank item, meaning no filter, and the names found. The translation
// is shown while the stored name is kept as data, because the query compares with the stored name.
// Empty names are skipped, as they would look like the blank item and filter nothing.
void TfrmClientOwnerWizard::fillNames(QComboBox* combo, const QString& sql)
{
    combo->clear();
    combo->addItem(QString(), QString());
    QSqlQuery names = connection().exec(sql);
    while (names.next()) {
        const QString name = names.value(0).toString();
        if (!name.isEmpty())
            combo->addItem(Translate(name), name);
    }
}

// Takes over input still pending in a control, then reads the filters. Lists give their data and
// not their translated text. The client set is reopened with every SelectFlag at 0, so earlier
// ticks are gone after a query.
void TfrmClientOwnerWizard::suiButton1Click()
{
    commitPendingInput();
    ClientFilter filter;
    filter.clientCode = suiEdtClientCode->text();
    filter.clientName = suiEdtClientNAme->text();
    filter.typeName = suiEdtClientType->text();
    filter.levelName = suiCmbLevel->currentData().toString();
    filter.sourceName = suiCmbSource->currentData().toString();
    filter.statusName = suiCmbStatus->currentData().toString();
    try {
        P_MoveShareClient(dtsClient, connection(), filter, strFixWhere);
        // Translates the shown names in the loaded rows only. It comes after the query, which has
        // already compared the stored names. TypeName is left as stored.
        TranslateDataSetFields(dtsClient, QStringLiteral("LevelName,ClientKindName,KHSoureceName,KHStatusNAme,CreaditNAme,IndustryName"));
    } catch (const std::exception& error) {
        ShowError(failureOf("打开数据", error));
        return;
    }
    // The grid gets its model once the first query has succeeded; later queries reuse it.
    if (dbgClient->dataSetModel() != m_clientModel)
        dbgClient->setDataSetModel(m_clientModel);
}

// Does nothing without a picker service. Only the picked text is taken, because the filter
// compares the type's name; a cancelled pick leaves the typed text alone.
void TfrmClientOwnerWizard::btClientTypeClick()
{
    if (!context().pickers)
        return;
    const std::optional<windows::PickedValue> picked = context().pickers->pick(windows::PickerKind::ClientCategory, this);
    if (picked)
        suiEdtClientType->setText(picked->text);
}

// A row that cannot be made current changes nothing. A flag of 1 becomes 0 and anything else, an
// empty value included, becomes 1. The clicked row stays the current record.
void TfrmClientOwnerWizard::toggleTick(int row)
{
    if (!dtsClient.setRecNo(row))
        return;
    dtsClient.edit();
    dtsClient.setValue(kSelectFlag, dtsClient.value(kSelectFlag).toInt() == 1 ? 0 : 1);
    dtsClient.post();
}

// Ticks the rows of the list as last queried, so clients the filters left out are not touched.
// Before the first successful open there is nothing to tick.
void TfrmClientOwnerWizard::suibtAllClick()
{
    if (dtsClient.isActive())
        data::SetFlagAllRows(dtsClient, 1, kSelectFlag);
}

void TfrmClientOwnerWizard::suibtClearClick()
{
    if (dtsClient.isActive())
        data::SetFlagAllRows(dtsClient, 0, kSelectFlag);
}

// The one place where ticks turn into client numbers, used both to allow the next page and to
// build the run. Reading by row and column index leaves the current record where it is, and the
// two columns are looked up once for all rows.
QStringList TfrmClientOwnerWizard::TickedClients()
{
    QStringList keys;
    if (!dtsClient.isActive())
        return keys;
    const int flag = dtsClient.fieldIndex(kSelectFlag);
    const int key = dtsClient.fieldIndex(QStringLiteral("ClientNo"));
    for (int row = 0; row < dtsClient.recordCount(); ++row)
        if (dtsClient.valueAt(row, flag).toInt() == 1)
            keys << dtsClient.valueAt(row, key).toString();
    return keys;
}

// Goes on only with at least one client ticked. Before the page changes, a line with the
// operator's name and the kind of change is added to the reason, below any text already there.
void TfrmClientOwnerWizard::suibtNextClick()
{
    commitPendingInput();
    if (TickedClients().isEmpty()) {
        ShowInfo(TranslatePieces({QStringLiteral("【"), QStringLiteral("客户"), QStringLiteral("】"), QStringLiteral("不能为空")}));
        return;
    }
    QString tail = QString::fromUtf8(m_side.memoLineEnd);
    // The blanks are counted and set aside so that the phrase is looked up for translation without
    // them, then put back in front. The move side's text has 6 characters and 4 when trimmed, so 2
    // blanks return.
    const qsizetype blanks = tail.size() - tail.trimmed().size();
    tail = QString(blanks, QLatin1Char(' ')) + Translate(tail.trimmed());
    suiMoveReason->appendPlainText(Translate("操作员") + Translate("：") + AdminDisplayName(context().SessionUser.UserName) + tail);
    pgcMain->setCurrentIndex(1);
}

// Only switches the page: ticks, chosen operators and the reason stay as they are for the next
// visit.
void TfrmClientOwnerWizard::suibtPriorClick()
{
    pgcMain->setCurrentIndex(0);
}

// Checks destinations and clients before asking for confirmation, so nobody confirms a run that
// cannot start. The texts for missing destinations differ by kind.
void TfrmClientOwnerWizard::suibtFinishClick()
{
    commitPendingInput();
    if (!dtsSelectOperator.isActive() || dtsSelectOperator.isEmpty()) {
        if (m_side.kind == OwnerChangeKind::Share)
            ShowInfo(Translate("请选择需共享的目的操作员"));
        else
            ShowInfo(TranslatePieces({QStringLiteral("请选择"), QStringLiteral("【"), QStringLiteral("需转移的目的操作员"), QStringLiteral("】")}));
        return;
    }
    OwnerChange change;
    change.kind = m_side.kind;
    change.clientNos = TickedClients();
    if (change.clientNos.isEmpty()) {
        ShowInfo(TranslatePieces({QStringLiteral("【"), QStringLiteral("客户"), QStringLiteral("】"), QStringLiteral("不能为空")}));
        return;
    }
    // Looks at the first character: a side whose question has no text goes ahead without asking.
    // Any answer but yes leaves the wizard open and the data unchanged.
    if (*m_side.question && AskYesNo(Translate(m_side.question)) != ui::MessageResultYes)
        return;
    const forms::FormOperator& op = context().SessionUser;
    // The operator of the session is the default source; a chosen owner replaces it only when the
    // choice was offered and an item is selected.
    change.source = {op.UserNo, op.UserName};
    if (m_chooseOwner && dbCmbOperator->currentIndex() >= 0)
        change.source = {dbCmbOperator->currentData().toString(), dbCmbOperator->currentText()};
    // Both number and name are needed: the tokens are built from the number, the log stores the
    // name.
    for (int row = 0; row < dtsSelectOperator.recordCount(); ++row)
        change.destinations.append({dtsSelectOperator.valueAt(row, dtsSelectOperator.fieldIndex(QStringLiteral("UserNo"))).toString(),
                                    dtsSelectOperator.valueAt(row, dtsSelectOperator.fieldIndex(QStringLiteral("UserName"))).toString()});
    change.reason = suiMoveReason->toPlainText();
    try {
        // The run is a single transaction. When it fails, the message is shown and the wizard
        // stays open with its ticks and operators, so the user can try again.
        RunOwnerChange(connection(), context().AccountOptions, change);
    } catch (const std::exception& error) {
        ShowError(failureOf(m_side.caption, error));
        return;
    }
    if (m_side.kind == OwnerChangeKind::Share)
        ShowInfo(Translate(m_side.caption) + Translate("完毕"));
    else
        ShowInfo(JoinPhrases({Translate("【"), Translate(m_side.caption), Translate("】"), Translate("完毕")}));
    // Announced only after the run has succeeded, one call for each table it writes: the clients
    // with their tokens and the log.
    AnnounceChange(QStringLiteral("JBClient"));
    AnnounceChange(QStringLiteral("KHOPChange"));
    close();
}

} // namespace lumora::crm
