#pragma once

#include "framework/forms/TfrmRootBases.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"

namespace lumora::masterdata {

// The unit picker of a document line: the caller appends the goods item's units to
// dtsSelectUnit (a local dataset of UnitName and InitPrice), shows it modally and reads
// strSelectValue when blnSelect is set.
class TfrmSelectUnit : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    explicit TfrmSelectUnit(const forms::FormContext& context, QWidget* parent = nullptr);

    grid::DataGridView* dbgSelectUnit;
    data::DataSet dtsSelectUnit;
    bool blnSelect = false;
    QString strSelectValue;

    // Appends one offered unit (empty names are not offered).
    void AddUnit(const QString& unitName, double initPrice = 0.0);
    // Double click or Enter: the current row is the choice.
    void dbgSelectUnitDblClick();

protected:
    bool FormKeyDown(QWidget* focused, QKeyEvent* key) override;

private:
    grid::DataSetModel* m_model;
};

} // namespace lumora::masterdata
