/*
 * Takes stored template bytes through loading and preparing to the preview or the printer. run
 * stops when loading or preparing fails and passes the reason on. Both outputs are virtual, so a
 * subclass can replace them.
 */
#include "platform/report/ReportPrintJob.h"

#include <QPrinter>

#include "platform/report/ReportPainter.h"
#include "platform/report/ReportPreview.h"

namespace lumora::report {

bool ReportPrintJob::run(const QByteArray& templateBytes, const ReportInput& input, bool printPrivew, QWidget* parent, QString* error)
{
    QString why;
    const auto loaded = ReportTemplate::fromBytes(templateBytes, &why);
    if (!loaded) {
        if (error)
            *error = why;
        return false;
    }
    PreparedReport prepared;
    try {
        prepared = m_engine.prepare(*loaded, input);
    } catch (const ReportError& e) {
        if (error)
            *error = e.message();
        return false;
    }
    if (printPrivew) {
        // The result is true once the preview returns, whether or not anything was printed from
        // it.
        showPreview(std::move(prepared), parent);
        return true;
    }
    return sendToPrinter(prepared, error);
}

void ReportPrintJob::showPreview(PreparedReport report, QWidget* parent)
{
    ReportPreview preview(std::move(report), parent);
    // exec() blocks until the dialog is closed, so a local object lives long enough.
    preview.exec();
}

bool ReportPrintJob::sendToPrinter(const PreparedReport& report, QString* error)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setCopyCount(1);
    printer.setCollateCopies(true);
    return printReport(report, printer, error);
}

} // namespace lumora::report
