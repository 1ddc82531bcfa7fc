#pragma once

#include <QString>
#include <QStringList>

#include "framework/forms/TfrmRootBases.h"
#include "platform/grid/DataGridView.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace lumora::reports {

// The base of the query windows: a module statement with one "%s" for its condition, opened with
// the fixed and the operator's condition, a grid built from the module's columns with optional
// footer sums, a simple condition panel, drill-down buttons, print and export.
class TfrmRootReport : public forms::TfrmRootMDI {
    Q_OBJECT
public:
    explicit TfrmRootReport(const forms::FormContext& context, QWidget* parent = nullptr);

    int intViewFormType = 0;       // how many drill-down buttons the window offers (0 to 3)
    QString strFixQueryStr;        // the window's own condition
    QString strQuerystr;           // the operator's condition
    QString strReportSQL;          // the module statement
    QString strQueryExplain;       // the condition as the operator reads it
    QStringList slstSumFields;     // columns summed in the footer

    data::DataSet dtsReport;
    grid::DataGridView* dbgReport;
    grid::DataSetModel* dbgReportModel;
    QLabel* lblExplain;
    QWidget* pnlQueryExplain;
    QWidget* pnlSimpleQuery;
    QPushButton* suiBtQuery;
    QToolButton* tbC;
    QToolButton* bbtAA;
    QToolButton* bbtBB;
    QToolButton* bbtCC;
    QToolButton* suitbPrint;
    QToolButton* suitbExcel;

    // The statement completed with the conditions: its "%s" replaced by
    // "(" + strFixQueryStr + ") And (" + strQuerystr + ")", so that an "Or" of either condition
    // stays inside it.
    QString QuerySql() const;
    // Runs the statement again with the current conditions.
    void QueryData();
    // The condition of the simple panel: each non-empty edit whose tool tip names a column adds a
    // test on it (tag 23: contains, otherwise equals), built by the condition builder.
    QString SimpleQueryCondition() const;

    bool CanPrint() override { return true; }

public Q_SLOTS:
    void suiBtQueryClick();
    virtual void dbgReportDblClick() {}

protected:
    void IniForm() override;
};

} // namespace lumora::reports
