/*
 * Describes assembly and dismantling as two fixed sets of facts and derives a document type from
 * each. AssemblySide::type builds the types through makeType, which looks up the facts with
 * AssemblySideOf. That lookup never calls type() back, so the static initializations cannot run
 * into each other. Both facts and types live until the program ends and are handed out by
 * reference.
 */
#include "stock/assembly/AssemblySide.h"

#include "stock/assembly/Assembly.h"

namespace lumora::stock {

namespace {

// The product quantity must be above zero: a document of no products posts nothing sensible and
// gives no unit cost.
documents::DocumentCheck positiveQuantity(const QString& caption)
{
    // The lambda owns its copy of the caption, since it is called long after this function has
    // returned.
    return documents::HeaderCheck(QStringLiteral("suidbQuantity"), [caption](const data::DataSet& header) -> QStringList {
                          const data::Field* quantity = header.findField(QStringLiteral("Quantity"));
                          // Strictly above zero: 0.5 passes, while 0, -1 and a missing field give
                          // the message.
                          if (quantity && quantity->asDouble() > 0)
                              return {};
                          return {QStringLiteral("【"), caption, QStringLiteral("】"), QStringLiteral("必须大于0"), QStringLiteral("！")};
                      });
}

documents::DocumentType makeType(AssemblyKind kind)
{
    // Refers to a static, so it stays valid in the posting lambda that outlives this call.
    const AssemblySide& side = AssemblySideOf(kind);
    documents::DocumentType type(kind == AssemblyKind::Assembly ? QStringLiteral("TfrmCKCombine") : QStringLiteral("TfrmCKDepart"));
    type.footer = {QStringLiteral("GoodsCode"), QStringLiteral("Quantity"), QStringLiteral("CKAmount")};
    type.totals = {{QStringLiteral("CKAmount"), QStringLiteral("CKAmount")}};
    type.lineProducts = {{QStringLiteral("CKAmount"), QStringLiteral("CKPrice")}};
    type.headerEdits = {{QStringLiteral("suidbStoreName"), QStringLiteral("仓库"), QStringLiteral("StoreName"), documents::LookupTag::Store}};
    type.checks = {documents::RequiredField(QStringLiteral("StoreNo"), side.storeCaption, QStringLiteral("suidbStoreName")),
                   documents::RequiredField(QStringLiteral("GoodsNo"), side.productCaption, QStringLiteral("suidbGoodsName")),
                   positiveQuantity(side.quantityCaption)};
    // Quantity and amount change sign together and the unit price keeps its own: 4 at 25 becomes
    // -4 and -100.
    type.redCopy.negatedHeader = {QStringLiteral("Quantity"), QStringLiteral("CKAmount")};
    type.redCopy.negatedLines = {QStringLiteral("Quantity"), QStringLiteral("CKAmount")};
    const documents::Postings postings = [&side](const documents::PostingContext& context, data::DataSet& header,
                                                 data::DataSet& lines) { PostAssembly(side, context, header, lines); };
    type.postings = {postings, postings, postings};
    return type;
}

} // namespace

const documents::DocumentType& AssemblySide::type() const
{
    // The first call builds both types, whichever kind it asks for; later calls only choose
    // between them.
    static const documents::DocumentType assembly = makeType(AssemblyKind::Assembly);
    static const documents::DocumentType dismantling = makeType(AssemblyKind::Dismantling);
    return kind == AssemblyKind::Assembly ? assembly : dismantling;
}

const AssemblySide& AssemblySideOf(AssemblyKind kind)
{
    // The values are matched to the members by position. The three captions (warehouse, product,
    // quantity) have the same type, so swapping two of them would still compile and put the wrong
    // name into a check's message.
    static const AssemblySide assembly{AssemblyKind::Assembly,
                                       QStringLiteral("组装仓库"),
                                       QStringLiteral("组装商品"),
                                       QStringLiteral("组装数量"),
                                       0,
                                       true};
    // The last two values are the reverse of the assembly's, 1 and false against 0 and true, the
    // same pairs that AssemblyDocumentKind.cpp sets as productInOutFlag and updatesCost.
    static const AssemblySide dismantling{AssemblyKind::Dismantling,
                                          QStringLiteral("拆卸仓库"),
                                          QStringLiteral("拆卸商品"),
                                          QStringLiteral("拆卸数量"),
                                          1,
                                          false};
    return kind == AssemblyKind::Assembly ? assembly : dismantling;
}

} // namespace lumora::stock
