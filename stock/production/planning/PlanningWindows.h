#pragma once

#include <QList>
#include <QString>

#include "framework/forms/TfrmRootBases.h"
#include "platform/dataset/DataSet.h"
#include "stock/production/planning/Planning.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace lumora::grid {
class DataGridView;
}

namespace lumora::stock::production::planning {

// "销售订单转生产主计划单": the sales-order lines still to plan; the ticked ones become plans.
class TfrmAutoCreatePlan : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    explicit TfrmAutoCreatePlan(const forms::FormContext& context, QWidget* parent = nullptr);

    QLineEdit* bgtBeginDate;
    QLineEdit* dbtEndDate;
    QLineEdit* suiEdtOrder;
    QLineEdit* suiEdtGoodsCode;
    grid::DataGridView* dbgAutoPlan;
    QPushButton* suiButton1;
    QPushButton* suiButton2;
    QPushButton* suiButton3;
    data::DataSet dtsAutoPlan;

    // "查询": the lines delivered within the two dates.
    void suiButton1Click();
    // "转成主生产计划单": a plan per ticked line, each in its own transaction; failures reported.
    void suiButton2Click();
    void suiButton3Click();

protected:
    void FormShow() override;
};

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

// "MRP运算": ticked plans are recorded as a run, their components' requirements with them.
class TfrmMRPCalculate : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    explicit TfrmMRPCalculate(const forms::FormContext& context, QWidget* parent = nullptr);

    QLineEdit* edtMrpOrder;
    QCheckBox* chkIsSafe;
    QCheckBox* chkIsLoss;
    grid::DataGridView* dbgMrpCalculate;
    QPushButton* spbtSelectAll;
    QPushButton* spbtClear;
    QPushButton* suiButton1;
    QPushButton* suiButton2;
    data::DataSet dtsMrpCalculate;

    void spbtSelectAllClick();
    void spbtClearClick();
    // "运  算": the run of the ticked plans in one transaction; the list is offered anew.
    void suiButton1Click();
    void suiButton2Click();

protected:
    void FormShow() override;

private:
    void openPlans();
};

// "需求整合查询": a goods' projected stock by day, week or month, and its balance rows.
class TfrmQrySCRequery : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    explicit TfrmQrySCRequery(const forms::FormContext& context, QWidget* parent = nullptr);

    int intIsZhenghe = 1;
    bool blnClick = false;
    // The run under review when opened from the consolidation (empty from the menu).
    QString strRunKey;

    QLineEdit* suiGoodsName;
    QPushButton* suiButton2;
    QLineEdit* suiEdtGoodsCode;
    QPushButton* suiBtQuery;
    QComboBox* suiComboBox1;
    QLabel* lblModel;
    QLabel* lblUnit;
    QLabel* lblBeginQty;
    QLabel* lblSafeQty;
    QLabel* lblPlanDate;
    QCheckBox* chkIsSafe;
    grid::DataGridView* DBGridEh1;
    grid::DataGridView* DBGridEh2;
    data::DataSet dtsTSSTQty;
    data::DataSet dtsDetailData;

    // "......." : the goods picker over products with a bill.
    void suiButton2Click();
    // "查 询" and every change of the period: the projection of the goods in the edits.
    void suiBtQueryClick();
    void OpenProjectionDetail(const QString& goodsNo);

protected:
    void FormShow() override;
};

} // namespace lumora::stock::production::planning
