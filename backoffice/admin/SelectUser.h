#pragma once

#include <optional>

#include "framework/windows/Pickers.h"
#include "masterdata/pickers/TfrmSelect.h"

class QLineEdit;

namespace lumora::admin {

class TfrmUserEdit;

// The operator picker: active operators whose code contains the typed text, on the picker base
// of the master data; its add and edit buttons open the operator dialog of the operator list.
class TfrmSelectUser : public masterdata::TfrmSelect {
    Q_OBJECT
public:
    TfrmSelectUser(const forms::FormContext& context, const QString& typedCode, QWidget* parent = nullptr);

    // The search field (by code).
    QLineEdit* edtFind;

    // The list again, searched by the code in the search field.
    void OpenData();

protected:
    void IniForm() override;
    void dtsSelectAfterOpen() override;
    bool HasEditDialog() const override;
    void RunEditDialog(int intEdit, const QString& keyValue) override;

private:
    TfrmUserEdit* m_edit = nullptr;
};

// The declaration of the operator picker.
const masterdata::SelectDeclaration& SelectUserDeclaration();

// Runs the operator picker modally, starting from the typed code and offering the operators the
// condition allows (empty for all); no value when cancelled.
std::optional<windows::PickedValue> PickOperator(const forms::FormContext& context, QWidget* owner, const QString& typedCode,
                                                 const QString& condition = {});

} // namespace lumora::admin
