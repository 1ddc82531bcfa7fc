#pragma once

#include <optional>

#include "framework/forms/TfrmRootBases.h"
#include "framework/windows/Pickers.h"
#include "platform/grid/DataGridView.h"
#include "platform/grid/DataSetModel.h"

class QLineEdit;

namespace lumora::admin {

// The operator picker: active operators whose code contains the typed text.
class TfrmSelectUser : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    TfrmSelectUser(const forms::FormContext& context, const QString& typedCode, QWidget* parent = nullptr);

    // An extra condition on JBUser (a WHERE fragment of the condition builder); empty for none.
    QString strWhereSelect;
    QLineEdit* edtFind;
    grid::DataGridView* dbgSelect;
    data::DataSet dtsSelect;

    void OpenData();
    // The current row (key UserNo, code and name); no value without rows.
    std::optional<windows::PickedValue> picked() const;

protected:
    void IniForm() override;

private:
    grid::DataSetModel* m_model;
};

// Runs the operator picker modally, starting from the typed code and offering the operators the
// condition allows (empty for all); no value when cancelled.
std::optional<windows::PickedValue> PickOperator(const forms::FormContext& context, QWidget* owner, const QString& typedCode,
                                                 const QString& condition = {});

} // namespace lumora::admin
