/*
 * Drives a document window made of a header dataset, an optional line dataset and the tool bar
 * that acts on them. Opening the header is the centre of it: dtsMainAfterOpen loads the lines that
 * belong to it and sets the actions and stamps from its flags. The number in strMTableIDValue says
 * which document RefreshOrder reads again, so steps set it before they refresh. SetsuiToolar
 * switches between entry, editing and browsing, and the enabled state of bSave then tells the
 * other methods whether input is pending. Names or a document type have to be set before IniForm,
 * which opens the first document.
 */
#include "documents/base/TfrmRootOrder.h"

#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

#include "documents/picklist/TfrmRootSelectOrder.h"
#include "documents/state/DocumentState.h"
#include "documents/state/SaveError.h"
#include "framework/forms/ReadOnlyFocus.h"
#include "framework/forms/TextFit.h"
#include "framework/keys/Keys.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/metadata/TfrmSetColumns.h"
#include "framework/rights/Rights.h"
#include "framework/translation/DataSetTranslation.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/db/DbError.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"
#include "platform/grid/DateEdit.h"
#include "platform/grid/FieldBinder.h"
#include "platform/report/DataSetReportSource.h"

namespace lumora::documents {

namespace {

// The row count the line grid is padded to for entry. Padding rows are no lines of the document:
// saving and printing remove them for a while, and the export filters them out.
constexpr int kPaddedLines = 30;
const QString kOrderNo = QStringLiteral("OrderNo");

// What a copy clears on the header and on the lines.
const QStringList kCopyClearedHeader = {
    QStringLiteral("CheckFlag"),   QStringLiteral("CheckMan"),         QStringLiteral("CheckDate"),
    QStringLiteral("RedFlag"),     QStringLiteral("RedMan"),           QStringLiteral("RedDate"),
    QStringLiteral("HasRed"),      QStringLiteral("FinishFlag"),       QStringLiteral("StopFlag"),
    QStringLiteral("BillOrderNo"), QStringLiteral("CKJHCheckOrderNO"), QStringLiteral("JHPayOrderNO"),
    QStringLiteral("CKXSCheckOrderNO"), QStringLiteral("XSReceiveOrderNO"), QStringLiteral("ReturnOrderNo"),
    QStringLiteral("MPlanOrderNo"), QStringLiteral("ManuOrderNo"),
    QStringLiteral("PayAmount"),   QStringLiteral("AdjustAmount")};
// Both spellings, RelatedOrderNo and RelateOrderNo, are listed because a column is cleared by its
// name; names a dataset lacks are passed over.
const QStringList kCopyClearedLines = {QStringLiteral("RelatedOrderNo"), QStringLiteral("RelateOrderNo"),
                                       QStringLiteral("OrderSerialNo"),  QStringLiteral("InStoreQty"),
                                       QStringLiteral("OutStoreQty"),    QStringLiteral("ReturnQty"),
                                       QStringLiteral("PlanFlag")};

// The value a cleared column takes: 0 for flags, quantities and amounts, Null for names, dates,
// links and the source line's number.
QVariant clearedValue(const data::Field& field)
{
    // Integer and Double alone count as numbers here, so a column of another type becomes Null.
    // For example CheckFlag as an Integer gives 0, CheckMan as text gives Null, and OrderSerialNo
    // gives Null although it is a number.
    const bool number = field.type() == data::FieldType::Integer || field.type() == data::FieldType::Double;
    if (!number || field.name().compare(QStringLiteral("OrderSerialNo"), Qt::CaseInsensitive) == 0)
        return {};
    return 0;
}

// Clears the named columns on each row of the dataset. Names without a field are skipped, so one
// list can serve documents with different columns; a closed dataset or one with none of the
// columns is left as it is, cursor included.
void clearColumns(data::DataSet& dataSet, const QStringList& names)
{
    QList<data::Field*> fields;
    for (const QString& name : names) {
        if (data::Field* f = dataSet.findField(name))
            fields.append(f);
    }
    if (fields.isEmpty() || !dataSet.isActive())
        return;
    for (dataSet.first(); !dataSet.eof(); dataSet.next()) {
        for (data::Field* f : fields) {
            // A value that is Null already stays Null, even in a number column: a blank padding
            // row does not fill up with zeros.
            if (!f->isNull())
                f->setValue(clearedValue(*f));
        }
    }
    // Leaves no row in edit and the cursor on the first row, whatever row the caller was on.
    dataSet.checkBrowseMode();
    dataSet.first();
}

// The reason of a failed step as the log and the step's error text give it: a refusal of the
// document's state, a number that exists already, else the engine's message.
QString errorReason(const std::exception& error)
{
    // The most specific kinds are tried first, since the last return accepts whatever exception is
    // left. A duplicate number gets a sentence of its own, because the engine's message would name
    // a constraint rather than the document number.
    if (const auto* refused = dynamic_cast<const DocumentRefused*>(&error))
        return Translate(refused->text());
    if (const auto* dbError = dynamic_cast<const db::DbException*>(&error)) {
        if (dbError->kind() == db::DbErrorKind::UniqueViolation)
            return TranslatePieces({QStringLiteral("【"), QStringLiteral("单号"), QStringLiteral("】"), QStringLiteral("已存在")}) + QStringLiteral(".");
        return dbError->errorText();
    }
    return QString::fromUtf8(error.what());
}

// A stamp: the word, in the session's language, in a red frame, tilted.
QPixmap drawStamp(const QString& word)
{
    QPixmap pixmap(120, 56);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The origin moves to the middle of the 120 by 56 pixmap before the rotation, so the stamp
    // turns about its centre. Frame and word then share one rectangle around that origin, from -54
    // to 54 across and -20 to 20 down.
    painter.translate(60, 28);
    painter.rotate(-12);
    const QColor red(200, 20, 20);
    painter.setPen(QPen(red, 3));
    painter.drawRoundedRect(QRectF(-54, -20, 108, 40), 6, 6);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(18);
    painter.setFont(font);
    painter.drawText(QRectF(-54, -20, 108, 40), Qt::AlignCenter, word);
    return pixmap;
}

// Adds a text-only button to the bar. With an action, caption and hint are put on the action and
// not on the button, so the button and a menu holding the same action show the same words. Without
// one the button is plain and has nothing connected to it; a hint is then ignored.
QToolButton* toolButton(QWidget* bar, QAction* action, const char* name, const char* caption, const QString& hint = {})
{
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    if (action) {
        if (caption)
            action->setText(QString::fromUtf8(caption));
        button->setDefaultAction(action);
        if (!hint.isEmpty())
            action->setToolTip(hint);
    } else if (caption) {
        button->setText(QString::fromUtf8(caption));
    }
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->layout()->addWidget(button);
    return button;
}

// Restores a dataset's after-post event when the scope ends.
// The lines padded to 30 rows again and their controls enabled when the scope ends, whatever
// happened within it.
class LinesStripped {
public:
    // Does not remove rows itself: the caller deletes the blank ones after making this object. The
    // controls are off from here until the padding is back, so the grid does not show the stripped
    // state.
    explicit LinesStripped(data::DataSet& lines)
        : m_lines(lines)
    {
        m_lines.disableControls();
    }
    ~LinesStripped()
    {
        // An exception that left a destructor would end the program, so a failure to pad is
        // swallowed here. The controls are enabled after the catch block and thus come back in
        // either case.
        try {
            if (m_lines.isActive()) {
                m_lines.checkBrowseMode();
                data::AppendBlankRows(m_lines, kPaddedLines);
            }
        } catch (const std::exception&) {
            // Padding is for the operator's convenience; the lines as they are stay usable.
        }
        m_lines.enableControls();
    }
    LinesStripped(const LinesStripped&) = delete;
    LinesStripped& operator=(const LinesStripped&) = delete;

private:
    data::DataSet& m_lines;
};

// A closed dataset counts as having no row; isEmpty is asked on an open one alone.
bool hasRow(const data::DataSet& dataSet)
{
    return dataSet.isActive() && !dataSet.isEmpty();
}

} // namespace

// Turns copied rows into those of a fresh document. The fixed lists are joined with the progress
// columns of the document's kind, so a column that records how far a document has been processed
// must be in one of them or the copy inherits it.
void ResetCopiedDocument(data::DataSet& header, data::DataSet& lines, const RedCopyColumns& progress)
{
    clearColumns(header, kCopyClearedHeader + progress.resetHeader);
    clearColumns(lines, kCopyClearedLines + progress.resetLines);
}

// buildForm comes first because bindActions connects btSaveDesk and N15, which it creates, and
// printGrid takes its grid. The open event has to be set before IniForm opens the header;
// otherwise the first document would come without its lines.
TfrmRootOrder::TfrmRootOrder(const forms::FormContext& context, QWidget* parent)
    : TfrmRootMDI(context, parent)
{
    buildForm();
    bindActions();
    frDBDataSet1 = &dtsDetail;
    printGrid = dbgDetail;
    dtsMain.setAfterOpen([this](data::DataSet&) { dtsMainAfterOpen(); });
    dtsDetail.setAfterPost([this](data::DataSet&) { dtsDetailAfterPost(); });
    // A sort by a column title keeps the blank entry rows below the lines.
    dtsDetail.setBlankRowsLast(QStringLiteral("GoodsNo"));
}

TfrmRootOrder::~TfrmRootOrder() = default;

// Builds the window from top to bottom: tool bar, header, lines, bottom panel. The field binder
// follows when the editors exist, and the shortcut menu comes last. Object names matter here, as
// validation and saving find the control to focus by its name.
void TfrmRootOrder::buildForm()
{
    resize(800, 560);
    setAttribute(Qt::WA_OpaquePaintEvent, false);

    suitbHead = new QWidget(this);
    suitbHead->setObjectName(QStringLiteral("suitbHead"));
    auto* bar = new QHBoxLayout(suitbHead);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(1);
    suitbAdd = toolButton(suitbHead, bAdd, "suitbAdd", "新  增", QStringLiteral("Ctrl+A"));
    suitbEdit = toolButton(suitbHead, bEdit, "suitbEdit", "修   改", QStringLiteral("Ctrl+E"));
    suitbDeleteLine = toolButton(suitbHead, bDeleteLine, "suitbDeleteLine", "删除行", QStringLiteral("Ctrl+D"));
    suitbDeleteOrder = toolButton(suitbHead, bDeleteOrder, "suitbDeleteOrder", "删  除", QStringLiteral("Ctrl+Del"));
    suitbCancel = toolButton(suitbHead, bCancel, "suitbCancel", "取消", QStringLiteral("Ctrl+B"));
    suitbSave = toolButton(suitbHead, bSave, "suitbSave", "保  存", QStringLiteral("Ctrl+S"));
    suitbPrc = toolButton(suitbHead, bCheck, "suitbPrc", "审 核", QStringLiteral("Ctrl+Alt+C"));
    ToolButton1 = toolButton(suitbHead, bUnCheck, "ToolButton1", "反审核");
    suitbCopyOrder = toolButton(suitbHead, bCopy, "suitbCopyOrder", "拷贝单");
    suitbRed = toolButton(suitbHead, bRed, "suitbRed", "冲 红");
    suitbQuery = toolButton(suitbHead, bQuery, "suitbQuery", "查询单", QStringLiteral("Ctrl+Q"));
    suitbPrint = toolButton(suitbHead, bPrint, "suitbPrint", "打   印");
    suitbPrint->setMenu(suiPrintMenu);
    suitbPrint->setPopupMode(QToolButton::InstantPopup);
    suitbExcel = toolButton(suitbHead, bExcel, "suitbExcel", "导  出");
    btAA = toolButton(suitbHead, nullptr, "btAA", nullptr);
    btBB = toolButton(suitbHead, nullptr, "btBB", nullptr);
    suitbCheck = toolButton(suitbHead, nullptr, "suitbCheck", nullptr);
    suitbQuit = toolButton(suitbHead, bQuit, "suitbQuit", "退 出");
    bar->addStretch();
    // These buttons start hidden. Hiding a button does not disable its action, so a shortcut still
    // reaches it unless the action is switched off as well.
    for (QToolButton* hidden : {suitbCopyOrder, suitbRed, btAA, btBB, suitbCheck})
        hidden->setVisible(false);
    bFirOrder->setText(QString::fromUtf8("第一单"));
    bPreOrder->setText(QString::fromUtf8("上一单"));
    bNextOrder->setText(QString::fromUtf8("下一单"));
    bLastOrder->setText(QString::fromUtf8("最后单"));

    // The header.
    pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    auto* header = new QGridLayout(pnlMain);
    Label11 = new QLabel(QString::fromUtf8("单  据  名  称"), pnlMain);
    Label11->setObjectName(QStringLiteral("Label11"));
    Label11->setAlignment(Qt::AlignCenter);
    QFont titleFont = Label11->font();
    titleFont.setPointSize(titleFont.pointSize() + 6);
    titleFont.setBold(true);
    Label11->setFont(titleFont);
    imgRed = new QLabel(pnlMain);
    imgRed->setObjectName(QStringLiteral("imgRed"));
    Label2 = new QLabel(QString::fromUtf8("单据编号"), pnlMain);
    Label2->setObjectName(QStringLiteral("Label2"));
    dbOrderNo = new QLineEdit(pnlMain);
    dbOrderNo->setObjectName(QStringLiteral("dbOrderNo"));
    Label3 = new QLabel(QString::fromUtf8("单据日期"), pnlMain);
    Label3->setObjectName(QStringLiteral("Label3"));
    dbOrderDate = new grid::DateTimeEdit(pnlMain);
    dbOrderDate->setObjectName(QStringLiteral("dbOrderDate"));
    dbOrderDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dbOrderDate->setCalendarPopup(true);
    Label4 = new QLabel(QString::fromUtf8("制单人"), pnlMain);
    Label4->setObjectName(QStringLiteral("Label4"));
    suidbOperator = new QLineEdit(pnlMain);
    suidbOperator->setObjectName(QStringLiteral("suidbOperator"));
    suidbOperator->setEnabled(false);
    pnlHeaderFields = new QWidget(pnlMain);
    pnlHeaderFields->setObjectName(QStringLiteral("pnlHeaderFields"));
    new QGridLayout(pnlHeaderFields);
    pnlHeaderFields->layout()->setContentsMargins(0, 0, 0, 0);
    header->addWidget(Label11, 0, 0, 1, 5);
    header->addWidget(imgRed, 0, 6, 3, 1, Qt::AlignRight | Qt::AlignTop);
    header->addWidget(Label2, 1, 0);
    header->addWidget(dbOrderNo, 1, 1);
    header->addWidget(Label3, 1, 2);
    header->addWidget(dbOrderDate, 1, 3);
    header->addWidget(Label4, 1, 4);
    header->addWidget(suidbOperator, 1, 5);
    header->addWidget(pnlHeaderFields, 2, 0, 1, 6);

    // The lines.
    dsDetail = new grid::DataSetModel(&dtsDetail, this);
    // Lines start read-only; SetsuiToolar opens them for entry and closes them again.
    dsDetail->setReadOnly(true);
    dbgDetail = new grid::DataGridView(this);
    dbgDetail->setObjectName(QStringLiteral("dbgDetail"));
    dbgDetail->setDataSetModel(dsDetail);
    dbgDetail->setFooterVisible(false);
    dbgDetail->setContextMenuPolicy(Qt::CustomContextMenu);
    btSaveDesk = suiDetailMenu->addAction(QString::fromUtf8("保存列界面"));
    btSaveDesk->setObjectName(QStringLiteral("btSaveDesk"));
    N15 = suiDetailMenu->addAction(QString::fromUtf8("修改模块列"));
    N15->setObjectName(QStringLiteral("N15"));

    // The bottom.
    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    auto* bottom = new QHBoxLayout(pnlBottom);
    lblCheckMan = new QLabel(QString::fromUtf8("审核人"), pnlBottom);
    lblCheckMan->setObjectName(QStringLiteral("lblCheckMan"));
    suidbCheckMan = new QLineEdit(pnlBottom);
    suidbCheckMan->setObjectName(QStringLiteral("suidbCheckMan"));
    lblCheckDate = new QLabel(QString::fromUtf8("审核日期"), pnlBottom);
    lblCheckDate->setObjectName(QStringLiteral("lblCheckDate"));
    dbCheckDate = new grid::DateTimeEdit(pnlBottom);
    dbCheckDate->setObjectName(QStringLiteral("dbCheckDate"));
    dbCheckDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    lbleStatus = new QLabel(QString::fromUtf8("状态"), pnlBottom);
    lbleStatus->setObjectName(QStringLiteral("lbleStatus"));
    imgCheck = new QLabel(pnlBottom);
    imgCheck->setObjectName(QStringLiteral("imgCheck"));
    imgHasRed = new QLabel(pnlBottom);
    imgHasRed->setObjectName(QStringLiteral("imgHasRed"));
    bottom->addWidget(lblCheckMan);
    bottom->addWidget(suidbCheckMan);
    bottom->addWidget(lblCheckDate);
    bottom->addWidget(dbCheckDate);
    bottom->addWidget(lbleStatus);
    bottom->addWidget(imgCheck);
    bottom->addWidget(imgHasRed);
    bottom->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(suitbHead);
    layout->addWidget(pnlMain);
    layout->addWidget(dbgDetail, 1);
    // Takes the room of the lines where a document has none (their grid hidden), so that the tool
    // bar and the header stay at the top and the bottom panel at the bottom; beside the shown grid
    // it takes nothing.
    layout->addStretch(0);
    layout->addWidget(pnlBottom);

    dsMain = new grid::FieldBinder(&dtsMain, this);
    dsMain->bind(dbOrderNo, kOrderNo);
    dsMain->bind(dbOrderDate, QStringLiteral("OrderDate"));
    dsMain->bind(suidbOperator, QStringLiteral("Operator"));
    dsMain->bind(suidbCheckMan, QStringLiteral("CheckMan"));
    dsMain->bind(dbCheckDate, QStringLiteral("CheckDate"));
    // Operator, approver and approval date are stamped values. They are locked one by one, so that
    // they stay locked when SetsuiToolar makes the rest of the header writable.
    for (QWidget* fixed : std::initializer_list<QWidget*>{suidbOperator, suidbCheckMan, dbCheckDate})
        dsMain->setControlReadOnly(fixed, true);
    // The stamped names cannot be scrolled: they are shown whole.
    forms::WidenToText(suidbOperator);
    forms::WidenToText(suidbCheckMan);
    dsMain->setReadOnly(true);

    // The document menu of the header, with the keys of the actions.
    suiOrderMenu = new QMenu(this);
    suiOrderMenu->setObjectName(QStringLiteral("suiOrderMenu"));
    // The tool bar hints above spell out some of these keys as separate text, so a key that
    // changes here has to change there too.
    const struct {
        QAction* action;
        QKeySequence keys;
    } menu[] = {
        {bAdd, QKeySequence(Qt::CTRL | Qt::Key_A)},
        {bEdit, QKeySequence(Qt::CTRL | Qt::Key_E)},
        {bDeleteLine, QKeySequence(Qt::CTRL | Qt::Key_D)},
        {bDeleteOrder, QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {bCancel, QKeySequence(Qt::CTRL | Qt::Key_B)},
        {bSave, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {bCheck, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C)},
        {bUnCheck, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_U)},
        {bRed, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R)},
        {bQuery, QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {bFirOrder, QKeySequence(Qt::CTRL | Qt::Key_Home)},
        {bPreOrder, QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
        {bNextOrder, QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
        {bLastOrder, QKeySequence(Qt::CTRL | Qt::Key_End)},
    };
    for (const auto& item : menu) {
        item.action->setShortcut(item.keys);
        // Several document windows are open at once in the main window: each takes its own keys.
        item.action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        suiOrderMenu->addAction(item.action);
    }
    pnlMain->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the coordinates of pnlMain and is mapped to the screen from there.
    connect(pnlMain, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { suiOrderMenu->popup(pnlMain->mapToGlobal(at)); });
    // A scroll area reports this position relative to its viewport, not to its frame, so it is the
    // viewport that maps it. Mapping from the grid would shift the menu by the height of the
    // column titles.
    connect(dbgDetail, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { suiDetailMenu->popup(dbgDetail->viewport()->mapToGlobal(at)); });
}

// Connects each action to its Execute method. A disabled action cannot be chosen by click or by
// shortcut, and several of these methods rely on that: bDeleteLineExecute, for example, does not
// ask whether the document is being edited.
void TfrmRootOrder::bindActions()
{
    connect(bAdd, &QAction::triggered, this, [this] { bAddExecute(); });
    connect(bEdit, &QAction::triggered, this, [this] { bEditExecute(); });
    connect(bDeleteLine, &QAction::triggered, this, [this] { bDeleteLineExecute(); });
    connect(bDeleteOrder, &QAction::triggered, this, [this] { bDeleteOrderExecute(); });
    connect(bSave, &QAction::triggered, this, [this] { bSaveExecute(); });
    connect(bCancel, &QAction::triggered, this, [this] { bCancelExecute(); });
    connect(bCheck, &QAction::triggered, this, [this] { bCheckExecute(); });
    connect(bUnCheck, &QAction::triggered, this, [this] { bUnCheckExecute(); });
    connect(bRed, &QAction::triggered, this, [this] { bRedExecute(); });
    connect(bCopy, &QAction::triggered, this, [this] { bCopyExecute(); });
    connect(bFirOrder, &QAction::triggered, this, [this] { bFirOrderExecute(); });
    connect(bPreOrder, &QAction::triggered, this, [this] { bPreOrderExecute(); });
    connect(bNextOrder, &QAction::triggered, this, [this] { bNextOrderExecute(); });
    connect(bLastOrder, &QAction::triggered, this, [this] { bLastOrderExecute(); });
    connect(bExcel, &QAction::triggered, this, [this] { bExcelExecute(); });
    connect(bPrint, &QAction::triggered, this, [this] { bPrintExecute(); });
    connect(bQuery, &QAction::triggered, this, [this] { bQueryExecute(); });
    connect(bQuit, &QAction::triggered, this, [this] { bQuitExecute(); });
    connect(btSaveDesk, &QAction::triggered, this, &TfrmRootOrder::btSaveDeskClick);
    connect(N15, &QAction::triggered, this, &TfrmRootOrder::N15Click);
}

void TfrmRootOrder::IniForm()
{
    TfrmRootMDI::IniForm();
    // In numbering mode 2 the operator types the number; in other modes the editor is both
    // disabled and read-only.
    const bool typedNumbers = context().AccountOptions.GetBillType == 2;
    dbOrderNo->setEnabled(typedNumbers);
    dsMain->setControlReadOnly(dbOrderNo, !typedNumbers);
    hideStamps();
    imgRed->setPixmap(drawStamp(Translate("红字单据")));
    imgCheck->setPixmap(drawStamp(Translate("已审核")));
    imgHasRed->setPixmap(drawStamp(Translate("已冲红")));
    // Opening sets the visibility of the stamps from the document's flags, so they are hidden
    // before it and not after.
    OpenOrder();
    // A document without lines has no line statement to lay its grid out from.
    if (!strDDataSQL.isEmpty())
        initDbGrid(dbgDetail, strDDataSQL);
    BuildPrintMenu();
}

void TfrmRootOrder::FormShow()
{
    TfrmRootMDI::FormShow();
    // An empty list of footer fields means that the grid has no total row.
    if (!slstFieldNames.isEmpty())
        SetSumFooter();
    else
        dbgDetail->setFooterVisible(false);
}

// Reads the statements and key columns of header and lines and then opens the document in
// strMTableIDValue, or none when that is empty. Each missing piece ends the method early, with the
// window in browse mode and no document. ReceiveRequest takes an empty strMsql as the sign that
// this has not run yet.
void TfrmRootOrder::OpenOrder()
{
    SetsuiToolar(3);
    strMsql = metadata::OpenModuleSql(connection(), strMDataSQL);
    if (strMsql.isEmpty())
        return;
    strMTableID = metadata::GetModuleKeyField(connection(), strMDataSQL);
    if (strMTableID.isEmpty())
        return;
    if (!strDDataSQL.isEmpty()) {
        strDSql = metadata::OpenModuleSql(connection(), strDDataSQL);
        if (strDSql.isEmpty())
            return;
        strDTableID = metadata::GetModuleKeyField(connection(), strDDataSQL);
        if (strDTableID.isEmpty())
            return;
    }
    openHeader(strMTableIDValue);
}

// Opens the header of one document. An empty number opens the same statement with a condition that
// is never true, which gives the fields without a row, so the bound editors and the flags still
// find their columns.
void TfrmRootOrder::openHeader(const QString& orderNo)
{
    if (strMsql.isEmpty() || strMTableID.isEmpty())
        return;
    try {
        // A column name cannot be bound as a value and goes into the statement's text, hence the
        // check; the number itself is bound. The condition is appended, so the module's header
        // statement must use the alias a and must not have a where clause of its own.
        db::Dialect::requireSafeIdentifier(strMTableID);
        if (orderNo.isEmpty())
            dtsMain.open(connection(), strMsql + QStringLiteral(" where 1=2"));
        else
            dtsMain.open(connection(), strMsql + QStringLiteral(" where a.") + strMTableID + QStringLiteral("=?"), {orderNo});
    } catch (const std::exception&) {
        // After a failed opening the header is closed, so hasRow answers no and no half-opened
        // document can be acted on.
        dtsMain.close();
        ShowError(Translate("SQL语句存在语法错误"));
    }
}

// Runs after each opening of the header and brings the rest of the window in line with it: masks,
// lines, grid layout, footer, then actions and stamps. Whoever loads the header in another way, as
// bCopyExecute does, has to take this event off first.
void TfrmRootOrder::dtsMainAfterOpen()
{
    // Hidden before anything shows, prints or exports the header.
    if (traits.costMasked)
        maskHeaderCosts();
    // A document made on a Chinese screen keeps the built-in administrator's Chinese name.
    if (SessionLanguage() == LanguageEnglish)
        TranslateAdminName(dtsMain, QStringLiteral("Operator,CheckMan"));
    if (!strDSql.isEmpty()) {
        // The grid stays still while its lines are closed, reopened and laid out.
        data::ControlsDisabled controls(dtsDetail);
        try {
            // Like the header's, this statement is extended by a condition, here without an alias,
            // and must offer SerialNo to sort by. A header without a row opens the lines empty
            // rather than leaving those of the former document.
            db::Dialect::requireSafeIdentifier(strDTableID);
            dtsDetail.close();
            if (dtsMain.isEmpty())
                dtsDetail.open(connection(), strDSql + QStringLiteral(" where 1=2"));
            else
                dtsDetail.open(connection(), strDSql + QStringLiteral(" where ") + strDTableID + QStringLiteral("=? Order By SerialNo"),
                               {dtsMain.value(strMTableID)});
            // The fields are made anew with every opening: the mask follows each one (a copy
            // keeps the formats of the lines it copies).
            if (traits.costMasked)
                ApplyCostMask(connection(), context().SessionUser.sessionUser(), dtsDetail);
            dsDetail->setReadOnly(true);
            initDbGrid(dbgDetail, strDDataSQL);
            if (!slstFieldNames.isEmpty())
                SetSumFooter();
            else
                dbgDetail->setFooterVisible(false);
        } catch (const std::exception&) {
            // A failure in the lines is reported, and the method goes on, so the actions still
            // match the header that was opened.
            ShowError(Translate("SQL语句存在语法错误"));
        }
    }
    // Comes last because it decides from the header just opened; here an approved document loses
    // editing and deletion.
    applyStateToActions();
}

// Hides cost figures from a user without the CostPriceView right. The display format alone is
// replaced: the field keeps its value, and code that reads it still gets the number.
void TfrmRootOrder::maskHeaderCosts()
{
    if (UserHasModuleRight(connection(), context().SessionUser.sessionUser(), QStringLiteral("CostPriceView")))
        return;
    // The header's own cost price and cost amount, and every total of a line's cost column.
    const QStringList lineCosts{QStringLiteral("CKPrice"), QStringLiteral("CKAmount")};
    QStringList costs = lineCosts;
    // Totals are found through the line column they sum, since their header names differ by
    // document. A total whose lineField is CKAmount has its headerField masked as well, whatever
    // that one is called.
    if (m_type)
        for (const HeaderTotal& total : m_type->totals)
            if (lineCosts.contains(total.lineField, Qt::CaseInsensitive))
                costs << total.headerField;
    for (const QString& name : costs)
        if (data::Field* field = dtsMain.findField(name))
            field->setDisplayFormat(QStringLiteral("******"));
}

// Sets actions and stamps from three flags of the header. An unapproved document may be edited,
// deleted and approved; an approved one may be reversed or have its approval withdrawn. With
// CheckFlag 1 and HasRed 1, reversal and withdrawal are first enabled and then disabled again
// below, so the order of the blocks counts.
void TfrmRootOrder::applyStateToActions()
{
    // A flag of the shown document; -1 where the header has no such column.
    const auto flag = [this](const char* name) {
        // A Null flag, or no document at all, reads as 0. The -1 keeps a missing column apart from
        // a flag that is not set, which matters for CheckFlag: the two cases enable different
        // actions.
        const data::Field* f = dtsMain.findField(QString::fromLatin1(name));
        if (!f)
            return -1;
        return hasRow(dtsMain) && !f->isNull() ? static_cast<int>(f->asInteger()) : 0;
    };
    const int checked = flag("CheckFlag");
    const int redCopy = flag("RedFlag");
    const int reversed = flag("HasRed");
    // Without a document there is nothing to edit, delete, approve or reverse.
    const bool shown = hasRow(dtsMain);
    if (checked >= 0) {
        const bool approved = checked == 1;
        enableIfGranted(bEdit, shown && !approved);
        enableIfGranted(bDeleteOrder, shown && !approved);
        enableIfGranted(bCheck, shown && !approved);
        enableIfGranted(bRed, shown && approved);
        enableIfGranted(bUnCheck, shown && approved);
    } else {
        // A header without an approval flag (a ticket) is never approved: shown, it may be edited
        // and deleted, whatever the document shown before allowed.
        enableIfGranted(bEdit, shown);
        enableIfGranted(bDeleteOrder, shown);
        if (!shown) {
            for (QAction* a : {bCheck, bRed, bUnCheck})
                a->setEnabled(false);
        }
    }
    // A red copy and a document that has been reversed can be neither reversed nor unapproved,
    // even though both may be approved.
    if (redCopy == 1 || reversed == 1) {
        bRed->setEnabled(false);
        bUnCheck->setEnabled(false);
    }
    imgCheck->setVisible(checked == 1);
    imgRed->setVisible(redCopy == 1);
    imgHasRed->setVisible(reversed == 1);
    // The last two calls can take back what was enabled above, so new rules belong before them.
    applyBrowseCommands();
    withholdChanges();
}

// Sets the copy, previous and next actions for the document shown. It queries the database for the
// neighbours, so it costs a round trip at each opening and each change to browse mode.
void TfrmRootOrder::applyBrowseCommands()
{
    // While a document is entered or edited the walk and the copy stay closed (SetsuiToolar).
    if (hasUnsavedInput())
        return;
    const bool shown = hasRow(dtsMain);
    bCopy->setEnabled(shown);
    // The names are still empty while OpenOrder is starting; there is no table to search yet.
    if (strMTableID.isEmpty() || strMTableName.isEmpty())
        return;
    // Previous and next are offered exactly where they find a document, whichever way the shown one
    // came: a step, a cancelled entry, a save, a pick from the list or a request from a query.
    DocumentNeighbours neighbours{true, true};
    try {
        // Without a shown document an empty number is passed, and the answer decides whether the
        // two actions can lead into the table from nowhere.
        neighbours = FindNeighbours(connection(), strMTableName, strMTableID, shown ? dtsMain.value(strMTableID).toString() : QString());
    } catch (const std::exception&) {
        // Left offered: a click says what the database refused.
    }
    bPreOrder->setEnabled(neighbours.earlier);
    bNextOrder->setEnabled(neighbours.later);
}

// Mode 1 is a new document, 2 an edited one, 3 browsing. Any other value changes no mode and
// applies just the withholding steps at the end.
void TfrmRootOrder::SetsuiToolar(int mode)
{
    if (mode == 1 || mode == 2 || mode == 3) {
        const bool browse = mode == 3;
        for (QAction* a : {bAdd, bEdit, bDeleteOrder, bPrint, bQuery, bFirOrder, bPreOrder, bNextOrder, bLastOrder, bCheck})
            a->setEnabled(browse);
        // bSave carries the window's editing state, which hasUnsavedInput reads. It must be set
        // before applyBrowseCommands below, which returns at once while input is pending.
        for (QAction* a : {bCancel, bSave, bDeleteLine})
            a->setEnabled(!browse);
        bCopy->setEnabled(false);
        bQuit->setEnabled(true);
        // Reversal and withdrawal are off in all three modes; applyStateToActions turns them on
        // when an approved document is opened.
        bRed->setEnabled(false);
        bUnCheck->setEnabled(false);
        dsMain->setReadOnly(browse);
        dsDetail->setReadOnly(browse);
        // Sorting by a title is for browsing; while lines are entered they keep their order.
        dsDetail->setSortEnabled(browse);
        // A stored document keeps its number; a typed number is entered only in numbering mode 2.
        dsMain->setControlReadOnly(dbOrderNo, mode == 2 || context().AccountOptions.GetBillType != 2);
        if (browse)
            applyBrowseCommands();
    }
    // An action whose tag is 0 stays off in whatever mode. This runs after the mode has enabled
    // actions and would be undone if it came first.
    for (QAction* a : {bAdd, bEdit, bDeleteOrder, bPrint, bExcel, bCheck, bRed, bUnCheck}) {
        if (Tag(a) == 0)
            a->setEnabled(false);
    }
    withholdChanges();
    // A saved document's header turned read-only under the caret: the lines take the focus.
    forms::LeaveReadOnlyFocus(this, dbgDetail);
}

// Clears the window for a new document. Rows still in edit are cancelled before they are deleted,
// and the lines are filled with blank rows to type into. strMTableIDValue is left alone, which
// lets bCancelExecute return to the document shown before.
void TfrmRootOrder::NewOrder()
{
    if (dtsMain.isActive()) {
        dtsMain.cancel();
        data::DeleteAllRows(dtsMain);
    }
    if (dtsDetail.isActive()) {
        dtsDetail.cancel();
        data::DeleteAllRows(dtsDetail);
        data::AppendBlankRows(dtsDetail, kPaddedLines);
    }
    // bSaveExecute and SaveOrderSteps read this later: 1 stores a new document, 2 changes a stored
    // one.
    intEdit = 1;
    SetsuiToolar(1);
}

// Puts the shown document into edit; without one nothing happens and the mode stays as it was.
void TfrmRootOrder::EditOrder()
{
    if (!hasRow(dtsMain))
        return;
    dtsMain.edit();
    // The operator may have sorted the lines by a title while browsing. They return to the order
    // of their serial numbers before SetsuiToolar switches sorting off.
    if (dtsDetail.isActive() && dtsDetail.findField(QStringLiteral("SerialNo")))
        dtsDetail.setSort(QStringLiteral("SerialNo ASC"));
    intEdit = 2;
    SetsuiToolar(2);
    hideStamps();
}

// Checks the document against the rules of its type. An empty error lets SaveOrderSteps go on; a
// failure is shown here and the control at fault gets the focus, so the caller must not show it
// again. Without a type nothing is checked here.
void TfrmRootOrder::ValidateOrder(data::DataSet& header, data::DataSet& lines, QString& error)
{
    error.clear();
    if (!m_type)
        return;
    const DocumentValidation validation = ValidateDocument(*m_type, header, lines, ReadColumnCaptions(connection(), *m_type));
    error = validation.message;
    if (!validation.failed())
        return;
    ShowError(error);
    if (QWidget* control = validation.control.isEmpty() ? nullptr : findChild<QWidget*>(validation.control))
        control->setFocus();
}

// Stores the document of a window with a type. Without one nothing is stored and the error stays
// empty, which bSaveExecute takes for success, so such a window needs a saving step of its own.
void TfrmRootOrder::SaveOrder(int, QString& error)
{
    error.clear();
    if (m_type)
        SaveOrderSteps(error);
}

// Runs once the document is stored. strMTableIDValue still holds the former number at this point,
// since bSaveExecute sets it afterwards: a RefreshOrder from here would read the wrong document
// after a new entry.
void TfrmRootOrder::AfterSaveOrder()
{
    SetsuiToolar(3);
}

// Deletes a document's rows, and nothing for a window without a type. It opens no transaction:
// bDeleteOrderExecute calls it inside its own, and SaveOrderSteps hands it to StoreDocument as a
// callback.
void TfrmRootOrder::DeleteOrderData(const QString& orderNo, int)
{
    if (m_type)
        DeleteOrderRows(connection(), strMTableName, strDTableName, orderNo);
}

// Reads the document in strMTableIDValue again, lines and actions included, by way of the header's
// open event. Changes not yet stored are lost.
void TfrmRootOrder::RefreshOrder()
{
    openHeader(strMTableIDValue);
}

// Puts the total row under the grid from slstFieldNames. With GoodsCode, Quantity and Amount in
// that list, the GoodsCode column carries the word for the total and the other two show their
// sums.
void TfrmRootOrder::SetSumFooter()
{
    if (slstFieldNames.isEmpty()) {
        dbgDetail->setFooterVisible(false);
        return;
    }
    QList<grid::ColumnSpec> columns = dsDetail->columns();
    // Footers of an earlier call are wiped first, so a field no longer listed does not keep its
    // sum.
    for (grid::ColumnSpec& column : columns)
        column.footer = grid::FooterKind::None;
    for (int i = 0; i < slstFieldNames.size(); ++i) {
        const int column = dsDetail->columnOfField(slstFieldNames[i]);
        // A listed field without a column in the grid gives -1 and is skipped. If that is the
        // first one, the row has no label; the next field still gets a sum, as the position in the
        // list decides.
        if (column >= 0)
            columns[column].footer = i == 0 ? grid::FooterKind::Label : grid::FooterKind::Sum;
    }
    dsDetail->setColumns(columns);
    dbgDetail->applyColumnLayout();
    dsDetail->setFooterLabel(Translate("合计"));
    dbgDetail->setFooterVisible(true);
}

// The datasets passed in are not used: the step works on the window's own header and lines.
// Without a type nothing is posted and the empty answer counts as success.
void TfrmRootOrder::CheckOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = m_type ? CheckOrderSteps(m_type->postings.approve) : QString();
}

void TfrmRootOrder::RedOrder(data::DataSet&, data::DataSet&, QString& error)
{
    // A kind without red reversal is refused by the step itself, in the information box.
    error = m_type ? RedOrderSteps(m_type->postings.red) : QString();
}

void TfrmRootOrder::UnCheckOrder(data::DataSet&, data::DataSet&, QString& error)
{
    error = m_type ? UnCheckOrderSteps(m_type->postings.unApprove) : QString();
}

// Takes over titles, tables and module statements. IniForm reads them when it opens the first
// document, so this has to be called before it.
void TfrmRootOrder::SetDocumentNames(const DocumentNames& names)
{
    setObjectName(names.moduleNo);
    setWindowTitle(names.caption);
    Label11->setText(names.caption);
    strMDataSQL = names.headerDataNo;
    strDDataSQL = names.lineDataNo;
    strMTableName = names.headerTable;
    strDTableName = names.lineTable;
    strJBBillName = names.counterKey;
    strSelectClass = names.selectClass;
    traits = names.traits;
}

// Makes the window one of the given type. The address of the type is kept, not a copy, so it has
// to live as long as the window does.
void TfrmRootOrder::SetDocumentType(const DocumentType& type)
{
    SetDocumentNames(type);
    slstFieldNames = type.footer;
    redCopyColumns = type.redCopy;
    generatedBy = type.generatedBy;
    bRed->setVisible(type.redOffered);
    // The first line key marks a line as filled. A type without keys gives an empty name here, and
    // this replaces the GoodsNo set in the constructor.
    dtsDetail.setBlankRowsLast(type.lineKeys.value(0));
    m_type = &type;
    if (type.readOnly) {
        for (QToolButton* button : {suitbAdd, suitbEdit, suitbDeleteLine, suitbCancel, suitbSave, suitbPrc, ToolButton1, suitbCopyOrder, suitbRed})
            button->hide();
        pnlBottom->hide();
        // Works from m_type, which therefore had to be set above.
        withholdChanges();
    }
}

// Takes the changing actions from a read-only type. Other methods enable actions by mode and by
// flag without asking for this, so SetsuiToolar and applyStateToActions both end with it. As bSave
// is among them, such a window has no unsaved input.
void TfrmRootOrder::withholdChanges()
{
    if (!m_type || !m_type->readOnly)
        return;
    // Disabled, not only hidden: the window's shortcuts reach actions whose buttons are hidden.
    for (QAction* a : {bAdd, bEdit, bDeleteLine, bCancel, bSave, bCheck, bUnCheck, bRed, bCopy})
        a->setEnabled(false);
}

void TfrmRootOrder::SaveOrderSteps(QString& error)
{
    SaveOrderSteps(m_type->lineKeys.value(0), m_type->totals, error);
}

// Saves in a fixed order: pending input and open rows are posted, blank lines removed, totals
// summed, the document checked and then stored. Each failure returns before AfterSaveOrder, so the
// window stays in entry or edit mode and the operator can correct and save again.
void TfrmRootOrder::SaveOrderSteps(const QString& blankKey, const QList<HeaderTotal>& totals, QString& error)
{
    error.clear();
    if (!dtsMain.isActive())
        return;
    commitPendingInput();
    if (dtsMain.state() != data::DataSetState::Browse)
        dtsMain.post();
    const bool hasLines = dtsDetail.isActive();
    std::optional<LinesStripped> stripped;
    if (hasLines) {
        if (dtsDetail.state() != data::DataSetState::Browse)
            dtsDetail.post();
        // From here each way out, the early returns included, pads the lines again. It is made
        // after the post, so a line still being typed counts, and before the deletion that needs
        // undoing.
        stripped.emplace(dtsDetail);
        data::DeleteBlankRows(dtsDetail, blankKey);
        // A half-filled line (a bank line with one account) is no line of the document either.
        if (m_type && m_type->lineKeys.size() > 1)
            DropUncountedLines(*m_type, dtsDetail);
        AfterLinesStripped();
    }
    // The header was posted above and is opened again, because the totals are written into it.
    dtsMain.edit();
    if (hasLines) {
        for (const HeaderTotal& total : totals) {
            // Summed after the strip, so a dropped line does not count: lines of 100 and 50 plus a
            // half-filled one of 20 give 150. A total whose header or line column is missing is
            // skipped.
            if (dtsMain.findField(total.headerField) && dtsDetail.findField(total.lineField))
                dtsMain.setValue(total.headerField, RoundedFigure(dtsDetail.sum(total.lineField)));
        }
    }
    ValidateOrder(dtsMain, dtsDetail, error);
    if (!error.isEmpty())
        return;
    DocumentNames names;
    // Just the two tables and the counter key are filled in for StoreDocument; the other names
    // keep their defaults.
    names.headerTable = strMTableName;
    names.lineTable = strDTableName;
    names.counterKey = strJBBillName;
    try {
        // The flag tells a new document from a changed one. The callback lets StoreDocument delete
        // rows the way this window does, without knowing its tables.
        const SaveResult stored = StoreDocument(connection(), context().AccountOptions, names, dtsMain, dtsDetail, intEdit == 1,
                                                [this](const QString& number) { DeleteOrderData(number, 1); }, redCopyColumns);
        // An answer without a stored document is a refusal that may name a control to correct;
        // failures of the database arrive as exceptions below.
        if (!stored.saved()) {
            error = stored.error;
            ShowError(error);
            if (QWidget* control = stored.control.isEmpty() ? nullptr : findChild<QWidget*>(stored.control))
                control->setFocus();
            return;
        }
    } catch (const std::exception& failure) {
        // The operator sees the text made for the screen, while the caller receives the reason for
        // its log line. Both come from the same exception.
        ShowSaveError(failure);
        error = errorReason(failure);
        return;
    }
    // Still inside the scope of the stripped lines: the blank rows come back after this call has
    // returned.
    AfterSaveOrder();
}

QString TfrmRootOrder::CheckOrderSteps(const Postings& postings)
{
    return RunPostingStep(StepKind::Approve, postings);
}

QString TfrmRootOrder::UnCheckOrderSteps(const Postings& postings)
{
    return RunPostingStep(StepKind::UnApprove, postings);
}

QString TfrmRootOrder::RedOrderSteps(const Postings& postings)
{
    return RunPostingStep(StepKind::Red, postings);
}

// Approves what the window holds at the moment, without first reading the stored document again as
// CheckOrderSteps does.
QString TfrmRootOrder::CheckShownOrderSteps(const Postings& postings)
{
    return RunPostingStep(StepKind::Approve, postings, false);
}

// Gives the posting steps a type even where the window has none, put together from the names and
// copy rules set on the window. A window with a type returns a copy of it.
DocumentType TfrmRootOrder::stepType() const
{
    if (m_type)
        return *m_type;
    DocumentNames names;
    names.moduleNo = objectName();
    names.headerTable = strMTableName;
    names.lineTable = strDTableName;
    names.counterKey = strJBBillName;
    names.traits = traits;
    DocumentType type(names);
    type.redCopy = redCopyColumns;
    type.generatedBy = generatedBy;
    // Emptied first, so that it holds just the keys the open lines really have. Without lines the
    // list stays empty.
    type.lineKeys.clear();
    if (dtsDetail.isActive()) {
        // Only the lines that hold goods are posted.
        for (const QString& name : {QStringLiteral("GoodsCode"), QStringLiteral("GoodsNo")}) {
            if (dtsDetail.findField(name))
                type.lineKeys << name;
        }
    }
    return type;
}

// Runs approval, withdrawal or reversal. The document is read again before the step, so that it
// works on what is stored, and once more after it, failed or not, so that the window shows the
// outcome. The returned text has been shown to the operator already; callers just log it.
QString TfrmRootOrder::RunPostingStep(StepKind step, const Postings& postings, bool showStoredFirst)
{
    if (showStoredFirst)
        RefreshOrder();
    const StepResult result = RunDocumentStep(connection(), context().AccountOptions, context().SessionUser.UserName, stepType(), step,
                                              dtsMain, dtsDetail, postings);
    // The step's transaction has ended: its messages may wait for the operator now.
    QString error;
    if (!result.done) {
        // A refusal is an answer to the operator and goes into the information box; another
        // failure is shown as an error.
        if (!result.refusal.isEmpty()) {
            error = result.refusal;
            ShowInfo(error);
        } else {
            error = result.errorText;
            ShowError(error);
        }
    }
    // A step that made another document names it here, and the refresh below then shows that one.
    // Without a number the current document is read again.
    if (result.done && !result.orderNo.isEmpty())
        strMTableIDValue = result.orderNo;
    RefreshOrder();
    return error;
}

void TfrmRootOrder::ShowSaveError(const std::exception& error)
{
    ShowError(SaveErrorText(error));
}

// Prefers the number in the dataset and falls back on the editor's text when there is no header
// row or no number column.
QString TfrmRootOrder::shownOrderNo() const
{
    if (hasRow(dtsMain) && dtsMain.findField(kOrderNo))
        return dtsMain.value(kOrderNo).toString();
    return dbOrderNo->text();
}

// The save action is enabled in modes 1 and 2 alone, so it stands for an open entry. Code that
// enabled it for another reason would block requests and browsing and make the window ask on
// closing.
bool TfrmRootOrder::hasUnsavedInput() const
{
    return bSave->isEnabled();
}

void TfrmRootOrder::ReceiveRequest(const windows::WindowRequest& request)
{
    if (request.orderNo.isEmpty())
        return;
    // Not opened yet (its statements are read when it opens): it opens on this number.
    if (strMsql.isEmpty()) {
        strMTableIDValue = request.orderNo;
        return;
    }
    // The operator's input wins: the request is refused as the navigation and the pick list are
    // while a document is entered or edited, rather than asked about as on closing.
    if (hasUnsavedInput()) {
        ShowInfo(Translate("单据正在编辑，请先保存或取消"));
        return;
    }
    strMTableIDValue = request.orderNo;
    RefreshOrder();
}

void TfrmRootOrder::hideStamps()
{
    imgCheck->setVisible(false);
    imgRed->setVisible(false);
    imgHasRed->setVisible(false);
}

void TfrmRootOrder::writeLog(const QString& text)
{
    WriteUserLog(context().SessionUser.UserNo, text);
}

void TfrmRootOrder::bAddExecute()
{
    NewOrder();
    hideStamps();
}

void TfrmRootOrder::bEditExecute()
{
    EditOrder();
}

// Drops the entry and shows the document held in strMTableIDValue: after a new entry that is the
// one seen before it, or an empty window if there was none.
void TfrmRootOrder::bCancelExecute()
{
    hideStamps();
    dtsMain.cancel();
    dtsDetail.cancel();
    // Must come before the refresh. While bSave is enabled the refresh would take the window for
    // one in entry and leave copy, previous and next untouched.
    SetsuiToolar(3);
    RefreshOrder();
    // Controls that some windows have and others lack; they are looked up by name and skipped when
    // absent.
    for (const char* name : {"grbSelectType", "chkCollateMoney"}) {
        if (auto* control = findChild<QWidget*>(QString::fromLatin1(name)))
            control->setEnabled(false);
    }
}

void TfrmRootOrder::bDeleteLineExecute()
{
    if (hasRow(dtsDetail) && dtsDetail.recNo() >= 0)
        dtsDetail.remove();
}

// Saves and writes the outcome to the user log. SaveOrder has shown its error already, so here it
// is just logged, and the entry stays open.
void TfrmRootOrder::bSaveExecute()
{
    hideStamps();
    QString error;
    SaveOrder(1, error);
    // Read after saving, which is sound because saving leaves intEdit unchanged.
    const QString word = intEdit == 1 ? Translate("新增") : Translate("修改");
    if (!error.isEmpty()) {
        writeLog(word + QStringLiteral("[") + strModuleCName + QStringLiteral("]") + Translate("失败") + QStringLiteral(". ")
                 + Translate("单据编号") + QStringLiteral(":(") + dbOrderNo->text() + QStringLiteral(").") + Translate("出错原因")
                 + QStringLiteral(":") + error);
        return;
    }
    for (const char* name : {"grbSelectType", "chkCollateMoney"}) {
        if (auto* control = findChild<QWidget*>(QString::fromLatin1(name)))
            control->setEnabled(false);
    }
    const QString number = shownOrderNo();
    writeLog(word + QStringLiteral("[") + strModuleCName + QStringLiteral("]") + Translate("完毕") + QStringLiteral(". ")
             + Translate("单据编号") + QStringLiteral(":(") + number + QStringLiteral(")"));
    // From now on a refresh or a cancelled later entry comes back to this document.
    strMTableIDValue = number;
}

void TfrmRootOrder::bDeleteOrderExecute()
{
    if (AskYesNo(Translate("删除该单后不能恢复，确认要删除该单吗？")) != ui::MessageResultYes)
        return;
    // Read before the deletion, since the refresh at the end may leave no document to ask.
    const QString number = shownOrderNo();
    const QString head = Translate("删除") + QStringLiteral("[") + strModuleCName + QStringLiteral("]");
    QString failure;
    try {
        // An exception leaves this block before the commit. The text is only collected in the
        // handler, so that no message box waits for the operator while the transaction is open.
        db::Transaction transaction(connection());
        DeleteOrderData(number, 1);
        transaction.commit();
    } catch (const std::exception& error) {
        failure = head + Translate("失败") + Translate("！") + Translate("单据编号") + QStringLiteral(":(") + number
                  + QStringLiteral(") ") + Translate("出错原因") + QStringLiteral(":") + errorReason(error);
    }
    // The log line and the message follow the end of the transaction.
    if (failure.isEmpty()) {
        writeLog(head + Translate("完毕") + QStringLiteral(".") + Translate("单据编号") + QStringLiteral(":(") + number + QStringLiteral(")"));
    } else {
        ShowError(failure);
        writeLog(failure);
    }
    // If the deleted number is still the one held, the header finds no row: the lines open empty
    // and the actions that need a document go off.
    RefreshOrder();
}

// Approves the document and logs it. The step has refreshed the window by the time the number is
// read, and has shown its own error, so a failure is only logged here.
void TfrmRootOrder::bCheckExecute()
{
    QString error;
    CheckOrder(dtsMain, dtsDetail, error);
    const QString head = Translate("审核") + QStringLiteral("[") + strModuleCName + QStringLiteral("]");
    const QString number = shownOrderNo();
    if (!error.isEmpty()) {
        writeLog(head + Translate("失败") + QStringLiteral(". ") + Translate("单据编号") + QStringLiteral(": (") + number
                 + QStringLiteral("). ") + Translate("出错原因") + QStringLiteral(":") + error);
        return;
    }
    imgCheck->setVisible(true);
    writeLog(head + Translate("完毕") + QStringLiteral(". ") + Translate("单据编号") + QStringLiteral(": (") + number + QStringLiteral(")"));
    strMTableIDValue = number;
}

void TfrmRootOrder::bUnCheckExecute()
{
    QString error;
    UnCheckOrder(dtsMain, dtsDetail, error);
    const QString head = Translate("反审核") + QStringLiteral("[") + strModuleCName + QStringLiteral("]");
    const QString number = shownOrderNo();
    if (!error.isEmpty()) {
        writeLog(head + Translate("失败") + QStringLiteral(",") + Translate("单据编号") + QStringLiteral(":(") + number
                 + QStringLiteral(").") + Translate("原因") + QStringLiteral(":") + error);
        return;
    }
    imgCheck->setVisible(false);
    writeLog(head + Translate("完毕") + QStringLiteral(". ") + Translate("单据编号") + QStringLiteral(":(") + number + QStringLiteral(")"));
    strMTableIDValue = number;
}

void TfrmRootOrder::bRedExecute()
{
    // Checked before the question, so that the operator is not asked to confirm a reversal that
    // this kind of document refuses anyway.
    if (m_type && !m_type->redOffered) {
        ShowInfo(Translate(m_type->redRefusal));
        return;
    }
    if (AskYesNo(Translate("冲红后红单将保存，确认要冲红该单吗？")) != ui::MessageResultYes)
        return;
    QString error;
    RedOrder(dtsMain, dtsDetail, error);
    const QString head = Translate("冲红") + QStringLiteral("[") + strModuleCName + QStringLiteral("]");
    // After a reversal the window shows the red copy: its number is logged.
    const QString number = shownOrderNo();
    if (!error.isEmpty()) {
        writeLog(head + Translate("失败") + QStringLiteral(". ") + Translate("单据编号") + QStringLiteral(": (") + number
                 + QStringLiteral(").") + Translate("出错原因") + QStringLiteral(":") + error);
        return;
    }
    imgCheck->setVisible(true);
    writeLog(head + Translate("完毕") + QStringLiteral(". ") + Translate("单据编号") + QStringLiteral(": (") + number + QStringLiteral(")"));
    strMTableIDValue = number;
}

// Starts a new document from the shown one. Header and lines are cloned first, because bAddExecute
// deletes the rows of both datasets; the clones are then loaded into the emptied window, reset and
// given a new number.
void TfrmRootOrder::bCopyExecute()
{
    if (!hasRow(dtsMain))
        return;
    dtsMain.checkBrowseMode();
    if (dtsDetail.isActive())
        dtsDetail.checkBrowseMode();
    const std::unique_ptr<data::DataSet> header = dtsMain.clone();
    const std::unique_ptr<data::DataSet> lines = dtsDetail.isActive() ? dtsDetail.clone() : nullptr;
    bAddExecute();
    {
        // The copied header brings its lines along: they are not read from the database.
        const data::DataSet::Event afterOpen = dtsMain.afterOpen();
        // With the event in place, loading would run dtsMainAfterOpen, which sets the lines
        // read-only and the actions by the flags of the copied document. It is put back right
        // after.
        dtsMain.setAfterOpen({});
        dtsMain.loadFrom(*header);
        dtsMain.setAfterOpen(afterOpen);
    }
    if (lines)
        dtsDetail.loadFrom(*lines);
    // Has to follow both loads. A copy of an approved document arrives with CheckFlag 1 and an
    // approver; this makes them 0 and Null, so the copy starts unapproved.
    ResetCopiedDocument(dtsMain, dtsDetail, redCopyColumns);
    dtsMain.first();
    dtsMain.edit();
    // Without a counter key no number is asked for and the field becomes Null. Either way the
    // number of the copied document does not stay in the copy.
    const QString preview =
        strJBBillName.isEmpty() ? QString() : NewOrderNo(connection(), context().AccountOptions, strJBBillName, 0);
    dtsMain.setValue(kOrderNo, preview.isEmpty() ? QVariant() : QVariant(preview));
    dsDetail->setReadOnly(false);
}

// Gives the key column for the walk through the documents. Callers put it and the table name into
// the text of their statements, where names cannot be bound, so both are checked here.
QString TfrmRootOrder::navigationKey() const
{
    db::Dialect::requireSafeIdentifier(strMTableID);
    db::Dialect::requireSafeIdentifier(strMTableName);
    return strMTableID;
}

// Runs a statement that yields one number and shows that document. False means a failed statement
// or no match, and the shown document and strMTableIDValue then stay as they are.
bool TfrmRootOrder::showFound(const QString& sql, const QVariantList& values)
{
    QString found;
    try {
        const QVariant value = connection().scalar(sql, values);
        // MIN and MAX over no rows give one Null row rather than none, so Null is the usual sign
        // that there is nothing further.
        found = value.isNull() ? QString() : value.toString();
    } catch (const std::exception& error) {
        ShowError(Translate("SQL语句存在语法错误"), errorReason(error));
        return false;
    }
    if (found.isEmpty())
        return false;
    strMTableIDValue = found;
    openHeader(found);
    return true;
}

void TfrmRootOrder::bFirOrderExecute()
{
    if (strMTableID.isEmpty())
        return;
    const QString key = navigationKey();
    showFound(QStringLiteral("SELECT MIN(%1) FROM %2").arg(key, strMTableName), {});
}

void TfrmRootOrder::bLastOrderExecute()
{
    if (strMTableID.isEmpty())
        return;
    const QString key = navigationKey();
    showFound(QStringLiteral("SELECT MAX(%1) FROM %2").arg(key, strMTableName), {});
}

// Shows the greatest number below the shown one. With 0001, 0003 and 0005 stored and 0003 shown,
// that is 0001; from 0001 nothing is found and the action goes off. Without a shown document it
// goes to the last one.
void TfrmRootOrder::bPreOrderExecute()
{
    if (strMTableID.isEmpty())
        return;
    const QString key = navigationKey();
    const bool shown = hasRow(dtsMain);
    const bool found = shown ? showFound(QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %1<?").arg(key, strMTableName),
                                         {dtsMain.value(strMTableID).toString()})
                             : showFound(QStringLiteral("SELECT MAX(%1) FROM %2").arg(key, strMTableName), {});
    if (!found)
        bPreOrder->setEnabled(false);
}

// The mirror of the previous step: the smallest number above the shown one, or the first document
// when none is shown.
void TfrmRootOrder::bNextOrderExecute()
{
    if (strMTableID.isEmpty())
        return;
    const QString key = navigationKey();
    const bool shown = hasRow(dtsMain);
    const bool found = shown ? showFound(QStringLiteral("SELECT MIN(%1) FROM %2 WHERE %1>?").arg(key, strMTableName),
                                         {dtsMain.value(strMTableID).toString()})
                             : showFound(QStringLiteral("SELECT MIN(%1) FROM %2").arg(key, strMTableName), {});
    if (!found)
        bNextOrder->setEnabled(false);
}

// Exports the line grid under the window's title and the document number. Without a type, open
// lines or a column for the first line key, there is nothing to tell blank rows by, and the whole
// grid goes out.
void TfrmRootOrder::bExcelExecute()
{
    const QString title = windowTitle() + QStringLiteral("-") + shownOrderNo() + QStringLiteral(".xlsx");
    const data::Field* lineKey = m_type && dtsDetail.isActive() ? dtsDetail.findField(m_type->lineKeys.value(0)) : nullptr;
    if (!lineKey) {
        ExportGrid(dbgDetail, title);
        return;
    }
    // The export holds what print gives: the lines and their total, without the blank rows that
    // pad the grid for entry. The lines are only read, so an export while entering loses nothing.
    ExportGrid(dbgDetail, title, [this, column = lineKey->index()](int row) {
        // Reads by row number and leaves the dataset's cursor and any open edit alone.
        const QVariant key = dtsDetail.valueAt(row, column);
        return !key.isNull() && !key.toString().isEmpty();
    });
}

// Lets the operator pick a document from the list. A window without a list class does nothing, and
// an empty answer keeps the shown document.
void TfrmRootOrder::bQueryExecute()
{
    if (strSelectClass.isEmpty())
        return;
    const QString number = SelectOrderNo(strSelectClass, context(), this, strSelectWhere);
    if (number.isEmpty())
        return;
    strMTableIDValue = number;
    RefreshOrder();
}

void TfrmRootOrder::bQuitExecute()
{
    close();
}

void TfrmRootOrder::btSaveDeskClick()
{
    SaveGridLayout(dbgDetail, strDDataSQL);
}

void TfrmRootOrder::N15Click()
{
    if (strDDataSQL.isEmpty())
        return;
    // The column settings belong to the module and not to the user, so they are left to the system
    // administrator.
    if (!context().SessionUser.isSystemAdmin) {
        ShowInfo(Translate("对不起，只有系统管理员有该权限！"));
        return;
    }
    metadata::TfrmSetColumns columns(context(), this);
    columns.strIniDataNo = strDDataSQL;
    columns.exec();
    if (columns.blnSave)
        ShowInfo(Translate("模块列已保存，重新打开此窗体可改变列设置"));
}

// Tells the operator why nothing is printed when no document is shown.
bool TfrmRootOrder::CanPrint()
{
    if (!hasRow(dtsMain)) {
        ShowInfo(Translate("没有可打印的数据"));
        return false;
    }
    return true;
}

void TfrmRootOrder::PrintMenuClick(QAction* item)
{
    if (!dtsDetail.isActive() || strDTableID.isEmpty()) {
        TfrmRootMDI::PrintMenuClick(item);
        return;
    }
    // Only the lines that hold data are printed.
    LinesStripped stripped(dtsDetail);
    // Here a row is blank when it lacks the key that links it to its document, whereas saving goes
    // by the line key. The rows are padded again when the method ends.
    data::DeleteBlankRows(dtsDetail, strDTableID);
    TfrmRootMDI::PrintMenuClick(item);
}

// The input holds a bare pointer to the header source, which the window owns. It stays valid until
// the next call replaces the source or the window goes.
report::ReportInput TfrmRootOrder::PrintData()
{
    report::ReportInput input = TfrmRootMDI::PrintData();
    m_printHeader = std::make_unique<report::DataSetReportSource>(dtsMain);
    input.header = m_printHeader.get();
    return input;
}

void TfrmRootOrder::closeEvent(QCloseEvent* event)
{
    // Asks when input is pending; any answer but yes keeps the window and its entry as they are.
    // After a yes both datasets are cancelled before the base class closes the window.
    if (!OpNoViewRight && hasUnsavedInput()) {
        if (AskYesNo(Translate("数据没有保存，确实要退出吗？")) != ui::MessageResultYes) {
            event->ignore();
            return;
        }
        dtsDetail.cancel();
        dtsMain.cancel();
        dbgDetail->setFooterVisible(false);
    }
    TfrmRootMDI::closeEvent(event);
}

} // namespace lumora::documents
