/*
 * Shows goods with their prices in an editable report grid and saves the edits to JBGoods in one
 * batch. The constructor adapts the report window by hiding unneeded buttons, turning tbC into the
 * save button and adding two search fields; IniForm then unlocks the grid. Saving first takes over
 * pending input, then drops unusable new rows, and writes the rest.
 */
#include "masterdata/goods/SetGoodsPrice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "framework/messagebox/MessageBox.h"
#include "framework/translation/Translate.h"
#include "platform/db/DbError.h"
#include "platform/grid/DataSetModel.h"

namespace lumora::masterdata {

namespace {

// Creates the edit and attaches its search condition, a text contained in the given column. The
// caller still has to put it into the layout.
QLineEdit* simpleEdit(QWidget* panel, const char* name, const char* column, const char* caption)
{
    auto* edit = new QLineEdit(panel);
    edit->setObjectName(QLatin1String(name));
    reports::SetPanelCondition(edit, QLatin1String(column), QString::fromUtf8(caption), reports::TagTextContains);
    return edit;
}

} // namespace

TfrmSetGoodsPrice::TfrmSetGoodsPrice(const forms::FormContext& context, QWidget* parent)
    : TfrmRootReport(context, parent)
{
    setObjectName(QStringLiteral("frmSetGoodsPrice"));
    setWindowTitle(QString::fromUtf8("设置商品价格"));
    strMDataSQL = QStringLiteral("SqlSetGoodsPrice");
    tbC->setText(QString::fromUtf8("保 存"));
    tbC->show();
    for (QToolButton* hidden : {suitbAdd, bbtAA, bbtBB, bbtCC, suitbPrint, suitbExcel})
        hidden->hide();
    pnlQueryExplain->hide();
    suiEdtCode = simpleEdit(pnlSimpleQuery, "suiEdtCode", "GoodsCode", "商品编号");
    suiEdtName = simpleEdit(pnlSimpleQuery, "suiEdtName", "GoodsName", "商品名称");
    // The cast relies on the panel of the base window having a horizontal layout. Positions 0 to 3
    // put each label before its edit and both pairs ahead of what the layout already holds.
    auto* simple = static_cast<QHBoxLayout*>(pnlSimpleQuery->layout());
    simple->insertWidget(0, new QLabel(QString::fromUtf8("商品编号"), pnlSimpleQuery));
    simple->insertWidget(1, suiEdtCode);
    simple->insertWidget(2, new QLabel(QString::fromUtf8("商品名称"), pnlSimpleQuery));
    simple->insertWidget(3, suiEdtName);
    connect(tbC, &QToolButton::clicked, this, &TfrmSetGoodsPrice::tbCClick);
    connect(suiEdtCode, &QLineEdit::returnPressed, this, &TfrmSetGoodsPrice::suiBtQueryClick);
    connect(suiEdtName, &QLineEdit::returnPressed, this, &TfrmSetGoodsPrice::suiBtQueryClick);
}

void TfrmSetGoodsPrice::IniForm()
{
    TfrmRootReport::IniForm();
    dbgReportModel->setReadOnly(false);
}

void TfrmSetGoodsPrice::tbCClick()
{
    // Takes over a value still being typed, which would otherwise miss the save.
    commitPendingInput();
    if (!dtsReport.isActive())
        return;
    try {
        dtsReport.checkBrowseMode();
        // Rows appended without a goods key or code cannot be goods: they are dropped, not saved.
        dtsReport.setFilter(QString());
        // Runs backwards because a removal shifts the rows behind it. With five rows, removing
        // position 3 moves the row at 4 to 3, which has already been checked, and the loop goes on
        // with 2.
        for (int position = dtsReport.recordCount() - 1; position >= 0; --position) {
            // Rows that came from the database are left alone; only rows added in the grid can be
            // dropped.
            if (dtsReport.rowStatusAt(position) != data::RowStatus::Inserted)
                continue;
            dtsReport.setRecNo(position);
            if (dtsReport.value(QStringLiteral("GoodsNo")).toString().isEmpty()
                || dtsReport.value(QStringLiteral("GoodsCode")).toString().isEmpty())
                dtsReport.remove();
        }
        // This filter stays on after the save, which is why the next save clears it before walking
        // through the rows.
        dtsReport.setFilter(QStringLiteral("GoodsNo<>Null And GoodsCode<>Null"));
        // GoodsNo is the key by which the changed rows are matched to the table.
        dtsReport.applyBatch(connection(), QStringLiteral("JBGoods"), {QStringLiteral("GoodsNo")});
    } catch (const std::exception& error) {
        // Database errors carry their own text; any other exception shows its what(). The change
        // is not announced in either case.
        const auto* dbError = dynamic_cast<const db::DbException*>(&error);
        ShowInfo(Translate("保存失败"), dbError ? dbError->errorText() : QString::fromUtf8(error.what()));
        return;
    }
    ShowInfoBrief(Translate("保存成功"));
    AnnounceChange(QStringLiteral("JBGoods"));
}

} // namespace lumora::masterdata
