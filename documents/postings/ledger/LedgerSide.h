#pragma once

#include <QString>

namespace lumora::documents {

// What tells the purchase side of the ledger from the sales side: each posting of partners,
// generated documents and settlement is written once and reads its tables and columns from here.
struct LedgerSide {
    QString partnerTable;        // JBSupplier / JBClient
    QString partnerColumn;       // SupplierNo / ClientNo
    QString balanceColumn;       // NeedPay / NeedRecive: the payable or receivable
    QString stockTable;          // CKJHCheck / CKXSCheck: receipts or deliveries
    QString stockLineTable;      // CKJHCheckDetail / CKXSCheckDetail
    QString payTable;            // JHPay / XSReceive: supplier payments or customer receipts
    QString payLineTable;        // JHPayDetail / XSReceiveDetail
    QString expenseTable;        // JHExpense / XSExpense
    QString lineAmountColumn;    // BuyAmount / SaleAmount: a line's amount before tax
    QString sourceStockAmount;   // the source header's column a generated stock document's CKAmount comes from
    // A stock document generated from an order (not a return order) is priced at the order's
    // price; otherwise, and always on the sales side, at the goods' cost.
    bool orderPricesStock = false;
    QString stockClass; // TfrmCKJHOrder / TfrmCKXSOrder: the kind of the generated stock documents
    QString payClass;   // TfrmJHPay / TfrmXSPay: the kind of the generated payments
};

const LedgerSide& PurchaseLedger();
const LedgerSide& SalesLedger();

// TableType of a settlement line: the table of the document it settles.
enum class PaidTable { StockDocument = 1, Expense = 2 };

} // namespace lumora::documents
