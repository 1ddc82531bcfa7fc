#pragma once

#include "stock/counts/TfrmCountOrder.h"

class QGroupBox;
class QPushButton;

namespace lumora::stock::counts {

// The whole-warehouse count ("盘点单（方法二）"): "开始盘点" takes every goods of the warehouse with
// its book stock as a line; "盘点数据汇总" sums the approved count-input sheets into the counted
// quantities and lists the goods possibly missed or extra. Approval sums again, asks to confirm
// the lists, and stores and posts the summed count in one transaction, which refuses it when the
// sheets no longer give what was confirmed (changed by another team meanwhile). Its lines are
// never typed.
class TfrmCKAllCheck : public TfrmCountOrder {
    Q_OBJECT
public:
    explicit TfrmCKAllCheck(const forms::FormContext& context, QWidget* parent = nullptr);

    QLineEdit* suidbStoreName;
    QLineEdit* suidbBeginTime;
    QLineEdit* suidbEndTime;
    QGroupBox* grpButtons;
    QPushButton* suibtCreateGoods;
    QPushButton* suibtDistrCheck;

    void CheckOrder(data::DataSet& header, data::DataSet& lines, QString& error) override;
    void DetailCalc(data::Field& changed) override;
    void dtsMainAfterOpen() override;
    void bAddExecute() override;
    void bEditExecute() override;
    void bCancelExecute() override;

    void suibtCreateGoodsClick();
    void suibtDistrCheckClick();
    // Sums the approved sheets into the lines shown (the stored count reloaded first) and shows
    // the lists when there are any: mode 1 from the summary button, 2 from approval (which asks to
    // confirm). False when the summary stopped or the operator did not confirm.
    bool SummariseCountSheets(const QString& orderNo, int mode);
};

} // namespace lumora::stock::counts
