#pragma once

#include <QHash>

#include <functional>
#include <memory>

#include "framework/forms/FormContext.h"
#include "platform/report/ReportEngine.h"

namespace lumora::metadata {

// The services of the running program: the real dialogs, the report engine and its preview and
// printer, the file dialogs of the export. Later subsystems plug in the filter pickers and the
// upgrade-pack builder.
class StandardFormServices : public forms::FormServices {
public:
    using Picker = std::function<bool(QWidget* owner, forms::PickedValue& picked)>;

    StandardFormServices();
    ~StandardFormServices() override;

    // A picker for a filter value kind (XTFCondition.TypeValue).
    void setFilterPicker(int typeValue, Picker picker);
    // The upgrade-pack builder, run modally with the window as owner.
    void setUpgradeBuilder(std::function<void(QWidget* owner)> open);
    report::ReportEngine& engine() { return m_engine; }

    void openSqlEditor(forms::TfrmRoot& owner) override;
    void openUpgradeBuilder(forms::TfrmRoot& owner) override;
    bool runFilterDialog(forms::TfrmRoot& owner, data::DataSet& fields, data::DataSet& conditions, QString& sql,
                         QString& explain) override;
    bool hasFilterPicker(int typeValue) const override;
    bool pickFilterValue(int typeValue, QWidget* owner, forms::PickedValue& picked) override;
    std::unique_ptr<reports::ReportDesignUi> reportDesignUi(QWidget* owner) override;
    bool printReport(const QByteArray& templateBytes, const report::ReportInput& input, bool preview, QWidget* owner,
                     QString* error) override;
    gridexport::ExportDialogs& exportDialogs(QWidget* owner) override;

private:
    report::ReportEngine m_engine;
    QHash<int, Picker> m_pickers;
    std::function<void(QWidget*)> m_upgradeBuilder;
    std::unique_ptr<gridexport::ExportDialogs> m_exportDialogs;
};

} // namespace lumora::metadata
