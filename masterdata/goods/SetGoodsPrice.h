#pragma once

#include "reports/base/TfrmRootReport.h"

class QLineEdit;

namespace lumora::masterdata {

// The batch price grid: the goods with their prices, edited in place and saved together. Rows
// without a goods key or code are never saved.
class TfrmSetGoodsPrice : public reports::TfrmRootReport {
    Q_OBJECT
public:
    explicit TfrmSetGoodsPrice(const forms::FormContext& context, QWidget* parent = nullptr);

    QLineEdit* suiEdtCode;
    QLineEdit* suiEdtName;

    // "保 存": the changed prices of the rows with key and code, in one batch.
    void tbCClick();
    void dbgReportDblClick() override {}

protected:
    void IniForm() override;
};

} // namespace lumora::masterdata
