#pragma once

#include <QString>

#include <optional>

#include "framework/forms/TfrmRootBases.h"
#include "framework/metadata/FilterSql.h"
#include "framework/metadata/ModuleMetadata.h"
#include "framework/windows/Pickers.h"
#include "platform/grid/DataGridView.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace lumora::metadata {

// The filter-condition dialog: the operator adds condition rows (field, operator, value,
// connective) to the calling window's condition rows; OK builds the WHERE fragment.
class TfrmFilterCondition : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    // `fields`: the window's XTFCondition rows (captions translated); `conditions`: its condition
    // rows, which outlive the dialog.
    TfrmFilterCondition(const forms::FormContext& context, data::DataSet& fields, data::DataSet& conditions,
                        QWidget* parent = nullptr);

    data::DataSet& dtsFields;
    data::DataSet& dtsQuery;
    QString strRealValue;
    QString strFilterString;
    QString strFilterExplain;
    bool blnIsOK = false;

    QComboBox* cmbFieldName;
    QComboBox* cmbOperator;
    QLineEdit* edtValue;
    QPushButton* btSelectType;
    QComboBox* cmbValue;
    QWidget* pnlValue;
    QDateEdit* dteStart;
    QDateEdit* dteEnd;
    QComboBox* suiComboBoxAndOr;
    QPushButton* suitbAdd;
    grid::DataGridView* grdCondition;
    QPushButton* suitbSave;
    QPushButton* suitbCancel;
    QPushButton* suibtDelete;
    QPushButton* suibtClear;

public Q_SLOTS:
    void cmbFieldNameClick();
    void suitbAddClick();
    void suibtDeleteClick();
    void suibtClearClick();
    void suitbSaveClick();
    void suitbCancelClick();
    void btSelectTypeClick();

protected:
    void IniForm() override;

private:
    enum class Control { Edit, List, Dates };
    void showValueControl(Control control);

    grid::DataSetModel* m_conditionModel;
    Control m_valueControl = Control::Edit;
    std::optional<windows::PickerKind> m_pickerKind; // the picker behind the pick button
};

} // namespace lumora::metadata
