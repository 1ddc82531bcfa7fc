#pragma once

#include "framework/forms/TfrmRoot.h"

namespace lumora::forms {

// A window with the skinned frame's colours (grey body, grey border).
class TfrmRootSui : public TfrmRoot {
    Q_OBJECT
public:
    explicit TfrmRootSui(const FormContext& context, QWidget* parent = nullptr);
};

// A modal dialog, centred on the screen.
class TfrmRootDialog : public TfrmRootSui {
    Q_OBJECT
public:
    explicit TfrmRootDialog(const FormContext& context, QWidget* parent = nullptr);

protected:
    void FormShow() override;
};

// A child window of the main window; freed when it closes.
class TfrmRootMDI : public TfrmRoot {
    Q_OBJECT
public:
    explicit TfrmRootMDI(const FormContext& context, QWidget* parent = nullptr);
};

} // namespace lumora::forms
