/*
 * Builds the two constant descriptions, one for purchase receipts and one for sales deliveries,
 * that let shared code serve both sides. Each starts from the names declared for its window class
 * and is then filled with the side's tables, wording and switches. Callers get a reference to a
 * single object that lives until the program ends, so they may keep its address.
 */
#include "trade/checks/CheckSide.h"

#include "documents/postings/stock/Stock.h"

namespace lumora::trade {

CheckSide::CheckSide(const QString& className)
    : documents::DocumentNames(documents::DeclaredDocument(className))
{
}

const CheckSide& ReceiptSide()
{
    // The lambda runs once, on the first call, and the result is const from then on. The declared
    // names are looked up at that moment, not at program start.
    static const CheckSide side = [] {
        CheckSide s(QStringLiteral("TfrmCKJHOrder"));
        s.trade = &PurchaseSide();
        // The order carries meaning: item 0 stands for stock type 1 and item 1 for type 2.
        s.typeItems = {QStringLiteral("采购收货"), QStringLiteral("采购退回")};
        s.typeWord = QStringLiteral("入库类型");
        s.accountMessage = QStringLiteral("货款结清或预付时，请选择结算帐户");
        s.orderTable = QStringLiteral("JHOrder");
        s.orderLineTable = QStringLiteral("JHOrderDetail");
        s.returnTable = QStringLiteral("JHReOrder");
        s.returnLineTable = QStringLiteral("JHReOrderDetail");
        s.orderWord = QStringLiteral("进货订单");
        s.returnWord = QStringLiteral("进货退回单");
        s.orderPickList = QStringLiteral("TfrmSelectBOrder");
        s.returnPickList = QStringLiteral("TfrmSelectReBOrder");
        s.finishedMessage = QStringLiteral("该单引用的采购订单已完成。不能再入库！");
        s.stoppedMessage = QStringLiteral("该单引用的进货订单已终止。不能入库！");
        s.payCounter = QStringLiteral("JHPay");
        s.payLink = QStringLiteral("JHPayOrderNO");
        s.payMemoWord = QStringLiteral("进货入库单");
        s.payLineMemoAlways = true;
        s.returnKind = documents::kPurchaseReturn;
        // These two switches are set for receipts only; a delivery keeps their default of false.
        s.postsCost = true;
        s.lastBuyPrice = true;
        return s;
    }();
    return side;
}

const CheckSide& DeliverySide()
{
    static const CheckSide side = [] {
        CheckSide s(QStringLiteral("TfrmCKXSOrder"));
        s.trade = &SalesSide();
        s.typeItems = {QStringLiteral("销售出货"), QStringLiteral("销售退回")};
        s.typeWord = QStringLiteral("出库类型");
        s.accountMessage = QStringLiteral("结款时，请选择结算帐户！");
        s.orderTable = QStringLiteral("XSOrder");
        s.orderLineTable = QStringLiteral("XSOrderDetail");
        s.returnTable = QStringLiteral("XSReOrder");
        s.returnLineTable = QStringLiteral("XSReOrderDetail");
        s.orderWord = QStringLiteral("销售订单");
        s.returnWord = QStringLiteral("销售退回单");
        s.orderPickList = QStringLiteral("TfrmSelectSOrder");
        s.returnPickList = QStringLiteral("TfrmSelectReSOrder");
        s.finishedMessage = QStringLiteral("该单引用的销售订单已完成！不能再引用！");
        s.stoppedMessage = QStringLiteral("该单引用的销售订单已终止！不能再引用！");
        s.payCounter = QStringLiteral("XSReceive");
        s.payLink = QStringLiteral("XSReceiveOrderNO");
        s.payMemoWord = QStringLiteral("销售出库单");
        // Has to be set because the default is true: a delivery's payment line goes without the
        // memo, a return's carries it.
        s.payLineMemoAlways = false;
        s.returnKind = documents::kSalesReturn;
        s.belowCostCheck = true;
        s.showsCredit = true;
        return s;
    }();
    return side;
}

} // namespace lumora::trade
