/*
 * Edits the component lines of one product's bill in a data set shown by a grid, and writes them
 * back in one step when the user confirms. The caller sets the product's key and texts before
 * IniForm runs, since the labels and the query read them there. Goods reach the lines through a
 * double-click that opens the picker, whose choice comes back to WMSelectGoods, or through a text
 * lookup; both end in AddBomComponent. Whatever is still being typed is posted before lines are
 * added or saved, so those steps work on complete lines.
 */
#include "stock/production/bom/TfrmSetBom.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "documents/state/DocumentState.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/translation/Translate.h"
#include "masterdata/goods/BomLineEditor.h"
#include "masterdata/pickers/TfrmSelectGoods.h"
#include "platform/db/DbError.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"
#include "stock/production/bom/BomStructure.h"

namespace lumora::stock::production {

TfrmSetBom::TfrmSetBom(const forms::FormContext& context, QWidget* parent)
    : TfrmRootDialog(context, parent)
{
    setObjectName(QStringLiteral("frmSetBom"));
    setWindowTitle(QString::fromUtf8("物料维护"));
    resize(520, 360);
    auto* layout = new QVBoxLayout(this);
    auto* product = new QFormLayout;
    const auto label = [&](const char* name, const char* caption) {
        auto* value = new QLabel(this);
        value->setObjectName(QLatin1String(name));
        product->addRow(new QLabel(QString::fromUtf8(caption), this), value);
        return value;
    };
    lblSCode = label("lblSCode", "编号：");
    lblSName = label("lblSName", "名称：");
    lblSModel = label("lblSModel", "规格：");
    layout->addLayout(product);

    dtsGoodsCombine.setObjectName(QStringLiteral("dtsGoodsCombine"));
    m_model = new grid::DataSetModel(&dtsGoodsCombine, this);
    m_model->setColumns({metadata::MakeColumn(QStringLiteral("GoodsCode"), Translate("商品代码"), 80, true, true),
                         metadata::MakeColumn(QStringLiteral("GoodsName"), Translate("商品名称"), 110, true, true),
                         metadata::MakeColumn(QStringLiteral("Model"), Translate("规格"), 50, true, true),
                         metadata::MakeColumn(QStringLiteral("BaseUnit"), Translate("基本单位"), 48, true, true),
                         metadata::MakeColumn(QStringLiteral("Quantity"), Translate("数量"), 50),
                         metadata::MakeColumn(QStringLiteral("LoseRate"), Translate("损耗率(%)"), 58)});
    dbgGoodsCombine = new grid::DataGridView(this);
    dbgGoodsCombine->setObjectName(QStringLiteral("dbgGoodsCombine"));
    dbgGoodsCombine->setDataSetModel(m_model);
    // Item views receive mouse events on their viewport, so a filter on the grid itself would miss
    // the double-clicks.
    dbgGoodsCombine->viewport()->installEventFilter(this);
    N1 = new QAction(QString::fromUtf8("删除行"), dbgGoodsCombine);
    N1->setObjectName(QStringLiteral("N1"));
    dbgGoodsCombine->addAction(N1);
    // With this policy Qt builds the right-click menu from the grid's own actions, so N1 needs no
    // menu code.
    dbgGoodsCombine->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(dbgGoodsCombine, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    suiButton1 = new QPushButton(QString::fromUtf8("确定"), this);
    suiButton1->setObjectName(QStringLiteral("suiButton1"));
    suiButton2 = new QPushButton(QString::fromUtf8("取消"), this);
    suiButton2->setObjectName(QStringLiteral("suiButton2"));
    buttons->addWidget(suiButton1);
    buttons->addWidget(suiButton2);
    layout->addLayout(buttons);

    connect(N1, &QAction::triggered, this, &TfrmSetBom::N1Click);
    connect(suiButton1, &QPushButton::clicked, this, &TfrmSetBom::suiButton1Click);
    connect(suiButton2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSetBom::IniForm()
{
    TfrmRootDialog::IniForm();
    // Stays false when the dialog is cancelled; only a successful save in suiButton1Click sets it.
    blnOK = false;
    lblSCode->setText(strGoodsCode);
    lblSName->setText(strGoodsName);
    lblSModel->setText(strGoodsModel);
    LoadBomLines();
}

// The left join keeps a line whose goods record is missing, with its code, name, unit and model
// empty. Lines come back in the order of the component key, not in the order they were entered.
void TfrmSetBom::LoadBomLines()
{
    try {
        dtsGoodsCombine.open(connection(),
                             QStringLiteral("SELECT a.GoodsNo, a.CGoodsNo, a.Quantity, a.LoseRate, c.GoodsCode, c.GoodsName, c.BaseUnit, c.Model "
                                            "FROM JBGoodsCombine a LEFT JOIN JBGoods c ON a.CGoodsNo=c.GoodsNo WHERE a.GoodsNo=? "
                                            "ORDER BY a.CGoodsNo"),
                             {strGoodsNo});
    } catch (const db::DbException& error) {
        ShowError(Translate("打开数据") + Translate("失败"), error.errorText());
    }
}

void TfrmSetBom::postLine()
{
    // Committing the open cell can itself change the data set's state, so the state is read only
    // afterwards.
    dbgGoodsCombine->commitEditor();
    const data::DataSetState state = dtsGoodsCombine.state();
    if (state == data::DataSetState::Edit || state == data::DataSetState::Insert)
        dtsGoodsCombine.post();
}

int TfrmSetBom::AddBomComponent(const QString& goodsNo)
{
    // A line still being typed has to be in the data set first, or the checks for a blank line and
    // for duplicates would run without it.
    postLine();
    masterdata::BomLineEditor editor(dtsGoodsCombine, {QVariant(), Translate("！")});
    const masterdata::BomLinePick pick = editor.add(connection(), strGoodsNo, goodsNo);
    if (!pick.refusal.isEmpty())
        ShowInfo(pick.refusal);
    return 0;
}

// Both lookups need an exact match, and the name goes first: a text that is one goods' name and
// another's code picks the goods with that name. Among several of the same name the lowest code
// wins. An empty text skips the lookup and goes straight to the picker.
void TfrmSetBom::FindBomComponent(const QString& text)
{
    if (!text.isEmpty()) {
        for (const char* field : {"GoodsName", "GoodsCode"}) {
            // The field name comes from the two literals above and the typed text is bound as a
            // parameter. A Null StopFlag counts as not stopped.
            const QVariant key = connection().scalar(
                QStringLiteral("SELECT GoodsNo FROM JBGoods WHERE COALESCE(StopFlag,0)=0 AND CombineFlag=1 AND %1=? ORDER BY GoodsCode")
                    .arg(QLatin1String(field)),
                {text});
            if (key.isValid()) {
                AddBomComponent(key.toString());
                return;
            }
        }
    }
    masterdata::TfrmSelectGoods picker(context(), this, this);
    picker.strCodeFieldValue = text;
    picker.strNameFieldValue = text;
    // Keeps the picker to the same CombineFlag restriction as the direct lookup.
    picker.strWhereSelect = QStringLiteral(" CombineFlag=1 ");
    picker.exec();
}

void TfrmSetBom::WMSelectGoods(const QString& goodsNo, int batchFlag)
{
    AddBomComponent(goodsNo);
    // recNo counts from 0. With three lines, position 1 moves on to 2, while position 2 is the
    // last and gets a new blank line, which the next chosen goods fills.
    if (batchFlag == masterdata::kGoodsMoreFollow) {
        // The next goods chosen fills the next line, a new one at the end.
        if (dtsGoodsCombine.recNo() < dtsGoodsCombine.recordCount() - 1)
            dtsGoodsCombine.next();
        else
            dtsGoodsCombine.append();
    } else {
        dbgGoodsCombine->setFocus();
    }
}

// A negative column stands for a double-click beside the cells, which opens the picker just as the
// code column does.
void TfrmSetBom::dbgGoodsCombineDblClick(int column)
{
    if (column < 0 || column == m_model->columnOfField(QStringLiteral("GoodsCode")))
        FindBomComponent(QString());
}

bool TfrmSetBom::eventFilter(QObject* watched, QEvent* event)
{
    // The grid pointer is null until the constructor creates the grid, so it is tested before
    // viewport() is called.
    if (dbgGoodsCombine && watched == dbgGoodsCombine->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const QModelIndex index = dbgGoodsCombine->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        const int column = index.isValid() ? index.column() : -1;
        if (column < 0 || column == m_model->columnOfField(QStringLiteral("GoodsCode"))) {
            dbgGoodsCombineDblClick(column);
            // Consuming the event keeps the grid from also acting on the double-click. On other
            // columns it passes through, so the grid handles it as usual.
            return true;
        }
    }
    return TfrmRootDialog::eventFilter(watched, event);
}

// Does nothing without a current line in both the data set and the grid. The stored bill follows
// only when SaveBomLines replaces it.
void TfrmSetBom::N1Click()
{
    if (!dtsGoodsCombine.isActive() || dtsGoodsCombine.isEmpty() || dtsGoodsCombine.recNo() < 0)
        return;
    if (!dbgGoodsCombine->currentIndex().isValid())
        return;
    dtsGoodsCombine.remove();
}

bool TfrmSetBom::SaveBomLines()
{
    postLine();
    // Collected after postLine, so a quantity still open in a cell is included.
    const QList<masterdata::BomComponent> components = masterdata::BomLineEditor(dtsGoodsCombine, {}).components();
    // Each way out below has to enable the controls again, or the grid would stay cut off from the
    // data set.
    dtsGoodsCombine.disableControls();
    try {
        ReplaceBomComponents(connection(), strGoodsNo, components);
    } catch (const documents::DocumentRefused& refused) {
        // Enabled before the message opens, so the grid is live again while the user reads it.
        dtsGoodsCombine.enableControls();
        ShowInfo(Translate(refused.text()));
        return false;
    } catch (const db::DbException& error) {
        dtsGoodsCombine.enableControls();
        ShowError(Translate("保存失败"), error.errorText());
        return false;
    }
    dtsGoodsCombine.enableControls();
    return true;
}

// After a refusal or an error the dialog stays open with the lines as typed, so the user can
// correct them and confirm again.
void TfrmSetBom::suiButton1Click()
{
    if (!SaveBomLines())
        return;
    blnOK = true;
    accept();
}

} // namespace lumora::stock::production
