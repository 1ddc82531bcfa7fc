/*
 * Builds the start page and keeps it filled. The constructor lays out three group boxes and wires
 * their buttons, IniForm then puts the date ranges in and runs the first fill, and the two query
 * buttons repeat the fills with the dates the operator has chosen. The fill methods read through
 * runStep, so that an error in one list leaves the others working. Rows go into four item models,
 * and the key in a row's third cell is what the click handlers later use to pick the window and
 * its condition.
 */
#include "shell/desktop/TfrmMainDock.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QValueAxis>
#include <QVBoxLayout>

#include "framework/dbhelpers/DbHelpers.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/ConditionBuilder.h"
#include "framework/rights/Rights.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "framework/windows/WindowLauncher.h"
#include "platform/grid/DateEdit.h"
#include "shell/desktop/InputMethods.h"
#include "shell/menu/MainMenuHost.h"
#include "shell/menu/MenuState.h"

namespace lumora::shell {

namespace {

// Keys of the notice list, which mixes four sorts of line. FillStockAlarms and FillNotices write
// them and cxListView2Click tells the sorts apart by them, so both sides must change together. A
// key that matches none of the three is taken as a notice number.
const QString lackKey = QStringLiteral("lack");
const QString overKey = QStringLiteral("Over");
// Put before a card's code: code 0012 is stored as BH:0012, and the click cuts the prefix off
// again to get 0012.
const QString birthdayPrefix = QStringLiteral("BH:");

QDateEdit* dateEdit(QWidget* parent, const char* name)
{
    auto* edit = new grid::DateEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setCalendarPopup(true);
    // The whole date and the drop-down button.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 40);
    return edit;
}

// The column count has to be on the model before the view hides the key column, since a header
// ignores a request for a section it does not have. A list made with two columns carries no key
// and so has no hidden column.
QTreeView* listView(QWidget* parent, const char* name, QStandardItemModel* model, int columns)
{
    model->setColumnCount(columns);
    auto* view = new QTreeView(parent);
    view->setObjectName(QLatin1String(name));
    view->setModel(model);
    view->setRootIsDecorated(false);
    view->setHeaderHidden(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setMinimumHeight(120);
    // The third column holds the line's key, which the clicks read.
    if (columns == 3)
        view->setColumnHidden(2, true);
    return view;
}

// The model takes over the items, so nobody else may delete them. The order of the cells is the
// order of the columns: caption, text and, where there is one, the key.
void addLine(QStandardItemModel* model, const QStringList& cells)
{
    QList<QStandardItem*> items;
    for (const QString& cell : cells)
        items << new QStandardItem(cell);
    model->appendRow(items);
}

// Takes the rows away and leaves the columns. The model's own clear() would drop the columns as
// well, and with them the view's hidden state of the key column.
void clearLines(QStandardItemModel* model)
{
    model->removeRows(0, model->rowCount());
}

// The visible columns as wide as their widest line.
void fitColumns(QTreeView* list)
{
    // Column 2 is left out: it is the hidden key in three of the lists and does not exist in the
    // fourth.
    for (int column = 0; column < 2; ++column)
        list->resizeColumnToContents(column);
}

// The colon after a caption of the summary, in the screen's language.
QString captionColon()
{
    return SessionLanguage() == LanguageEnglish ? QStringLiteral(": ") : QStringLiteral("：");
}

// Moves the list out of the group box it was created in and into a new box with its caption
// underneath, so that the caller can place both in a row as one widget.
QWidget* captioned(QWidget* parent, QTreeView* list, const QString& caption)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
    auto* label = new QLabel(caption, box);
    label->setAlignment(Qt::AlignHCenter);
    layout->addWidget(label);
    list->setParent(box);
    return box;
}

} // namespace

// Creates the widgets, models and connections but reads no data. The dates, lists and chart are
// filled by IniForm, which leaves time to replace serverDate and retailMenuVisible after
// construction.
TfrmMainDock::TfrmMainDock(const forms::FormContext& context, QWidget* parent)
    : TfrmRootMDI(context, parent)
{
    setObjectName(QStringLiteral("frmMainDock"));
    setWindowTitle(QStringLiteral("简易桌面"));
    auto* layout = new QVBoxLayout(this);

    dxLayoutGroup2 = makeGroup("dxLayoutGroup2", QStringLiteral("日营业额曲线图"), dxLayoutGroup2Button0);
    // Item 0 is the header row that makeGroup adds first, holding a stretch and the close button.
    // Inserting at 0 to 4 puts the date fields and the query button left of the stretch, and the
    // close button stays at the right edge.
    auto* chartRow = qobject_cast<QHBoxLayout*>(dxLayoutGroup2->layout()->itemAt(0)->layout());
    dtSBeginDate = dateEdit(dxLayoutGroup2, "dtSBeginDate");
    dtSEndDate = dateEdit(dxLayoutGroup2, "dtSEndDate");
    cxButton4 = new QPushButton(QStringLiteral("查询"), dxLayoutGroup2);
    cxButton4->setObjectName(QStringLiteral("cxButton4"));
    chartRow->insertWidget(0, new QLabel(QStringLiteral("开始时间"), dxLayoutGroup2));
    chartRow->insertWidget(1, dtSBeginDate);
    chartRow->insertWidget(2, new QLabel(QStringLiteral("结束时间"), dxLayoutGroup2));
    chartRow->insertWidget(3, dtSEndDate);
    chartRow->insertWidget(4, cxButton4);
    // Made without a parent: the chart owns it after addSeries, and the view in turn owns the
    // chart. The same series serves every later refresh.
    LineSeries1 = new QLineSeries;
    LineSeries1->setObjectName(QStringLiteral("LineSeries1"));
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->addSeries(LineSeries1);
    dbChartLine = new QChartView(chart, dxLayoutGroup2);
    dbChartLine->setObjectName(QStringLiteral("dbChartLine"));
    dbChartLine->setRenderHint(QPainter::Antialiasing);
    dbChartLine->setMinimumHeight(180);
    dxLayoutGroup2->layout()->addWidget(dbChartLine);
    connect(cxButton4, &QPushButton::clicked, this, &TfrmMainDock::cxButton1Click);

    dxLayoutGroup3 = makeGroup("dxLayoutGroup3", QStringLiteral("系统消息"), dxLayoutGroup3Button0);
    auto* messageRow = qobject_cast<QHBoxLayout*>(dxLayoutGroup3->layout()->itemAt(0)->layout());
    dtBeginDate = dateEdit(dxLayoutGroup3, "dtBeginDate");
    dtEndDate = dateEdit(dxLayoutGroup3, "dtEndDate");
    cxButton5 = new QPushButton(QStringLiteral("查询"), dxLayoutGroup3);
    cxButton5->setObjectName(QStringLiteral("cxButton5"));
    messageRow->insertWidget(0, new QLabel(QStringLiteral("开始时间"), dxLayoutGroup3));
    messageRow->insertWidget(1, dtBeginDate);
    messageRow->insertWidget(2, new QLabel(QStringLiteral("结束时间"), dxLayoutGroup3));
    messageRow->insertWidget(3, dtEndDate);
    messageRow->insertWidget(4, cxButton5);
    // The window is the parent of the models, because a view does not take ownership of the model
    // it is given.
    m_notices = new QStandardItemModel(this);
    m_memos = new QStandardItemModel(this);
    m_pending = new QStandardItemModel(this);
    m_operations = new QStandardItemModel(this);
    cxListView2 = listView(dxLayoutGroup3, "cxListView2", m_notices, 3);
    cxListView3 = listView(dxLayoutGroup3, "cxListView3", m_memos, 3);
    cxListView9 = listView(dxLayoutGroup3, "cxListView9", m_pending, 3);
    cxListView5 = listView(dxLayoutGroup3, "cxListView5", m_operations, 2);
    auto* lists = new QHBoxLayout;
    lists->addWidget(captioned(dxLayoutGroup3, cxListView2, QStringLiteral("公告信息")), 3);
    lists->addWidget(captioned(dxLayoutGroup3, cxListView3, QStringLiteral("个人备忘录")), 2);
    lists->addWidget(captioned(dxLayoutGroup3, cxListView9, QStringLiteral("待审核单据")), 3);
    lists->addWidget(captioned(dxLayoutGroup3, cxListView5, QStringLiteral("经营情况")), 3);
    static_cast<QVBoxLayout*>(dxLayoutGroup3->layout())->addLayout(lists);
    connect(cxButton5, &QPushButton::clicked, this, &TfrmMainDock::cxButton2Click);
    // The click hands over the row alone, and the handler reads the key from the model. The
    // business summary gets no connection, as its lines have no key to follow.
    connect(cxListView2, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { cxListView2Click(index.row()); });
    connect(cxListView3, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { cxListView3Click(index.row()); });
    connect(cxListView9, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { cxListView9Click(index.row()); });

    dxLayoutGroup11 = makeGroup("dxLayoutGroup11", QStringLiteral("中文输入法"), dxLayoutGroup11Button0);
    suiComboBox1 = new QComboBox(dxLayoutGroup11);
    suiComboBox1->setObjectName(QStringLiteral("suiComboBox1"));
    suiComboBox1->setMinimumWidth(200);
    qobject_cast<QHBoxLayout*>(dxLayoutGroup11->layout()->itemAt(0)->layout())->insertWidget(0, suiComboBox1);
    // Reacts to activated, which Qt sends for a choice by the operator and not for
    // setCurrentIndex, so the selection made in IniForm does not call SetImeName. The item's data
    // is passed on, because the text shown may be a translated word and no input method's name.
    connect(suiComboBox1, &QComboBox::activated, this, [this](int index) { SetImeName(suiComboBox1->itemData(index).toString()); });

    layout->addWidget(dxLayoutGroup2, 2);
    layout->addWidget(dxLayoutGroup3, 3);
    layout->addWidget(dxLayoutGroup11);
    layout->addStretch();

    // Defaults of the two replaceable functions. Both look things up at the time of the call, so a
    // fill sees the present date and the present state of the menu.
    serverDate = [this] { return GetServerTime(connection()).date(); };
    retailMenuVisible = [this] {
        // A main window that is missing or is no MainMenuHost makes the cast null, and the account
        // option PosFlag decides in its place.
        if (auto* host = dynamic_cast<MainMenuHost*>(this->context().mainWindow))
            return host->menuState().isVisible(QStringLiteral("NQT"));
        return this->context().AccountOptions.PosFlag;
    };
}

// Returns the group and hands its close button back through closeButton. The header row must stay
// the first item of the group's layout, as the constructor fetches it by that position. A closed
// group is hidden and not deleted, so later fills can still write to its lists and chart.
QGroupBox* TfrmMainDock::makeGroup(const char* name, const QString& caption, QPushButton*& closeButton)
{
    auto* group = new QGroupBox(caption, this);
    group->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(group);
    auto* header = new QHBoxLayout;
    header->addStretch();
    closeButton = new QPushButton(QStringLiteral("×"), group);
    closeButton->setObjectName(QLatin1String(name) + QStringLiteral("Button0"));
    closeButton->setFlat(true);
    closeButton->setFixedWidth(closeButton->fontMetrics().horizontalAdvance(QStringLiteral("×")) + 16);
    header->addWidget(closeButton);
    layout->addLayout(header);
    // Taken off for the rest of the window's life.
    connect(closeButton, &QPushButton::clicked, group, [this, group] {
        // The group is also the context of this connection, which therefore ends with it.
        this->layout()->removeWidget(group);
        group->hide();
    });
    return group;
}

// Asks the database on the connection of the window. Both callers do so within runStep, so an
// exception is shown there and the right counts as not granted.
bool TfrmMainDock::hasRight(const QString& pseudoModule) const
{
    const forms::FormOperator& user = context().SessionUser;
    return UserHasModuleRight(connection(), user.sessionUser(), pseudoModule);
}

// The order matters: the date fields are set first, because the fills read their ranges from them.
// The chart comes last, after the check whether the operator may see it.
void TfrmMainDock::IniForm()
{
    QDate today;
    runStep(windowTitle(), [&] { today = serverDate(); });
    // When the date could not be read, or is invalid, the page stays empty: without an end date
    // there is no range to query.
    if (!today.isValid())
        return;
    // Both ranges start 15 days before the server's date: on 20 March they run from 5 March to 20
    // March.
    for (QDateEdit* begin : {dtBeginDate, dtSBeginDate})
        begin->setDate(today.addDays(-15));
    for (QDateEdit* end : {dtEndDate, dtSEndDate})
        end->setDate(today);

    // The box offers the input method in use and, if another one is stored, that one as well. With
    // A in use and B stored it holds A and B and selects B; with nothing stored it holds A alone
    // and selects it.
    const QString inUse = InputMethodInUse();
    const QString chosen = strImeName().isEmpty() ? inUse : strImeName();
    suiComboBox1->addItem(inUse.isEmpty() ? Translate(QStringLiteral("系统默认")) : inUse, inUse);
    if (!chosen.isEmpty() && chosen != inUse)
        suiComboBox1->addItem(chosen, chosen);
    suiComboBox1->setCurrentIndex(suiComboBox1->findData(chosen));

    refillMessages();
    // Starts as false, so that an exception during the check hides the chart in the same way as a
    // missing right does.
    bool seesChart = false;
    runStep(dxLayoutGroup2->title(), [&] { seesChart = hasRight(QStringLiteral("SeeMonthMoney")); });
    if (!seesChart) {
        layout()->removeWidget(dxLayoutGroup2);
        dxLayoutGroup2->hide();
        return;
    }
    refreshChart();
}

// The widths are fitted after the last fill, since the columns are measured by the rows present at
// that moment.
void TfrmMainDock::refillMessages()
{
    FillMemos();
    FillNotices();
    FillPendingDocuments();
    FillOperations();
    for (QTreeView* list : {cxListView2, cxListView3, cxListView9, cxListView5})
        fitColumns(list);
}

// The handler for std::exception has to stay last, because it would also take any type derived
// from it. Condition messages are translated, while database texts are shown as they come. After
// the message the caller simply goes on, so a step that has to report success must do so through a
// variable it captures.
void TfrmMainDock::runStep(const QString& caption, const std::function<void()>& step)
{
    try {
        step();
    } catch (const metadata::ConditionError& error) {
        ShowError(Translate(caption), Translate(error.message()));
    } catch (const db::DbException& error) {
        ShowError(Translate(caption), error.errorText());
    } catch (const std::exception& error) {
        ShowError(Translate(caption), QString::fromUtf8(error.what()));
    }
}

// Clears before reading: if the query fails, the chart is empty and does not show the curve of the
// previous range under the new dates.
void TfrmMainDock::cxButton1Click()
{
    ClearSalesChart();
    refreshChart();
}

void TfrmMainDock::cxButton2Click()
{
    refillMessages();
}

// The sales are read before BindSalesChart is entered, so an exception from the query skips the
// drawing altogether.
void TfrmMainDock::refreshChart()
{
    runStep(dxLayoutGroup2->title(), [this] { BindSalesChart(DailySales(connection(), dtSBeginDate->date(), dtSEndDate->date())); });
}

// Empties LineSeries1 but keeps it, since the public pointer and the next BindSalesChart go on
// using it. Other series and the axes are deleted here: removeSeries and removeAxis hand ownership
// back to the caller. Both loops run over lists returned by value, so removing while looping does
// not disturb them.
void TfrmMainDock::ClearSalesChart()
{
    QChart* chart = dbChartLine->chart();
    for (QAbstractSeries* series : chart->series())
        if (series != LineSeries1) {
            chart->removeSeries(series);
            delete series;
        }
    LineSeries1->clear();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

// Draws the days in the order given, with the position in the list as the x value: the third day
// is the point at x = 2 and sits above the third label. The day texts must differ, because a
// category axis drops a label it already has and the later labels would then no longer match their
// points.
void TfrmMainDock::BindSalesChart(const QList<DailySale>& days)
{
    ClearSalesChart();
    QChart* chart = dbChartLine->chart();
    QPen pen(Qt::red);
    pen.setWidth(2);
    LineSeries1->setPen(pen);
    LineSeries1->setPointsVisible(true);
    LineSeries1->setPointLabelsVisible(true);
    LineSeries1->setPointLabelsFormat(QStringLiteral("@yPoint"));
    auto* labels = new QBarCategoryAxis;
    auto* values = new QValueAxis;
    // Both limits start at 0, so the zero line is inside the range: amounts of 120 and 300 give 0
    // to 300, amounts of -50 and 300 give -50 to 300, and an empty list gives 0 to 0.
    double lowest = 0;
    double highest = 0;
    for (int i = 0; i < days.size(); ++i) {
        const double amount = days[i].Amount.toDouble();
        LineSeries1->append(i, amount);
        labels->append(days[i].OrderDate);
        lowest = std::min(lowest, amount);
        highest = std::max(highest, amount);
    }
    const ChartAxis axis = TurnoverAxis(lowest, highest);
    values->setRange(axis.min, axis.max);
    values->setTickType(QValueAxis::TicksFixed);
    values->setTickCount(axis.tickCount);
    values->setLabelFormat(QStringLiteral("%.0f"));
    // The axes must belong to the chart before the series can be attached to them. The chart owns
    // them from here on, until ClearSalesChart takes them out.
    chart->addAxis(labels, Qt::AlignBottom);
    chart->addAxis(values, Qt::AlignLeft);
    LineSeries1->attachAxis(labels);
    LineSeries1->attachAxis(values);
}

// The list is emptied outside the guarded step, so a failed query leaves it blank and not with the
// lines of the previous range. The key is the untranslated OrderType, which cxListView9Click looks
// up in the summary window whatever the language of the screen.
void TfrmMainDock::FillPendingDocuments()
{
    clearLines(m_pending);
    runStep(QStringLiteral("待审核单据"), [this] {
        for (const PendingCount& count : PendingDocuments(connection(), dtBeginDate->date(), dtEndDate->date()))
            addLine(m_pending, {Translate(count.OrderType), QStringLiteral("(%1)").arg(count.OrderCount), count.OrderType});
    });
}

// Reads by the number of the signed-in user, and keeps FZMemoryNo as the key that opens the memo.
void TfrmMainDock::FillMemos()
{
    clearLines(m_memos);
    runStep(QStringLiteral("个人备忘录"), [this] {
        for (const MemoLine& memo : OpenMemos(connection(), context().SessionUser.UserNo, dtBeginDate->date(), dtEndDate->date()))
            addLine(m_memos, {memo.ExcutDate, memo.MemoryContent, memo.FZMemoryNo});
    });
}

// Builds the list from three sources in a fixed order: stock alarms, notices, birthdays. Clearing
// has to come first, because FillStockAlarms adds to the same model. The notices and the birthdays
// are separate steps, so that one can fail without the other.
void TfrmMainDock::FillNotices()
{
    clearLines(m_notices);
    FillStockAlarms();
    runStep(QStringLiteral("公告信息"), [this] {
        for (const NoticeLine& notice : Notices(connection(), dtBeginDate->date(), dtEndDate->date()))
            addLine(m_notices, {AdminDisplayName(notice.AfficheMan), notice.AfficheSubject, notice.AfficheNo});
    });
    runStep(QStringLiteral("生日"), [this] {
        // Birthdays count from the server's date and the account option AlarmBeforeDay, so
        // changing the date fields above the lists does not affect them.
        const QDate today = serverDate();
        // 5 March 2024 reads 2024-03-05 in English and 24年03月05日 otherwise.
        const QString format = SessionLanguage() == LanguageEnglish ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yy年MM月dd日");
        for (const BirthdayCard& card : BirthdaysAhead(ReadBirthdayCards(connection()), today, context().AccountOptions.AlarmBeforeDay))
            addLine(m_notices, {(Translate(QStringLiteral("生日")) + QLatin1Char(':') + card.HolderNAme).trimmed(),
                                card.BirhtDate.toString(format), birthdayPrefix + card.CardsCode});
    });
}

// Each entry ties a key to its caption and to the data number its count is read by. Each count
// runs as a step of its own, so an error in the first does not suppress the second.
void TfrmMainDock::FillStockAlarms()
{
    const struct {
        QString key;
        QString label;
        QString dataNo;
    } alarms[] = {{lackKey, QStringLiteral("短缺商品"), QStringLiteral("SQLQryCKGoodsLack")},
                  {overKey, QStringLiteral("积压商品"), QStringLiteral("SQLQryCKGoodsAlarm")}};
    for (const auto& alarm : alarms)
        runStep(alarm.label, [&] {
            const std::optional<int> count = CountStockAlarm(connection(), alarm.dataNo);
            // No line appears for a count that is missing or zero. A count of 4 is shown as (4)个,
            // before translation.
            if (count && *count > 0)
                addLine(m_notices, {Translate(alarm.label), Translate(QStringLiteral("(%1)个")).arg(*count), alarm.key});
        });
}

// Without the right the list stays empty and no message is shown. Whether the retail menu is
// visible is asked again at each fill and decides, together with the figures, which lines
// OperationsLines returns.
void TfrmMainDock::FillOperations()
{
    clearLines(m_operations);
    runStep(QStringLiteral("经营情况"), [this] {
        if (!hasRight(QStringLiteral("SeeShopMoney")))
            return;
        const OperationsFigures figures = Operations(connection(), dtBeginDate->date(), dtEndDate->date());
        for (const SummaryLine& line : OperationsLines(figures, retailMenuVisible()))
            addLine(m_operations, {Translate(line.caption) + captionColon(), line.value});
    });
}

// Reads from the model and so reaches the hidden key column too. A row or column outside the list
// gives an empty text, which the click handlers treat as nothing to open.
QString TfrmMainDock::cellText(const QTreeView* list, int row, int column)
{
    const QAbstractItemModel* model = list->model();
    return model->index(row, column).data().toString();
}

int TfrmMainDock::lineCount(const QTreeView* list)
{
    return list->model()->rowCount();
}

void TfrmMainDock::openWithCondition(const QString& className, const QString& condition)
{
    windows::WindowLauncher* launcher = context().launcher;
    if (!launcher)
        return;
    // The list opens anew on the matter: an open one goes first (unless it keeps unsaved input).
    if (QWidget* open = launcher->findOpenWindow(windows::FormNameOfClass(className))) {
        // Inside the work area a form sits in a frame, and the frame has to be closed with it; a
        // window standing alone is closed directly. A result of false means that the window
        // refused to close, and then no second one is opened.
        auto* frame = qobject_cast<QMdiSubWindow*>(open->parentWidget());
        if (!(frame ? frame->close() : open->close()))
            return;
    }
    windows::WindowRequest request;
    request.strPendingQuery = condition;
    launcher->openOwned(className, request, this);
}

// The fixed keys are compared before the prefix, and what is left over is a notice number. The key
// lack opens the shortage query without a condition, and BH:0012 opens the card window for
// CardsCode 0012. The condition is built inside the try block, so a ConditionError ends in a
// message.
void TfrmMainDock::cxListView2Click(int row)
{
    const QString key = cellText(cxListView2, row, 2);
    if (key.isEmpty() || !context().launcher)
        return;
    try {
        if (key == lackKey)
            context().launcher->openWindow(QStringLiteral("TfrmQryCKGoodsLack"));
        else if (key == overKey)
            context().launcher->openWindow(QStringLiteral("TfrmQryCKOverTotal"));
        else if (key.startsWith(birthdayPrefix))
            openWithCondition(QStringLiteral("TfrmCardsInfo"),
                              metadata::cond::textCompare(QStringLiteral("CardsCode"), metadata::Compare::Equal, key.mid(birthdayPrefix.size())));
        else
            openWithCondition(QStringLiteral("TfrmAfficheInfo"),
                              metadata::cond::textCompare(QStringLiteral("AfficheNo"), metadata::Compare::Equal, key));
    } catch (const metadata::ConditionError& error) {
        ShowError(Translate(error.message()));
    }
}

void TfrmMainDock::cxListView3Click(int row)
{
    const QString key = cellText(cxListView3, row, 2);
    if (key.isEmpty())
        return;
    try {
        openWithCondition(QStringLiteral("TfrmFZMemory"),
                          metadata::cond::textCompare(QStringLiteral("FZMemoryNo"), metadata::Compare::Equal, key));
    } catch (const metadata::ConditionError& error) {
        ShowError(Translate(error.message()));
    }
}

// Works differently from the other two clicks: the window is opened with an empty request and then
// operated through its own controls, found by object name. Renaming cmbOrderType or suiBtQuery
// there would silently disable that part here.
void TfrmMainDock::cxListView9Click(int row)
{
    const QString orderType = cellText(cxListView9, row, 2);
    windows::WindowLauncher* launcher = context().launcher;
    if (orderType.isEmpty() || !launcher)
        return;
    const QString className = QStringLiteral("TfrmQryAllOrderMsg");
    if (QWidget* open = launcher->findOpenWindow(windows::FormNameOfClass(className))) {
        auto* frame = qobject_cast<QMdiSubWindow*>(open->parentWidget());
        if (!(frame ? frame->close() : open->close()))
            return;
    }
    QWidget* summary = launcher->openOwned(className, {}, this);
    if (!summary)
        return;
    // The summary filtered to the line's kind of document, queried at once.
    if (auto* kinds = summary->findChild<QComboBox*>(QStringLiteral("cmbOrderType"))) {
        // The untranslated kind is searched among the items' data first. The caption shown in the
        // list serves as a second try, for a box whose items carry no such data.
        int index = kinds->findData(orderType);
        if (index < 0)
            index = kinds->findText(cellText(cxListView9, row, 0));
        kinds->setCurrentIndex(index);
    }
    // Must come after the kind has been selected, so that the query runs with the filter in place.
    if (auto* query = summary->findChild<QAbstractButton*>(QStringLiteral("suiBtQuery")))
        query->click();
}

} // namespace lumora::shell
