#include "reports/base/TfrmRootReport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "framework/messagebox/MessageBox.h"
#include "framework/metadata/ConditionBuilder.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/translation/Translate.h"
#include "platform/dataset/DataSetHelpers.h"
#include "platform/db/DbError.h"

namespace lumora::reports {

namespace {

QToolButton* toolButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    return button;
}

const QString kAll = QStringLiteral(" 1=1 ");

} // namespace

TfrmRootReport::TfrmRootReport(const forms::FormContext& context, QWidget* parent)
    : TfrmRootMDI(context, parent)
{
    auto* tools = new QHBoxLayout;
    tbC = toolButton(this, "tbC", QString());
    tbC->hide();
    bbtAA = toolButton(this, "bbtAA", QString());
    bbtBB = toolButton(this, "bbtBB", QString());
    bbtCC = toolButton(this, "bbtCC", QString());
    suitbPrint = toolButton(this, "suitbPrint", QString::fromUtf8("打印"));
    suitbExcel = toolButton(this, "suitbExcel", QString::fromUtf8("导出"));
    for (QToolButton* b : {tbC, bbtAA, bbtBB, bbtCC, suitbPrint, suitbExcel})
        tools->addWidget(b);
    tools->addStretch();

    pnlSimpleQuery = new QWidget(this);
    pnlSimpleQuery->setObjectName(QStringLiteral("pnlSimpleQuery"));
    auto* simple = new QHBoxLayout(pnlSimpleQuery);
    simple->setContentsMargins(0, 0, 0, 0);
    suiBtQuery = new QPushButton(QString::fromUtf8("查询"), pnlSimpleQuery);
    suiBtQuery->setObjectName(QStringLiteral("suiBtQuery"));
    simple->addStretch();
    simple->addWidget(suiBtQuery);

    pnlQueryExplain = new QWidget(this);
    pnlQueryExplain->setObjectName(QStringLiteral("pnlQueryExplain"));
    auto* explain = new QHBoxLayout(pnlQueryExplain);
    explain->setContentsMargins(0, 0, 0, 0);
    lblExplain = new QLabel(pnlQueryExplain);
    lblExplain->setObjectName(QStringLiteral("lblExplain"));
    explain->addWidget(lblExplain);

    dbgReport = new grid::DataGridView(this);
    dbgReport->setObjectName(QStringLiteral("dbgReport"));
    dbgReportModel = new grid::DataSetModel(&dtsReport, this);
    dbgReportModel->setReadOnly(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(pnlSimpleQuery);
    layout->addWidget(pnlQueryExplain);
    layout->addWidget(dbgReport, 1);

    frDBDataSet1 = &dtsReport;
    printGrid = dbgReport;
    connect(suiBtQuery, &QPushButton::clicked, this, &TfrmRootReport::suiBtQueryClick);
    connect(dbgReport, &QAbstractItemView::doubleClicked, this, [this] { dbgReportDblClick(); });
    connect(suitbPrint, &QToolButton::clicked, this, [this] {
        if (Tag(bPrint) == 1)
            PrintDefault();
    });
    connect(suitbExcel, &QToolButton::clicked, this, [this] {
        if (Tag(bExcel) == 1)
            ExportGrid(dbgReport, strModuleCName.isEmpty() ? windowTitle() : strModuleCName);
    });
}

void TfrmRootReport::IniForm()
{
    TfrmRootMDI::IniForm();
    bbtAA->setVisible(intViewFormType >= 1);
    bbtBB->setVisible(intViewFormType >= 2);
    bbtCC->setVisible(intViewFormType >= 3);
    if (strFixQueryStr.trimmed().isEmpty())
        strFixQueryStr = kAll;
    if (strQuerystr.trimmed().isEmpty())
        strQuerystr = kAll;
    strReportSQL = metadata::OpenModuleSql(connection(), strMDataSQL);
    strMTableName = data::ExtractTableName(strReportSQL);
    dbgReport->setDataSetModel(dbgReportModel);
    QueryData();
    lblExplain->setText(strQueryExplain);
    initDbGrid(dbgReport, strMDataSQL);
    if (!slstSumFields.isEmpty()) {
        QList<grid::ColumnSpec> columns = dbgReportModel->columns();
        for (grid::ColumnSpec& column : columns) {
            if (slstSumFields.contains(column.fieldName, Qt::CaseInsensitive))
                column.footer = grid::FooterKind::Sum;
        }
        if (!columns.isEmpty() && columns.first().footer == grid::FooterKind::None)
            columns.first().footer = grid::FooterKind::Label;
        dbgReportModel->setColumns(columns);
        dbgReportModel->setFooterLabel(Translate(QString::fromUtf8("合计")));
        dbgReport->applyColumnLayout();
    }
    dbgReport->setFooterVisible(!slstSumFields.isEmpty());
    BuildPrintMenu();
}

QString TfrmRootReport::QuerySql() const
{
    QString sql = strReportSQL;
    const qsizetype at = sql.indexOf(QLatin1String("%s"));
    if (at >= 0)
        sql.replace(at, 2, QStringLiteral("(") + strFixQueryStr + QStringLiteral(") And (") + strQuerystr + QStringLiteral(")"));
    return sql;
}

void TfrmRootReport::QueryData()
{
    if (strReportSQL.isEmpty())
        return;
    try {
        data::ReopenDataSet(connection(), dtsReport, QuerySql());
    } catch (const db::DbException& error) {
        ShowError(Translate(QString::fromUtf8("SQL语句存在语法错误")), QString::fromUtf8(error.what()));
    }
}

QString TfrmRootReport::SimpleQueryCondition() const
{
    QString condition = kAll;
    for (const QLineEdit* edit : pnlSimpleQuery->findChildren<QLineEdit*>()) {
        const QString value = edit->text().trimmed();
        const QString column = edit->toolTip();
        if (value.isEmpty() || column.isEmpty())
            continue;
        const bool contains = edit->property("Tag").toInt() == 23;
        condition += QStringLiteral(" and ")
            + (contains ? metadata::cond::textLike(column, metadata::TextMatch::Contains, value)
                        : metadata::cond::textCompare(column, metadata::Compare::Equal, value));
    }
    return condition;
}

void TfrmRootReport::suiBtQueryClick()
{
    try {
        strQuerystr = SimpleQueryCondition();
    } catch (const metadata::ConditionError& error) {
        ShowError(Translate(error.message()));
        return;
    }
    QueryData();
}

} // namespace lumora::reports
