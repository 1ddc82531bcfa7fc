#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

#include "framework/forms/TfrmRootBases.h"
#include "platform/grid/DataGridView.h"
#include "reports/base/PanelConditions.h"

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace lumora::reports {

// The base of the query windows: a module statement with one "%s" for its condition, opened with
// the window's fixed condition and the operator's condition, which comes from the condition panel
// (its controls carry their column, caption, operator code and lookup kind, PanelConditions.h),
// from a period of the date menu or from the filter dialog. The result grid shows the module's
// columns with an optional footer (label column and sums), sorts by the titles clicked, prints
// through the module's templates, exports, and drills down to a detail query or a document.
class TfrmRootReport : public forms::TfrmRootMDI {
    Q_OBJECT
public:
    explicit TfrmRootReport(const forms::FormContext& context, QWidget* parent = nullptr);

    QString strReportSQL;      // the module statement
    QString strQuerystr;       // the operator's condition
    QString strFixQueryStr;    // the window's own condition, always kept
    QString strQueryExplain;   // the condition as the operator reads it
    QStringList slstSumFields; // the footer's label column first, then the summed columns
    int intViewFormType = 0;   // 1 drills to a query (明细), 2 to a document (单据)
    QString strGoodsTypeNo;    // the category keys picked by the category lookups
    QString strClientTypeNo;
    QString strSupplierTypeNo;
    // A condition handed over by the window that drilled here, applied by the next query only
    // (with the fixed condition kept), and its explanation.
    QString strPendingQuery;
    QString strPendingExplain;
    // The server's clock for the date menu; tests set their own day.
    std::function<QDateTime()> serverTime;

    data::DataSet dtsReport;
    grid::DataGridView* dbgReport;
    grid::DataSetModel* dbgReportModel;
    QWidget* pnlSimpleQuery;
    QPushButton* suiBtQuery;
    QWidget* pnlQueryExplain;
    QLabel* lblExplain;
    QToolButton* suitbAdd;
    QMenu* suiQaueryType;
    QAction* N8;
    QAction* N9;
    QToolButton* bbtCC;
    QMenu* suipopDateTime;
    QAction* N1;
    QAction* N2;
    QAction* N3;
    QAction* N6;
    QAction* N7;
    QAction* N4;
    QAction* N5;
    QToolButton* bbtBB;
    QToolButton* bbtAA;
    QToolButton* suitbPrint;
    QToolButton* suitbExcel;
    QToolButton* tbB;
    QToolButton* tbC;
    QToolButton* suitbQuit;
    QMenu* pmGrid;
    QAction* N10;
    QAction* NEdtColumn;

    // The statement completed with the conditions: its "%s" replaced once by
    // "(" + strFixQueryStr + ") And (" + strQuerystr + ")", so that an "Or" of either condition
    // stays inside it.
    QString QuerySql() const;
    // Runs the statement with the current conditions. A statement the database refuses is shown
    // and the rows of the last query that ran stay; false then.
    virtual bool QueryData();

    // The condition rows of the panel, into the dataset (of XTFilterTemp's shape).
    void BuildFilterFromPanel(data::DataSet& rows);
    // The panel's values as the condition rows read them.
    QList<PanelValue> PanelValues() const;

    virtual void SetupFooterSums();
    virtual void RunAdvancedQuery();
    // Mode 1: the panel's date edits take the range and the query runs; otherwise the module's date
    // fields (XTFCondition) alone make the condition.
    virtual void ApplyDateRange(int mode, const QString& explain, const QDateTime& start, const QDateTime& end);
    // A window that drills overrides it.
    virtual void ViewDetail(int viewFormType) { Q_UNUSED(viewFormType) }
    // Opens the document window of a document-type name (exact names only), owned by this window, on
    // the number; false for an unknown name or when no window opens.
    virtual bool OpenOrderForm(const QString& typeName, const QString& orderNo);

    // The lookups of the panel: each picks a record and writes its name into every edit of its kind
    // (a cancelled pick empties them).
    void Lookup(int kind);
    void LookupSupplier() { Lookup(LookupKindSupplier); }
    void LookupClient() { Lookup(LookupKindClient); }
    void LookupStore() { Lookup(LookupKindStore); }
    void LookupOutStore() { Lookup(LookupKindOutStore); }
    void LookupInStore() { Lookup(LookupKindInStore); }
    void LookupAccSubject() { Lookup(LookupKindAccSubject); }
    void LookupDepartment() { Lookup(LookupKindDepartment); }
    void LookupEmployee() { Lookup(LookupKindEmployee); }
    void LookupGuide() { Lookup(LookupKindGuide); }
    void LookupGoods() { Lookup(LookupKindGoods); }
    void LookupSupplierType() { Lookup(LookupKindSupplierType); }
    void LookupClientType() { Lookup(LookupKindClientType); }
    void LookupGoodsType() { Lookup(LookupKindGoodsType); }
    void LookupExpense() { Lookup(LookupKindExpense); }
    void LookupShop() { Lookup(LookupKindShop); }
    void LookupCashier() { Lookup(LookupKindCashier); }
    // Set the text (or Tag) of every edit of the window with that lookup kind (or column); true
    // when one matched.
    bool SetEditTextByHelpContext(const QString& text, int kind);
    bool SetEditTextByHint(const QString& text, const QString& hint);
    bool SetEditTagByHint(const QString& hint, int tag);

    void AssignReportVariables(report::ReportInput& input) override;
    report::DefaultTemplateTexts DefaultPrintTexts() override;
    bool CanPrint() override;
    void PrintMenuClick(QAction* item) override;

public Q_SLOTS:
    virtual void suiBtQueryClick();
    // Double click on the grid, 明细 and 单据.
    virtual void dbgReportDblClick();
    void N1Click();
    void N2Click();
    void N3Click();
    void N4Click();
    void N5Click();
    void N6Click();
    void N7Click();
    void N8Click();
    void N9Click();
    void bQueryExecute();
    void bOtherAExecute();
    void bOtherBExecute();
    void N10Click();
    void NEdtColumnClick();

protected:
    void IniForm() override;
    bool FormKeyDown(QWidget* focused, QKeyEvent* key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // After every open of the result: the translated columns (English only).
    virtual void dtsReportAfterOpen();
    // Sorts the rows printed by the template's StortStr variable, when it has one.
    void ApplyTemplateSort(const QString& reportNo);
    // Opens the result on a statement and its values, as QueryData does; refresh reopens the last
    // one that ran.
    bool OpenStatement(const QString& sql, const QVariantList& values);

private:
    void reopen(const QString& sql, const QVariantList& values);
    void datePeriod(const char* periodName, const QDateTime& start, const QDateTime& end);
    void connectLookups();
    QString m_lastSql; // the statement of the rows shown and its values
    QVariantList m_lastValues;
    bool m_lookupsConnected = false;
};

} // namespace lumora::reports
