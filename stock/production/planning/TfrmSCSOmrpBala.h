#pragma once

#include <QList>

#include "framework/forms/TfrmRootBases.h"
#include "platform/dataset/DataSet.h"
#include "stock/production/planning/Planning.h"

class QCheckBox;
class QPushButton;
class QStackedWidget;

namespace lumora::grid {
class DataGridView;
}

namespace lumora::stock::production::planning {

// "销售订单需求整合": choose sales-order lines, review the proposals, confirm them as plans.
class TfrmSCSOmrpBala : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    explicit TfrmSCSOmrpBala(const forms::FormContext& context, QWidget* parent = nullptr);
    ~TfrmSCSOmrpBala() override;

    QStackedWidget* PageCntrol1;
    QWidget* tbSelectOrder;
    QWidget* tbMrpPlanOrder;
    QWidget* tbOK;
    grid::DataGridView* dbgAutoPlan;
    grid::DataGridView* DBGridEh1;
    QCheckBox* suiChkIsSave;
    QPushButton* spbtSelectAll;
    QPushButton* spbtClear;
    QPushButton* suiBtNext;
    QPushButton* suiBtCancel;
    QPushButton* suibtPre;
    QPushButton* suiButton4;
    QPushButton* suiBtMrpNext;
    QPushButton* suibtMrpCancel;
    QPushButton* suiButton3;
    QPushButton* suiButton1;
    data::DataSet dtsAutoPlan;
    data::DataSet dtsSCSuggest;

    const Consolidation& run() const { return m_run; }

    void spbtSelectAllClick();
    void spbtClearClick();
    // Balances the goods of the chosen lines in one transaction and shows the proposals.
    void suiBtNextClick();
    // "整合查询": the projection of the current proposal's goods in the run under review.
    void suiButton4Click();
    void suiBtMrpNextClick();
    // "确  认": the proposals become plans, the lines planned, the balance confirmed.
    void suiButton1Click();

protected:
    void FormShow() override;

private:
    QList<ChosenLine> chosenLines() const;
    void setAllChosen(int value);

    Consolidation m_run;
    QList<Suggestion> m_suggestions;
};

} // namespace lumora::stock::production::planning
