#pragma once

#include <QDialog>

#include "platform/report/ReportEngine.h"

class QLabel;
class QScrollArea;
class QSpinBox;

namespace lumora::report {

// The print preview: pages at a zoom, page by page, with print and export.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreview(PreparedReport report, QWidget* parent = nullptr);

    const PreparedReport& report() const { return m_report; }
    int currentPage() const { return m_page; } // 0-based
    double zoom() const { return m_zoom; } // 1.0 = paper size at the screen's resolution

public Q_SLOTS:
    void setPage(int page);
    void setZoom(double zoom);
    void zoomToWidth();
    // Opens the print dialog and prints on the chosen printer.
    void print();
    // Asks for a file and writes the report as PDF, or as one PNG per page.
    void exportFile();

public:
    bool exportPdf(const QString& path, QString* error = nullptr) const;
    // Writes "<base>-<n>.png" for every page; returns the files written.
    QStringList exportImages(const QString& basePath, double dotsPerInch = 150) const;

private:
    void render();

    PreparedReport m_report;
    int m_page = 0;
    double m_zoom = 1.0;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_pageView = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_pageCount = nullptr;
};

} // namespace lumora::report
