#pragma once

#include <QString>

#include "masterdata/bases/RootBaseInfo.h"

namespace lumora::masterdata {

// What an import of auxiliary barcodes did.
struct BarcodeImportResult {
    int added = 0;
    int unknownCode = 0; // goods code not found
    int used = 0;        // barcode already the main or an auxiliary barcode of some goods item
    int invalid = 0;     // no barcode, or a unit type other than 0, 1 or 2
    QStringList missingColumns; // the sheet lacks these columns: nothing was imported
};

// The auxiliary barcodes of a sheet with the columns GoodsCode, BarCode and UnitType: the columns
// are checked first; rows with an unknown goods code, a barcode in use or a bad value are skipped
// and counted. One transaction.
BarcodeImportResult ImportAuxiliaryBarcodes(db::Connection& connection, const QString& workbookPath, QString* error);

// Deletes a goods item with its kit rows (as the kit), auxiliary barcodes, empty stock rows and
// picture in one transaction; a goods item with stock, or used anywhere else, keeps everything
// and the database error propagates.
void DeleteGoods(db::Connection& connection, const QString& goodsNo);

// The goods list: cost prices masked without the right, its own delete, the export of the grid and
// of the auxiliary barcodes, and the import of auxiliary barcodes.
class TfrmGoodsInfo : public TfrmRootBaseInfo {
    Q_OBJECT
public:
    TfrmGoodsInfo(const forms::FormContext& context, const ListServices& services, QWidget* parent = nullptr);

    QAction* ToolButton2; // "导入辅助条码"

    void bDeleteOrderExecute() override;
    void bExcelExecute() override;
    void ToolButton2Click();

protected:
    void dtsBaseDataAfterOpen() override;
};

} // namespace lumora::masterdata
