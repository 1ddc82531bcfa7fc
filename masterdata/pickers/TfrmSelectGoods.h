#pragma once

#include "masterdata/pickers/GoodsReceiver.h"
#include "masterdata/pickers/TfrmSelect.h"

namespace lumora::masterdata {

// The goods picker of several rows at once: every chosen item goes to the receiver, in the
// order of the list, before the picker closes. Without a receiver given, the owner receives
// when it is one.
class TfrmSelectGoods : public TfrmSelect {
    Q_OBJECT
public:
    TfrmSelectGoods(const forms::FormContext& context, GoodsReceiver* receiver, QWidget* parent = nullptr);
    explicit TfrmSelectGoods(const forms::FormContext& context, QWidget* parent = nullptr);

    // 0 while the picker is shown, 1 when the choice was made with Enter in the list, 2 when it
    // was made with "选择" or a double click on selected rows.
    int intChangeTap = 0;

    void suibtSelectClick() override;
    void dbgSelectKeyDown() override;

protected:
    void FormShow() override;

private:
    GoodsReceiver* m_receiver;
};

} // namespace lumora::masterdata
