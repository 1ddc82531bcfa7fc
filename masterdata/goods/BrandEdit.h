#pragma once

#include "masterdata/bases/RootSet.h"

class QCheckBox;
class QLineEdit;

namespace lumora::masterdata {

// The brand dialog: one control per column of JBBrand; code and name required.
class TfrmBrandEdit : public TfrmRootSet {
    Q_OBJECT
public:
    explicit TfrmBrandEdit(const forms::FormContext& context, QWidget* owner = nullptr);

    QLineEdit* suidbBrandCode;
    QLineEdit* suidbBrandName;
    QCheckBox* suidbStopFlag;
};

} // namespace lumora::masterdata
