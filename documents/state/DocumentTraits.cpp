/*
 * Finds the traits of a document window by its module number in a table built at compile time. A
 * module the table does not list gets default traits with just its moduleNo filled in.
 */
#include "documents/state/DocumentTraits.h"

#include <array>

namespace lumora::documents {

namespace {

// One row of the table. The rows below are initialised by position, so a field inserted or moved
// here has to be inserted or moved in each of them; two neighbouring bools swapped by mistake
// would still compile.
struct KnownWindow {
    const char* moduleNo;
    TradeSide side;
    bool returnOrder;
    bool stockCount;
    bool transferPrices;
    bool openingStock;
    bool incomeItems;
    bool checksMaxBuyPrice;
};

// moduleNo, side, return order, stock count, transfer prices, opening stock, income items, max purchase price
constexpr std::array kKnownWindows{
    KnownWindow{"frmBuyOrder", TradeSide::Purchase, false, false, false, false, false, true},
    KnownWindow{"frmBuyReturnOrder", TradeSide::Purchase, true, false, false, false, false, false},
    KnownWindow{"frmCKJHOrder", TradeSide::Purchase, false, false, false, false, false, false},
    KnownWindow{"frmSaleOrder", TradeSide::Sales, false, false, false, false, false, false},
    KnownWindow{"frmSaleReturnOrder", TradeSide::Sales, true, false, false, false, false, false},
    KnownWindow{"frmCKXSOrder", TradeSide::Sales, false, false, false, false, false, false},
    KnownWindow{"frmCKCheck", TradeSide::None, false, true, false, false, false, false},
    KnownWindow{"frmCKMove", TradeSide::None, false, false, true, false, false, false},
    KnownWindow{"frmInitStoreGoods", TradeSide::None, false, false, false, true, false, false},
    KnownWindow{"frmCWIncome", TradeSide::None, false, false, false, false, true, false},
};

} // namespace

DocumentTraits TraitsOfModule(const QString& moduleNo)
{
    DocumentTraits traits;
    traits.moduleNo = moduleNo;
    for (const KnownWindow& known : kKnownWindows) {
        // The match is exact, case included. For frmBuyReturnOrder the copy below gives the
        // purchase side and returnOrder true, with the other copied flags false. The loop runs to
        // the end, so if a module were listed twice the later row would win.
        if (moduleNo != QLatin1String(known.moduleNo))
            continue;
        traits.tradeSide = known.side;
        traits.returnOrder = known.returnOrder;
        traits.stockCount = known.stockCount;
        traits.transferPrices = known.transferPrices;
        traits.openingStock = known.openingStock;
        traits.incomeItems = known.incomeItems;
        traits.checksMaxBuyPrice = known.checksMaxBuyPrice;
    }
    return traits;
}

} // namespace lumora::documents
