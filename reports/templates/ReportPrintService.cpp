/*
 * Looks up print templates of a module and sends their bytes to a printer function, or opens the
 * template manager on them. A stored template goes from its number through the store to that
 * function; a layout handed over as bytes goes there directly. The printer and the dialog factory
 * can be replaced in the constructor, and the built-in ones share the engine held here.
 */
#include "reports/templates/ReportPrintService.h"

#include "framework/translation/Translate.h"
#include "platform/report/ReportPrintJob.h"
#include "reports/templates/ReportTemplateStore.h"
#include "reports/templates/SystemReportFunctions.h"

namespace lumora::reports {

namespace {

QString translated(const QString& text)
{
    return Translate(text);
}

} // namespace

ReportPrintService::ReportPrintService(Printer printer, DesignUiFactory designUi)
    : m_engine(SystemReportFunctions())
    , m_printer(std::move(printer))
    , m_designUi(std::move(designUi))
{
    // The built-in printer reaches m_engine through this at each call, so it must not outlive the
    // service or be carried over to another one. The same holds for the dialog factory below.
    if (!m_printer) {
        m_printer = [this](const QByteArray& bytes, const report::ReportInput& input, bool preview, QWidget* owner, QString* error) {
            report::ReportPrintJob job(m_engine);
            return job.run(bytes, input, preview, owner, error);
        };
    }
    if (!m_designUi) {
        m_designUi = [this](QWidget* owner) { return std::make_unique<WidgetReportDesignUi>(owner, m_engine, translated); };
    }
}

ReportPrintService::~ReportPrintService() = default;

std::vector<forms::PrintTemplate> ReportPrintService::templates(db::Connection& account, const QString& moduleNo)
{
    std::vector<forms::PrintTemplate> out;
    for (const TemplateRow& row : ReportTemplateStore(account).list(moduleNo))
        out.push_back({row.reportNo, row.reportName});
    return out;
}

bool ReportPrintService::printTemplate(db::Connection& account, const QString& reportNo, const report::ReportInput& input,
                                       bool preview, QWidget* owner, QString* error)
{
    const std::optional<QByteArray> bytes = ReportTemplateStore(account).templateBytes(reportNo);
    // An unknown number ends here without calling the printer. A row whose Report is NULL still
    // goes on, as empty bytes.
    if (!bytes)
        return false;
    return m_printer(*bytes, input, preview, owner, error);
}

bool ReportPrintService::printLayout(const QByteArray& templateBytes, const report::ReportInput& input, bool preview,
                                     QWidget* owner, QString* error)
{
    return m_printer(templateBytes, input, preview, owner, error);
}

void ReportPrintService::manageTemplates(db::Connection& account, const QString& moduleNo, const report::ReportInput& data,
                                         QWidget* owner)
{
    ReportTemplateStore store(account);
    // Owned here, so the dialogs last until the manager returns.
    const std::unique_ptr<ReportDesignUi> ui = m_designUi(owner);
    runTemplateManager(store, moduleNo, data, *ui, translated, {}, owner);
}

} // namespace lumora::reports
