/*
 * Pairs the class names of warehouse and finance document windows with makers and passes the
 * pairs, one by one, to documents::RegisterDocumentWindow. Some names share a window class and
 * differ in the kind given to MakerOf, as opening stock, loss, expense and income do with
 * TfrmStockDocument. The rest are made without a kind.
 */
#include "stock/RegisterStockWindows.h"

#include <utility>

#include "documents/base/DocumentWindowFactory.h"
#include "stock/assembly/TfrmCKAssembly.h"
#include "stock/cash/CashDocuments.h"
#include "stock/cash/TfrmCWBank.h"
#include "stock/common/TfrmStockDocument.h"
#include "stock/cost/TfrmAdjCostPrice.h"
#include "stock/cost/TfrmCKAdjPrice.h"
#include "stock/counts/TfrmCKAllCheck.h"
#include "stock/counts/TfrmCKCheck.h"
#include "stock/counts/TfrmCKInputCheck.h"
#include "stock/loss/CKLose.h"
#include "stock/move/TfrmCKMove.h"
#include "stock/opening/InitStore.h"
#include "stock/otherinout/TfrmCKOtherInOut.h"

namespace lumora::stock {

using documents::MakerOf;

void RegisterStockWindows(windows::WindowRegistry& registry, const windows::SessionServices& services)
{
    // MakerOf gets the address of a kind, so the kind has to outlive this table, which ends with
    // the call. The two assembly kinds do: AssemblyDocumentKindOf returns references to
    // function-local statics, and filling the table already builds both of them.
    const std::pair<QString, documents::WindowMaker> windows[] = {
        {QStringLiteral("TfrmInitStoreGoods"), MakerOf<TfrmStockDocument>(&InitStoreType())},
        {QStringLiteral("TfrmCKLose"), MakerOf<TfrmStockDocument>(&CKLoseType())},
        {QStringLiteral("TfrmCKMove"), MakerOf<TfrmCKMove>()},
        {QStringLiteral("TfrmCKOtherInOut"), MakerOf<TfrmCKOtherInOut>()},
        {QStringLiteral("TfrmCKCombine"), MakerOf<TfrmCKAssembly>(&AssemblyDocumentKindOf(AssemblyKind::Assembly))},
        {QStringLiteral("TfrmCKDepart"), MakerOf<TfrmCKAssembly>(&AssemblyDocumentKindOf(AssemblyKind::Dismantling))},
        {QStringLiteral("TfrmCKAdjPrice"), MakerOf<TfrmCKAdjPrice>()},
        {QStringLiteral("TfrmAdjCostPrice"), MakerOf<TfrmAdjCostPrice>()},
        {QStringLiteral("TfrmCKCheck"), MakerOf<counts::TfrmCKCheck>()},
        {QStringLiteral("TfrmCKAllCheck"), MakerOf<counts::TfrmCKAllCheck>()},
        {QStringLiteral("TfrmCKInputCheck"), MakerOf<counts::TfrmCKInputCheck>()},
        {QStringLiteral("TfrmCWExpense"), MakerOf<TfrmStockDocument>(&cash::CWExpenseKind())},
        {QStringLiteral("TfrmCWIncome"), MakerOf<TfrmStockDocument>(&cash::CWIncomeKind())},
        {QStringLiteral("TfrmCWBank"), MakerOf<cash::TfrmCWBank>()},
    };
    // The bindings refer to the rows themselves, so the loop makes no copies of its own.
    for (const auto& [className, make] : windows)
        documents::RegisterDocumentWindow(registry, services, className, make);
}

} // namespace lumora::stock
