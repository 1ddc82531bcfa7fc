#pragma once

#include "masterdata/partners/PartnerEdit.h"

class QLineEdit;

namespace lumora::masterdata {

// The client-level dialog: code and name, both required and typed. The name is edited as stored;
// the lists show it translated.
class TfrmClientLevelEdit : public TfrmMasterEdit {
    Q_OBJECT
public:
    explicit TfrmClientLevelEdit(const forms::FormContext& context, QWidget* owner = nullptr);

    QLineEdit* suidbLevelCode;
    QLineEdit* suidbLevelName;
};

} // namespace lumora::masterdata
