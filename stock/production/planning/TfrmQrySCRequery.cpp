/*
 * Shows how the stock of one goods is expected to move by day, week or month, with the balance
 * rows behind it. A query turns the typed code or name into a goods number, puts the opening
 * figures into the labels, fills the in-memory dtsTSSTQty from the computed projection and loads
 * dtsDetailData by SQL. intIsZhenghe and strRunKey select the rows for the opening, the projection
 * and the detail alike, so a caller sets them before the form is shown. With blnClick also set,
 * the query runs as soon as the form appears.
 */
#include "stock/production/planning/TfrmQrySCRequery.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/lookups/Lookups.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "platform/grid/DataGridView.h"
#include "stock/production/planning/Planning.h"
#include "stock/production/planning/PlanningProcedures.h"
#include "stock/production/planning/PlanningWidgets.h"
#include "stock/production/planning/Projection.h"

namespace lumora::stock::production::planning {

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
    // Adds a caption and an empty value label to the row and returns the value label, which
    // suiBtQueryClick fills later.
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
    // Disabled because it reports isSafe from the opening figures and takes no input; setChecked
    // still works on a disabled box.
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
    for (grid::DataGridView* view : {DBGridEh1, DBGridEh2})
        view->dataSetModel()->setReadOnly(true);
    // Opened empty so that the grid has its fields before the first query. suiBtQueryClick repeats
    // this list and the two must stay alike, since the grid columns and the setValue calls go by
    // these names.
    dtsTSSTQty.openLocal({{QStringLiteral("WorkDate")},
                          {QStringLiteral("OrderNeedQty"), data::FieldType::Double},
                          {QStringLiteral("OtherNeedQty"), data::FieldType::Double},
                          {QStringLiteral("PlanReciveQty"), data::FieldType::Double},
                          {QStringLiteral("SCQty"), data::FieldType::Double},
                          {QStringLiteral("TuiSuanQty"), data::FieldType::Double}});
    connect(suiButton2, &QPushButton::clicked, this, [this] { suiButton2Click(); });
    connect(suiBtQuery, &QPushButton::clicked, this, [this] { suiBtQueryClick(); });
    // Connected after the items are added: the first addItem on an empty combo box moves its index
    // from -1 to 0, which would otherwise start a query, and its message about missing goods,
    // during construction.
    connect(suiComboBox1, &QComboBox::currentIndexChanged, this, [this] { suiBtQueryClick(); });
}

void TfrmQrySCRequery::FormShow()
{
    TfrmRootDialog::FormShow();
    // A caller that sets blnClick has filled the goods edits by now, so the query finds its input;
    // otherwise the form waits for the operator.
    if (blnClick)
        suiBtQueryClick();
}

void TfrmQrySCRequery::suiButton2Click()
{
    data::DataSet picked;
    const bool found = lookups::PickGoods(context(), QStringLiteral("GoodsName"), suiGoodsName->text(), QStringLiteral("COALESCE(CombineFlag,0)=1"), picked, this);
    // Without a pick the name is emptied, so the next query goes by the code alone. The code edit
    // is left as it is in both cases.
    suiGoodsName->setText(found ? picked.value(QStringLiteral("GoodsName")).toString() : QString());
}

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
    // Reopened before the opening figures are read, so that a goods without them does not leave
    // the previous projection in the grid, and the appends below start from no rows.
    dtsTSSTQty.openLocal({{QStringLiteral("WorkDate")},
                          {QStringLiteral("OrderNeedQty"), data::FieldType::Double},
                          {QStringLiteral("OtherNeedQty"), data::FieldType::Double},
                          {QStringLiteral("PlanReciveQty"), data::FieldType::Double},
                          {QStringLiteral("SCQty"), data::FieldType::Double},
                          {QStringLiteral("TuiSuanQty"), data::FieldType::Double}});
    const ProjectionOpening opening = ReadProjectionOpening(connection(), goodsNo, intIsZhenghe, strRunKey);
    if (!opening.found) {
        // The detail rows of the previous goods go too, in step with the projection emptied above.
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
    // Same order as the items added in the constructor: index 1, the second item, gives Week. A
    // further period needs its place in both lists and in the range check below.
    const ProjectionPeriod periods[] = {ProjectionPeriod::Day, ProjectionPeriod::Week, ProjectionPeriod::Month};
    const int period = suiComboBox1->currentIndex();
    // A combo box with nothing selected has index -1, which would read before the start of the
    // array.
    if (period < 0 || period > 2)
        return;
    for (const ProjectionRow& row : OpenProjectedStock(connection(), goodsNo, intIsZhenghe, periods[period], strRunKey)) {
        dtsTSSTQty.append();
        // WorkDate takes the translated label of the period here, so it is to be read as text and
        // not as a date.
        dtsTSSTQty.setValue(QStringLiteral("WorkDate"), Translate(row.label));
        dtsTSSTQty.setValue(QStringLiteral("OrderNeedQty"), row.orderNeedQty);
        dtsTSSTQty.setValue(QStringLiteral("OtherNeedQty"), row.otherNeedQty);
        dtsTSSTQty.setValue(QStringLiteral("PlanReciveQty"), row.planReciveQty);
        dtsTSSTQty.setValue(QStringLiteral("SCQty"), row.scQty);
        dtsTSSTQty.setValue(QStringLiteral("TuiSuanQty"), row.projectedQty);
        dtsTSSTQty.post();
    }
    // Appending leaves the cursor on the last row, while the grid is to start at the first period.
    dtsTSSTQty.first();
    OpenProjectionDetail(goodsNo);
}

void TfrmQrySCRequery::OpenProjectionDetail(const QString& goodsNo)
{
    // SUBSTR keeps the date part, so 2024-03-05 08:30:00 shows as 2024-03-05. The two CASE columns
    // split one quantity by direction: 40 with InOutFlag 1 gives 0 in and 40 out, and a flag other
    // than 0 or 1 gives 0 in both. COALESCE counts a null IsZhenghe as 0.
    QString sql = QStringLiteral("SELECT SUBSTR(WorkDate,1,10) AS WorkDate, OrderName, OrderNo, "
                                 "CASE InOutFlag WHEN 0 THEN Quantity ELSE 0 END AS InQuantity, "
                                 "CASE InOutFlag WHEN 1 THEN Quantity ELSE 0 END AS OutQuantity "
                                 "FROM SCMrpPlanBala WHERE OrderName<>? AND COALESCE(IsZhenghe,0)=? AND GoodsNo=?");
    // Values are bound by position, so their order must follow the question marks; the run key
    // comes last because its condition is appended last.
    QVariantList values{QString::fromUtf8(kOpeningRow), intIsZhenghe, goodsNo};
    if (!strRunKey.isEmpty()) {
        sql += QStringLiteral(" AND RunKey=?");
        values << strRunKey;
    }
    // The ordering is added after the optional run condition, as SQL wants ORDER BY behind the
    // whole WHERE clause.
    dtsDetailData.open(connection(), sql + QStringLiteral(" ORDER BY BalaNo"), values);
    // The kinds of rows are shown in the operator's language.
    for (dtsDetailData.first(); !dtsDetailData.eof(); dtsDetailData.next()) {
        dtsDetailData.edit();
        dtsDetailData.setValue(QStringLiteral("OrderName"), Translate(dtsDetailData.value(QStringLiteral("OrderName")).toString()));
        dtsDetailData.post();
    }
    dtsDetailData.first();
}

} // namespace lumora::stock::production::planning
