/*
 * Lists a partner's documents that still have an open amount and copies the chosen rows into the
 * caller's dataset. The caller sets PartnerNo, strWhere and dtsReturn first, since IniForm builds
 * the first list from them. IniForm also fetches the module statement into MainSQL; the plain and
 * the advanced query each put a new condition behind it and reopen the list through openList.
 * Selecting appends to dtsReturn and closes the dialog, while leaving by the exit button appends
 * nothing.
 */
#include "trade/payments/TfrmSelectPayDetail.h"

#include <QAbstractItemView>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/forms/TextFit.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/ConditionBuilder.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/metadata/TfrmSetColumns.h"
#include "framework/translation/Translate.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"
#include "trade/payments/PaymentService.h"

namespace lumora::trade {

namespace {

// The button belongs to the parent widget, which deletes it; the layout merely places it.
QPushButton* button(QWidget* parent, QLayout* layout, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    layout->addWidget(b);
    return b;
}

} // namespace

TfrmSelectPayDetail::TfrmSelectPayDetail(const PaymentKind& kind, const forms::FormContext& context, QWidget* parent)
    : TfrmRootDialog(context, parent)
    , m_kind(kind)
{
    // Drops the first letter of the class name, so TfrmSelectPayDetail gives the object name
    // frmSelectPayDetail.
    setObjectName(kind.dialogClass.mid(1));
    setWindowTitle(kind.dialogCaption);
    resize(760, 460);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    layout->addLayout(bar);
    bar->addWidget(new QLabel(QStringLiteral("开始日期"), this));
    edtBeginDate = new QLineEdit(this);
    edtBeginDate->setObjectName(QStringLiteral("edtBeginDate"));
    bar->addWidget(edtBeginDate);
    bar->addWidget(new QLabel(QStringLiteral("结束日期"), this));
    edtEndDate = new QLineEdit(this);
    edtEndDate->setObjectName(QStringLiteral("edtEndDate"));
    bar->addWidget(edtEndDate);
    for (QLineEdit* date : {edtBeginDate, edtEndDate})
        forms::FitWidthTo(date, QStringLiteral("0000-00-00"));
    bar->addWidget(new QLabel(QStringLiteral("单据编号"), this));
    edtOrderNo = new QLineEdit(this);
    edtOrderNo->setObjectName(QStringLiteral("edtOrderNo"));
    bar->addWidget(edtOrderNo);
    btQuery = button(this, bar, "btQuery", kind.side->sales() ? QStringLiteral("查找") : QStringLiteral("查询"));
    suiButton3 = button(this, bar, "suiButton3", QStringLiteral("高级查询"));
    btnExport = button(this, bar, "btnExport", QStringLiteral("导出"));
    btSelect = button(this, bar, "btSelect", QStringLiteral("选择"));
    btExit = button(this, bar, "btExit", QStringLiteral("退出"));

    // The model reads dtsMain directly, so reopening that dataset changes the list; it is
    // read-only because the rows are there to be picked, not edited.
    m_model = new grid::DataSetModel(&dtsMain, this);
    m_model->setReadOnly(true);
    dbgMain = new grid::DataGridView(this);
    dbgMain->setObjectName(QStringLiteral("dbgMain"));
    dbgMain->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgMain->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dbgMain->setDataSetModel(m_model);
    // With this policy the grid's own actions, added below, form its context menu.
    dbgMain->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* saveLayout = new QAction(QStringLiteral("保存界面"), dbgMain);
    saveLayout->setObjectName(QStringLiteral("N1"));
    dbgMain->addAction(saveLayout);
    auto* columns = new QAction(kind.side->sales() ? QStringLiteral("修改模块列设置") : QStringLiteral("修改模块列"), dbgMain);
    columns->setObjectName(QStringLiteral("N2"));
    dbgMain->addAction(columns);
    layout->addWidget(dbgMain);

    connect(btQuery, &QPushButton::clicked, this, &TfrmSelectPayDetail::btQueryClick);
    connect(suiButton3, &QPushButton::clicked, this, &TfrmSelectPayDetail::suiButton3Click);
    connect(btnExport, &QPushButton::clicked, this, &TfrmSelectPayDetail::btnExportClick);
    connect(btSelect, &QPushButton::clicked, this, &TfrmSelectPayDetail::btSelectClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    // A double click takes the whole current selection, just as the select button does.
    connect(dbgMain, &QAbstractItemView::doubleClicked, this, &TfrmSelectPayDetail::btSelectClick);
    connect(saveLayout, &QAction::triggered, this, &TfrmSelectPayDetail::N1Click);
    connect(columns, &QAction::triggered, this, &TfrmSelectPayDetail::N2Click);
}

void TfrmSelectPayDetail::IniForm()
{
    TfrmRootDialog::IniForm();
    MainSQL = metadata::OpenModuleSql(connection(), m_kind.dialogDataNo);
    // Without a module statement the dialog stays open with no list; both queries test MainSQL
    // again for that reason.
    if (MainSQL.isEmpty())
        return;
    const QDate today = QDate::currentDate();
    // The first list reaches back fifteen days: opened on the 20th, it starts at the 5th.
    strBeginDate = today.addDays(-15).toString(QStringLiteral("yyyy-MM-dd"));
    strEndDate = today.toString(QStringLiteral("yyyy-MM-dd"));
    edtBeginDate->setText(strBeginDate);
    edtEndDate->setText(strEndDate);
    initDbGrid(dbgMain, m_kind.dialogDataNo);
    openList(MainSQL + QStringLiteral(" where ") + OutstandingCondition(m_kind, strWhere, PartnerNo, strBeginDate, strEndDate));
}

// The one way by which the list is opened, for the first list and for both queries.
void TfrmSelectPayDetail::openList(const QString& sql)
{
    try {
        dtsMain.open(connection(), sql);
    } catch (const std::exception&) {
        // Closing leaves the dataset inactive after a failure, which btSelectClick tests before it
        // reads any row.
        dtsMain.close();
        ShowError(Translate("SQL语句存在语法错误"));
        return;
    }
    // The kinds of the documents are shown in the operator's language.
    const int kind = dtsMain.fieldIndex(QStringLiteral("CollateType"));
    if (kind < 0)
        return;
    for (int row = 0; row < dtsMain.recordCount(); ++row) {
        // setValue writes to the current record, so the cursor has to be moved to the row first.
        dtsMain.setRecNo(row);
        dtsMain.setValue(QStringLiteral("CollateType"), Translate(dtsMain.value(QStringLiteral("CollateType")).toString()));
    }
    // Ends the edit of the last translated row before the cursor goes back to the top.
    dtsMain.checkBrowseMode();
    if (!dtsMain.isEmpty())
        dtsMain.first();
}

// Both dates are checked before either is stored, so a wrong entry leaves the former pair and the
// list as they were. The check also keeps OutstandingCondition from throwing on text that is no
// date.
void TfrmSelectPayDetail::btQueryClick()
{
    for (const auto& [edit, word] : {std::pair{edtBeginDate, "开始日期"}, std::pair{edtEndDate, "结束日期"}}) {
        if (!metadata::cond::isDateText(edit->text().trimmed())) {
            ShowInfo(TranslatePieces({QStringLiteral("请选择"), QStringLiteral("【"), QString::fromUtf8(word), QStringLiteral("】")}));
            return;
        }
    }
    strBeginDate = edtBeginDate->text().trimmed();
    strEndDate = edtEndDate->text().trimmed();
    if (MainSQL.isEmpty())
        return;
    openList(MainSQL + QStringLiteral(" where ")
             + OutstandingCondition(m_kind, strWhere, PartnerNo, strBeginDate, strEndDate, edtOrderNo->text().trimmed()));
}

void TfrmSelectPayDetail::suiButton3Click()
{
    QString condition;
    QString explanation;
    // The filter dialog is not shown without a statement, and a cancelled or blank filter keeps
    // the present list.
    if (MainSQL.isEmpty() || !ShowFilterDialog(condition, explanation) || condition.trimmed().isEmpty())
        return;
    // The caller's condition and the partner still apply here, but the dates and the number do
    // not. An empty strWhere becomes a true condition, so that the next part can be joined with
    // AND.
    QString where = strWhere.trimmed().isEmpty() ? QStringLiteral(" 1=1 ") : strWhere;
    if (!PartnerNo.isEmpty())
        where += QStringLiteral(" AND ") + metadata::cond::textCompare(m_kind.side->partnerColumn, metadata::Compare::Equal, PartnerNo);
    openList(MainSQL + QStringLiteral("\r\n where ") + where + QStringLiteral(" And ") + condition);
    // The edits are emptied because they no longer describe the list; the next plain query needs
    // both dates entered again.
    edtBeginDate->clear();
    edtEndDate->clear();
    edtOrderNo->clear();
}

void TfrmSelectPayDetail::btnExportClick()
{
    ExportGrid(dbgMain, windowTitle());
}

// Accepts even when no row is selected; the caller then finds its dataset unchanged.
void TfrmSelectPayDetail::btSelectClick()
{
    // The rows come in list order, not in the order they were clicked, so the payment lines follow
    // the list. The row numbers refer to dtsMain as it stands now.
    if (dtsReturn && dtsMain.isActive())
        AppendOutstandingRows(dtsMain, dbgMain->selectedRowsInListOrder(), *dtsReturn);
    accept();
}

void TfrmSelectPayDetail::N1Click()
{
    // Saved under the same data number that IniForm passes to initDbGrid.
    SaveGridLayout(dbgMain, m_kind.dialogDataNo);
}

void TfrmSelectPayDetail::N2Click()
{
    if (!context().SessionUser.isSystemAdmin) {
        ShowInfo(Translate("对不起，只有系统管理员有该权限！"));
        return;
    }
    metadata::TfrmSetColumns settings(context(), this);
    settings.strIniDataNo = m_kind.dialogDataNo;
    settings.exec();
    // The columns are set up in IniForm, so the grid that is open keeps its old ones.
    if (settings.blnSave)
        ShowInfo(Translate("模块列已保存，重新打开此窗体可改变列设置"));
}

// Fixes the kind to the customer's, so the dialog can be created from the context and parent
// alone.
TfrmSelectReciveDetail::TfrmSelectReciveDetail(const forms::FormContext& context, QWidget* parent)
    : TfrmSelectPayDetail(CustomerReceipt(), context, parent)
{
}

} // namespace lumora::trade
