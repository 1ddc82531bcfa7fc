#pragma once

#include "documents/picklist/TfrmRootSelectOrder.h"
#include "stock/common/TfrmStockDocument.h"

namespace lumora::stock::cash {

// The bank deposit and withdrawal window: the common document window over the bank's side, with
// its own pick list and the account names of its lines shown translated. (The expense and the
// income window are the common window over their sides.)
class TfrmCWBank : public TfrmStockDocument {
    Q_OBJECT
public:
    explicit TfrmCWBank(const forms::FormContext& context, QWidget* parent = nullptr);

    // The bank's own pick list, which shows the lines' account names translated.
    void bQueryExecute() override;
};

// The pick list of bank documents: the account names of its lines are shown translated.
class TfrmSelectCWBank : public documents::TfrmRootSelectOrder {
    Q_OBJECT
public:
    explicit TfrmSelectCWBank(const forms::FormContext& context, QWidget* parent = nullptr);

    void dtsDetailAfterOpen() override;
};

} // namespace lumora::stock::cash
