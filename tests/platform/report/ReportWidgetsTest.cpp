/*
 * Drives the report designer, the preview and the print job through their public calls and through
 * simulated mouse and key input. The tests share a fixture with a 40-line sample order, which is
 * the data behind the previews and print jobs. Designer tests edit a template and read it back
 * through the designer, while saving goes to a handler that the test supplies. Printing is watched
 * through a subclass that counts calls, so no window or printer is needed for it.
 */
#include <gtest/gtest.h>

#include <QGraphicsItem>
#include <QGraphicsView>
#include <QTemporaryDir>
#include <QTest>

#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/ReportPrintJob.h"
#include "tests/platform/report/ReportTestSupport.h"

using namespace lumora::report;
using lumora::test::textBand;

namespace {

// `input` holds pointers to the fixture's own `header` and `lines`, so whatever uses it must be
// gone before the fixture is. The designers, previews and jobs are locals of the tests and meet
// this.
class WidgetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lumora::test::fillSampleOrder(header, lines, 40);
        input.header = &header;
        input.lines = &lines;
        input.title = QStringLiteral("采购订单");
    }
    MemoryDataSource header;
    MemoryDataSource lines;
    ReportInput input;
    ReportEngine engine;
};

TEST_F(WidgetsTest, DesignerPlacesFieldsPreviewsRealDataAndSaves)
{
    ReportDesigner designer(ReportTemplate(), input, engine);
    // The template starts without bands. A Header field brings in a ReportTitle band and a Lines
    // field a MasterData band; the second Lines field joins the band that is already there.
    designer.insertField(QStringLiteral("Header.OrderNo"));
    designer.insertField(QStringLiteral("Lines.GoodsName"));
    designer.insertField(QStringLiteral("Lines.Amount"));
    const ReportTemplate& t = designer.reportTemplate();
    ASSERT_TRUE(t.band(BandKind::ReportTitle));
    ASSERT_TRUE(t.band(BandKind::MasterData));
    // Refers to the designer's live objects, so it is used only before addBand, which can move the
    // bands; later checks ask the designer again.
    const auto& data = t.band(BandKind::MasterData)->objects;
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0].text, QStringLiteral("[Lines.GoodsName]"));
    EXPECT_GE(data[1].geometry.left(), data[0].geometry.right()) << "fields are placed side by side";
    // Selection is by index, so the pointer returned by band() is turned into its distance from
    // the first band.
    EXPECT_EQ(designer.selectedBand(), int(std::distance(t.bands.data(), t.band(BandKind::MasterData))));
    EXPECT_EQ(designer.selectedObject(), 1);

    // Edit the selected object as the property panel does, then add a group band.
    ReportObject amount = data[1];
    amount.format = QStringLiteral("0.0");
    designer.updateObject(designer.selectedBand(), 1, amount);
    // An object index of -1 selects the band itself. addBand returns the place where the band
    // ended up, which need not be the end of the list.
    designer.select(designer.addBand(BandKind::GroupHeader), -1);
    // Bands keep their printing order whatever order they were added in.
    std::vector<BandKind> kinds;
    for (const ReportBand& band : designer.reportTemplate().bands)
        kinds.push_back(band.kind);
    // Compares enumerator values, so it relies on BandKind listing the kinds in printing order.
    EXPECT_TRUE(std::is_sorted(kinds.begin(), kinds.end()));

    const PreparedReport preview = designer.preparePreview();
    const QStringList texts = preview.pages[0].texts();
    EXPECT_EQ(texts.front(), QStringLiteral("CG20240301-0001"));
    EXPECT_TRUE(texts.contains(QStringLiteral("商品1号")));
    EXPECT_TRUE(texts.contains(QStringLiteral("2.5")));

    QByteArray saved;
    // The handler's result decides the outcome: true means the bytes were stored, and only then
    // does the modified mark go away.
    designer.setSaveHandler([&](const QByteArray& bytes) {
        saved = bytes;
        return true;
    });
    EXPECT_TRUE(designer.isModified());
    ASSERT_TRUE(designer.save());
    EXPECT_FALSE(designer.isModified());
    const auto reloaded = ReportTemplate::fromBytes(saved);
    ASSERT_TRUE(reloaded);
    EXPECT_EQ(*reloaded, designer.reportTemplate());

    // The group header is still the selected band. Clearing the object selection makes
    // removeSelected take the whole band, going from three bands to two.
    designer.select(designer.selectedBand(), -1);
    designer.removeSelected();
    EXPECT_EQ(designer.reportTemplate().bands.size(), 2u);
}

TEST_F(WidgetsTest, DesignerKeepsAStoreRefusalAsUnsaved)
{
    ReportDesigner designer(ReportTemplate(), input, engine);
    designer.addObject(designer.addBand(BandKind::Summary), ObjectKind::Barcode);
    // Stands for a store that refuses the template; the edits must stay marked as unsaved so they
    // are not lost on closing.
    designer.setSaveHandler([](const QByteArray&) { return false; });
    EXPECT_FALSE(designer.save());
    EXPECT_TRUE(designer.isModified());
}

TEST_F(WidgetsTest, DesignerResizesAndMovesByMouseAndKeysAndUndoes)
{
    ReportTemplate t;
    t.bands = {textBand(BandKind::MasterData, 12, QStringLiteral("[GoodsName]"), 40)};
    // Makes the object lower than its 12 mm band, leaving room to enlarge and move it. At its
    // lowest it spans 2 to 12 mm and just fits.
    t.bands[0].objects[0].geometry.setHeight(6);
    ReportDesigner designer(t, input, engine);
    designer.show();
    designer.activateWindow();
    // Key presses need an active window, so the test stops here if the window never becomes one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&designer));
    designer.select(0, 0);
    auto* view = designer.findChild<QGraphicsView*>();
    ASSERT_TRUE(view);
    const ReportObject& object = designer.reportTemplate().bands[0].objects[0];

    // Drag the bottom-right grab point by about 20.3 x 3.8 mm; the corner lands on the 1 mm grid.
    QGraphicsItem* handle = nullptr;
    for (QGraphicsItem* item : view->scene()->items()) {
        // Grab points are recognised by their data slot 2. The isValid check matters because an
        // item without that data would read as 0 and could pass for a grab point.
        if (item->data(2).isValid() && ResizeHandle(item->data(2).toInt()) == ResizeHandle::BottomRight)
            handle = item;
    }
    ASSERT_TRUE(handle) << "the selected object shows its grab points";
    const QPointF from = handle->sceneBoundingRect().center();
    const QPoint press = view->mapFromScene(from);
    // The scene uses 4 units per millimetre. The corner goes from (40, 6) to about (60.3, 9.8) mm,
    // which snaps to (60, 10).
    const QPoint release = view->mapFromScene(from + QPointF(20.3 * 4, 3.8 * 4));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, press);
    QTest::mouseMove(view->viewport(), release);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, release);
    QCoreApplication::processEvents();
    EXPECT_EQ(object.geometry, QRectF(0, 0, 60, 10));

    // Drag the object itself by about 10.2 x 1.1 mm.
    const QPoint grab = view->mapFromScene(QPointF(20 * 4, 14 + 5 * 4));
    const QPoint drop = view->mapFromScene(QPointF(30.2 * 4, 14 + 6.1 * 4));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, grab);
    QTest::mouseMove(view->viewport(), drop);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, drop);
    QCoreApplication::processEvents();
    EXPECT_EQ(designer.reportTemplate().bands[0].objects[0].geometry, QRectF(10, 1, 60, 10));

    view->setFocus();
    // An arrow key alone moves by 0.1 mm, with Shift by 1 mm: x goes from 10 to 10.1 and y from 1
    // to 2.
    QTest::keyClick(view, Qt::Key_Right);
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(designer.reportTemplate().bands[0].objects[0].geometry, QRectF(10.1, 2, 60, 10));

    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_TRUE(designer.reportTemplate().bands[0].objects.empty());
    // The first undo brings back the deleted object and selects it. The second takes back only the
    // Shift+Down step, so y returns to 1 while x stays 10.1: each key press is its own undo step.
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(designer.reportTemplate().bands[0].objects.size(), 1u);
    EXPECT_EQ(designer.selectedObject(), 0);
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(designer.reportTemplate().bands[0].objects[0].geometry, QRectF(10.1, 1, 60, 10));
    // Two redos repeat the move and then the deletion, which leaves the band empty again.
    QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(designer.reportTemplate().bands[0].objects.empty());
    EXPECT_TRUE(designer.isModified());
}

TEST_F(WidgetsTest, PreviewWalksPagesZoomsAndExports)
{
    ReportTemplate t;
    t.bands = {textBand(BandKind::MasterData, 20, QStringLiteral("[GoodsName]")), textBand(BandKind::PageFooter, 8, QStringLiteral("[Page]"))};
    ReportPreview preview(engine.prepare(t, input));
    // The 40 rows, each 20 high, fill four pages, numbered 0 to 3.
    ASSERT_EQ(preview.report().pageCount(), 4);
    // Page numbers outside the range go to the nearest end: 5 becomes 3 and -1 becomes 0. Zoom is
    // limited likewise, so 100 becomes 8.
    preview.setPage(5);
    EXPECT_EQ(preview.currentPage(), 3);
    preview.setPage(-1);
    EXPECT_EQ(preview.currentPage(), 0);
    preview.setZoom(2);
    EXPECT_DOUBLE_EQ(preview.zoom(), 2);
    preview.setZoom(100);
    EXPECT_DOUBLE_EQ(preview.zoom(), 8);
    QTemporaryDir dir;
    EXPECT_TRUE(preview.exportPdf(dir.filePath("p.pdf")));
    // Takes a base path without an extension and returns one entry for each page.
    EXPECT_EQ(preview.exportImages(dir.filePath("p")).size(), 4);
}

// Records where a print job went instead of opening windows or printers.
class RecordingJob final : public ReportPrintJob {
public:
    using ReportPrintJob::ReportPrintJob;
    int previews = 0;
    int printed = 0;

protected:
    void showPreview(PreparedReport, QWidget*) override { ++previews; }
    // Reports success without printing, so run() also succeeds and the count shows that this path
    // was taken.
    bool sendToPrinter(const PreparedReport&, QString*) override
    {
        ++printed;
        return true;
    }
};

TEST_F(WidgetsTest, PrintJobFollowsThePreviewOptionAndRefusesBadTemplates)
{
    ReportTemplate t;
    t.bands = {textBand(BandKind::MasterData, 10, QStringLiteral("[GoodsName]"))};
    RecordingJob job(engine);
    // The third argument chooses the route: true goes to the preview, false straight to the
    // printer. One run of each must leave both counts at 1.
    EXPECT_TRUE(job.run(t.toBytes(), input, true, nullptr));
    EXPECT_TRUE(job.run(t.toBytes(), input, false, nullptr));
    EXPECT_EQ(job.previews, 1);
    EXPECT_EQ(job.printed, 1);

    QString error;
    EXPECT_FALSE(job.run(QByteArray("FRF2.4"), input, true, nullptr, &error));
    EXPECT_EQ(error, QStringLiteral("不是本系统的打印报表文件"));
    // This template loads, but its expression is broken, so the refusal comes from a later step
    // than the one for foreign bytes above.
    t.bands = {textBand(BandKind::MasterData, 10, QStringLiteral("[Sum(]"))};
    EXPECT_FALSE(job.run(t.toBytes(), input, false, nullptr, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("表达式错误")));
    // Still the two good runs from before: neither refused template reached the preview or the
    // printer.
    EXPECT_EQ(job.previews + job.printed, 2);
}

} // namespace
