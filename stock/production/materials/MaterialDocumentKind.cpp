/*
 * Defines the issue and the return of materials as two document kinds that differ in a few facts,
 * and posts both through one routine. Each kind is built once, on first use: its own facts are set
 * first, then describe adds the shared setup. When a document takes a step, the stored posting
 * function fetches the finished kind and hands it to PostMaterials with the lines, which moves the
 * stock and then the manufacture order's quantities.
 */
#include "stock/production/materials/MaterialDocumentKind.h"

#include "documents/postings/stock/Stock.h"

namespace lumora::stock::production {

namespace {

// What both describe alike, once their own facts are set; the postings read the finished kind
// through `self`.
void describe(MaterialDocumentKind& kind, const MaterialDocumentKind& (*self)())
{
    kind.footer = {QStringLiteral("GoodsCode"), QStringLiteral("Quantity"), QStringLiteral("CKAmount")};
    kind.totals = {{QStringLiteral("CKAmount"), QStringLiteral("CKAmount")}};
    kind.lineProducts = {{QStringLiteral("CKAmount"), QStringLiteral("CKPrice")}};
    kind.headerEdits = {{QStringLiteral("suidbStoreName"), QStringLiteral("仓   库"), QStringLiteral("StoreName"), documents::LookupTag::Store}};
    // Reads employeeCaption, so a kind has to set its caption before it calls describe.
    kind.commonEdits = {QStringLiteral("部门车间"), kind.employeeCaption, documents::LookupTag::Employee};
    kind.checks = {documents::RequiredField(QStringLiteral("StoreNo"), QStringLiteral("仓库"), QStringLiteral("suidbStoreName")),
                   documents::RequiredField(QStringLiteral("DepartmentNo"), QStringLiteral("部门车间"), QStringLiteral("suidbDepartment"))};
    kind.redCopy.negatedHeader = {QStringLiteral("CKAmount")};
    kind.redCopy.negatedLines = {QStringLiteral("Quantity"), QStringLiteral("CKAmount")};
    // Captures the function and not the kind: the kind is still a local being built here, while
    // self() is called only at posting time, when the static it returns is complete.
    const documents::Postings postings = [self](const documents::PostingContext& context, data::DataSet&, data::DataSet& lines) {
        PostMaterials(self(), context, lines);
    };
    kind.postings = {postings, postings, postings};
}

const MaterialDocumentKind& issueKind()
{
    static const MaterialDocumentKind kind = [] {
        MaterialDocumentKind k(QStringLiteral("TfrmSCTakeMaterial"), MaterialKind::Issue);
        k.employeeCaption = QStringLiteral("领料人");
        k.offer = ManuOffer::ToIssue;
        k.stockInOutFlag = 1;
        k.addsTaken = true;
        describe(k, &issueKind);
        return k;
    }();
    return kind;
}

const MaterialDocumentKind& returnKind()
{
    static const MaterialDocumentKind kind = [] {
        MaterialDocumentKind k(QStringLiteral("TfrmReturnMaterial"), MaterialKind::Return);
        k.employeeCaption = QStringLiteral("退料人");
        k.offer = ManuOffer::ToReturn;
        k.stockInOutFlag = 0;
        k.addsTaken = false;
        k.messageEnd = QStringLiteral("！");
        describe(k, &returnKind);
        return k;
    }();
    return kind;
}

} // namespace

MaterialDocumentKind::MaterialDocumentKind(const QString& className, MaterialKind materialKind)
    : documents::DocumentType(className)
    , materialKind(materialKind)
{
}

const MaterialDocumentKind& MaterialDocumentKindOf(MaterialKind materialKind)
{
    return materialKind == MaterialKind::Issue ? issueKind() : returnKind();
}

void PostMaterials(const MaterialDocumentKind& kind, const documents::PostingContext& context, const data::DataSet& lines)
{
    // Un-approval turns both directions round: an issue goes from flag 1 to 1 - 1 = 0, into the
    // warehouse, and lowers TakeQuantity; a return goes from 0 to 1 and raises it. A red copy
    // keeps the kind's own directions, as its quantities are already negative.
    const bool takesBack = context.kind == documents::PostingKind::UnApprove;
    // The stock first: the goods' rows are locked before the order lines, in the global order.
    documents::PostStock(context, lines, takesBack ? 1 - kind.stockInOutFlag : kind.stockInOutFlag, false);
    documents::UpdateManuFinish(context, lines, takesBack ? !kind.addsTaken : kind.addsTaken);
}

} // namespace lumora::stock::production
