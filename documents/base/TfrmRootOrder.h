#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <memory>

#include "documents/kind/DocumentType.h"
#include "documents/postings/step/DocumentStep.h"
#include "documents/service/DocumentService.h"
#include "documents/state/DocumentNames.h"
#include "framework/forms/TfrmRootBases.h"
#include "framework/windows/RequestReceiver.h"
#include "platform/dataset/DataSet.h"

class QCloseEvent;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QWidget;

namespace lumora::grid {
class DataGridView;
class DataSetModel;
class FieldBinder;
} // namespace lumora::grid
namespace lumora::report {
class DataSetReportSource;
}

namespace lumora::documents {

// Clears what a copy of a document must not take from its source: the approval and reversal state
// (CheckFlag, CheckMan, CheckDate, RedFlag, RedMan, RedDate, HasRed), the progress of an order
// (FinishFlag, StopFlag, the received, delivered and returned quantities, the settled amounts, and
// the progress columns its kind declares in `progress`, those its red copy resets) and the links to
// other documents (BillOrderNo, the generated documents' numbers, the plan or manufacture order it
// comes from on the header, the source order line on the lines). Only the columns each dataset has
// are touched.
void ResetCopiedDocument(data::DataSet& header, data::DataSet& lines, const RedCopyColumns& progress = {});

// The window of one business document: a header panel over a grid of lines, the document actions
// in a tool bar, the approver and approval date at the bottom, and three stamps (approved, red
// copy, reversed).
//
// The window owns the two datasets of the document (dtsMain, dtsDetail), opens a document by its
// number, walks from document to document, keeps the actions in step with the document's state,
// writes the operation log line of every save, approval, un-approval, reversal and deletion, and
// offers copy, export, print and column-layout commands.
//
// A document window sets its kind in its constructor (SetDocumentType): the names declared for it
// (object name, which is the module number, caption, statements strMDataSQL and strDDataSQL, tables,
// counter, pick list, traits), its footer, red copy, generators, line predicate, totals, checks
// and postings. Validating, saving, deleting, approving, reversing and un-approving then run from
// the kind, through the same routines as the windowless DocumentService; the virtual steps stay
// for what a window adds of its own. A window without a kind (a test's) sets the names and
// overrides the steps itself.
//
// A kind whose costs are masked (traits.costMasked) shows them to operators holding the cost-price
// right only: the lines' cost price and cost amount each time the lines open, and every cost of its
// header (its cost price and cost amount and the totals of those columns), on screen, on paper and
// in exports.
//
// The document a window shows first is the one of the request it is created for (ReceiveRequest
// before it opens); without one it opens on no document.
class TfrmRootOrder : public forms::TfrmRootMDI, public windows::RequestReceiver {
    Q_OBJECT
public:
    explicit TfrmRootOrder(const forms::FormContext& context, QWidget* parent = nullptr);
    ~TfrmRootOrder() override;

    // The document kind's counter key in JBBill.
    QString strJBBillName;
    // The header and line SELECT texts and their key columns, read from the module metadata.
    QString strMsql;
    QString strDSql;
    QString strMTableID;
    QString strDTableID;
    // The number of the document shown (or to be shown).
    QString strMTableIDValue;
    // The pick list the query action opens (a class name of SelectOrderKinds; empty: the action
    // does nothing) and its condition (empty: every document of the kind).
    QString strSelectClass;
    QString strSelectWhere;
    // The footer of the lines: the first column shows "合计", the others their sums. Empty: no
    // footer row.
    QStringList slstFieldNames;
    // What the document's red copy negates and resets, and the links through which other documents
    // generate documents of this kind (see DocumentKind).
    RedCopyColumns redCopyColumns;
    QList<GeneratorLink> generatedBy;
    // What the bases switch on for this kind (declared with its names).
    DocumentTraits traits;

    // The document: its header row and its lines.
    data::DataSet dtsMain;
    data::DataSet dtsDetail;
    // The header controls' link to dtsMain; document windows bind their own header controls
    // through it, so that they follow the window's mode.
    grid::FieldBinder* dsMain;
    grid::DataSetModel* dsDetail;

    QWidget* pnlMain;
    QLabel* Label11; // the document's title
    QLabel* Label2;
    QLineEdit* dbOrderNo;
    QLabel* Label3;
    QDateTimeEdit* dbOrderDate;
    QLabel* Label4;
    QLineEdit* suidbOperator;
    QLabel* imgRed;
    // Where a document window places its own header controls.
    QWidget* pnlHeaderFields;

    grid::DataGridView* dbgDetail;

    QWidget* pnlBottom;
    QLabel* lblCheckMan;
    QLineEdit* suidbCheckMan;
    QLabel* lblCheckDate;
    QDateTimeEdit* dbCheckDate;
    QLabel* lbleStatus;
    QLabel* imgCheck;
    QLabel* imgHasRed;

    QWidget* suitbHead;
    QToolButton* suitbAdd;
    QToolButton* suitbEdit;
    QToolButton* suitbDeleteLine;
    QToolButton* suitbDeleteOrder;
    QToolButton* suitbCancel;
    QToolButton* suitbSave;
    QToolButton* suitbPrc;
    QToolButton* ToolButton1;
    QToolButton* suitbCopyOrder;
    QToolButton* suitbRed;
    QToolButton* suitbQuery;
    QToolButton* suitbPrint;
    QToolButton* suitbExcel;
    // Spare buttons, hidden; a document window gives them an action and shows them.
    QToolButton* btAA;
    QToolButton* btBB;
    QToolButton* suitbCheck;
    QToolButton* suitbQuit;

    QMenu* suiOrderMenu;
    QAction* btSaveDesk;
    QAction* N15;

    // The virtual steps. An error text left empty means success; a failing step returns its
    // message there and has shown its own message boxes. With a kind set, validate, save, delete,
    // approve, un-approve and red reversal run from it; without one the base does nothing.
    // Reads the module SQL and key columns and opens the header of strMTableIDValue.
    virtual void OpenOrder();
    // An empty document: no header row, 30 blank lines, entry mode.
    virtual void NewOrder();
    // Puts the shown document into edit mode (nothing when none is shown).
    virtual void EditOrder();
    virtual void ValidateOrder(data::DataSet& header, data::DataSet& lines, QString& error);
    // The document's save; flag 1 from the save action (SaveOrderSteps with a kind).
    virtual void SaveOrder(int flag, QString& error);
    virtual void AfterSaveOrder();
    // Deletes the stored rows of one document inside the caller's transaction (through
    // DeleteOrderRows of the kind's tables); flag 1 from the delete action and the saves.
    virtual void DeleteOrderData(const QString& orderNo, int flag);
    // Reopens the header of strMTableIDValue (the lines follow).
    virtual void RefreshOrder();
    virtual void SetSumFooter();
    // Approval, red reversal and un-approval of the document, each one transaction of its own
    // (CheckOrderSteps, RedOrderSteps, UnCheckOrderSteps with the kind's postings). A kind without
    // red reversal refuses it with its sentence.
    virtual void CheckOrder(data::DataSet& header, data::DataSet& lines, QString& error);
    virtual void RedOrder(data::DataSet& header, data::DataSet& lines, QString& error);
    virtual void UnCheckOrder(data::DataSet& header, data::DataSet& lines, QString& error);
    // The actions and editors of a mode: 1 add, 2 edit, 3 browse.
    virtual void SetsuiToolar(int mode);

    // The action handlers; a document window that overrides one calls the base's.
    virtual void bAddExecute();
    virtual void bEditExecute();
    virtual void bDeleteLineExecute();
    virtual void bDeleteOrderExecute();
    virtual void bSaveExecute();
    virtual void bCancelExecute();
    virtual void bCheckExecute();
    virtual void bUnCheckExecute();
    // A kind without red reversal refuses it at once: nothing is asked, nothing logged.
    virtual void bRedExecute();
    virtual void bCopyExecute();
    virtual void bFirOrderExecute();
    virtual void bPreOrderExecute();
    virtual void bNextOrderExecute();
    virtual void bLastOrderExecute();
    virtual void bExcelExecute();
    // Printing goes through the print menu.
    virtual void bPrintExecute() {}
    // Opens the document's pick list; a chosen document is shown.
    virtual void bQueryExecute();
    virtual void bQuitExecute();
    // After every open of dtsMain: the lines, the grid, the footer, the actions by the document's
    // state and the stamps.
    virtual void dtsMainAfterOpen();
    virtual void dtsDetailAfterPost() {}
    // A save has stripped the lines that do not count; the lines are padded again after it.
    virtual void AfterLinesStripped() {}
    void btSaveDeskClick();
    void N15Click();

    bool CanPrint() override;
    void PrintMenuClick(QAction* item) override;
    void IniForm() override;
    // The header row and the lines.
    report::ReportInput PrintData() override;

    // The failed database step's sentence (SaveErrorText) in the error box.
    static void ShowSaveError(const std::exception& error);

    // 1 while a new document is entered, 2 while a stored one is edited; otherwise browsing.
    int editMode() const { return intEdit; }
    // Whether the window asks before it closes with unsaved input.
    bool hasUnsavedInput() const;

    // A request that names a document: before the window opens, the document it opens on; once it
    // is open, the document it shows next, as one chosen from its pick list. While a document is
    // entered or edited the request is refused with a message and the input stays, as the
    // navigation and the pick list are closed then.
    void ReceiveRequest(const windows::WindowRequest& request) override;

protected:
    // Sets what the kind's declared names give: the object name (module number), caption and title,
    // the statements, tables, counter, pick list and traits.
    void SetDocumentNames(const DocumentNames& names);
    // Sets the window's kind (its names, footer, red copy, generators) and runs its steps from it;
    // the kind outlives the window. A read-only kind's window hides and disables what would enter
    // or change a document (DocumentType::readOnly) and the approver.
    void SetDocumentType(const DocumentType& type);
    // The kind the window runs; null for a window without one.
    const DocumentType* documentType() const { return m_type; }
    // The save every document's SaveOrder follows: posts the input, strips the lines that do not
    // count (those without blankKey, or under the kind's line predicate), writes the totals into the
    // header, validates (ValidateOrder) and stores the document through StoreDocument: a new one
    // numbered (typed in numbering mode 2, else from the counter) and stored as new (not approved,
    // the progress of redCopyColumns at 0, whatever the window held), an edited one's stored rows
    // deleted (DeleteOrderData) and header and lines inserted in one transaction. The lines are
    // padded to 30 rows again whatever happens. A failure is shown in the error box and returned as
    // the error text.
    void SaveOrderSteps(const QString& blankKey, const QList<HeaderTotal>& totals, QString& error);
    // The same with the kind's line predicate and totals.
    void SaveOrderSteps(QString& error);
    // The approval, un-approval and red reversal sequences a document's CheckOrder, UnCheckOrder
    // and RedOrder follow: the stored document is shown again, the lines that count under the
    // kind's predicate are given (controls held) to the one step runner (RunDocumentStep), which
    // claims the state, reads the document again under the claim (an edit stored meanwhile at
    // another workstation is what it posts), runs `postings` (on the red copy after a reversal) and
    // commits in one transaction of its own. Once that transaction has ended, a refusal of the
    // document's state is shown in the information box and any other failure in the error box;
    // then the document (after a reversal its red copy) is shown. Each returns the error text:
    // empty when done.
    QString CheckOrderSteps(const Postings& postings);
    QString UnCheckOrderSteps(const Postings& postings);
    QString RedOrderSteps(const Postings& postings);
    // As CheckOrderSteps, but the lines are approved as the window shows them, not reloaded first:
    // for a document whose approval completes its lines before they are stored and posted. The step
    // refuses them when the stored document is no longer as the window read it.
    QString CheckShownOrderSteps(const Postings& postings);
    // The document shown: the header's OrderNo, else the text of dbOrderNo.
    QString shownOrderNo() const;
    void hideStamps();
    // Opens dtsMain on one number (empty: no document), the header's a.<strMTableID> compared with
    // the number bound.
    void openHeader(const QString& orderNo);

    // The base form's show, then the footer of the lines.
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;

    int intEdit = 0;

private:
    // Runs one step of the document in the sequence of CheckOrderSteps.
    QString RunPostingStep(StepKind step, const Postings& postings, bool showStoredFirst = true);
    // The kind the window's steps run: its own, else one made of the window's names, footer, red
    // copy and generators (posting the lines that hold goods).
    DocumentType stepType() const;
    void buildForm();
    void bindActions();
    void applyStateToActions();
    // While browsing: copy offered for a shown document, previous and next where they find one.
    void applyBrowseCommands();
    // Disables the actions that would enter or change a document of a read-only kind.
    void withholdChanges();
    // Opens the number found by a navigation query; false when it found none.
    bool showFound(const QString& sql, const QVariantList& values);
    void writeLog(const QString& text);
    QString navigationKey() const;
    // Without the cost-price right, the header's cost price and cost amount and the totals of the
    // lines' cost columns show "******" on screen, on paper and in what is exported of it.
    void maskHeaderCosts();

    std::unique_ptr<report::DataSetReportSource> m_printHeader;
    const DocumentType* m_type = nullptr;
};

} // namespace lumora::documents
