#pragma once

#include "framework/forms/TfrmRootBases.h"
#include "reports/labels/ScaleExport.h"

class QComboBox;
class QPushButton;

namespace lumora::reports {

// "选择导出类型": the scale maker of an export. Both buttons only close the dialog; the maker is the
// one chosen when it closes.
class TfrmOutChengType : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    explicit TfrmOutChengType(const forms::FormContext& context, QWidget* parent = nullptr);

    ScaleMaker chosenMaker() const;

    QComboBox* suiComboBox1;
    QPushButton* suiButton1;
    QPushButton* suiButton2;
};

} // namespace lumora::reports
