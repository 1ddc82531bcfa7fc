/*
 * Edits a sales opportunity together with its goods lines, which live in dtsDetail and are shown
 * by m_detailModel in dbgDetail. IniForm lets the base open the record first and then opens the
 * lines; the after-open hook puts a change handler on the calculated fields, so a changed value
 * runs through recalcLine and its results are written back to the same row. At save, CheckInput
 * refuses repeated goods and totals the lines' differences into the record, and SaveDetails hands
 * the lines over under the record's key. Adding and deleting lines both depend on linesEditable.
 */
#include "backoffice/crm/records/SaleChanceDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>

#include "backoffice/crm/records/CustomerRecords.h"
#include "framework/forms/NamedWidgets.h"
#include "framework/lookups/Lookups.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/rights/Rights.h"
#include "framework/translation/Translate.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"
#include "platform/grid/FieldBinder.h"

namespace lumora::crm {

namespace {

const QString kGoodsName = QStringLiteral("GoodsName");

SaleChanceLine lineOf(const data::DataSet& lines)
{
    const auto number = [&lines](const char* field) { return lines.value(QLatin1String(field)).toDouble(); };
    return {number("Quantity"), number("CPrice"), number("CAmount"), number("WePrice"),
            number("WeAmount"), number("ClientPrice"), number("ClientAmount"), number("DiffAmount")};
}

} // namespace

TfrmKHSaleChance::TfrmKHSaleChance(const forms::FormContext& context, QWidget* owner)
    : TfrmRootClientSet(context, owner)
{
    setObjectName(QStringLiteral("frmKHSaleChance"));
    setWindowTitle(QString::fromUtf8("销售机会编辑"));
    resize(760, 600);
    suidbTheme = addEdit(QString::fromUtf8("机会主题"), "suidbTheme", QStringLiteral("Theme"));
    addDate(QString::fromUtf8("录入时间"), "suidbCreateDate", QStringLiteral("CreateDate"));
    addDate(QString::fromUtf8("预计成交日"), "suidbPreDate", QStringLiteral("PreDate"));
    addEdit(QString::fromUtf8("预计成交额"), "suidbPreAmount", QStringLiteral("PreAmount"));
    suidbDiffAmount = addEdit(QString::fromUtf8("双方报价差额"), "suidbDiffAmount", QStringLiteral("DiffAmount"));
    suicmbLevel = addList(QString::fromUtf8("机会等级"), "suicmbLevel", QStringLiteral("ChanceLevelNo"));
    suicmbUser = addList(QString::fromUtf8("我方报价人"), "suicmbUser", QStringLiteral("UserNo"));
    suicmbLinkMan = addList(QString::fromUtf8("客户报价人"), "suicmbLinkMan", QStringLiteral("LinkManNo"));
    suidbFinishFlag = forms::Named<QCheckBox>(pnlBody, "suidbFinishFlag");
    suidbFinishFlag->setText(QString::fromUtf8("是否已完成"));
    // The cast is unchecked: the body's layout has to be a form layout. The empty label puts the
    // box in the control column, since it carries its own text.
    static_cast<QFormLayout*>(pnlBody->layout())->addRow(QString(), suidbFinishFlag);
    dsBaseInfo->bind(suidbFinishFlag, QStringLiteral("FinishFlag"), 1, 0);
    addMemo(QString::fromUtf8("销售机会描述"), "suidbDescription", QStringLiteral("Description"));
    addRequiredField(QStringLiteral("Theme"), QString::fromUtf8("主题"), suidbTheme);
    addRequiredField(QStringLiteral("ChanceLevelNo"), QString::fromUtf8("机会等级"), suicmbLevel);
    setCodeControl(suidbTheme);
    setTodayFields({QStringLiteral("CreateDate")});
    // Unchecked as well as hidden, so that no ticked state stays in force behind a box the user
    // cannot see.
    suichkContinue->setChecked(false);
    suichkContinue->setVisible(false);

    dtsDetail.setObjectName(QStringLiteral("dtsDetail"));
    dbgDetail = forms::Named<grid::DataGridView>(pnlBody, "dbgDetail");
    // The model works on the member data set itself, so every later open, append or remove on
    // dtsDetail concerns the rows of this grid.
    m_detailModel = new grid::DataSetModel(&dtsDetail, this);
    m_detailModel->setColumns({
        metadata::MakeColumn(kGoodsName, QString::fromUtf8("商品名称"), 150, true, true),
        metadata::MakeColumn(QStringLiteral("CPrice"), QString::fromUtf8("成本价"), 70, true, true),
        metadata::MakeColumn(QStringLiteral("Quantity"), QString::fromUtf8("数量"), 60),
        metadata::MakeColumn(QStringLiteral("CAmount"), QString::fromUtf8("成本金额"), 80, true, true),
        metadata::MakeColumn(QStringLiteral("WePrice"), QString::fromUtf8("我方报价|单价"), 80),
        metadata::MakeColumn(QStringLiteral("WeAmount"), QString::fromUtf8("我方报价|金额"), 80),
        metadata::MakeColumn(QStringLiteral("ClientPrice"), QString::fromUtf8("客户报价|单价"), 80),
        metadata::MakeColumn(QStringLiteral("ClientAmount"), QString::fromUtf8("客户报价|金额"), 80),
        metadata::MakeColumn(QStringLiteral("DiffAmount"), QString::fromUtf8("报价差额"), 80, true, true),
        metadata::MakeColumn(QStringLiteral("Memo"), QString::fromUtf8("备注"), 120),
    });
    dbgDetail->setDataSetModel(m_detailModel);
    dbgDetail->setMinimumHeight(160);
    dbgDetail->setContextMenuPolicy(Qt::CustomContextMenu);
    static_cast<QFormLayout*>(pnlBody->layout())->addRow(dbgDetail);
    suipopDetail = new QMenu(this);
    suipopDetail->setObjectName(QStringLiteral("suipopDetail"));
    NAddLine = suipopDetail->addAction(QString::fromUtf8("新增"));
    NAddLine->setObjectName(QStringLiteral("NAddLine"));
    N1 = suipopDetail->addAction(QString::fromUtf8("删除行"));
    N1->setObjectName(QStringLiteral("N1"));
    connect(NAddLine, &QAction::triggered, this, &TfrmKHSaleChance::addGoodsLine);
    connect(N1, &QAction::triggered, this, &TfrmKHSaleChance::N1Click);
    connect(dbgDetail, &QAbstractItemView::doubleClicked, this, &TfrmKHSaleChance::dbgDetailDblClick);
    // The point arrives in the viewport's coordinates, as for every scroll area, so it is mapped
    // from the viewport and not from the grid.
    connect(dbgDetail, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { suipopDetail->popup(dbgDetail->viewport()->mapToGlobal(at)); });
    // Set before IniForm opens the lines; an open that ran earlier would leave the fields without
    // their change handlers and the cost columns without their mask.
    dtsDetail.setAfterOpen([this](data::DataSet&) { dtsDetailAfterOpen(); });
}

void TfrmKHSaleChance::FillLists()
{
    fillList(suicmbLevel, QStringLiteral("SELECT ChanceLevelNo, ChanceLeveName FROM KHBChanceLevel ORDER BY ChanceLevelNo"), {},
             QStringLiteral("ChanceLevelNo"), QStringLiteral("ChanceLeveName"));
    fillOperators(suicmbUser);
    fillContactPersons(suicmbLinkMan);
}

// The base goes first because the statement below needs the mode and key of the record. The goods'
// code and name are joined in for display and sorting; the left join keeps a line whose goods row
// no longer exists.
void TfrmKHSaleChance::IniForm()
{
    TfrmRootClientSet::IniForm();
    const QString sql = QStringLiteral("SELECT a.*, b.GoodsCode, b.GoodsName FROM KHSaleChanceDetail a LEFT JOIN JBGoods b "
                                       "ON a.GoodsNo=b.GoodsNo WHERE ");
    try {
        // A new record has no lines yet. The condition that is never true still opens the set with
        // all its columns, so lines can be appended to it.
        if (intEdit == 1)
            dtsDetail.open(connection(), sql + QStringLiteral("1=2"));
        else
            dtsDetail.open(connection(), sql + QStringLiteral("a.SaleChanceNo=? ORDER BY b.GoodsCode"), {strKeyValue});
    } catch (const std::exception& error) {
        ShowError(JoinPhrases({Translate("打开数据"), Translate("失败")}) + Translate("！") + Translate("出错原因") + Translate("：")
                  + QString::fromUtf8(error.what()));
    }
    // Uses the same test as addGoodsLine and N1Click, so typing in cells, adding and deleting are
    // allowed or refused together.
    m_detailModel->setReadOnly(!linesEditable());
}

// Runs after each open of the lines. A calculated field that the result does not contain is
// skipped. The cost mask is applied here too, for the operator of the session.
void TfrmKHSaleChance::dtsDetailAfterOpen()
{
    for (const QString& name : SaleChanceLineFields()) {
        if (data::Field* field = dtsDetail.findField(name))
            field->setOnChange([this](data::Field& changed) { recalcLine(changed); });
    }
    const forms::FormOperator& user = context().SessionUser;
    ApplyCostPriceMask(connection(), user.sessionUser(), dtsDetail, QStringLiteral("CPrice"),
                       QStringLiteral("CAmount"));
}

// Recomputes the current row after one of its fields changed. The position of the field's name in
// SaleChanceLineFields is cast to SaleChanceField, so that list and the enumeration must keep the
// same order: the name at index 2 becomes the enumerator of value 2.
void TfrmKHSaleChance::recalcLine(const data::Field& changed)
{
    // Writing the results back must not recompute again.
    if (m_recalculating)
        return;
    const QStringList& fields = SaleChanceLineFields();
    int which = 0;
    while (which < fields.size() && fields[which].compare(changed.name(), Qt::CaseInsensitive) != 0)
        ++which;
    // The search ran off the end: the field takes no part in the calculation.
    if (which == fields.size())
        return;
    m_recalculating = true;
    SaleChanceLine line = lineOf(dtsDetail);
    RecalcSaleChanceLine(line, static_cast<SaleChanceField>(which));
    // Each setValue can fire the change handler again, which the flag turns away. Quantity and
    // CPrice are not written back.
    dtsDetail.setValue(QStringLiteral("CAmount"), line.CAmount);
    dtsDetail.setValue(QStringLiteral("WePrice"), line.WePrice);
    dtsDetail.setValue(QStringLiteral("WeAmount"), line.WeAmount);
    dtsDetail.setValue(QStringLiteral("ClientPrice"), line.ClientPrice);
    dtsDetail.setValue(QStringLiteral("ClientAmount"), line.ClientAmount);
    dtsDetail.setValue(QStringLiteral("DiffAmount"), line.DiffAmount);
    m_recalculating = false;
}

// A double click adds goods only on the goods-name column, leaving the other cells to their own
// editing. Without a current cell it adds only while the grid has no lines.
void TfrmKHSaleChance::dbgDetailDblClick()
{
    const QModelIndex current = dbgDetail->currentIndex();
    const QList<grid::ColumnSpec>& columns = m_detailModel->columns();
    if (!current.isValid() && dtsDetail.recordCount() > 0)
        return;
    if (current.isValid() && columns.value(current.column()).fieldName != kGoodsName)
        return;
    addGoodsLine();
}

// Shared by the menu entry and the double click, hence the checks for mode and open lines here and
// not in the callers. Goods already quoted are refused, so that a goods number stands on one line
// at most.
void TfrmKHSaleChance::addGoodsLine()
{
    if (!linesEditable() || !dtsDetail.isActive())
        return;
    data::DataSet picked;
    if (!lookups::PickGoods(context(), kGoodsName, QString(), QString(), picked, this) || picked.isEmpty())
        return;
    const QVariant goodsNo = picked.value(QStringLiteral("GoodsNo"));
    if (dtsDetail.locate(QStringLiteral("GoodsNo"), goodsNo)) {
        ShowInfo(TranslatePieces({QStringLiteral("【"), QStringLiteral("该商品"), QStringLiteral("】"), QStringLiteral("已存在")}));
        return;
    }
    dtsDetail.append();
    dtsDetail.setValue(QStringLiteral("GoodsNo"), goodsNo);
    dtsDetail.setValue(QStringLiteral("GoodsCode"), picked.value(QStringLiteral("GoodsCode")));
    dtsDetail.setValue(kGoodsName, picked.value(kGoodsName));
    // The picker's CostPrice becomes the line's CPrice. These assignments go through the change
    // handlers like typed values, wherever the field is one of the calculated ones.
    dtsDetail.setValue(QStringLiteral("CPrice"), picked.value(QStringLiteral("CostPrice")).toDouble());
    dtsDetail.setValue(QStringLiteral("Quantity"), 0.0);
    dtsDetail.post();
}

void TfrmKHSaleChance::N1Click()
{
    if (!linesEditable() || !dtsDetail.isActive() || dtsDetail.isEmpty())
        return;
    dtsDetail.remove();
}

// The base checks run first, and nothing is totalled when they fail. Without lines there is
// nothing to compare or add up, and the record is left as it is.
bool TfrmKHSaleChance::CheckInput()
{
    if (!TfrmRootClientSet::CheckInput())
        return false;
    if (!dtsDetail.isActive() || dtsDetail.isEmpty())
        return true;
    // Settles an edit still open on the current line before the loop moves the cursor, so the last
    // typed value is part of the total.
    dtsDetail.checkBrowseMode();
    QStringList goods;
    double diff = 0;
    for (int row = 0; row < dtsDetail.recordCount(); ++row) {
        dtsDetail.setRecNo(row);
        const QString goodsNo = dtsDetail.value(QStringLiteral("GoodsNo")).toString();
        // A line without goods is neither compared nor counted: two such lines are no duplicate,
        // and their difference stays out of the total.
        if (goodsNo.isEmpty())
            continue;
        if (goods.contains(goodsNo)) {
            ShowInfo(TranslatePieces({QStringLiteral("【"), QStringLiteral("该商品"), QStringLiteral("】"), QStringLiteral("已存在")}));
            return false;
        }
        goods << goodsNo;
        diff += dtsDetail.value(QStringLiteral("DiffAmount")).toDouble();
    }
    // The record's difference is the sum over its lines: 30 and -5 give 25. It is set during the
    // check so that it is already in the record when that is stored.
    dtsBaseInfo.edit();
    dtsBaseInfo.setValue(QStringLiteral("DiffAmount"), diff);
    return true;
}

// Collects the rows in grid order, each with its goods number, its eight figures and its memo.
// Lines that never opened are left alone, as an empty list would stand for an opportunity without
// lines.
void TfrmKHSaleChance::SaveDetails()
{
    if (!dtsDetail.isActive())
        return;
    dtsDetail.checkBrowseMode();
    QList<SaleChanceLineRow> rows;
    for (int row = 0; row < dtsDetail.recordCount(); ++row) {
        dtsDetail.setRecNo(row);
        rows.append({dtsDetail.value(QStringLiteral("GoodsNo")).toString(), lineOf(dtsDetail),
                     dtsDetail.value(QStringLiteral("Memo")).toString()});
    }
    // The key comes from the record and not from strKeyValue, since a new record receives its key
    // only while it is being saved.
    SaveSaleChanceLines(connection(), dtsBaseInfo.value(strTableKey).toString(), rows);
}

} // namespace lumora::crm
