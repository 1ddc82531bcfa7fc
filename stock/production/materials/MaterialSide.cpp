/*
 * Describes material issue and return by the few values in which they differ and builds a document
 * type for each from them. MaterialSideOf holds the two sets of values and type() the two built
 * types, created once and shared by reference from then on. A type's postings look their side up
 * again when a step runs, and PostMaterials then moves the stock and the order lines.
 */
#include "stock/production/materials/MaterialSide.h"

#include "documents/postings/stock/Stock.h"

namespace lumora::stock::production {

namespace {

documents::DocumentType makeType(MaterialKind kind)
{
    documents::DocumentType type(kind == MaterialKind::Issue ? QStringLiteral("TfrmSCTakeMaterial") : QStringLiteral("TfrmReturnMaterial"));
    type.footer = {QStringLiteral("GoodsCode"), QStringLiteral("Quantity"), QStringLiteral("CKAmount")};
    type.totals = {{QStringLiteral("CKAmount"), QStringLiteral("CKAmount")}};
    type.lineProducts = {{QStringLiteral("CKAmount"), QStringLiteral("CKPrice")}};
    type.headerEdits = {{QStringLiteral("suidbStoreName"), QStringLiteral("仓   库"), QStringLiteral("StoreName"), documents::LookupTag::Store}};
    type.commonEdits = {QStringLiteral("部门车间"), MaterialSideOf(kind).employeeCaption, documents::LookupTag::Employee};
    type.checks = {documents::RequiredField(QStringLiteral("StoreNo"), QStringLiteral("仓库"), QStringLiteral("suidbStoreName")),
                   documents::RequiredField(QStringLiteral("DepartmentNo"), QStringLiteral("部门车间"), QStringLiteral("suidbDepartment"))};
    type.redCopy.negatedHeader = {QStringLiteral("CKAmount")};
    type.redCopy.negatedLines = {QStringLiteral("Quantity"), QStringLiteral("CKAmount")};
    // The enum is captured by value, so the function depends on no object's lifetime. Approval,
    // un-approval and red copy share it; PostMaterials tells them apart by the context.
    const documents::Postings postings = [kind](const documents::PostingContext& context, data::DataSet&, data::DataSet& lines) {
        PostMaterials(MaterialSideOf(kind), context, lines);
    };
    type.postings = {postings, postings, postings};
    return type;
}

} // namespace

const documents::DocumentType& MaterialSide::type() const
{
    // Both types are built at the first call, whichever is asked for. makeType reads
    // MaterialSideOf, which must therefore not call type() in turn: re-entering a static's
    // initialization is undefined.
    static const documents::DocumentType issue = makeType(MaterialKind::Issue);
    static const documents::DocumentType materialReturn = makeType(MaterialKind::Return);
    return kind == MaterialKind::Issue ? issue : materialReturn;
}

const MaterialSide& MaterialSideOf(MaterialKind kind)
{
    static const MaterialSide issue{MaterialKind::Issue, QStringLiteral("领料人"), ManuOffer::ToIssue, 1, true, QString()};
    static const MaterialSide materialReturn{MaterialKind::Return, QStringLiteral("退料人"), ManuOffer::ToReturn, 0, false,
                                             QStringLiteral("！")};
    return kind == MaterialKind::Issue ? issue : materialReturn;
}

void PostMaterials(const MaterialSide& side, const documents::PostingContext& context, const data::DataSet& lines)
{
    // Approving a return of 5 brings 5 into the warehouse with flag 0; its un-approval uses 1 - 0
    // = 1 and takes them out, and addsTaken turns from false to true.
    const bool takesBack = context.kind == documents::PostingKind::UnApprove;
    // The stock first: the goods' rows are locked before the order lines, in the global order.
    documents::PostStock(context, lines, takesBack ? 1 - side.stockInOutFlag : side.stockInOutFlag, false);
    documents::UpdateManuFinish(context, lines, takesBack ? !side.addsTaken : side.addsTaken);
}

} // namespace lumora::stock::production
