/*
 * Holds four production planning dialogs: one turns sales-order lines into plans, one consolidates
 * sales orders over three pages, one runs MRP over open plans and one shows the projected stock of
 * a goods. The first three load rows into a dataset behind a grid, let the operator tick them,
 * collect them into a list and pass it with the server's time to a planning function. The
 * consolidation dialog keeps one run object across its pages and lends its key to the projection
 * dialog, which then shows the rows of that run alone. Results and failures come back as messages
 * or as reloaded grids.
 */
#include "stock/production/planning/PlanningWindows.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QUuid>
#include <QVBoxLayout>

#include <memory>

#include "documents/state/DocumentState.h"
#include "framework/dbhelpers/DbHelpers.h"
#include "framework/keys/Keys.h"
#include "framework/lookups/Lookups.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"
#include "stock/production/planning/PlanningProcedures.h"
#include "stock/production/planning/Projection.h"

namespace lumora::stock::production::planning {

namespace {

// One grid column. The field is the dataset's name for it and is read as Latin-1; the caption is
// UTF-8 text that makeGrid passes through Translate, so Chinese belongs in the caption only. Both
// pointers are kept without a copy, which suits the string literals used here.
struct Column {
    const char* field;
    const char* caption;
    int width;
    bool editable;
};

// The tick column "btSelect": a check box, ticked while the value is not 0, that one click on its
// cell (or the space key) ticks or clears; it takes no typed input.
class TickDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }

    // Handles the tick without an editor, as createEditor returns none. Only a left press or the
    // space key is taken; for other events false lets the view go on with its usual handling, such
    // as selecting or moving.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem&, const QModelIndex& index) override
    {
        // A cell that the model does not offer for editing keeps its value, whatever is clicked or
        // pressed.
        if (!(index.flags() & Qt::ItemIsEditable))
            return false;
        const bool click = event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        const bool space = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
        if (!click && !space)
            return false;
        // Writes exactly 0 or 1, so a stored 5 goes to 0 on the first click and to 1 on the next.
        // An empty value reads as 0 and becomes 1.
        model->setData(index, index.data(Qt::EditRole).toInt() != 0 ? 0 : 1, Qt::EditRole);
        return true;
    }

protected:
    // Draws the stored value as a box. The base class must run first, because it fills the option
    // from the model and would put the number's text back after the clear below.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = index.data(Qt::EditRole).toInt() != 0 ? Qt::Checked : Qt::Unchecked;
        option->text.clear();
    }
};

// A grid over the dataset with its columns in the operator's language; only the editable ones take
// input, the tick column "btSelect" by its check box.
grid::DataGridView* makeGrid(QWidget* parent, const char* name, data::DataSet& dataSet, std::initializer_list<Column> columns)
{
    // Model and view are children of the parent, which deletes them, so the caller frees nothing.
    // The model works on the caller's own dataset, and rows loaded there later appear in this
    // grid.
    auto* model = new grid::DataSetModel(&dataSet, parent);
    QList<grid::ColumnSpec> gridColumns;
    for (const Column& column : columns) {
        grid::ColumnSpec shown;
        shown.fieldName = QLatin1String(column.field);
        shown.caption = Translate(QString::fromUtf8(column.caption));
        shown.width = column.width;
        // Column says what may be edited and the grid what may not, hence the inversion.
        shown.readOnly = !column.editable;
        gridColumns.append(shown);
    }
    model->setColumns(gridColumns);
    auto* view = new grid::DataGridView(parent);
    view->setObjectName(QLatin1String(name));
    view->setDataSetModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Asked of the model only after setColumns, since the index depends on the columns set there.
    // Without a tick column it is negative and no delegate is installed.
    const int tick = model->columnOfField(QStringLiteral("btSelect"));
    if (tick >= 0)
        view->setItemDelegateForColumn(tick, new TickDelegate(view));
    return view;
}

QPushButton* makeButton(QWidget* parent, QLayout* layout, const char* name, const char* caption)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QLatin1String(name));
    layout->addWidget(button);
    return button;
}

// Puts the caption's label before the edit in the same layout. Only the edit gets an object name
// and is returned; the label stays with the parent and is not reached again.
QLineEdit* makeEdit(QWidget* parent, QLayout* layout, const char* name, const char* caption)
{
    layout->addWidget(new QLabel(QString::fromUtf8(caption), parent));
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    layout->addWidget(edit);
    return edit;
}

// Edits and posts row by row. A dataset that is not open is left alone, so the select-all and
// clear buttons do nothing before the first load; an open but empty one passes through the loop
// without a change.
void setEveryRow(data::DataSet& dataSet, const QString& field, const QVariant& value)
{
    if (!dataSet.isActive())
        return;
    // Taken before the walk, which ends behind the last row; going back to it keeps the operator's
    // place in the grid.
    const data::DataSet::Bookmark here = dataSet.bookmark();
    for (dataSet.first(); !dataSet.eof(); dataSet.next()) {
        dataSet.edit();
        dataSet.setValue(field, value);
        dataSet.post();
    }
    dataSet.gotoBookmark(here);
}

// Looks at the current row only, so a caller walks the dataset and asks at each row. A missing or
// non-numeric value converts to 0 and counts as not ticked.
bool ticked(const data::DataSet& dataSet)
{
    return dataSet.value(QStringLiteral("btSelect")).toInt() != 0;
}

// Picks the text by the exception's real type. A refused document carries text meant for
// translation, a database error gives its own text untranslated, and what is left falls back to
// what(), read as UTF-8.
QString failureText(const std::exception& error)
{
    if (const auto* refused = dynamic_cast<const documents::DocumentRefused*>(&error))
        return Translate(refused->text());
    if (const auto* failure = dynamic_cast<const db::DbException*>(&error))
        return failure->errorText();
    return QString::fromUtf8(error.what());
}

} // namespace

// Besides the tick, only PQuantity and FinishDate take input: the operator may change how much to
// plan and by when, while the order's own figures stay as loaded. The grid is bound to dtsAutoPlan
// here, and its rows come with FormShow.
TfrmAutoCreatePlan::TfrmAutoCreatePlan(const forms::FormContext& context, QWidget* parent)
    : TfrmRootDialog(context, parent)
{
    setObjectName(QStringLiteral("frmAutoCreatePlan"));
    setWindowTitle(QStringLiteral("销售订单转生产主计划单"));
    resize(900, 500);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    layout->addLayout(bar);
    bgtBeginDate = makeEdit(this, bar, "bgtBeginDate", "送货日期");
    dbtEndDate = makeEdit(this, bar, "dbtEndDate", "至");
    suiEdtOrder = makeEdit(this, bar, "suiEdtOrder", "单据编号");
    suiEdtGoodsCode = makeEdit(this, bar, "suiEdtGoodsCode", "商品编号");
    suiButton1 = makeButton(this, bar, "suiButton1", "查询");
    dbgAutoPlan = makeGrid(this, "dbgAutoPlan", dtsAutoPlan,
                           {{"btSelect", "选择", 40, true},
                            {"OrderDate", "开单日期", 90, false},
                            {"DeliveryDate", "送货日期", 90, false},
                            {"OrderNo", "单据编号", 110, false},
                            {"GoodsCode", "商品编号", 90, false},
                            {"GoodsName", "商品名称", 140, false},
                            {"Model", "规格", 70, false},
                            {"BaseUnit", "单位", 50, false},
                            {"Quantity", "订货量", 70, false},
                            {"PQuantity", "计划生产数", 80, true},
                            {"FinishDate", "完工日期", 90, true}});
    layout->addWidget(dbgAutoPlan, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    suiButton2 = makeButton(this, buttons, "suiButton2", "转成主生产计划单");
    suiButton3 = makeButton(this, buttons, "suiButton3", "取 消");
    layout->addLayout(buttons);
    connect(suiButton1, &QPushButton::clicked, this, [this] { suiButton1Click(); });
    connect(suiButton2, &QPushButton::clicked, this, [this] { suiButton2Click(); });
    connect(suiButton3, &QPushButton::clicked, this, [this] { suiButton3Click(); });
}

// Loads the lines due from today to 360 days ahead and writes the same two days into the edits, so
// that the query button repeats what is on screen. Lines whose delivery day has already passed
// appear only after the operator sets an earlier first day.
void TfrmAutoCreatePlan::FormShow()
{
    TfrmRootDialog::FormShow();
    const QDate today = GetServerTime(connection()).date();
    bgtBeginDate->setText(today.toString(Qt::ISODate));
    dbtEndDate->setText(today.addDays(360).toString(Qt::ISODate));
    OpenSalesLinesToPlan(dtsAutoPlan, connection(), today, today.addDays(360));
}

// Loads the lines again by the four edits. An empty or unreadable date gives an invalid QDate,
// which brings a prompt and leaves the loaded rows as they are; an empty order number or goods
// code means no restriction.
void TfrmAutoCreatePlan::suiButton1Click()
{
    const QDate begin = QDate::fromString(bgtBeginDate->text().trimmed(), Qt::ISODate);
    const QDate end = QDate::fromString(dbtEndDate->text().trimmed(), Qt::ISODate);
    if (!begin.isValid() || !end.isValid()) {
        ShowInfo(TranslatePieces({QStringLiteral("请选择"), QStringLiteral("【"), QStringLiteral("送货日期"), QStringLiteral("】")}));
        return;
    }
    OpenSalesLinesToPlan(dtsAutoPlan, connection(), begin, end, suiEdtOrder->text().trimmed(), suiEdtGoodsCode->text().trimmed());
}

// Gathers the ticked lines and passes them on in one call. Lines that fail do not stop the dialog:
// the outcome brings their number and the first reason, which are added to the closing message.
void TfrmAutoCreatePlan::suiButton2Click()
{
    if (!dtsAutoPlan.isActive() || dtsAutoPlan.isEmpty())
        return;
    // Comes before the first value is read, since the operator may still be inside an edited
    // PQuantity or FinishDate when pressing the button.
    dtsAutoPlan.checkBrowseMode();
    QList<SalesLinePlan> lines;
    for (dtsAutoPlan.first(); !dtsAutoPlan.eof(); dtsAutoPlan.next()) {
        // SerialNo and GoodsNo are read from the dataset although the grid shows neither. Quantity
        // is the ordered amount and PQuantity the amount to plan as the operator left it: an order
        // line of 100 cut down to 60 is passed on as 100 and 60.
        if (ticked(dtsAutoPlan))
            lines.append({dtsAutoPlan.value(QStringLiteral("OrderNo")).toString(), dtsAutoPlan.value(QStringLiteral("SerialNo")).toInt(),
                          dtsAutoPlan.value(QStringLiteral("GoodsNo")).toString(), dtsAutoPlan.value(QStringLiteral("Quantity")).toDouble(),
                          dtsAutoPlan.value(QStringLiteral("PQuantity")).toDouble(), dtsAutoPlan.value(QStringLiteral("FinishDate")).toString()});
    }
    const ConversionOutcome outcome =
        ConvertSalesLines(connection(), context().AccountOptions, context().SessionUser.UserName, lines, GetServerTime(connection()));
    QString message = TranslatePieces({QStringLiteral("转主计划单"), QStringLiteral("完毕"), QStringLiteral("！")});
    // The text of completion is shown in either case. With 3 failed lines the number 3 follows it,
    // but only the first line's reason.
    if (outcome.failed > 0)
        message += QStringLiteral(" ") + Translate("失败") + Translate("：") + QString::number(outcome.failed) + Translate("，") + Translate("出错原因")
                   + Translate("：") + Translate(outcome.firstReason);
    ShowInfo(message);
    // Queries again with the filters still in the edits, so the grid shows the lines that remain
    // to be planned. It also ends the walk above, which left the cursor behind the last row.
    suiButton1Click();
}

void TfrmAutoCreatePlan::suiButton3Click()
{
    reject();
}

// Builds the three pages of the wizard in one stack: choosing the order lines, looking at the
// proposals and confirming. The run gets a new UUID as its key, which keeps its balance rows apart
// from those of another run, even if two of these dialogs are open together. The context's
// connection is dereferenced here, so it must not be null.
TfrmSCSOmrpBala::TfrmSCSOmrpBala(const forms::FormContext& context, QWidget* parent)
    : TfrmRootDialog(context, parent)
    , m_run(*context.connection, QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    setObjectName(QStringLiteral("frmSCSOmrpBala"));
    setWindowTitle(QStringLiteral("销售订单需求整合"));
    resize(900, 520);
    auto* layout = new QVBoxLayout(this);
    PageCntrol1 = new QStackedWidget(this);
    PageCntrol1->setObjectName(QStringLiteral("PageCntrol1"));
    layout->addWidget(PageCntrol1);

    tbSelectOrder = new QWidget(PageCntrol1);
    tbSelectOrder->setObjectName(QStringLiteral("tbSelectOrder"));
    auto* first = new QVBoxLayout(tbSelectOrder);
    first->addWidget(new QLabel(QStringLiteral("选择销售订单"), tbSelectOrder));
    // Only the tick is editable: this wizard takes or leaves a line as it is, where
    // frmAutoCreatePlan also lets its quantity and date be changed.
    dbgAutoPlan = makeGrid(tbSelectOrder, "dbgAutoPlan", dtsAutoPlan,
                           {{"btSelect", "选择", 40, true},
                            {"OrderDate", "开单日期", 90, false},
                            {"DeliveryDate", "送货日期", 90, false},
                            {"OrderNo", "单据编号", 110, false},
                            {"GoodsCode", "商品编号", 90, false},
                            {"GoodsName", "商品名称", 140, false},
                            {"Model", "规格", 70, false},
                            {"BaseUnit", "单位", 50, false},
                            {"Quantity", "订货量", 70, false}});
    first->addWidget(dbgAutoPlan, 1);
    auto* firstButtons = new QHBoxLayout;
    suiChkIsSave = new QCheckBox(QStringLiteral("考虑安全库存"), tbSelectOrder);
    suiChkIsSave->setObjectName(QStringLiteral("suiChkIsSave"));
    firstButtons->addWidget(suiChkIsSave);
    spbtSelectAll = makeButton(tbSelectOrder, firstButtons, "spbtSelectAll", "全  选");
    spbtClear = makeButton(tbSelectOrder, firstButtons, "spbtClear", "全 清");
    firstButtons->addStretch();
    suiBtNext = makeButton(tbSelectOrder, firstButtons, "suiBtNext", "下一步");
    suiBtCancel = makeButton(tbSelectOrder, firstButtons, "suiBtCancel", "取消");
    first->addLayout(firstButtons);
    PageCntrol1->addWidget(tbSelectOrder);

    tbMrpPlanOrder = new QWidget(PageCntrol1);
    tbMrpPlanOrder->setObjectName(QStringLiteral("tbMrpPlanOrder"));
    auto* second = new QVBoxLayout(tbMrpPlanOrder);
    second->addWidget(new QLabel(QStringLiteral("新增生产建议"), tbMrpPlanOrder));
    DBGridEh1 = makeGrid(tbMrpPlanOrder, "DBGridEh1", dtsSCSuggest,
                         {{"WorkDate", "需求日期", 130, false},
                          {"GoodsCode", "商品编号", 90, false},
                          {"GoodsName", "商品名称", 160, false},
                          {"Model", "规格", 80, false},
                          {"BaseUnit", "单位", 50, false},
                          {"Quantity", "数量", 80, false}});
    second->addWidget(DBGridEh1, 1);
    auto* secondButtons = new QHBoxLayout;
    suiButton4 = makeButton(tbMrpPlanOrder, secondButtons, "suiButton4", "整合查询");
    secondButtons->addStretch();
    suibtPre = makeButton(tbMrpPlanOrder, secondButtons, "suibtPre", "上一步");
    suiBtMrpNext = makeButton(tbMrpPlanOrder, secondButtons, "suiBtMrpNext", "下一步");
    suibtMrpCancel = makeButton(tbMrpPlanOrder, secondButtons, "suibtMrpCancel", "取消");
    second->addLayout(secondButtons);
    PageCntrol1->addWidget(tbMrpPlanOrder);

    tbOK = new QWidget(PageCntrol1);
    tbOK->setObjectName(QStringLiteral("tbOK"));
    auto* third = new QVBoxLayout(tbOK);
    // Tells the operator before the last step that plans will be generated, that the orders will
    // be marked and cannot be consolidated again, and where to look at the result afterwards.
    for (const char* note : {"销售订单整合确认：", "1、整合后自动生成主生产计划单，开始计划生产。", "2、整合后销售订单将标记已整合，并不可以再整合。",
                             "3、整合后的商品可以在“需求整和查询”中查询其推算库存情况与明细数据。"}) {
        auto* label = new QLabel(QString::fromUtf8(note), tbOK);
        label->setWordWrap(true);
        third->addWidget(label);
    }
    third->addStretch();
    auto* thirdButtons = new QHBoxLayout;
    thirdButtons->addStretch();
    suiButton3 = makeButton(tbOK, thirdButtons, "suiButton3", "上一步");
    suiButton1 = makeButton(tbOK, thirdButtons, "suiButton1", "确  认");
    third->addLayout(thirdButtons);
    PageCntrol1->addWidget(tbOK);

    // Opened without rows so that the second grid has its fields before the first run.
    // suiBtNextClick opens it again with the same list, so a field added here must be added there
    // too. GoodsNo is carried for the row but not shown.
    dtsSCSuggest.openLocal({{QStringLiteral("GoodsNo")},
                            {QStringLiteral("WorkDate")},
                            {QStringLiteral("GoodsCode")},
                            {QStringLiteral("GoodsName")},
                            {QStringLiteral("Model")},
                            {QStringLiteral("BaseUnit")},
                            {QStringLiteral("Quantity"), data::FieldType::Double}});

    connect(spbtSelectAll, &QPushButton::clicked, this, [this] { spbtSelectAllClick(); });
    connect(spbtClear, &QPushButton::clicked, this, [this] { spbtClearClick(); });
    connect(suiBtNext, &QPushButton::clicked, this, [this] { suiBtNextClick(); });
    connect(suiBtCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(suibtMrpCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Going back only turns the page and keeps the ticks. From the first page the way forward
    // leads through suiBtNextClick again, so changed ticks always bring a new run.
    connect(suibtPre, &QPushButton::clicked, this, [this] { PageCntrol1->setCurrentWidget(tbSelectOrder); });
    connect(suiButton3, &QPushButton::clicked, this, [this] { PageCntrol1->setCurrentWidget(tbMrpPlanOrder); });
    connect(suiButton4, &QPushButton::clicked, this, [this] { suiButton4Click(); });
    connect(suiBtMrpNext, &QPushButton::clicked, this, [this] { suiBtMrpNextClick(); });
    connect(suiButton1, &QPushButton::clicked, this, [this] { suiButton1Click(); });
}

TfrmSCSOmrpBala::~TfrmSCSOmrpBala()
{
    // An unconfirmed run leaves nothing behind; a confirmed one has nothing left to forget.
    try {
        // Destructors are noexcept by default, so an exception leaving this one would end the
        // program; hence the catch around the call.
        m_run.Discard();
    } catch (const std::exception&) {
        // The connection is gone: its rows go with the next run of the goods.
    }
}

// The range starts in 1899 and ends 3650 days, about ten years, from now, and no order or goods is
// given, so in practice it sets no limit. Overdue lines are therefore offered too, unlike in
// TfrmAutoCreatePlan, which starts from today.
void TfrmSCSOmrpBala::FormShow()
{
    TfrmRootDialog::FormShow();
    OpenSalesLinesToPlan(dtsAutoPlan, connection(), QDate(1899, 1, 1), GetServerTime(connection()).date().addDays(3650));
    suiChkIsSave->setChecked(false);
    PageCntrol1->setCurrentWidget(tbSelectOrder);
}

void TfrmSCSOmrpBala::setAllChosen(int value)
{
    setEveryRow(dtsAutoPlan, QStringLiteral("btSelect"), value);
}

void TfrmSCSOmrpBala::spbtSelectAllClick()
{
    setAllChosen(1);
}

void TfrmSCSOmrpBala::spbtClearClick()
{
    setAllChosen(0);
}

// Returns every loaded line with its tick as a flag, not just the ticked ones, so the receiver
// also learns which were left out: three rows with one tick give three entries, one of them true.
// Reading by row number leaves the cursor alone and lets the method be const.
QList<ChosenLine> TfrmSCSOmrpBala::chosenLines() const
{
    QList<ChosenLine> lines;
    for (int row = 0; row < dtsAutoPlan.recordCount(); ++row)
        lines.append({dtsAutoPlan.valueAt(row, dtsAutoPlan.fieldIndex(QStringLiteral("OrderNo"))).toString(),
                      dtsAutoPlan.valueAt(row, dtsAutoPlan.fieldIndex(QStringLiteral("GoodsNo"))).toString(),
                      dtsAutoPlan.valueAt(row, dtsAutoPlan.fieldIndex(QStringLiteral("btSelect"))).toInt() != 0});
    return lines;
}

// Runs the consolidation for the present ticks and fills the second page with its proposals. If
// the run throws, the assignment does not happen: m_suggestions keeps its former content, the
// first page stays open and the reason is shown.
void TfrmSCSOmrpBala::suiBtNextClick()
{
    if (!dtsAutoPlan.isActive())
        return;
    // Must come before chosenLines reads the rows, as a tick may still belong to a row being
    // edited.
    dtsAutoPlan.checkBrowseMode();
    try {
        m_suggestions = RunConsolidation(m_run, chosenLines(), suiChkIsSave->isChecked(), GetServerTime(connection()));
    } catch (const std::exception& error) {
        ShowError(TranslatePieces({QStringLiteral("【"), QStringLiteral("销售订单"), QStringLiteral("】"), QStringLiteral("整合"), QStringLiteral("失败"),
                                   QStringLiteral("！"), QStringLiteral("出错原因"), QStringLiteral("：")})
                  + failureText(error));
        return;
    }
    // Opened anew before rows are appended, because the operator can come back to the first page
    // and run again; the list has to hold the latest proposals only.
    dtsSCSuggest.openLocal({{QStringLiteral("GoodsNo")},
                            {QStringLiteral("WorkDate")},
                            {QStringLiteral("GoodsCode")},
                            {QStringLiteral("GoodsName")},
                            {QStringLiteral("Model")},
                            {QStringLiteral("BaseUnit")},
                            {QStringLiteral("Quantity"), data::FieldType::Double}});
    for (const Suggestion& suggestion : m_suggestions) {
        dtsSCSuggest.append();
        dtsSCSuggest.setValue(QStringLiteral("GoodsNo"), suggestion.goodsNo);
        dtsSCSuggest.setValue(QStringLiteral("WorkDate"), suggestion.workDate);
        dtsSCSuggest.setValue(QStringLiteral("Quantity"), suggestion.quantity);
        // These descriptive fields are looked up in JBGoods by the goods number, one lookup for
        // each field. Five proposals thus take twenty lookups.
        for (const char* field : {"GoodsCode", "GoodsName", "Model", "BaseUnit"})
            dtsSCSuggest.setValue(QLatin1String(field),
                                  LookupFieldValue(connection(), QStringLiteral("JBGoods"), QStringLiteral("GoodsNo"), QLatin1String(field), suggestion.goodsNo));
        dtsSCSuggest.post();
    }
    // Appending leaves the cursor on the last proposal. suiButton4Click works on the current row,
    // so the first one is made current before the page is shown.
    dtsSCSuggest.first();
    PageCntrol1->setCurrentWidget(tbMrpPlanOrder);
}

// Shows the projected stock for the proposal under the cursor. The flag 0 together with the run
// key narrows the balance rows to this run, and blnClick lets the dialog query on showing without
// a press of its button. All of these must be set before exec, which returns only when the dialog
// closes; the local object therefore lives long enough.
void TfrmSCSOmrpBala::suiButton4Click()
{
    if (dtsSCSuggest.isEmpty())
        return;
    TfrmQrySCRequery projection(context(), this);
    projection.intIsZhenghe = 0;
    projection.strRunKey = m_run.runKey();
    projection.suiEdtGoodsCode->setText(dtsSCSuggest.value(QStringLiteral("GoodsCode")).toString());
    projection.blnClick = true;
    projection.exec();
}

void TfrmSCSOmrpBala::suiBtMrpNextClick()
{
    PageCntrol1->setCurrentWidget(tbOK);
}

// Confirms the kept proposals with the lines read again from the first page. The two belong
// together because this page is reached only through the second one, which opens only after a
// successful run; ticks cannot change in between without another run. On failure the dialog stays
// open with the proposals kept, so the operator can try again or go back.
void TfrmSCSOmrpBala::suiButton1Click()
{
    try {
        ConfirmConsolidation(m_run, context().AccountOptions, context().SessionUser.UserName, m_suggestions, chosenLines(),
                             GetServerTime(connection()));
    } catch (const std::exception& error) {
        ShowError(Translate("整合失败！原因：") + failureText(error));
        return;
    }
    // The proposals are dropped once confirmed, so this object holds none that could be passed on
    // a second time.
    m_suggestions.clear();
    ShowInfo(TranslatePieces({QStringLiteral("整合"), QStringLiteral("成功"), QStringLiteral("！")}));
    accept();
}

TfrmMRPCalculate::TfrmMRPCalculate(const forms::FormContext& context, QWidget* parent)
    : TfrmRootDialog(context, parent)
{
    setObjectName(QStringLiteral("frmMRPCalculate"));
    setWindowTitle(QStringLiteral("MRP运算"));
    // Wide enough for every column, the quantity included.
    resize(960, 480);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    edtMrpOrder = makeEdit(this, bar, "edtMrpOrder", "MRP运算单号：");
    // Disabled because the number is for display: openPlans fills it, and after a run it shows the
    // one RunMrp returned. The run itself does not read it.
    edtMrpOrder->setEnabled(false);
    chkIsSafe = new QCheckBox(QStringLiteral("考虑安全库存"), this);
    chkIsSafe->setObjectName(QStringLiteral("chkIsSafe"));
    chkIsLoss = new QCheckBox(QStringLiteral("考虑损耗率"), this);
    chkIsLoss->setObjectName(QStringLiteral("chkIsLoss"));
    bar->addWidget(chkIsSafe);
    bar->addWidget(chkIsLoss);
    bar->addStretch();
    layout->addLayout(bar);
    dbgMrpCalculate = makeGrid(this, "dbgMrpCalculate", dtsMrpCalculate,
                               {{"btSelect", "选择", 40, true},
                                {"PlanDate", "计划日期", 130, false},
                                {"FinishDate", "需求日期", 130, false},
                                {"OrderNo", "单据编号", 110, false},
                                {"GoodsCode", "商品编号", 90, false},
                                {"GoodsName", "商品名称", 140, false},
                                {"Model", "规格", 70, false},
                                {"BaseUnit", "单位", 50, false},
                                {"Quantity", "数量", 70, false}});
    layout->addWidget(dbgMrpCalculate, 1);
    auto* buttons = new QHBoxLayout;
    spbtSelectAll = makeButton(this, buttons, "spbtSelectAll", "全  选");
    spbtClear = makeButton(this, buttons, "spbtClear", "全 清");
    buttons->addStretch();
    suiButton1 = makeButton(this, buttons, "suiButton1", "运  算");
    suiButton2 = makeButton(this, buttons, "suiButton2", "取  消");
    layout->addLayout(buttons);
    connect(spbtSelectAll, &QPushButton::clicked, this, [this] { spbtSelectAllClick(); });
    connect(spbtClear, &QPushButton::clicked, this, [this] { spbtClearClick(); });
    connect(suiButton1, &QPushButton::clicked, this, [this] { suiButton1Click(); });
    connect(suiButton2, &QPushButton::clicked, this, [this] { suiButton2Click(); });
}

void TfrmMRPCalculate::FormShow()
{
    TfrmRootDialog::FormShow();
    openPlans();
}

// Loads the plans that still have a remainder and shows a number from NewOrderNo ahead of the run.
// RunMrp is not given this number but returns its own, which is why suiButton1Click writes the
// edit again.
void TfrmMRPCalculate::openPlans()
{
    OpenPlansForMrp(dtsMrpCalculate, connection());
    edtMrpOrder->setText(NewOrderNo(connection(), context().AccountOptions, QStringLiteral("MrpCal"), 0));
}

void TfrmMRPCalculate::spbtSelectAllClick()
{
    setEveryRow(dtsMrpCalculate, QStringLiteral("btSelect"), 1);
}

void TfrmMRPCalculate::spbtClearClick()
{
    setEveryRow(dtsMrpCalculate, QStringLiteral("btSelect"), 0);
}

// Collects the ticked plans and runs MRP over all of them in one call, with the remaining quantity
// and finish date of each as its demand. A failure leaves the loaded plans and their ticks, so the
// run can be tried again.
void TfrmMRPCalculate::suiButton1Click()
{
    if (!dtsMrpCalculate.isActive() || dtsMrpCalculate.isEmpty())
        return;
    dtsMrpCalculate.checkBrowseMode();
    QList<PlanDemand> demands;
    for (dtsMrpCalculate.first(); !dtsMrpCalculate.eof(); dtsMrpCalculate.next()) {
        if (ticked(dtsMrpCalculate))
            demands.append({dtsMrpCalculate.value(QStringLiteral("OrderNo")).toString(), dtsMrpCalculate.value(QStringLiteral("GoodsNo")).toString(),
                            dtsMrpCalculate.value(QStringLiteral("Quantity")).toDouble(),
                            dtsMrpCalculate.value(QStringLiteral("FinishDate")).toString()});
    }
    // The check at the top catches an empty grid; this one catches rows of which none is ticked,
    // so no run is started without a demand.
    if (demands.isEmpty()) {
        ShowInfo(TranslatePieces({QStringLiteral("请选择"), QStringLiteral("【"), QStringLiteral("主生产计划"), QStringLiteral("】")}));
        return;
    }
    // Declared outside the try block because the number is still needed after it.
    QString runNo;
    try {
        // The two options go by position, safety stock first and loss rate second. Both are bool,
        // so exchanging them would compile without a word.
        runNo = RunMrp(connection(), context().AccountOptions, context().SessionUser.UserName, GetServerTime(connection()), demands,
                       {chkIsSafe->isChecked(), chkIsLoss->isChecked()});
    } catch (const std::exception& error) {
        ShowError(TranslatePieces({QStringLiteral("MRP运算"), QStringLiteral("失败"), QStringLiteral("！"), QStringLiteral("出错原因"), QStringLiteral("：")})
                  + failureText(error));
        return;
    }
    // The order matters: openPlans puts a new number into the edit, so the finished run's number
    // has to be written after it or the operator would not see it.
    openPlans();
    edtMrpOrder->setText(runNo);
    ShowInfo(TranslatePieces({QStringLiteral("MRP运算"), QStringLiteral("完毕"), QStringLiteral("！")}));
}

void TfrmMRPCalculate::suiButton2Click()
{
    reject();
}

// Sets up two grids: the upper one for the projected stock by period, the lower one for the single
// balance rows behind it. The opener may set intIsZhenghe, strRunKey and blnClick between
// construction and showing; the queries read them only then.
TfrmQrySCRequery::TfrmQrySCRequery(const forms::FormContext& context, QWidget* parent)
    : TfrmRootDialog(context, parent)
{
    setObjectName(QStringLiteral("frmQrySCRequery"));
    setWindowTitle(QStringLiteral("需求整合查询"));
    resize(860, 520);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    suiGoodsName = makeEdit(this, bar, "suiGoodsName", "商品名称");
    suiButton2 = makeButton(this, bar, "suiButton2", ".......");
    suiEdtGoodsCode = makeEdit(this, bar, "suiEdtGoodsCode", "商品编号");
    suiComboBox1 = new QComboBox(this);
    suiComboBox1->setObjectName(QStringLiteral("suiComboBox1"));
    // The period is read by its index; the items are shown in the operator's language.
    for (const char* period : {"日", "周", "月"})
        suiComboBox1->addItem(Translate(QString::fromUtf8(period)));
    bar->addWidget(suiComboBox1);
    suiBtQuery = makeButton(this, bar, "suiBtQuery", "查 询");
    layout->addLayout(bar);
    auto* facts = new QHBoxLayout;
    // Adds a caption and an empty, named value label to the row of facts and returns the value
    // label, which suiBtQueryClick fills later.
    const auto fact = [this, facts](const char* name, const char* caption) {
        facts->addWidget(new QLabel(QString::fromUtf8(caption), this));
        auto* value = new QLabel(this);
        value->setObjectName(QLatin1String(name));
        facts->addWidget(value);
        return value;
    };
    lblModel = fact("lblModel", "规格");
    lblUnit = fact("lblUnit", "单位");
    lblBeginQty = fact("lblBeginQty", "期初库存：");
    lblSafeQty = fact("lblSafeQty", "安全库存：");
    lblPlanDate = fact("lblPlanDate", "计划日期：");
    chkIsSafe = new QCheckBox(QStringLiteral("考虑安全库存"), this);
    chkIsSafe->setObjectName(QStringLiteral("chkIsSafe"));
    // Shows whether the run took safety stock into account, as read with the opening; it is not a
    // choice for this query.
    chkIsSafe->setEnabled(false);
    facts->addWidget(chkIsSafe);
    facts->addStretch();
    layout->addLayout(facts);
    DBGridEh1 = makeGrid(this, "DBGridEh1", dtsTSSTQty,
                         {{"WorkDate", "期间起算日", 100, false},
                          {"OrderNeedQty", "订单需求", 80, false},
                          {"OtherNeedQty", "其他需求", 80, false},
                          {"PlanReciveQty", "计划收到", 80, false},
                          {"SCQty", "建议生产数", 80, false},
                          {"TuiSuanQty", "推算库存", 80, false}});
    layout->addWidget(new QLabel(QStringLiteral("库存推算"), this));
    layout->addWidget(DBGridEh1, 2);
    DBGridEh2 = makeGrid(this, "DBGridEh2", dtsDetailData,
                         {{"WorkDate", "日期", 100, false},
                          {"OrderName", "单据类型", 90, false},
                          {"OrderNo", "单号", 120, false},
                          {"InQuantity", "收入", 80, false},
                          {"OutQuantity", "发出", 80, false}});
    layout->addWidget(new QLabel(QStringLiteral("明细数据"), this));
    layout->addWidget(DBGridEh2, 1);
    // Closes both models to input as a whole. OpenProjectionDetail can still translate the row
    // kinds, because it writes to the dataset and not through the model.
    for (grid::DataGridView* view : {DBGridEh1, DBGridEh2})
        view->dataSetModel()->setReadOnly(true);
    // Gives the upper grid its fields before the first query. suiBtQueryClick opens it with the
    // same list, so the two lists must be changed together.
    dtsTSSTQty.openLocal({{QStringLiteral("WorkDate")},
                          {QStringLiteral("OrderNeedQty"), data::FieldType::Double},
                          {QStringLiteral("OtherNeedQty"), data::FieldType::Double},
                          {QStringLiteral("PlanReciveQty"), data::FieldType::Double},
                          {QStringLiteral("SCQty"), data::FieldType::Double},
                          {QStringLiteral("TuiSuanQty"), data::FieldType::Double}});
    connect(suiButton2, &QPushButton::clicked, this, [this] { suiButton2Click(); });
    connect(suiBtQuery, &QPushButton::clicked, this, [this] { suiBtQueryClick(); });
    // Connected only after the items were added: adding the first item to an empty combo box moves
    // its index from -1 to 0 and emits this signal, which would start a query inside the
    // constructor.
    connect(suiComboBox1, &QComboBox::currentIndexChanged, this, [this] { suiBtQueryClick(); });
}

// Queries at once when the opener has already filled in a goods, as the consolidation dialog does;
// otherwise the operator enters one first.
void TfrmQrySCRequery::FormShow()
{
    TfrmRootDialog::FormShow();
    if (blnClick)
        suiBtQueryClick();
}

// Offers only goods whose CombineFlag is 1; a null flag counts as 0 and is left out. If nothing is
// picked, the name is cleared rather than kept.
void TfrmQrySCRequery::suiButton2Click()
{
    data::DataSet picked;
    const bool found = lookups::PickGoods(context(), QStringLiteral("GoodsName"), suiGoodsName->text(), QStringLiteral("COALESCE(CombineFlag,0)=1"), picked, this);
    suiGoodsName->setText(found ? picked.value(QStringLiteral("GoodsName")).toString() : QString());
}

// Resolves the goods by code, name or both, then reads the opening, fills the periods and lists
// the details. Each step needs the one before it, so a missing goods or opening ends the query
// with a message. A change of the period runs the whole of it again.
void TfrmQrySCRequery::suiBtQueryClick()
{
    const QString code = suiEdtGoodsCode->text().trimmed();
    const QString name = suiGoodsName->text().trimmed();
    if (code.isEmpty() && name.isEmpty()) {
        ShowInfo(TranslatePieces({QStringLiteral("请选择"), QStringLiteral("【"), QStringLiteral("商品"), QStringLiteral("】")}));
        return;
    }
    const QString goodsNo = FindGoodsNo(connection(), code, name);
    if (goodsNo.isEmpty()) {
        ShowInfo(TranslatePieces({QStringLiteral("没找到"), QStringLiteral("【"), QStringLiteral("该商品"), QStringLiteral("】")}));
        return;
    }
    // Opened anew before the opening is read, so that a goods without one does not leave the
    // former goods' periods on screen. The detail rows are closed below for the same reason.
    dtsTSSTQty.openLocal({{QStringLiteral("WorkDate")},
                          {QStringLiteral("OrderNeedQty"), data::FieldType::Double},
                          {QStringLiteral("OtherNeedQty"), data::FieldType::Double},
                          {QStringLiteral("PlanReciveQty"), data::FieldType::Double},
                          {QStringLiteral("SCQty"), data::FieldType::Double},
                          {QStringLiteral("TuiSuanQty"), data::FieldType::Double}});
    const ProjectionOpening opening = ReadProjectionOpening(connection(), goodsNo, intIsZhenghe, strRunKey);
    if (!opening.found) {
        dtsDetailData.close();
        ShowInfo(TranslatePieces({QStringLiteral("没找到"), QStringLiteral("【"), QStringLiteral("期初库存"), QStringLiteral("】")}));
        return;
    }
    lblModel->setText(opening.model);
    lblUnit->setText(opening.baseUnit);
    lblBeginQty->setText(QString::number(opening.stock));
    lblSafeQty->setText(QString::number(opening.minStorage));
    lblPlanDate->setText(opening.runDate.toString(QStringLiteral("yyyy-MM-dd")));
    chkIsSafe->setChecked(opening.isSafe);
    // In the order of the combo box items, because the index picks the entry: 0 is day, 1 week and
    // 2 month. An item added or moved there needs the same change here.
    const ProjectionPeriod periods[] = {ProjectionPeriod::Day, ProjectionPeriod::Week, ProjectionPeriod::Month};
    const int period = suiComboBox1->currentIndex();
    // A combo box without a selection has index -1, which would read outside the array.
    if (period < 0 || period > 2)
        return;
    for (const ProjectionRow& row : OpenProjectedStock(connection(), goodsNo, intIsZhenghe, periods[period], strRunKey)) {
        dtsTSSTQty.append();
        dtsTSSTQty.setValue(QStringLiteral("WorkDate"), Translate(row.label));
        dtsTSSTQty.setValue(QStringLiteral("OrderNeedQty"), row.orderNeedQty);
        dtsTSSTQty.setValue(QStringLiteral("OtherNeedQty"), row.otherNeedQty);
        dtsTSSTQty.setValue(QStringLiteral("PlanReciveQty"), row.planReciveQty);
        dtsTSSTQty.setValue(QStringLiteral("SCQty"), row.scQty);
        dtsTSSTQty.setValue(QStringLiteral("TuiSuanQty"), row.projectedQty);
        dtsTSSTQty.post();
    }
    dtsTSSTQty.first();
    OpenProjectionDetail(goodsNo);
}

// Lists the balance rows behind the projection, with Quantity split into two columns by InOutFlag:
// a row of 5 with flag 1 shows 0 received and 5 issued. The opening row is left out, as its stock
// stands in lblBeginQty. SUBSTR keeps the day of a date with time, and a null IsZhenghe counts as
// 0.
void TfrmQrySCRequery::OpenProjectionDetail(const QString& goodsNo)
{
    QString sql = QStringLiteral("SELECT SUBSTR(WorkDate,1,10) AS WorkDate, OrderName, OrderNo, "
                                 "CASE InOutFlag WHEN 0 THEN Quantity ELSE 0 END AS InQuantity, "
                                 "CASE InOutFlag WHEN 1 THEN Quantity ELSE 0 END AS OutQuantity "
                                 "FROM SCMrpPlanBala WHERE OrderName<>? AND COALESCE(IsZhenghe,0)=? AND GoodsNo=?");
    // The values follow the order of the question marks. The run key is added last to both the
    // text and the list, so they stay in step; without a key the rows are not narrowed to one run.
    QVariantList values{QString::fromUtf8(kOpeningRow), intIsZhenghe, goodsNo};
    if (!strRunKey.isEmpty()) {
        sql += QStringLiteral(" AND RunKey=?");
        values << strRunKey;
    }
    // The ordering is joined on only now, since the optional run condition still belongs to the
    // WHERE clause before it.
    dtsDetailData.open(connection(), sql + QStringLiteral(" ORDER BY BalaNo"), values);
    // The kinds of rows are shown in the operator's language.
    for (dtsDetailData.first(); !dtsDetailData.eof(); dtsDetailData.next()) {
        dtsDetailData.edit();
        dtsDetailData.setValue(QStringLiteral("OrderName"), Translate(dtsDetailData.value(QStringLiteral("OrderName")).toString()));
        dtsDetailData.post();
    }
    // The translating loop ends behind the last row, so the cursor is brought back to the top.
    dtsDetailData.first();
}

} // namespace lumora::stock::production::planning
