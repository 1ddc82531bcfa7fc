/*
 * Maps document-type names to window class names through one constant table, which also supplies
 * the list of names, so a new row reaches both functions at once. Two names may lead to one
 * window, so a type cannot be told from its window alone.
 */
#include "reports/base/OrderForms.h"

#include <utility>

namespace lumora::reports {

namespace {

// Purchase and sales receipts and returns share their window, as the all-documents query names them.
constexpr std::pair<const char*, const char*> kDocumentWindows[] = {
    {"进货订单", "TfrmBuyOrder"},
    {"进货退回单", "TfrmBuyReturnOrder"},
    {"销售订单", "TfrmSaleOrder"},
    {"销售退回单", "TfrmSaleReturnOrder"},
    {"采购收货入库单", "TfrmCKJHOrder"},
    {"采购退货出库单", "TfrmCKJHOrder"},
    {"销售发货出库单", "TfrmCKXSOrder"},
    {"销售退货入库单", "TfrmCKXSOrder"},
    {"采购费用单", "TfrmJHExpense"},
    {"采购付款单", "TfrmJHPay"},
    {"销售费用单", "TfrmXSExpense"},
    {"销售收款单", "TfrmXSPay"},
    {"期初库存商品录入单", "TfrmInitStoreGoods"},
    {"调拨单", "TfrmCKMove"},
    {"其他收发货单", "TfrmCKOtherInOut"},
    {"组装单", "TfrmCKCombine"},
    {"拆卸单", "TfrmCKDepart"},
    {"报损单", "TfrmCKLose"},
    {"盘点单（方法一）", "TfrmCKCheck"},
    {"盘点单（方法二）", "TfrmCKAllCheck"},
    {"盘点数录入单（方法二）", "TfrmCKInputCheck"},
    {"其他费用单", "TfrmCWExpense"},
    {"其他收入单", "TfrmCWIncome"},
    {"银行存取款单", "TfrmCWBank"},
    {"主生产计划单", "TfrmSCMPlan"},
    {"生产单", "TfrmSCManuOrder"},
    {"领料单", "TfrmSCTakeMaterial"},
    {"退料单", "TfrmReturnMaterial"},
    {"生产验收入库单", "TfrmSCInStoreOrder"},
};

} // namespace

QString DocumentWindowOfTypeName(const QString& typeName)
{
    // The comparison is exact and the first match wins: "采购退货出库单" gives "TfrmCKJHOrder", as does
    // "采购收货入库单". The names need decoding as UTF-8, while the class names are plain ASCII.
    for (const auto& [name, window] : kDocumentWindows) {
        if (typeName == QString::fromUtf8(name))
            return QString::fromLatin1(window);
    }
    return {};
}

QStringList DocumentTypeNames()
{
    QStringList names;
    for (const auto& entry : kDocumentWindows)
        names << QString::fromUtf8(entry.first);
    return names;
}

} // namespace lumora::reports
