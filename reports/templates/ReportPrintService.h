#pragma once

#include <functional>
#include <memory>

#include "framework/forms/PrintService.h"
#include "platform/report/ReportEngine.h"
#include "reports/templates/TfrmReportDesign.h"

namespace lumora::reports {

// The print service of the program: templates from XTReport, printed by the report engine with
// the system's report functions, the template manager over the standard dialogs.
class ReportPrintService : public forms::PrintService {
public:
    // What prints template bytes; false with the reason.
    using Printer = std::function<bool(const QByteArray& templateBytes, const report::ReportInput& input, bool preview,
                                       QWidget* owner, QString* error)>;
    // The dialogs of the template manager for an owner.
    using DesignUiFactory = std::function<std::unique_ptr<ReportDesignUi>(QWidget* owner)>;

    // Without arguments: the report engine's print job (preview or printer) and the standard
    // dialogs.
    explicit ReportPrintService(Printer printer = {}, DesignUiFactory designUi = {});
    ~ReportPrintService() override;

    const report::ReportEngine& engine() const { return m_engine; }

    std::vector<forms::PrintTemplate> templates(db::Connection& account, const QString& moduleNo) override;
    bool printTemplate(db::Connection& account, const QString& reportNo, const report::ReportInput& input, bool preview,
                       QWidget* owner, QString* error) override;
    bool printLayout(const QByteArray& templateBytes, const report::ReportInput& input, bool preview, QWidget* owner,
                     QString* error) override;
    void manageTemplates(db::Connection& account, const QString& moduleNo, const report::ReportInput& data,
                         QWidget* owner) override;

private:
    report::ReportEngine m_engine;
    Printer m_printer;
    DesignUiFactory m_designUi;
};

} // namespace lumora::reports
