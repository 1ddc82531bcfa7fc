#include "stock/assembly/AssemblySide.h"

namespace lumora::stock {

const AssemblySide& AssemblySideOf(AssemblyKind kind)
{
    static const AssemblySide assembly{AssemblyKind::Assembly,
                                       QStringLiteral("TfrmCKCombine"),
                                       QStringLiteral("frmCKCombine"),
                                       QStringLiteral("组装单"),
                                       QStringLiteral("CKCombine"),
                                       QStringLiteral("CKCombineDetail"),
                                       QStringLiteral("CKCombine"),
                                       QStringLiteral("SQLCKCombine"),
                                       QStringLiteral("SQLCKCombineDetail"),
                                       QStringLiteral("TfrmSelectCKCombine"),
                                       QStringLiteral("组装仓库"),
                                       QStringLiteral("组装商品"),
                                       QStringLiteral("组装数量"),
                                       0,
                                       true};
    static const AssemblySide dismantling{AssemblyKind::Dismantling,
                                          QStringLiteral("TfrmCKDepart"),
                                          QStringLiteral("frmCKDepart"),
                                          QStringLiteral("拆卸单"),
                                          QStringLiteral("CKDepart"),
                                          QStringLiteral("CKDepartDetail"),
                                          QStringLiteral("CKDepart"),
                                          QStringLiteral("SQLCKDepart"),
                                          QStringLiteral("SQLCKDepartDetail"),
                                          QStringLiteral("TfrmSelectCKDepart"),
                                          QStringLiteral("拆卸仓库"),
                                          QStringLiteral("拆卸商品"),
                                          QStringLiteral("拆卸数量"),
                                          1,
                                          false};
    return kind == AssemblyKind::Assembly ? assembly : dismantling;
}

} // namespace lumora::stock
