#pragma once

#include <QString>

#include "framework/forms/TfrmRootBases.h"
#include "platform/dataset/DataSet.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lumora::grid {
class DataGridView;
}

namespace lumora::stock::production::planning {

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
