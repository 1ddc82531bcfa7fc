#pragma once

#include <QList>
#include <QString>

#include <memory>

#include "framework/forms/TfrmRootBases.h"
#include "platform/dataset/DataSet.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTimer;
class QWidget;

namespace lumora::grid {
class DataGridView;
class DataSetModel;
} // namespace lumora::grid

namespace lumora::documents {

// The pick list of one document kind: the headers of a date range, filtered by approval state and
// number (or by the filter dialog), over the lines of the header under the cursor. The opener
// creates it, sets strWhere (a condition of the condition builder, or empty) and blnApprovedOnly,
// shows it modally and reads strOrderNo (empty: nothing chosen).
class TfrmRootSelectOrder : public forms::TfrmRootSui {
    Q_OBJECT
public:
    explicit TfrmRootSelectOrder(const forms::FormContext& context, QWidget* parent = nullptr);
    ~TfrmRootSelectOrder() override;

    // The header and line statements read from strMDataSQL and strDDataSQL when shown.
    QString strMSQL;
    QString strDSQL;
    // The opener's condition (" 1=1 " when left empty) and the explanation of an advanced query.
    QString strWhere;
    QString strwhereExplain;
    // The dates of the last query ("yyyy-MM-dd").
    QString strBeginDate;
    QString strEndDate;
    // The chosen header's number; empty when closed without a choice.
    QString strOrderNo;
    // Set by openers that offer approved documents only: the status is fixed to "已审核".
    bool blnApprovedOnly = false;

    QWidget* pnlTop;
    QLabel* lblBeginDate;
    QDateEdit* dbtBeginDate;
    QLabel* lblEndDate;
    QDateEdit* dbtEndDate;
    QLabel* lblOrderNo;
    QLineEdit* edtOrderNo;
    QLabel* lblStatus;
    QComboBox* suicmbStatus;
    QPushButton* btQuery;
    QSplitter* Splitter1;
    grid::DataGridView* dbgMain;
    grid::DataGridView* dbgDetail;
    QWidget* pnlBottom;
    QPushButton* btSelect;
    QPushButton* suiButton3; // "高级查询"
    QPushButton* suiButton4; // "打印", hidden
    QPushButton* suiButton5; // "导出"
    QPushButton* suiButton6; // "退出"
    QAction* MenuItem1;      // header grid: "保存界面"
    QAction* MenuItem2;      // header grid: "修改模块列"
    QAction* N1;             // line grid: "保存界面"
    QAction* N2;             // line grid: "修改模块列"
    // Defers the lines until the cursor rests: every scroll restarts it, it fires once.
    QTimer* Timer100msDelayOpenDetail;

    data::DataSet dtsMain;
    data::DataSet dtsDetail;

    // Any operator may pick a document: no module right is asked.
    void CheckFormRights() override;
    void IniForm() override;
    // The status combo as a condition.
    QString GetStatusWhere() const;

    void btQueryClick();
    void suiButton3Click();
    void btSelectClick();
    void suiButton5Click();
    void suiButton6Click();
    void dtsMainAfterScroll();
    void Timer100msDelayOpenDetailTimer();
    // Translation of coded values in English sessions; descendants with more columns call these
    // first.
    virtual void dtsMainAfterOpen();
    virtual void dtsDetailAfterOpen();
    void MenuItem1Click();
    void MenuItem2Click();
    void N1Click();
    void N2Click();

protected:
    bool FormKeyDown(QWidget* focused, QKeyEvent* key) override;

private:
    // Opens the headers on the statement and condition; false (after the error box) when the
    // engine refuses it, the list then closed.
    bool openHeaders(const QString& sql);
    void editColumns(const QString& dataNo);

    grid::DataSetModel* m_mainModel;
    grid::DataSetModel* m_detailModel;
    bool m_scrollDetached = false;
};

// One pick list: its class name (the key openers use), caption and data numbers; lists without
// lines have an empty line data number.
struct SelectOrderKind {
    QString className;
    QString caption;
    QString headerDataNo;
    QString lineDataNo;
    // The list is limited by approval status; false for documents without one (tickets).
    bool statusFilter = true;
    // Header columns besides CKPrice and CKAmount that hold a cost (a count's total of its lines'
    // costs), masked with them.
    QStringList costColumns;
};

// Every pick list, in the order of the document menus, as data/documents/PickLists.tsv declares them.
const QList<SelectOrderKind>& SelectOrderKinds();

// The pick list of a class name ("TfrmSelectBOrder"); null for an unknown one.
std::unique_ptr<TfrmRootSelectOrder> CreateSelectOrder(const QString& className, const forms::FormContext& context,
                                                       QWidget* parent = nullptr);

// The opener's calling order: creates the pick list, gives it the condition, shows it modally and
// returns the chosen number (empty: no choice, or an unknown class name).
QString SelectOrderNo(const QString& className, const forms::FormContext& context, QWidget* owner, const QString& where = {},
                      bool approvedOnly = false);

// The condition of an import button over its source documents: approved, not stopped, neither a
// red copy nor reversed, unfinished when asked, of the partner and warehouse when given
// (partnerField "a.SupplierNo" or "a.ClientNo"). The numbers are written by the condition builder.
QString ImportSourceWhere(const QString& partnerField, const QString& partnerNo, const QString& storeNo, bool unfinishedOnly);

} // namespace lumora::documents
