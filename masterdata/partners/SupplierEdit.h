#pragma once

#include "masterdata/partners/PartnerEdit.h"

namespace lumora::masterdata {

// The supplier dialog: the partner dialog on the supplier's side, without creation time or
// visibility token.
class TfrmSupplierEdit : public TfrmPartnerEdit {
    Q_OBJECT
public:
    explicit TfrmSupplierEdit(const forms::FormContext& context, QWidget* owner = nullptr);
};

} // namespace lumora::masterdata
