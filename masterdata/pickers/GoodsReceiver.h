#pragma once

#include <QString>

namespace lumora::masterdata {

// The goods picker hands each chosen goods item to the window that opened it, one call per item,
// in the order of the picker's list (the old window message of the same number).
inline constexpr int WM_SELECTGOODS = 2136;
// Second argument of a hand-over: more items follow, or this is the last one of the batch.
inline constexpr int kGoodsMoreFollow = 1;
inline constexpr int kGoodsLastOne = 2;

// A window that takes goods from the goods picker: document lines, the kit page of the goods
// dialog, the bill-of-materials editor.
class GoodsReceiver {
public:
    virtual ~GoodsReceiver() = default;
    // One chosen item: its GoodsNo and kGoodsMoreFollow or kGoodsLastOne.
    virtual void WMSelectGoods(const QString& goodsNo, int batchFlag) = 0;
};

} // namespace lumora::masterdata
