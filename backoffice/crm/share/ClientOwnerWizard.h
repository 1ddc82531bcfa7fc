#pragma once

#include <QString>

#include "backoffice/crm/share/ClientOwnerChange.h"
#include "framework/forms/TfrmRootBases.h"
#include "platform/dataset/DataSet.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace lumora::grid {
class DataGridView;
class DataSetModel;
} // namespace lumora::grid

namespace lumora::crm {

// What tells the share wizard and the move wizard apart: their form name, caption, the word they
// log, the line they add to the reason memo, their messages and whether an administrator chooses
// the owner the clients are taken from.
struct OwnerWizardSide {
    const char* formName;          // "frmShareClient"
    const char* caption;           // "共享客户资料"
    OwnerChangeKind kind;
    const char* memoLineEnd;       // after the operator's name on the memo line
    const char* question;          // asked before the change; empty: none
    bool chooseOwner;              // the group "选择所属用户" for administrators
};

const OwnerWizardSide& ShareClientSide();
const OwnerWizardSide& MoveClientSide();

// The current row of `from` goes to `to` (UserNo, UserCode, UserName, DepartmentName).
void MoveOperatorRow(data::DataSet& from, data::DataSet& to);
// Every row of `from` goes to `to`.
void MoveAllOperatorRows(data::DataSet& from, data::DataSet& to);

// The share and move wizards: page 0 finds and ticks the clients the operator may see, page 1
// chooses the operators they go to and the reason; finishing changes them all in one transaction
// and closes the window, a failure leaves everything as it was and the wizard on page 1.
class TfrmClientOwnerWizard : public forms::TfrmRootMDI {
    Q_OBJECT
public:
    TfrmClientOwnerWizard(const forms::FormContext& context, const OwnerWizardSide& side, QWidget* parent = nullptr);

    const OwnerWizardSide& side() const { return m_side; }

    QStackedWidget* pgcMain;
    QGroupBox* suigrpOperator;
    QComboBox* dbCmbOperator;
    QLineEdit* suiEdtClientCode;
    QLineEdit* suiEdtClientNAme;
    QLineEdit* suiEdtClientType;
    QPushButton* btClientType;
    QComboBox* suiCmbLevel;
    QComboBox* suiCmbSource;
    QComboBox* suiCmbStatus;
    QPushButton* suiButton1;
    grid::DataGridView* dbgClient;
    QPushButton* suibtAll;
    QPushButton* suibtClear;
    QPushButton* suibtNext;
    QPushButton* suibtCancel;
    grid::DataGridView* dbgOperator;
    grid::DataGridView* dbgSelectOPerator;
    QPushButton* btSelectOne;
    QPushButton* btSelectAll;
    QPushButton* btRemoveOne;
    QPushButton* btRemoveAll;
    QPlainTextEdit* suiMoveReason;
    QPushButton* suibtFinish;
    QPushButton* suibtCancel2;
    QPushButton* suibtPrior;

    data::DataSet dtsClient;
    data::DataSet dtsOperator;
    data::DataSet dtsSelectOperator;
    // The operator's visibility condition on the clients.
    QString strFixWhere;

    void IniForm() override;

    void suiButton1Click();
    void btClientTypeClick();
    void suibtAllClick();
    void suibtClearClick();
    void suibtNextClick();
    void suibtPriorClick();
    void suibtFinishClick();
    // The ticked clients' keys, in list order.
    QStringList TickedClients();

protected:
    // A double-click on the category filter opens the category picker.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillNames(QComboBox* combo, const QString& sql);
    void toggleTick(int row);

    const OwnerWizardSide& m_side;
    grid::DataSetModel* m_clientModel;
    grid::DataSetModel* m_operatorModel;
    grid::DataSetModel* m_selectedModel;
    // An administrator's move takes the clients from the owner chosen in dbCmbOperator.
    bool m_chooseOwner = false;
};

} // namespace lumora::crm
