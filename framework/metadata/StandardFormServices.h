#pragma once

#include <functional>

#include "framework/forms/FormContext.h"

namespace lumora::metadata {

// The services of the running program: the real module SQL editor and filter dialog, the print
// service the program installs, and the upgrade-pack builder opened by its class name.
class StandardFormServices : public forms::FormServices {
public:
    void setPrintService(forms::PrintService* print) { m_print = print; }

    void openSqlEditor(forms::TfrmRoot& owner) override;
    void openUpgradeBuilder(forms::TfrmRoot& owner) override;
    bool runFilterDialog(forms::TfrmRoot& owner, data::DataSet& fields, data::DataSet& conditions, QString& sql,
                         QString& explain) override;
    forms::PrintService* printService() override { return m_print; }

private:
    forms::PrintService* m_print = nullptr;
};

} // namespace lumora::metadata
