#pragma once

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include "framework/forms/FormContext.h"
#include "platform/dataset/DataSet.h"
#include "platform/report/DefaultTemplate.h"
#include "platform/report/ReportEngine.h"

namespace lumora::grid {
class DataGridView;
}
namespace lumora::report {
class DataSetReportSource;
}

namespace lumora::forms {

// The base of every window: its module number (the object name), the operator's rights on its
// eight right-bearing actions, the entry and exit lines of the operation log, English captions,
// key navigation, grid columns from the module metadata, the column layout, the filter dialog,
// the print menu and the grid export.
//
// A window sets its object name (its form name, "frmBuyOrder") in its constructor; the checks
// run when it is first shown.
//
// Before any action of the window runs (a tool button, a menu item, a shortcut, or a call of
// trigger() on one of the base actions), the text still being typed into a bound control or a grid
// cell of the window is written to its dataset (commitPendingInput). A date edit that refuses the
// date typed into it stops a shortcut or a click of a button or menu item: nothing runs, and the
// focus stays on the date.
class TfrmRoot : public QDialog {
    Q_OBJECT
public:
    explicit TfrmRoot(const FormContext& context, QWidget* parent = nullptr);
    ~TfrmRoot() override;

    const FormContext& context() const { return m_context; }
    db::Connection& connection() const;
    // The account set's organisation code changed: the keys and numbers this window makes from now
    // on carry the new one.
    void RenewOrganCode(const QString& orgDptNo);

    QString strModuleNo;
    QString strModuleCName;
    QString strMDataSQL;
    QString strDDataSQL;
    QString strMTableName;
    QString strDTableName;
    bool OpNoViewRight = false;
    bool UpKey = false;

    // Actions; descendants attach their handlers and captions.
    QAction* bAdd;
    QAction* bEdit;
    QAction* bDeleteLine;
    QAction* bDeleteOrder;
    QAction* bSave;
    QAction* bCancel;
    QAction* bPrint;
    QAction* bExport;
    QAction* bExcel;
    QAction* bRed;
    QAction* bCheck;
    QAction* bQuit;
    QAction* bQuery;
    QAction* bCopy;
    QAction* bOtherA;
    QAction* bOtherB;
    QAction* bOtherC;
    QAction* bOtherD;
    QAction* bFirOrder;
    QAction* bLastOrder;
    QAction* bPreOrder;
    QAction* bNextOrder;
    QAction* bUnCheck;

    QMenu* suiPrintMenu;
    QMenu* suiDetailMenu;
    // The filter conditions of the filter dialog; kept for the life of the window.
    data::DataSet dtsQuery;
    // The rows the print menu prints (descendants point it at their list or lines).
    data::DataSet* frDBDataSet1 = nullptr;
    // The grid whose columns a default print template lays out and the export writes.
    grid::DataGridView* printGrid = nullptr;

    // The right of an action: its Tag, 1 granted, 0 not.
    static int Tag(const QAction* action);
    static void setTag(QAction* action, int tag);
    // Enables a right-bearing action only when its Tag is 1 (descendants switching actions on and
    // off with the state of a document).
    static void enableIfGranted(QAction* action, bool enable);
    QAction* action(const QString& name) const;

    // The set-up steps of showing; descendants override IniForm.
    virtual void CheckFormRights();
    // Gives the window's date edits the screen's language, the message for a date they cannot read
    // and the server's date for their calendar.
    void SetUpDateEdits();
    virtual void IniForm() {}
    // Builds the grid's columns from the client values of the module's column rows; a grid of more
    // than two visible columns keeps the first two in place while it scrolls sideways.
    virtual void initDbGrid(grid::DataGridView* grid, const QString& dataNo);
    virtual void BuildPrintMenu();
    virtual void AssignReportVariables(report::ReportInput& input);
    virtual bool CanPrint() { return false; }
    virtual void PrintMenuClick(QAction* item);
    // What a print hands the engine: the rows of frDBDataSet1.
    virtual report::ReportInput PrintData();
    // The texts of the default template, in the session's language.
    virtual report::DefaultTemplateTexts DefaultPrintTexts();

    // Prints with the module's first template, or with a default template of printGrid's columns
    // when the module has none.
    void PrintDefault();
    // The grid to a workbook; the file name proposed is the title. `exportsRow` (a model row), when
    // given, leaves out the rows it refuses.
    void ExportGrid(grid::DataGridView* grid, const QString& title, const std::function<bool(int row)>& exportsRow = {});

    void WriteUserLog(const QString& userNo, const QString& text);
    // After a commit: the open windows that follow the table reopen (this one excepted).
    void AnnounceChange(const QString& table);
    // Runs `reopen` whenever another window announces a change of one of the tables, for as long
    // as this window lives.
    void ReopenOnChangesOf(const QStringList& tables, std::function<void()> reopen);
    // Stores the grid's column order and widths (administrators only).
    void SaveGridLayout(grid::DataGridView* grid, const QString& dataNo);
    // The filter dialog over the module's filter fields; false when cancelled or on any error
    // (outputs empty), so the caller keeps its condition.
    bool ShowFilterDialog(QString& condition, QString& explanation);
    void ClearEditControls();
    // Writes what the operator typed but has not left yet: the open cell editors of the window's
    // grids and the bound edits of its field binders (those among the window's children). False
    // when a date edit refused the date typed into it: what was to follow (a save, a query) stops.
    bool commitPendingInput();

protected:
    // Set-up run by the first show, and the exit line run by close.
    virtual void FormShow();
    virtual void FormClose();
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;
    bool event(QEvent* event) override;
    // Whenever the window becomes the active one (a child window of the main window too): the main
    // window takes the product caption.
    virtual void FormActivate();
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The base form's keys; true when the key was consumed.
    virtual bool FormKeyDown(QWidget* focused, QKeyEvent* key);

private:
    QAction* makeAction(const char* name, const QString& caption = {});
    bool ownsAction(const QAction* action) const;
    bool moveFocus(bool forward);
    // A control that shows a field of one of this window's binders (a data-aware control).
    bool isBoundControl(const QWidget* control) const;
    void finishClose();

    PrintService* printService() const;

    FormContext m_context;
    bool m_shown = false;
    bool m_closed = false;
    // The date edit that refused its date as a click took the focus from it: that click is dropped.
    QPointer<QWidget> m_refusedOnClick;
    std::unique_ptr<report::DataSetReportSource> m_printLines;
};

// Every window of the session that is open takes the new organisation code (RenewOrganCode).
void RenewOrganCodeOfOpenWindows(const QString& orgDptNo);

} // namespace lumora::forms
