#pragma once

#include <QByteArray>
#include <QString>

#include "platform/report/ReportEngine.h"

class QWidget;

namespace lumora::report {

// Prints stored template bytes over a window's data: in the preview when the account set's
// PrintPrivew option is on, else straight to the default printer (all pages, one copy).
class ReportPrintJob {
public:
    explicit ReportPrintJob(const ReportEngine& engine) : m_engine(engine) {}
    virtual ~ReportPrintJob() = default;

    // False with the reason (a template that is not ours, a broken expression, a printer error).
    bool run(const QByteArray& templateBytes, const ReportInput& input, bool printPrivew, QWidget* parent, QString* error = nullptr);

protected:
    virtual void showPreview(PreparedReport report, QWidget* parent);
    virtual bool sendToPrinter(const PreparedReport& report, QString* error);

private:
    const ReportEngine& m_engine;
};

} // namespace lumora::report
