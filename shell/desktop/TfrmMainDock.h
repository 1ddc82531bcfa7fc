#pragma once

#include <QDate>

#include <functional>

#include "framework/forms/TfrmRootBases.h"
#include "shell/desktop/DeskFigures.h"

class QChartView;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineSeries;
class QPushButton;
class QStandardItemModel;
class QTreeView;

namespace lumora::shell {

// The desktop "简易桌面", the operator's start page: for a range of days the daily sales as a line,
// his open memos, the notices with the member birthdays and stock alarms due, the documents awaiting
// approval and the business summary; a click on a line opens the window that holds the matter (by
// class name through the launcher: a class that is not registered leaves the line inert). Each
// group can be taken off for the rest of the window's life. The lists are filled when it shows and
// by the two query buttons; a list that cannot be read says why once and the others are filled
// still.
class TfrmMainDock : public forms::TfrmRootMDI {
    Q_OBJECT
public:
    explicit TfrmMainDock(const forms::FormContext& context, QWidget* parent = nullptr);

    // The server's date (GetServerTime unless replaced): the ranges end on it.
    std::function<QDate()> serverDate;
    // Whether the main window shows its retail menu (read from the main window unless replaced).
    std::function<bool()> retailMenuVisible;

    // The three groups and their header buttons.
    QGroupBox* dxLayoutGroup2;  // daily sales
    QGroupBox* dxLayoutGroup3;  // system messages
    QGroupBox* dxLayoutGroup11; // input method
    QPushButton* dxLayoutGroup2Button0;
    QPushButton* dxLayoutGroup3Button0;
    QPushButton* dxLayoutGroup11Button0;

    QDateEdit* dtSBeginDate;
    QDateEdit* dtSEndDate;
    QPushButton* cxButton4;
    QChartView* dbChartLine;
    QLineSeries* LineSeries1;

    QDateEdit* dtBeginDate;
    QDateEdit* dtEndDate;
    QPushButton* cxButton5;
    // Notices, birthdays and stock alarms; memos; pending documents: caption, text, key (hidden).
    QTreeView* cxListView2;
    QTreeView* cxListView3;
    QTreeView* cxListView9;
    // The business summary: caption and value.
    QTreeView* cxListView5;

    QComboBox* suiComboBox1;

    // The chart over the days given (one point a day, labelled with the day).
    virtual void BindSalesChart(const QList<DailySale>& days);
    virtual void ClearSalesChart();

    void cxButton1Click(); // reruns the chart
    void cxButton2Click(); // refills the four lists
    // A click on a line of a list (its row).
    void cxListView2Click(int row);
    void cxListView3Click(int row);
    void cxListView9Click(int row);

    // The text of a list's cell (tests and the click handlers read the lists through it).
    static QString cellText(const QTreeView* list, int row, int column);
    static int lineCount(const QTreeView* list);

protected:
    void IniForm() override;

private:
    QGroupBox* makeGroup(const char* name, const QString& caption, QPushButton*& closeButton);
    void FillPendingDocuments();
    void FillMemos();
    void FillNotices();
    void FillStockAlarms();
    void FillOperations();
    void refreshChart();
    void refillMessages();
    // Runs one fill step; a failure is shown once, titled with the list's caption.
    void runStep(const QString& caption, const std::function<void()>& step);
    // Closes an open window of the class and opens a new one for this window with the condition.
    void openWithCondition(const QString& className, const QString& condition);
    bool hasRight(const QString& pseudoModule) const;

    QStandardItemModel* m_notices;
    QStandardItemModel* m_memos;
    QStandardItemModel* m_pending;
    QStandardItemModel* m_operations;
};

} // namespace lumora::shell
