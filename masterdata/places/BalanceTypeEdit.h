#pragma once

#include "masterdata/bases/RootSet.h"

namespace lumora::masterdata {

// The dialog of the settlement-method list: the edit-dialog base without controls of its own.
class TfrmBalanceTypeEdit : public TfrmRootSet {
    Q_OBJECT
public:
    explicit TfrmBalanceTypeEdit(const forms::FormContext& context, QWidget* owner = nullptr);
};

} // namespace lumora::masterdata
