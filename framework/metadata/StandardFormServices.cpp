#include "framework/metadata/StandardFormServices.h"

#include "framework/export/ExportToExcel.h"
#include "framework/metadata/TfrmFilterCondition.h"
#include "framework/metadata/TfrmSQLMade.h"
#include "framework/translation/Translate.h"
#include "platform/report/ReportPrintJob.h"
#include "reports/templates/SystemReportFunctions.h"
#include "reports/templates/TfrmReportDesign.h"

namespace lumora::metadata {

StandardFormServices::StandardFormServices()
    : m_engine(reports::SystemReportFunctions())
{
}
StandardFormServices::~StandardFormServices() = default;

void StandardFormServices::setFilterPicker(int typeValue, Picker picker)
{
    m_pickers.insert(typeValue, std::move(picker));
}

void StandardFormServices::setUpgradeBuilder(std::function<void(QWidget*)> open)
{
    m_upgradeBuilder = std::move(open);
}

void StandardFormServices::openSqlEditor(forms::TfrmRoot& owner)
{
    TfrmSQLMade editor(owner.context(), &owner);
    editor.exec();
}

void StandardFormServices::openUpgradeBuilder(forms::TfrmRoot& owner)
{
    if (m_upgradeBuilder)
        m_upgradeBuilder(&owner);
}

bool StandardFormServices::runFilterDialog(forms::TfrmRoot& owner, data::DataSet& fields, data::DataSet& conditions,
                                           QString& sql, QString& explain)
{
    TfrmFilterCondition dialog(owner.context(), fields, conditions, &owner);
    dialog.exec();
    sql = dialog.strFilterString;
    explain = dialog.strFilterExplain;
    return dialog.blnIsOK;
}

bool StandardFormServices::hasFilterPicker(int typeValue) const
{
    return m_pickers.contains(typeValue);
}

bool StandardFormServices::pickFilterValue(int typeValue, QWidget* owner, forms::PickedValue& picked)
{
    const auto it = m_pickers.constFind(typeValue);
    return it != m_pickers.constEnd() && (*it)(owner, picked);
}

std::unique_ptr<reports::ReportDesignUi> StandardFormServices::reportDesignUi(QWidget* owner)
{
    return std::make_unique<reports::WidgetReportDesignUi>(owner, m_engine, [](const QString& s) { return Translate(s); });
}

bool StandardFormServices::printReport(const QByteArray& templateBytes, const report::ReportInput& input, bool preview,
                                       QWidget* owner, QString* error)
{
    report::ReportPrintJob job(m_engine);
    return job.run(templateBytes, input, preview, owner, error);
}

gridexport::ExportDialogs& StandardFormServices::exportDialogs(QWidget* owner)
{
    m_exportDialogs = std::make_unique<gridexport::QtExportDialogs>(owner);
    return *m_exportDialogs;
}

} // namespace lumora::metadata
