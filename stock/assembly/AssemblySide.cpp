#include "stock/assembly/AssemblySide.h"

#include "stock/assembly/Assembly.h"

namespace lumora::stock {

namespace {

// The product quantity must be above zero: a document of no products posts nothing sensible and
// gives no unit cost.
StockCheck positiveQuantity(const QString& caption)
{
    return StockCheck{QStringLiteral("suidbQuantity"), [caption](const data::DataSet& header) -> QStringList {
                          const data::Field* quantity = header.findField(QStringLiteral("Quantity"));
                          if (quantity && quantity->asDouble() > 0)
                              return {};
                          return {QStringLiteral("【"), caption, QStringLiteral("】"), QStringLiteral("必须大于0"), QStringLiteral("！")};
                      }};
}

// What both sides' documents share; the names are the side's.
StockDocumentType commonType(const AssemblySide& side)
{
    StockDocumentType type;
    type.footer = {QStringLiteral("GoodsCode"), QStringLiteral("Quantity"), QStringLiteral("CKAmount")};
    type.totals = {{QStringLiteral("CKAmount"), QStringLiteral("CKAmount")}};
    type.lineProducts = {{QStringLiteral("CKAmount"), QStringLiteral("CKPrice")}};
    type.headerEdits = {{QStringLiteral("suidbStoreName"), QStringLiteral("仓库"), QStringLiteral("StoreName"), kStoreTag}};
    type.checks = {RequiredField(QStringLiteral("StoreNo"), side.storeCaption, QStringLiteral("suidbStoreName")),
                   RequiredField(QStringLiteral("GoodsNo"), side.productCaption, QStringLiteral("suidbGoodsName")),
                   positiveQuantity(side.quantityCaption)};
    type.redCopy.negatedHeader = {QStringLiteral("Quantity"), QStringLiteral("CKAmount")};
    type.redCopy.negatedLines = {QStringLiteral("Quantity"), QStringLiteral("CKAmount")};
    const documents::Postings postings = [&side](const documents::PostingContext& context, data::DataSet& header,
                                                 data::DataSet& lines) { PostAssembly(side, context, header, lines); };
    type.postings = {postings, postings, postings};
    return type;
}

StockDocumentType makeAssemblyType()
{
    StockDocumentType type = commonType(AssemblySideOf(AssemblyKind::Assembly));
    type.moduleNo = QStringLiteral("frmCKCombine");
    type.className = QStringLiteral("TfrmCKCombine");
    type.caption = QStringLiteral("组装单");
    type.headerTable = QStringLiteral("CKCombine");
    type.lineTable = QStringLiteral("CKCombineDetail");
    type.counterKey = QStringLiteral("CKCombine");
    type.headerDataNo = QStringLiteral("SQLCKCombine");
    type.lineDataNo = QStringLiteral("SQLCKCombineDetail");
    type.selectClass = QStringLiteral("TfrmSelectCKCombine");
    return type;
}

StockDocumentType makeDismantlingType()
{
    StockDocumentType type = commonType(AssemblySideOf(AssemblyKind::Dismantling));
    type.moduleNo = QStringLiteral("frmCKDepart");
    type.className = QStringLiteral("TfrmCKDepart");
    type.caption = QStringLiteral("拆卸单");
    type.headerTable = QStringLiteral("CKDepart");
    type.lineTable = QStringLiteral("CKDepartDetail");
    type.counterKey = QStringLiteral("CKDepart");
    type.headerDataNo = QStringLiteral("SQLCKDepart");
    type.lineDataNo = QStringLiteral("SQLCKDepartDetail");
    type.selectClass = QStringLiteral("TfrmSelectCKDepart");
    return type;
}

} // namespace

const StockDocumentType& AssemblySide::type() const
{
    static const StockDocumentType assembly = makeAssemblyType();
    static const StockDocumentType dismantling = makeDismantlingType();
    return kind == AssemblyKind::Assembly ? assembly : dismantling;
}

const AssemblySide& AssemblySideOf(AssemblyKind kind)
{
    static const AssemblySide assembly{AssemblyKind::Assembly,
                                       QStringLiteral("组装仓库"),
                                       QStringLiteral("组装商品"),
                                       QStringLiteral("组装数量"),
                                       0,
                                       true};
    static const AssemblySide dismantling{AssemblyKind::Dismantling,
                                          QStringLiteral("拆卸仓库"),
                                          QStringLiteral("拆卸商品"),
                                          QStringLiteral("拆卸数量"),
                                          1,
                                          false};
    return kind == AssemblyKind::Assembly ? assembly : dismantling;
}

} // namespace lumora::stock
