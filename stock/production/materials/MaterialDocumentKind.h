#pragma once

#include <QString>

#include "documents/kind/DocumentType.h"
#include "stock/production/materials/ManuOrderLines.h"

namespace lumora::data {
class DataSet;
}

namespace lumora::stock::production {

enum class MaterialKind { Issue, Return };

// A material issue or a material return: both move materials of a department's manufacture orders
// between a warehouse and production and keep the issued quantity (TakeQuantity) of the order
// lines they came from. The kind (tables, counter, statements, pick list, warehouse edit, the checks
// of warehouse and department, the postings of PostMaterials) with what tells the two apart:
// direction and names.
struct MaterialDocumentKind : documents::DocumentType {
    MaterialDocumentKind(const QString& className, MaterialKind materialKind);

    MaterialKind materialKind = MaterialKind::Issue;
    QString employeeCaption; // 领料人 / 退料人
    // What "选生产单" offers from an order line.
    ManuOffer offer = ManuOffer::ToIssue;
    // The stock's direction on approval: 1 out of the warehouse (issue), 0 into it (return).
    int stockInOutFlag = 1;
    // Approval adds the lines' quantities to the order lines' TakeQuantity (issue) or takes them off.
    bool addsTaken = true;
    // How "选生产单"'s messages end ("！" for the return, nothing for the issue).
    QString messageEnd;
};

const MaterialDocumentKind& MaterialDocumentKindOf(MaterialKind materialKind);

// The step's postings: approval and the red copy move the stock and the order lines' TakeQuantity
// the kind's ways (the red copy's negative quantities undo them); un-approval the other ways. Lines
// typed by hand (no RelatedOrderNo) move stock only. A decrease of stock below zero is refused
// unless the account set allows it.
void PostMaterials(const MaterialDocumentKind& kind, const documents::PostingContext& context, const data::DataSet& lines);

} // namespace lumora::stock::production
