#include <gtest/gtest.h>

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLegend>
#include <QLegendMarker>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "framework/messagebox/MessageBox.h"
#include "framework/translation/SessionLanguage.h"
#include "platform/ui/ScriptedMessageService.h"
#include "reports/base/TfrmRootQryChart.h"
#include "tests/framework/forms/FakeServices.h"
#include "tests/support/AccountDatabaseTest.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/ScriptedDialogService.h"
#include "tests/support/Utf8.h"

using namespace lumora;

namespace {

using test::u;

// The client-level chart: the level names label the bars and slices, the client counts size them.
class ChartProbe : public reports::TfrmRootQryChart {
public:
    explicit ChartProbe(const forms::FormContext& context)
        : TfrmRootQryChart(context)
    {
        setObjectName(QStringLiteral("frmQryClientLevel"));
        setWindowTitle(u("客户等级分析统计"));
        // The tests keep the window on the stack, so Qt must not delete it when it closes.
        setAttribute(Qt::WA_DeleteOnClose, false);
        strMDataSQL = QStringLiteral("SQLQryClientLevel");
        slstSumFields << QStringLiteral("LevelName") << QStringLiteral("Qty");
        // These two fields turn the query window into a chart window. With the X field empty, no
        // charts are created.
        strXvalue = QStringLiteral("LevelName");
        strYvalue = QStringLiteral("Qty");
        resize(900, 700);
    }
    QStringList drilled;
    // Records the requested kind and opens nothing, so a test can tell whether a double click
    // drilled.
    void ViewDetail(int kind) override { drilled << QString::number(kind); }
};

QStringList barLabels(const ChartProbe& window)
{
    QStringList out;
    // Each bar is a set of its own holding a single value, which is why only position 0 is read. A
    // level with three clients gives a text such as 普通客户=3.
    for (QBarSet* set : window.Series2->barSets())
        out << set->label() + QLatin1Char('=') + QString::number(set->at(0));
    return out;
}

QStringList sliceLabels(const ChartProbe& window)
{
    QStringList out;
    // The label carries the share and the value carries the raw count, so both are checked
    // together, as in 75.00%=3.
    for (QPieSlice* slice : window.Series1->slices())
        out << slice->label() + QLatin1Char('=') + QString::number(slice->value());
    return out;
}

QStringList legend(QChartView* view)
{
    QStringList out;
    for (QLegendMarker* marker : view->chart()->legend()->markers())
        out << marker->label();
    return out;
}

// A bitmap loaded from disk and a grabbed widget may use different pixel formats. Bringing both to
// the same one without alpha leaves only the picture to compare.
QImage rgb(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

class TfrmRootQryChartTest : public test::AccountDatabaseTest {
protected:
    void SetUp() override
    {
        AccountDatabaseTest::SetUp();
        // A skip or fatal failure in the base only ends the base method. Without this check the
        // code below would ask for a connection that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        context.connection = &conn();
        context.SessionUser = {QStringLiteral("001"), QStringLiteral("system"), u("系统管理员"), true};
        context.services = &services;
        context.dialogs = &dialogs;
    }

    // Three levels: one client, three clients (one's name with a quote) and none.
    void addClients()
    {
        const char* levels[][3] = {{"L1", "01", "金牌客户"}, {"L2", "02", "普通客户"}, {"L3", "03", "潜在客户"}};
        for (const auto& level : levels)
            conn().execute(QStringLiteral("INSERT INTO JBClientLevel (ClientLevelNo, LevelCode, LevelName) VALUES (?,?,?)"),
                           {QString::fromLatin1(level[0]), QString::fromLatin1(level[1]), u(level[2])});
        // The second column is the level, which gives the counts 1, 3 and 0. The level without
        // clients matters because it must still get a bar and a slice. The values are bound as
        // parameters, so the quote in O'Neil needs no escaping.
        const char* clients[][3] = {{"C1", "L1", "甲"}, {"C2", "L2", "乙"}, {"C3", "L2", "O'Neil"}, {"C4", "L2", "丁"}};
        for (const auto& client : clients)
            conn().execute(QStringLiteral("INSERT INTO JBClient (ClientNo, ClientCode, ClientName, ClientLevelNo) VALUES (?,?,?,?)"),
                           {QString::fromLatin1(client[0]), QString::fromLatin1(client[0]), u(client[2]), QString::fromLatin1(client[1])});
    }

    test::FakeServices services;
    test::ScriptedDialogService dialogs;
    forms::FormContext context;
    ui::ScriptedMessageService messages;
    // Has to be declared after messages, which it refers to: members are destroyed in reverse
    // order, so the scope ends while the service still exists.
    ScopedMessageService scoped{messages};
};

// Without rows both charts are empty under the window's caption; after a reopen they show the
// rows: bars with their values, slices with their share, legends with name and share.
TEST_P(TfrmRootQryChartTest, ChartsFollowTheResultAndKeepTheTitleWhenEmpty)
{
    ChartProbe window(context);
    window.show();
    // The chart panel exists even when the query finds nothing, because it depends on the chart
    // fields and not on the rows.
    ASSERT_NE(window.pnlChart, nullptr);
    EXPECT_EQ(window.dtsReport.recordCount(), 0);
    EXPECT_TRUE(window.Series2->barSets().isEmpty());
    EXPECT_EQ(window.Series1->count(), 0);
    EXPECT_EQ(window.DBChart2->chart()->title(), u("客户等级分析统计"));
    EXPECT_EQ(window.DBChart1->chart()->title(), u("客户等级分析统计"));
    EXPECT_EQ(window.PageControl1->currentIndex(), 0);
    EXPECT_TRUE(window.DBChart2->isVisible());
    EXPECT_TRUE(window.dbgReport->isVisible());
    EXPECT_TRUE(window.tbB->isVisibleTo(&window));
    EXPECT_EQ(window.tbB->text(), u("隐藏网格"));

    addClients();
    // Runs the query again. The clients were added after the window had loaded, so until this
    // click it knows nothing of them.
    window.bbtBB->click();
    EXPECT_EQ(barLabels(window), (QStringList{u("金牌客户=1"), u("普通客户=3"), u("潜在客户=0")}));
    // The shares are parts of the four clients: 1/4, 3/4 and 0/4.
    EXPECT_EQ(sliceLabels(window), (QStringList{u("25.00%=1"), u("75.00%=3"), u("0.00%=0")}));
    // Both legends join the level name and its share with two spaces, so the bar chart shows
    // percentages too although its bars carry counts.
    const QStringList shares{u("金牌客户  25.00%"), u("普通客户  75.00%"), u("潜在客户  0.00%")};
    EXPECT_EQ(legend(window.DBChart2), shares);
    EXPECT_EQ(legend(window.DBChart1), shares);
    EXPECT_EQ(window.DBChart2->chart()->title(), u("客户等级分析统计"));
    // The grid footer adds up the same counts, 1 + 3 + 0, so grid and charts agree on the total.
    EXPECT_EQ(window.dbgReportModel->footerText(window.dbgReportModel->columnOfField(QStringLiteral("Qty"))).toDouble(), 4.0);
    // Neither the empty result nor the reopen may bring up a message box.
    EXPECT_EQ(messages.count(), 0);
}

// On an English screen the title, the chart controls and the grid button speak English; the
// rows' names stay as stored.
TEST_P(TfrmRootQryChartTest, AnEnglishScreenTranslatesTheTitleAndControls)
{
    addClients();
    // Declared before the window, so the language is set when the window builds its texts and is
    // restored only after the window is gone.
    ScopedSessionLanguage english(LanguageEnglish);
    ChartProbe window(context);
    window.show();
    EXPECT_EQ(window.DBChart2->chart()->title(), QStringLiteral("Customer Grade Statistics"));
    EXPECT_EQ(window.DBChart1->chart()->title(), QStringLiteral("Customer Grade Statistics"));
    EXPECT_EQ(window.cmbChartType->itemText(0), QStringLiteral("Bar Chart"));
    EXPECT_EQ(window.cmbChartType->itemText(1), QStringLiteral("Pie Chart"));
    EXPECT_EQ(window.suiCheckBox1->text(), QStringLiteral("3D View"));
    EXPECT_EQ(window.SpeedButton1->text(), QStringLiteral("Save Chart"));
    EXPECT_EQ(window.tbB->text(), QStringLiteral("Hide Grid"));
    window.tbB->click();
    EXPECT_EQ(window.tbB->text(), QStringLiteral("Show Grid"));
    EXPECT_FALSE(window.pnlReport->isVisibleTo(&window));
    // Level names are data from the database and must not go through the translation, even on an
    // English screen.
    EXPECT_EQ(barLabels(window).first(), u("金牌客户=1"));
}

// Zoom, rotation, elevation and the 3D box belong to both charts: switching the type keeps them.
TEST_P(TfrmRootQryChartTest, SwitchingTheTypeKeepsTheSettings)
{
    addClients();
    ChartProbe window(context);
    window.show();
    window.suiTrackBar1->setValue(40);
    window.suiTrackBar2->setValue(25);
    window.suiTrackBar3->setValue(60);
    // The box starts out checked, so a single click clears it.
    window.suiCheckBox1->click();
    // Goes to the pie, back to the bars and to the pie again, so settings lost in either direction
    // would show.
    for (int type : {1, 0, 1}) {
        SCOPED_TRACE(type);
        window.cmbChartType->setCurrentIndex(type);
        EXPECT_EQ(window.PageControl1->currentIndex(), type);
        EXPECT_EQ(window.suiTrackBar1->value(), 40);
        EXPECT_EQ(window.suiTrackBar2->value(), 25);
        EXPECT_EQ(window.suiTrackBar3->value(), 60);
        EXPECT_FALSE(window.suiCheckBox1->isChecked());
        // The zoom is a percentage applied to both views, the hidden one included: 40 gives a
        // scale of 0.4.
        for (QChartView* view : {window.DBChart1, window.DBChart2})
            EXPECT_DOUBLE_EQ(view->transform().m11(), 0.4);
        // The rotation is a percentage of a full turn: 25 gives 90 degrees. The end angle moves
        // along with it to 90 + 360 = 450, so the pie stays a complete circle.
        EXPECT_DOUBLE_EQ(window.Series1->pieStartAngle(), 90.0);
        EXPECT_DOUBLE_EQ(window.Series1->pieEndAngle(), 450.0);
    }
    // A reopen redraws with the same settings.
    window.bbtBB->click();
    // The reopen draws the series again, which must not put zoom or rotation back to their
    // defaults.
    EXPECT_DOUBLE_EQ(window.DBChart2->transform().m11(), 0.4);
    EXPECT_DOUBLE_EQ(window.Series1->pieStartAngle(), 90.0);
}

// 保存图形 writes the chart of the chosen type as a bitmap: the pie once the list shows the pie,
// whatever was shown before; a cancelled dialog writes nothing.
TEST_P(TfrmRootQryChartTest, SavingWritesTheChartOfTheChosenType)
{
    addClients();
    ChartProbe window(context);
    window.show();
    QTemporaryDir folder;
    const QString bars = folder.filePath(QStringLiteral("bars.bmp"));
    const QString pie = folder.filePath(QStringLiteral("pie.bmp"));
    // The answer has to be prepared before the click, because the dialog is asked while the click
    // is being handled.
    dialogs.answerFile(bars);
    window.SpeedButton1->click();
    // The file must match what the widget itself shows, so the comparison takes a new picture of
    // the bar chart.
    EXPECT_EQ(rgb(QImage(bars)), rgb(window.DBChart2->grab().toImage()));

    window.cmbChartType->setCurrentIndex(1);
    dialogs.answerFile(pie);
    // The menu entry leads to the same save as the button and follows the type chosen in the list.
    window.N11->trigger();
    QFile written(pie);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // These two letters open every bitmap file, so the content really is a bitmap and not just
    // named like one.
    EXPECT_EQ(written.read(2), QByteArray("BM"));
    const QImage saved = rgb(QImage(pie));
    EXPECT_EQ(saved, rgb(window.DBChart1->grab().toImage()));
    // Guards against saving the bar chart twice, which the earlier checks on the file type would
    // not notice.
    EXPECT_NE(saved, rgb(QImage(bars)));

    // An empty path stands for a cancelled dialog.
    dialogs.answerFile(QString());
    window.SpeedButton1->click();
    // The two files from before are still the only ones, although the dialog was asked three
    // times.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(dialogs.asked, (QStringList(3, u("save:保存图形"))));
    EXPECT_EQ(dialogs.filters.first(), QStringLiteral("Bitmaps (*.bmp)"));
    EXPECT_EQ(messages.count(), 0);
}

// A double click on the grid hides the grid instead of drilling; the tool button shows it again.
TEST_P(TfrmRootQryChartTest, DoubleClickTogglesTheGridInsteadOfDrilling)
{
    addClients();
    ChartProbe window(context);
    // With this kind set, the plain query window would drill on a double click, so the empty list
    // at the end shows that the chart window really replaces that action.
    window.intViewFormType = 1;
    window.show();
    // The grid has to be laid out on screen before a cell has a rectangle to click on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QModelIndex cell = window.dbgReport->model()->index(0, 1);
    // With an empty rectangle the clicks would miss the cell and the test would prove nothing
    // about it.
    ASSERT_FALSE(window.dbgReport->visualRect(cell).isEmpty());
    const QPoint at = window.dbgReport->visualRect(cell).center();
    // Sends a single click before the double click, as a user's mouse would, at the same point of
    // the viewport that receives the grid's mouse events.
    QTest::mouseClick(window.dbgReport->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(window.dbgReport->viewport(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(window.pnlReport->isVisibleTo(&window));
    EXPECT_EQ(window.tbB->text(), u("显示网格"));
    window.tbB->click();
    EXPECT_TRUE(window.pnlReport->isVisibleTo(&window));
    EXPECT_EQ(window.tbB->text(), u("隐藏网格"));
    EXPECT_TRUE(window.drilled.isEmpty());
}

// Without chart columns the window is the plain query window: no charts, the double click drills.
TEST_P(TfrmRootQryChartTest, WithoutChartColumnsItIsThePlainQueryWindow)
{
    addClients();
    ChartProbe window(context);
    // This works only because the charts are built on show and not in the constructor.
    window.strXvalue.clear();
    window.intViewFormType = 2;
    window.show();
    EXPECT_EQ(window.pnlChart, nullptr);
    // The grid button has no purpose without a chart beside the grid, so it stays hidden.
    EXPECT_FALSE(window.tbB->isVisibleTo(&window));
    // Calls the handler directly, so no exposed window or mouse position is needed.
    window.dbgReportDblClick();
    // The kind handed to ViewDetail is the one set on the window before it was shown.
    EXPECT_EQ(window.drilled, QStringList{QStringLiteral("2")});
}

// Tests written with TEST_P run only once they are instantiated, and this line does so for the
// database backends.
LUMORA_INSTANTIATE_BACKENDS(TfrmRootQryChartTest);

} // namespace
