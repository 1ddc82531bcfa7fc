#pragma once

#include <QList>
#include <QString>

#include "documents/state/DocumentState.h"
#include "documents/state/PostingContext.h"
#include "framework/session/LoginContext.h"
#include "stock/assembly/AssemblyDocumentKind.h"
#include "stock/common/Components.h"
#include "documents/service/DocumentService.h"

namespace lumora::db {
class Connection;
}
namespace lumora::data {
class DataSet;
}

// Assemblies and dismantlings as plain functions over a connection: the postings and a document
// stored from its product (its components read as stock/common reads them) without a window.
namespace lumora::stock {

// The step's postings. Approval and the red copy post the product in the kind's direction and the
// components the other way; un-approval takes both back. The product posting comes first and
// carries the negative-stock check of the account set wherever it takes stock away (the
// assembly's un-approval and red copy, every dismantling step); so do the components. An
// assembly's approval runs the product's cost step at the header CKPrice; its un-approval and red
// copy undo it. A dismantling's product leaves at its cost: its approval and red copy record in
// OutCostAmount what the product's stock lost (the stock movements show that), and its un-approval
// clears it. Goods are locked in ascending order first.
void PostAssembly(const AssemblyDocumentKind& kind, const documents::PostingContext& context, const data::DataSet& header,
                  const data::DataSet& lines);

// The product's refusal of negative stock, naming it and its current stock.
class ProductStockRefused : public documents::DocumentRefused {
public:
    ProductStockRefused(const QString& goodsName, double currentStock);
};

// A document to store without a window.
struct AssemblyLine {
    QString goodsNo;
    double quantity = 0;
    double ckPrice = 0;
};
struct AssemblyDocument {
    QString storeNo;
    QString goodsNo; // the product
    double quantity = 1;
    // Empty: the product's components for the quantity, at their current cost.
    QList<AssemblyLine> lines;
    QString orderDate; // "YYYY-MM-DD HH:MM:SS"; empty: the server's time
    QString departmentNo;
    QString employeeNo;
    QString memo;
};

// Stores a new document through the kind's document service (numbered from the kind's counter,
// lines at CKAmount = Quantity × CKPrice, header CKAmount their sum) with the header CKPrice the
// product's unit cost, that sum ÷ Quantity. A document without warehouse, product, positive
// quantity or lines is refused with the window's message, and nothing is stored then. Approval,
// un-approval and red reversal: documents::DocumentService over kind.
documents::SaveResult SaveAssembly(db::Connection& connection, const TAccountOptions& options, const QString& operatorName,
                             const AssemblyDocumentKind& kind, const AssemblyDocument& document);

} // namespace lumora::stock
