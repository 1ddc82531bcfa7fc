/*
 * Shows a prepared report in a dialog, one page at a time as a picture. Toolbar actions and the
 * page box change the page or the zoom through setPage and setZoom, which bring the value into
 * range and call render to draw the page. The page number is 0-based inside and 1-based in the
 * box. Printing and export work from the same report and ignore the current page and zoom.
 */
#include "platform/report/ReportPreview.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/report/ReportPainter.h"

namespace lumora::report {

ReportPreview::ReportPreview(PreparedReport report, QWidget* parent) : QDialog(parent), m_report(std::move(report))
{
    setObjectName(QStringLiteral("frmReportPreview"));
    setWindowTitle(m_report.title.isEmpty() ? tr("打印预览") : m_report.title);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    bar->addAction(tr("打印"), this, &ReportPreview::print)->setObjectName(QStringLiteral("actPrint"));
    bar->addAction(tr("导出"), this, &ReportPreview::exportFile)->setObjectName(QStringLiteral("actExport"));
    bar->addSeparator();
    bar->addAction(tr("首页"), this, [this] { setPage(0); });
    bar->addAction(tr("上页"), this, [this] { setPage(m_page - 1); });
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setRange(1, std::max(1, m_report.pageCount()));
    bar->addWidget(m_pageBox);
    m_pageCount = new QLabel(QStringLiteral(" / %1 ").arg(m_report.pageCount()), bar);
    bar->addWidget(m_pageCount);
    bar->addAction(tr("下页"), this, [this] { setPage(m_page + 1); });
    bar->addAction(tr("末页"), this, [this] { setPage(m_report.pageCount() - 1); });
    bar->addSeparator();
    bar->addAction(tr("放大"), this, [this] { setZoom(m_zoom * 1.25); });
    bar->addAction(tr("缩小"), this, [this] { setZoom(m_zoom / 1.25); });
    bar->addAction(tr("页宽"), this, &ReportPreview::zoomToWidth);
    bar->addAction(tr("关闭"), this, &QDialog::accept);
    layout->addWidget(bar);
    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_pageView = new QLabel(m_scroll);
    m_scroll->setWidget(m_pageView);
    layout->addWidget(m_scroll);
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int value) { setPage(value - 1); });
    resize(900, 1000);
    render();
}

void ReportPreview::setPage(int page)
{
    page = std::clamp(page, 0, std::max(0, m_report.pageCount() - 1));
    // Staying on the same page needs no new picture, except when none has been drawn yet.
    if (page == m_page && m_pageView->pixmap().isNull() == false)
        return;
    m_page = page;
    render();
}

void ReportPreview::setZoom(double zoom)
{
    // The upper limit bounds memory, since the picture grows with the square of the zoom: 8.0
    // needs 64 times the dots of 1.0.
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    render();
}

void ReportPreview::zoomToWidth()
{
    const double dotsPerMm = logicalDpiX() / 25.4;
    // 20 pixels are kept free beside the page. At 96 dpi A4 is 793.7 pixels wide at zoom 1, so a
    // viewport of 820 gives 800 / 793.7, about 1.008.
    const double available = m_scroll->viewport()->width() - 20;
    if (m_report.pageSize.width() > 0 && available > 0)
        setZoom(available / (m_report.pageSize.width() * dotsPerMm));
}

void ReportPreview::render()
{
    // Without the blocker setValue would signal valueChanged, and the connected setPage could come
    // back into render.
    const QSignalBlocker blocker(m_pageBox);
    m_pageBox->setValue(m_page + 1);
    const QImage image = renderPageImage(m_report, m_page, logicalDpiX() * m_zoom);
    m_pageView->setPixmap(QPixmap::fromImage(image));
    // The scroll area does not resize its widget by itself here, so the label must take the
    // picture's size for the scroll bars to fit.
    m_pageView->resize(image.size());
}

void ReportPreview::print()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    if (!printReport(m_report, printer, &error))
        QMessageBox::warning(this, windowTitle(), error);
}

void ReportPreview::exportFile()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("导出"), m_report.title, tr("PDF 文件 (*.pdf);;PNG 图片 (*.png)"));
    if (path.isEmpty())
        return;
    if (path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
        // exportImages appends the number and the ending itself, so "out.png" is passed as "out"
        // and yields "out-1.png", "out-2.png" and so on.
        exportImages(path.left(path.size() - 4));
        return;
    }
    QString error;
    // A name with another ending keeps it and gets ".pdf" added: "out.txt" becomes "out.txt.pdf".
    if (!exportPdf(path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".pdf"), &error))
        QMessageBox::warning(this, windowTitle(), error);
}

bool ReportPreview::exportPdf(const QString& path, QString* error) const
{
    return writePdf(m_report, path, error);
}

QStringList ReportPreview::exportImages(const QString& basePath, double dotsPerInch) const
{
    QStringList written;
    for (int i = 0; i < m_report.pageCount(); ++i) {
        const QString file = QStringLiteral("%1-%2.png").arg(basePath).arg(i + 1);
        // A page that cannot be saved is left out of the list and the next one is still tried, so
        // a list shorter than the page count means a failure.
        if (renderPageImage(m_report, i, dotsPerInch).save(file))
            written << file;
    }
    return written;
}

} // namespace lumora::report
