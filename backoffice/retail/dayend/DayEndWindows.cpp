/*
 * Two dialogs over RetailDayEnd. The first runs the settlement or the check and reports the
 * outcome in message boxes; when the check finds stock that would go negative, it opens the
 * second, a read-only grid of those goods that can be exported. The grid's columns come from
 * module metadata and its rows from the same SQL the check tests with.
 */
#include "backoffice/retail/dayend/DayEndWindows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "backoffice/retail/dayend/RetailDayEnd.h"
#include "framework/export/ExportToExcel.h"
#include "framework/export/GridExportSource.h"
#include "framework/forms/NamedWidgets.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/translation/Translate.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"

namespace lumora::retail {

TfrmQTDaySale_Total::TfrmQTDaySale_Total(const forms::FormContext& context, QWidget* parent)
    : TfrmRootDialog(context, parent)
{
    setObjectName(QStringLiteral("frmQTDaySale_Total"));
    setWindowTitle(QString::fromUtf8("零售数据日结"));
    suiButton1 = forms::NamedButton(this, "suiButton1", "零售数据日结");
    suiButton2 = forms::NamedButton(this, "suiButton2", "检查零售数据");
    pgbBackup = new QProgressBar(this);
    pgbBackup->setObjectName(QStringLiteral("pgbBackup"));
    // The settlement reports percentages, so its values go to the bar unscaled.
    pgbBackup->setRange(0, 100);
    pgbBackup->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Translate("说明") + QStringLiteral(":"), this));
    const char* const notes[] = {"零售日结是对前台的销售数据汇总。冲减零售仓库的库存。日结后生成销售订单、销售退回单、销售出库单、收款单。",
                                 "一天内可做多次日结，也可几天进行一次日结。建议每天日结。",
                                 "在零售日结前建议先检查零售数据以确定零售数据的正确，再日结。"};
    for (int i = 0; i < 3; ++i) {
        auto* note = new QLabel(QString::number(i + 1) + QStringLiteral(". ") + Translate(notes[i]), this);
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    layout->addWidget(pgbBackup);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(suiButton1);
    buttons->addWidget(suiButton2);
    layout->addLayout(buttons);
    connect(suiButton1, &QPushButton::clicked, this, &TfrmQTDaySale_Total::suiButton1Click);
    connect(suiButton2, &QPushButton::clicked, this, &TfrmQTDaySale_Total::suiButton2Click);
}

// Settle reports refusals and failures through result.message, so the same box at the end serves
// success, nothing to settle and failure.
void TfrmQTDaySale_Total::suiButton1Click()
{
    pgbBackup->show();
    const DayEndResult result = RetailDayEnd(connection(), context().AccountOptions, context().SessionUser.UserName).Settle([this](int percent) {
        pgbBackup->setValue(percent);
    });
    pgbBackup->hide();
    // Open ticket views and the document lists show the settlement.
    if (result.settled)
        for (const char* table : {"QTSaleORder", "CKXSCheck", "XSReceive"})
            AnnounceChange(QLatin1String(table));
    ShowInfo(result.message);
}

// Runs the check alone: it only reads, so the tickets stay pending and can be settled afterwards
// whatever it finds.
void TfrmQTDaySale_Total::suiButton2Click()
{
    pgbBackup->setValue(10);
    pgbBackup->show();
    const DayEndCheck check = RetailDayEnd(connection(), context().AccountOptions, context().SessionUser.UserName).Check();
    if (check.nothingPending) {
        pgbBackup->hide();
        ShowInfo(Translate("没有汇总的零售数据") + QStringLiteral("。"));
        return;
    }
    // One box per finding. The stock finding is added last by Check, so its box comes right before
    // the list of goods.
    for (const QString& finding : check.findings)
        ShowInfo(finding);
    if (check.negativeStock) {
        TfrmQTSaleCheck list(context(), this);
        // Modal: the closing message waits until the list is closed.
        list.exec();
    }
    pgbBackup->setValue(100);
    ShowInfo(JoinPhrases({Translate("数据检查"), Translate("完毕")}) + Translate("！"));
    pgbBackup->hide();
}

TfrmQTSaleCheck::TfrmQTSaleCheck(const forms::FormContext& context, QWidget* parent)
    : TfrmRootDialog(context, parent)
{
    setObjectName(QStringLiteral("frmQTSaleCheck"));
    setWindowTitle(QString::fromUtf8("零售数据检查"));
    DBGridEh1 = new grid::DataGridView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // The model is bound to the data set while that is still closed; IniForm opens it and supplies
    // the columns.
    m_model = new grid::DataSetModel(&dtsQTSaleCheck, this);
    m_model->setReadOnly(true);
    suiButton1 = forms::NamedButton(this, "suiButton1", "导 出");
    suiButton2 = forms::NamedButton(this, "suiButton2", "退 出");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(suiButton1);
    buttons->addWidget(suiButton2);
    layout->addLayout(buttons);
    connect(suiButton1, &QPushButton::clicked, this, &TfrmQTSaleCheck::suiButton1Click);
    connect(suiButton2, &QPushButton::clicked, this, &QWidget::close);
}

void TfrmQTSaleCheck::IniForm()
{
    // Check wraps this same query, so the list shows the rows that raised its finding, unless the
    // stock has changed in between.
    dtsQTSaleCheck.open(connection(), RetailDayEnd::NegativeStockSql());
    QList<grid::ColumnSpec> columns;
    for (const metadata::ModuleColumn& column : metadata::ModuleGridColumns(connection(), QStringLiteral("SQLQTSaleCheck")))
        columns << column.columnSpec;
    // The columns are set before the grid gets the model, so the grid starts with the complete
    // layout.
    m_model->setColumns(columns);
    DBGridEh1->setDataSetModel(m_model);
}

void TfrmQTSaleCheck::suiButton1Click()
{
    // Without a dialog service in the context the button does nothing.
    if (context().dialogs)
        gridexport::ExportGridAsk(*context().dialogs, this, gridexport::GridExportSource(*m_model), Translate("导出数据"));
}

} // namespace lumora::retail
