#pragma once

#include <QString>

#include <memory>

#include "framework/windows/SessionServices.h"
#include "shell/menu/WindowRegistry.h"
#include "stock/common/TfrmStockDocument.h"
#include "tests/masterdata/MasterDataTest.h"

namespace lumora::test {

// Stock document windows opened as their menu items open them, over a master-data account set; a
// suite registers its folder's windows in `registry` with `services` in its own SetUp.
class StockWindowTest : public MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        services.formContext = [this]() -> const forms::FormContext& { return form; };
    }

    // The window the menu item opens (showing the stored document orderNo when given).
    template <class W>
    std::unique_ptr<W> open(const QString& menuItem, const QString& orderNo = {})
    {
        const shell::WindowRegistry::Entry entry = registry.entry(menuItem);
        if (!entry.factory)
            return nullptr;
        std::unique_ptr<W> window(qobject_cast<W*>((*entry.factory)(nullptr, {.orderNo = orderNo})));
        if (window) {
            window->setAttribute(Qt::WA_DeleteOnClose, false);
            window->show();
        }
        return window;
    }

    // The quantity of the goods' line in the window (-1 when it has none).
    static double lineQuantity(stock::TfrmStockDocument& window, const QString& goodsNo)
    {
        data::DataSet& lines = window.dtsDetail;
        for (int row = 0; row < lines.recordCount(); ++row)
            if (lines.valueAt(row, lines.fieldIndex(QStringLiteral("GoodsNo"))).toString() == goodsNo)
                return lines.valueAt(row, lines.fieldIndex(QStringLiteral("Quantity"))).toDouble();
        return -1;
    }

    shell::WindowRegistry registry;
    windows::SessionServices services;
};

} // namespace lumora::test
