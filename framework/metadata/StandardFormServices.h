#pragma once

#include <functional>

#include "framework/forms/FormContext.h"

namespace lumora::metadata {

// The services of the running program: the real module SQL editor and filter dialog, the print
// service the program installs, and the upgrade-pack builder a later subsystem plugs in.
class StandardFormServices : public forms::FormServices {
public:
    // The upgrade-pack builder, run modally with the window as owner.
    void setUpgradeBuilder(std::function<void(QWidget* owner)> open);
    void setPrintService(forms::PrintService* print) { m_print = print; }

    void openSqlEditor(forms::TfrmRoot& owner) override;
    void openUpgradeBuilder(forms::TfrmRoot& owner) override;
    bool runFilterDialog(forms::TfrmRoot& owner, data::DataSet& fields, data::DataSet& conditions, QString& sql,
                         QString& explain) override;
    forms::PrintService* printService() override { return m_print; }

private:
    std::function<void(QWidget*)> m_upgradeBuilder;
    forms::PrintService* m_print = nullptr;
};

} // namespace lumora::metadata
