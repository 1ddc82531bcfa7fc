#pragma once

#include <QString>

#include "reports/base/TfrmRootReport.h"

class QAction;
class QCheckBox;
class QComboBox;
class QMenu;
class QPushButton;
class QSlider;
class QSplitter;
class QStackedWidget;

class QBarSeries;
class QChartView;
class QPieSeries;

namespace lumora::reports {

// The query window that also draws its result as a bar chart and as a pie chart: the values of
// the column strXvalue label the bars and slices, those of strYvalue size them. The charts sit
// above the grid and follow every reopen of the result; the grid's double click and 隐藏网格 hide
// and show the grid instead of drilling. A window that names neither column is the plain query
// window, so one declared window serves both.
//
// Qt Charts draws flat: 三维立体图 and the elevation are kept as the operator sets them but change
// nothing drawn; the zoom scales both charts and the rotation turns the pie.
class TfrmRootQryChart : public TfrmRootReport {
    Q_OBJECT
public:
    explicit TfrmRootQryChart(const forms::FormContext& context, QWidget* parent = nullptr);

    QString strXvalue; // the column labelling the bars and slices
    QString strYvalue; // the column sizing them
    QString strTitle;  // the charts' title: the window's caption as created (translated when drawn)

    // True when the window names both chart columns.
    bool HasChart() const { return !strXvalue.isEmpty() && !strYvalue.isEmpty(); }

    // Built by the set-up of a window with a chart; null otherwise.
    QWidget* pnlChart = nullptr;
    QStackedWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr; // 柱状图
    QWidget* TabSheet2 = nullptr; // 饼状图
    QChartView* DBChart2 = nullptr;
    QBarSeries* Series2 = nullptr;
    QChartView* DBChart1 = nullptr;
    QPieSeries* Series1 = nullptr;
    QWidget* Panel1 = nullptr;
    QComboBox* cmbChartType = nullptr;
    QCheckBox* suiCheckBox1 = nullptr;
    QSlider* suiTrackBar1 = nullptr; // 缩放
    QSlider* suiTrackBar2 = nullptr; // 左右旋转
    QSlider* suiTrackBar3 = nullptr; // 上下旋转
    QPushButton* SpeedButton1 = nullptr;
    QMenu* suipopSaveBmp = nullptr;
    QAction* N11 = nullptr;
    QWidget* pnlReport = nullptr;
    QSplitter* splitter = nullptr;

    // Binds both charts to the result: drawn now and after every reopen.
    virtual void BindChart();

public Q_SLOTS:
    // With a chart: hides or shows the grid (also 隐藏网格 / 显示网格 of tbB); otherwise drills.
    void dbgReportDblClick() override;
    void cmbChartTypeChange();
    // Zoom and rotation apply to both charts whichever is shown.
    void suiTrackBar1Change();
    void suiTrackBar2Change();
    // Saves the chart of the chosen chart type as a bitmap file the operator names.
    void N11Click();

protected:
    void IniForm() override;

private:
    void buildChartPanel();
    void drawCharts();
    bool m_bound = false;
};

} // namespace lumora::reports
