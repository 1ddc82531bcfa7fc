#pragma once

#include "stock/common/TfrmStockDocument.h"

class QComboBox;

namespace lumora::stock {

// The other receipt or issue window: a direction ("入库类" receipt, "出库类" issue) chosen while the
// document is entered, and the stock in/out type of that direction.
class TfrmCKOtherInOut : public TfrmStockDocument {
    Q_OBJECT
public:
    explicit TfrmCKOtherInOut(const forms::FormContext& context, QWidget* parent = nullptr);

    QComboBox* suiCmbStoreType;
    // The stock in/out types (Name shown, STInOutTypeNo stored in InOutTypeNo).
    QComboBox* suidblkbInOutType;

    // While the document is entered: the types of the chosen direction only.
    void suiCmbStoreTypeChange();
    void bAddExecute() override;
    void bEditExecute() override;
    void bCancelExecute() override;
    void dtsMainAfterOpen() override;
    // The header's InOutFlag from the direction, then the common save.
    void SaveOrder(int flag, QString& error) override;
    void CheckOrder(data::DataSet& header, data::DataSet& lines, QString& error) override;

protected:
    void FormShow() override;

private:
    // The types of one direction (-1: all), names translated.
    void openTypes(int inOutFlag);
    void disableChoice();
};

} // namespace lumora::stock
