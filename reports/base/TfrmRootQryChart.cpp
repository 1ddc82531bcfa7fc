/*
 * Adds a bar chart and a pie chart above the grid of a report window and keeps both in step with
 * its dataset. IniForm builds the panel when HasChart says so, then BindChart draws once and has
 * drawCharts run at each layoutReset of dtsReport. drawCharts reads the columns named by strXvalue
 * and strYvalue into two lasting series, then applies zoom and rotation again. A null pnlChart
 * marks a window without charts, which BindChart, the grid's double click and the save handler
 * test first.
 */
#include "reports/base/TfrmRootQryChart.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QMenu>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

#include "framework/messagebox/MessageBox.h"
#include "framework/translation/ControlTranslator.h"
#include "framework/translation/Translate.h"
#include "framework/windows/DialogService.h"

namespace lumora::reports {

namespace {

// addSeries hands the series to the chart and the view takes the chart, so destroying the parent
// frees all three; callers keep plain pointers.
QChartView* chartView(QWidget* parent, const char* name, QAbstractSeries* series)
{
    auto* chart = new QChart;
    chart->addSeries(series);
    chart->legend()->setAlignment(Qt::AlignRight);
    auto* view = new QChartView(chart, parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

QSlider* trackBar(QWidget* parent, const char* name, int position)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QString::fromLatin1(name));
    slider->setRange(0, 100);
    slider->setValue(position);
    return slider;
}

// A zero total gives 0.00% instead of a division by zero; 30 of 40 gives 75.00%.
QString percentText(double value, double total)
{
    return QString::number(total == 0 ? 0.0 : value / total * 100, 'f', 2) + QLatin1Char('%');
}

} // namespace

TfrmRootQryChart::TfrmRootQryChart(const forms::FormContext& context, QWidget* parent)
    : TfrmRootReport(context, parent)
{
}

void TfrmRootQryChart::IniForm()
{
    // The base class goes first: buildChartPanel moves dbgReport and changes the window's layout,
    // so both must exist by then.
    TfrmRootReport::IniForm();
    if (!HasChart())
        return;
    // The caption as created: the screen's language is applied when the title is drawn.
    if (strTitle.isEmpty())
        strTitle = windowTitle();
    buildChartPanel();
    tbB->setText(QString::fromUtf8("隐藏网格"));
    tbB->show();
    BindChart();
}

void TfrmRootQryChart::buildChartPanel()
{
    // Built once; a second pass would wrap the grid and add another set of charts.
    if (pnlChart)
        return;
    pnlChart = new QWidget(this);
    pnlChart->setObjectName(QStringLiteral("pnlChart"));
    PageControl1 = new QStackedWidget(pnlChart);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget(PageControl1);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget(PageControl1);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    Series2 = new QBarSeries;
    Series2->setObjectName(QStringLiteral("Series2"));
    Series2->setLabelsVisible(true);
    DBChart2 = chartView(TabSheet1, "DBChart2", Series2);
    Series1 = new QPieSeries;
    Series1->setObjectName(QStringLiteral("Series1"));
    Series1->setLabelsVisible(true);
    DBChart1 = chartView(TabSheet2, "DBChart1", Series1);
    // The sheets are added in the order of cmbChartType's items, bars at 0 and pie at 1, because
    // the combo's index is used directly as the page index.
    for (auto [sheet, view] : {std::pair{TabSheet1, DBChart2}, std::pair{TabSheet2, DBChart1}}) {
        auto* page = new QVBoxLayout(sheet);
        page->setContentsMargins(0, 0, 0, 0);
        page->addWidget(view);
        PageControl1->addWidget(sheet);
    }
    PageControl1->setCurrentIndex(0);
    suipopSaveBmp = new QMenu(PageControl1);
    suipopSaveBmp->setObjectName(QStringLiteral("suipopSaveBmp"));
    N11 = suipopSaveBmp->addAction(QString::fromUtf8("保存图形"));
    N11->setObjectName(QStringLiteral("N11"));
    PageControl1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PageControl1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { suipopSaveBmp->popup(PageControl1->mapToGlobal(at)); });

    Panel1 = new QWidget(pnlChart);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    cmbChartType = new QComboBox(Panel1);
    cmbChartType->setObjectName(QStringLiteral("cmbChartType"));
    cmbChartType->addItems({QString::fromUtf8("柱状图"), QString::fromUtf8("饼状图")});
    TranslateComboBox(cmbChartType);
    suiCheckBox1 = new QCheckBox(QString::fromUtf8("三维立体图"), Panel1);
    suiCheckBox1->setObjectName(QStringLiteral("suiCheckBox1"));
    suiCheckBox1->setChecked(true);
    suiTrackBar1 = trackBar(Panel1, "suiTrackBar1", 100);
    suiTrackBar2 = trackBar(Panel1, "suiTrackBar2", 0);
    suiTrackBar3 = trackBar(Panel1, "suiTrackBar3", 0);
    SpeedButton1 = new QPushButton(QString::fromUtf8("保存图形"), Panel1);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    auto* controls = new QVBoxLayout(Panel1);
    controls->addWidget(cmbChartType);
    controls->addWidget(suiCheckBox1);
    const std::pair<const char*, QSlider*> bars[] = {{"缩放", suiTrackBar1}, {"左右旋转", suiTrackBar2}, {"上下旋转", suiTrackBar3}};
    for (const auto& [caption, slider] : bars) {
        controls->addWidget(new QLabel(QString::fromUtf8(caption), Panel1));
        controls->addWidget(slider);
    }
    controls->addWidget(SpeedButton1);
    controls->addStretch();

    auto* chartLayout = new QHBoxLayout(pnlChart);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    chartLayout->addWidget(PageControl1, 1);
    chartLayout->addWidget(Panel1);

    // The grid moves under the charts, below a splitter.
    auto* windowLayout = static_cast<QVBoxLayout*>(layout());
    // removeWidget only ends the layout's hold on the grid. Adding it to reportLayout then makes
    // pnlReport its parent, so that hiding pnlReport hides the grid. The window's layout must be a
    // QVBoxLayout for the cast above.
    windowLayout->removeWidget(dbgReport);
    pnlReport = new QWidget(this);
    pnlReport->setObjectName(QStringLiteral("pnlReport"));
    auto* reportLayout = new QVBoxLayout(pnlReport);
    reportLayout->setContentsMargins(0, 0, 0, 0);
    reportLayout->addWidget(dbgReport);
    splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(pnlChart);
    splitter->addWidget(pnlReport);
    windowLayout->addWidget(splitter, 1);
    // Built while the window is being shown: moved and new widgets are shown explicitly.
    for (QWidget* part : {static_cast<QWidget*>(splitter), pnlChart, pnlReport, static_cast<QWidget*>(dbgReport)})
        part->show();

    // Connected after the controls have their start values, so filling the combo, which moves its
    // index from -1 to 0, runs no handler.
    connect(cmbChartType, &QComboBox::currentIndexChanged, this, &TfrmRootQryChart::cmbChartTypeChange);
    connect(suiTrackBar1, &QSlider::valueChanged, this, &TfrmRootQryChart::suiTrackBar1Change);
    connect(suiTrackBar2, &QSlider::valueChanged, this, &TfrmRootQryChart::suiTrackBar2Change);
    connect(SpeedButton1, &QPushButton::clicked, this, &TfrmRootQryChart::N11Click);
    connect(N11, &QAction::triggered, this, &TfrmRootQryChart::N11Click);
}

void TfrmRootQryChart::BindChart()
{
    if (!pnlChart)
        return;
    // Later calls only redraw: a second connection would run drawCharts twice for each reset.
    if (!m_bound) {
        m_bound = true;
        connect(&dtsReport, &data::DataSet::layoutReset, this, &TfrmRootQryChart::drawCharts);
    }
    drawCharts();
}

void TfrmRootQryChart::drawCharts()
{
    // Clearing deletes the old bar sets and slices but leaves the series on their charts, so no
    // pointer to a set or slice may be kept between draws.
    Series2->clear();
    Series1->clear();
    const QString title = Translate(strTitle);
    DBChart2->chart()->setTitle(title);
    DBChart1->chart()->setTitle(title);
    // An inactive dataset or a negative index for either column leaves both lists empty, and the
    // charts then show no data under their titles.
    const int labelAt = dtsReport.isActive() ? dtsReport.fieldIndex(strXvalue) : -1;
    const int valueAt = dtsReport.isActive() ? dtsReport.fieldIndex(strYvalue) : -1;
    QStringList labels;
    QList<double> values;
    if (labelAt >= 0 && valueAt >= 0) {
        for (int row = 0; row < dtsReport.recordCount(); ++row) {
            labels << dtsReport.valueAt(row, labelAt).toString();
            values << dtsReport.valueAt(row, valueAt).toDouble();
        }
    }
    double total = 0;
    for (double value : values)
        total += value;
    // One bar set a row, so that each bar has its colour and its legend entry as each slice does.
    for (qsizetype i = 0; i < labels.size(); ++i) {
        auto* set = new QBarSet(labels[i]);
        set->append(values[i]);
        Series2->append(set);
        QPieSlice* slice = Series1->append(labels[i], values[i]);
        // The slice shows just its share, as the row's name goes to the legend below. Values 30
        // and 10 give 75.00% and 25.00%.
        slice->setLabel(percentText(values[i], total));
    }
    for (QChartView* view : {DBChart2, DBChart1}) {
        QChart* chart = view->chart();
        for (QAbstractAxis* axis : chart->axes())
            chart->removeAxis(axis);
        // Each bar set or slice has its marker, in row order, so marker i belongs to labels[i].
        // The markers come with the sets and slices, so this has to follow the loop that appends
        // them.
        const QList<QLegendMarker*> markers = chart->legend()->markers();
        for (qsizetype i = 0; i < markers.size() && i < labels.size(); ++i)
            markers[i]->setLabel(labels[i] + QStringLiteral("  ") + percentText(values[i], total));
    }
    // Without rows minmax_element would return end iterators, which must not be dereferenced.
    if (!labels.isEmpty()) {
        DBChart2->chart()->createDefaultAxes();
        // The bars' own domain still holds the rows before, so the value axis is spanned here: from
        // zero (or the lowest value) to the highest.
        const auto [lowest, highest] = std::minmax_element(values.cbegin(), values.cend());
        // Values 5 and 20 span 0 to 20; -3 and 8 span -3 to 8. All zeros span 0 to 1, since from +
        // 1 keeps the range from collapsing. applyNiceNumbers may then widen the range to round
        // ticks.
        const double from = std::min(0.0, *lowest);
        for (QAbstractAxis* axis : DBChart2->chart()->axes(Qt::Vertical)) {
            if (auto* valueAxis = qobject_cast<QValueAxis*>(axis)) {
                valueAxis->setRange(from, std::max(*highest, from + 1.0));
                valueAxis->applyNiceNumbers();
            }
        }
    }
    // The sliders send no signal on a redraw, so their handlers are called here to put zoom and
    // rotation on the new content.
    suiTrackBar1Change();
    suiTrackBar2Change();
}

void TfrmRootQryChart::dbgReportDblClick()
{
    if (!pnlChart) {
        TfrmRootReport::dbgReportDblClick();
        return;
    }
    // The caption of tbB decides the branch, as there is no separate flag: the caption for hiding
    // hides pnlReport and leaves the splitter to the charts, and any other text shows it again.
    if (tbB->text() == Translate("隐藏网格")) {
        pnlReport->hide();
        tbB->setText(Translate("显示网格"));
    } else {
        pnlReport->show();
        tbB->setText(Translate("隐藏网格"));
    }
}

void TfrmRootQryChart::cmbChartTypeChange()
{
    // An index of -1, when nothing is chosen, falls back to the bar page.
    PageControl1->setCurrentIndex(std::max(0, cmbChartType->currentIndex()));
}

void TfrmRootQryChart::suiTrackBar1Change()
{
    // The zoom of both charts; at 0 they shrink to a point rather than vanish.
    const double factor = std::max(suiTrackBar1->value(), 1) / 100.0;
    for (QChartView* view : {DBChart2, DBChart1}) {
        // Without the reset the factors would multiply: position 50 applied twice would give 0.25
        // instead of 0.5.
        view->resetTransform();
        view->scale(factor, factor);
    }
}

void TfrmRootQryChart::suiTrackBar2Change()
{
    // The slider runs from 0 to 100, so 3.6 degrees a step make a full turn: 25 starts the pie at
    // 90 and ends it at 450. The end stays 360 past the start to keep the circle closed.
    const double start = suiTrackBar2->value() * 3.6;
    Series1->setPieStartAngle(start);
    Series1->setPieEndAngle(start + 360);
}

void TfrmRootQryChart::N11Click()
{
    if (!pnlChart || !context().dialogs)
        return;
    const QString file = context().dialogs->saveFileName(this, Translate("保存图形"), QStringLiteral("Bitmaps (*.bmp)"), {},
                                                         QStringLiteral("bmp"));
    if (file.isEmpty())
        return;
    QChartView* view = cmbChartType->currentIndex() == 1 ? DBChart1 : DBChart2;
    // grab takes the view as it is currently drawn, so the saved picture follows the zoom and
    // rotation sliders.
    if (!view->grab().toImage().save(file, "BMP"))
        ShowError(Translate("保存失败"), file);
}

} // namespace lumora::reports
