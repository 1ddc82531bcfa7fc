#pragma once

#include "framework/forms/TfrmRootBases.h"

class QLabel;
class QPushButton;

namespace lumora::stock {

// The administrator's dialog that recalculates every goods' cost from its receipts and rewrites
// the costs of the sales documents, stepping a progress window.
class TfrmAdjCostPrice : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    explicit TfrmAdjCostPrice(const forms::FormContext& context, QWidget* parent = nullptr);

    QLabel* lblNotice;
    QLabel* lblPoints;
    QPushButton* suiButton1;
    QPushButton* suiButton2;

    // "开始重算": asks, then recalculates in one transaction; reports the outcome.
    void suiButton1Click();
    void suiButton2Click();
};

} // namespace lumora::stock
