/*
 * Builds the two document kinds, assembly and dismantling, each once on first use and then shared
 * by reference. Each builder sets its captions, direction and cost flag first and then calls
 * describe, which adds the common layout, checks and postings. The postings find their kind again
 * through the builder function, so a finished kind carries what PostAssembly needs.
 */
#include "stock/assembly/AssemblyDocumentKind.h"

#include "stock/assembly/Assembly.h"

namespace lumora::stock {

namespace {

// The product quantity must be above zero: a document of no products posts nothing sensible and
// gives no unit cost.
documents::DocumentCheck positiveQuantity(const QString& caption)
{
    // The caption is captured by copy because the check is kept in the kind and runs after the
    // reference parameter has ended.
    return documents::HeaderCheck(QStringLiteral("suidbQuantity"), [caption](const data::DataSet& header) -> QStringList {
                          const data::Field* quantity = header.findField(QStringLiteral("Quantity"));
                          // A header without a Quantity field is refused just like 0 or -1.
                          if (quantity && quantity->asDouble() > 0)
                              return {};
                          return {QStringLiteral("【"), caption, QStringLiteral("】"), QStringLiteral("必须大于0"), QStringLiteral("！")};
                      });
}

// What both describe alike, once their own facts are set; the postings read the finished kind
// through `self`.
void describe(AssemblyDocumentKind& kind, const AssemblyDocumentKind& (*self)())
{
    kind.footer = {QStringLiteral("GoodsCode"), QStringLiteral("Quantity"), QStringLiteral("CKAmount")};
    kind.totals = {{QStringLiteral("CKAmount"), QStringLiteral("CKAmount")}};
    kind.lineProducts = {{QStringLiteral("CKAmount"), QStringLiteral("CKPrice")}};
    kind.headerEdits = {{QStringLiteral("suidbStoreName"), QStringLiteral("仓库"), QStringLiteral("StoreName"), documents::LookupTag::Store}};
    // The captions are read here, so they must be set before describe is called.
    kind.checks = {documents::RequiredField(QStringLiteral("StoreNo"), kind.storeCaption, QStringLiteral("suidbStoreName")),
                   documents::RequiredField(QStringLiteral("GoodsNo"), kind.productCaption, QStringLiteral("suidbGoodsName")),
                   positiveQuantity(kind.quantityCaption)};
    // The price is not negated: 5 at 12 turns into -5 and -60, still at 12.
    kind.redCopy.negatedHeader = {QStringLiteral("Quantity"), QStringLiteral("CKAmount")};
    kind.redCopy.negatedLines = {QStringLiteral("Quantity"), QStringLiteral("CKAmount")};
    // Captures the function and not the kind, which is still a local of the builder here. self()
    // may be called only once the static is complete, as it is when a document is posted; calling
    // it during the build would enter the same initialization again.
    const documents::Postings postings = [self](const documents::PostingContext& context, data::DataSet& header,
                                                data::DataSet& lines) { PostAssembly(self(), context, header, lines); };
    // One function serves all three steps; PostAssembly tells them apart by context.kind.
    kind.postings = {postings, postings, postings};
}

const AssemblyDocumentKind& combineKind()
{
    static const AssemblyDocumentKind kind = [] {
        AssemblyDocumentKind k(QStringLiteral("TfrmCKCombine"), AssemblyKind::Assembly);
        k.storeCaption = QStringLiteral("组装仓库");
        k.productCaption = QStringLiteral("组装商品");
        k.quantityCaption = QStringLiteral("组装数量");
        // The product comes in and the components go out, so their cost can be carried into the
        // product's.
        k.productInOutFlag = 0;
        k.updatesCost = true;
        describe(k, &combineKind);
        return k;
    }();
    return kind;
}

const AssemblyDocumentKind& departKind()
{
    static const AssemblyDocumentKind kind = [] {
        AssemblyDocumentKind k(QStringLiteral("TfrmCKDepart"), AssemblyKind::Dismantling);
        k.storeCaption = QStringLiteral("拆卸仓库");
        k.productCaption = QStringLiteral("拆卸商品");
        k.quantityCaption = QStringLiteral("拆卸数量");
        k.productInOutFlag = 1;
        // The product leaves at the cost it has, which makes PostAssembly record OutCostAmount
        // instead of running a cost step.
        k.updatesCost = false;
        describe(k, &departKind);
        return k;
    }();
    return kind;
}

} // namespace

AssemblyDocumentKind::AssemblyDocumentKind(const QString& className, AssemblyKind assemblyKind)
    : documents::DocumentType(className)
    , assemblyKind(assemblyKind)
{
}

const AssemblyDocumentKind& AssemblyDocumentKindOf(AssemblyKind assemblyKind)
{
    return assemblyKind == AssemblyKind::Assembly ? combineKind() : departKind();
}

} // namespace lumora::stock
