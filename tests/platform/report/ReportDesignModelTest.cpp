/*
 * Checks how a report template is edited: two geometry functions that turn a drag into a valid
 * rectangle, and the model that applies edits and keeps them as undoable steps. The geometry tests
 * call the functions directly with fixed boxes. The model tests share a fixture that begins with
 * one data band holding one selected text object, marked as saved, and then compare whole
 * templates, the selection and the modified flag after edits, undo and redo. Bands are addressed
 * by index, so inserting a band can shift an index that a test still holds.
 */
#include <gtest/gtest.h>

#include "platform/report/ReportDesignModel.h"
#include "tests/platform/report/ReportTestSupport.h"

using namespace lumora::report;

namespace {

struct ResizeCase {
    const char* name;
    ResizeHandle handle;
    QPointF point;
    // Decides the smallest size allowed: the text and rectangle cases keep one grid step, while a
    // line may shrink to zero height.
    ObjectKind kind;
    QRectF expected;
};

class ResizeGeometry : public ::testing::TestWithParam<ResizeCase> {};

// The box starts at (10, 2) with size 40 x 6.
TEST_P(ResizeGeometry, DraggedEdgesLandOnTheGridAndStayValid)
{
    const ResizeCase& c = GetParam();
    EXPECT_EQ(resizedGeometry(QRectF(10, 2, 40, 6), c.handle, c.point, c.kind), c.expected);
}

// Edges round to whole units while the opposite edge stays put. BottomRight at (61.4, 9.6) puts
// the right edge at 61 and the bottom at 10, so the size is 61 - 10 = 51 by 10 - 2 = 8. The half
// in 12.5 rounds up to 13, giving a height of 11. A left edge dragged to 80 stops one step short
// of the right edge at 50, hence x = 49 and width 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResizeGeometry,
    ::testing::Values(ResizeCase{"BottomRightSnapsBothEdges", ResizeHandle::BottomRight, {61.4, 9.6}, ObjectKind::Text, QRectF(10, 2, 51, 8)},
                      ResizeCase{"RightLeavesHeight", ResizeHandle::Right, {30.2, 40}, ObjectKind::Text, QRectF(10, 2, 20, 6)},
                      ResizeCase{"TopLeftMovesOrigin", ResizeHandle::TopLeft, {7.7, 0.6}, ObjectKind::Text, QRectF(8, 1, 42, 7)},
                      ResizeCase{"LeftStopsAtTheBandEdge", ResizeHandle::Left, {-5, 3}, ObjectKind::Text, QRectF(0, 2, 50, 6)},
                      ResizeCase{"TopStopsAtTheBandEdge", ResizeHandle::Top, {20, -3}, ObjectKind::Text, QRectF(10, 0, 40, 8)},
                      ResizeCase{"LeftPastRightKeepsOneStep", ResizeHandle::Left, {80, 3}, ObjectKind::Text, QRectF(49, 2, 1, 6)},
                      ResizeCase{"BottomAboveTopKeepsOneStep", ResizeHandle::Bottom, {20, -4}, ObjectKind::Rect, QRectF(10, 2, 40, 1)},
                      ResizeCase{"LineMayBecomeFlat", ResizeHandle::Bottom, {20, 1}, ObjectKind::Line, QRectF(10, 2, 40, 0)},
                      ResizeCase{"BottomLeftMovesLeftAndBottom", ResizeHandle::BottomLeft, {12.4, 12.5}, ObjectKind::Text, QRectF(12, 2, 38, 11)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReportDesignGeometry, MovesLandOnTheGridInsideTheBand)
{
    // 10 + 3.4 = 13.4 lands on 13, and 2 + 1.6 = 3.6 lands on 4.
    EXPECT_EQ(movedTopLeft(QRectF(10, 2, 40, 6), QPointF(3.4, 1.6)), QPointF(13, 4));
    // Both sums are negative, -9.7 and -3, so each coordinate is held at 0.
    EXPECT_EQ(movedTopLeft(QRectF(10.3, 2, 40, 6), QPointF(-20, -5)), QPointF(0, 0));
}

class ReportDesignModelTest : public ::testing::Test {
protected:
    ReportDesignModelTest() : model(ReportTemplate())
    {
        band = model.addBand(BandKind::MasterData);
        object = model.addObject(band, ObjectKind::Text);
        model.select(band, object);
        // Clears the modified state but keeps the steps that added the band and the object;
        // ChangesThatChangeNothingAreNoSteps relies on being able to undo the latter.
        model.markSaved();
    }
    // Needs a selected object, because the model's pointer is dereferenced at once.
    const ReportObject& selected() const { return *model.selectedObjectValue(); }

    ReportDesignModel model;
    // Holds only until another band is inserted before this one.
    int band = -1;
    int object = -1;
};

TEST_F(ReportDesignModelTest, EveryKindOfChangeUndoesAndRedoesInOrder)
{
    // Each change with what the template must look like after it.
    std::vector<ReportTemplate> states{model.reportTemplate()};
    model.moveObject(band, object, QPointF(20.2, 0));
    states.push_back(model.reportTemplate());
    EXPECT_EQ(selected().geometry.topLeft(), QPointF(20, 0));
    model.resizeObject(band, object, ResizeHandle::BottomRight, QPointF(70.6, 5.2));
    states.push_back(model.reportTemplate());
    EXPECT_EQ(selected().geometry, QRectF(20, 0, 51, 5));
    // Edited as a copy, so that the new text and the frame reach the model in one call and count
    // as one step.
    ReportObject edited = selected();
    edited.text = QStringLiteral("[GoodsName]");
    edited.frame = true;
    model.updateObject(band, object, edited);
    states.push_back(model.reportTemplate());
    ReportBand taller = *model.selectedBandValue();
    taller.height = 12;
    model.updateBand(band, taller);
    states.push_back(model.reportTemplate());
    // No title band exists yet, so this call adds both the band and the field, and one undo must
    // take back both.
    model.insertField(QStringLiteral("Header.OrderNo"));
    states.push_back(model.reportTemplate());
    ASSERT_EQ(model.reportTemplate().bands.size(), 2u) << "a title band came before the data band";
    // The new title band moved the data band, so its index is worked out again from its place in
    // the vector; the fixture's index is stale here.
    const int data = int(std::distance(model.reportTemplate().bands.data(), model.reportTemplate().band(BandKind::MasterData)));
    model.select(data, 0);
    model.removeSelected();
    states.push_back(model.reportTemplate());
    EXPECT_TRUE(model.reportTemplate().band(BandKind::MasterData)->objects.empty());
    PageSetup landscape = model.reportTemplate().page;
    landscape.size.transpose();
    model.setPage(landscape);
    states.push_back(model.reportTemplate());

    // Eight states mean seven steps. The select call in between must not record a step of its own,
    // or undo and the states would fall out of pace.
    for (size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(model.canUndo());
        model.undo();
        EXPECT_EQ(model.reportTemplate(), states[i - 1]) << "undo of step " << i;
    }
    EXPECT_FALSE(model.isModified()) << "back at the saved template";
    for (size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(model.canRedo());
        model.redo();
        EXPECT_EQ(model.reportTemplate(), states[i]) << "redo of step " << i;
    }
    EXPECT_FALSE(model.canRedo());
    EXPECT_TRUE(model.isModified());
}

TEST_F(ReportDesignModelTest, UndoBringsBackTheSelectionOfItsStep)
{
    model.removeSelected();
    EXPECT_EQ(model.selectedObject(), -1);
    model.undo();
    // Removing cleared the object selection, so undo has to restore it along with the object.
    EXPECT_EQ(model.selectedBand(), band);
    EXPECT_EQ(model.selectedObject(), object);
    EXPECT_EQ(selected().text, model.reportTemplate().bands[0].objects[0].text);
}

TEST_F(ReportDesignModelTest, ANewChangeDropsTheRedoneStepsAndASavedStateLostWithThem)
{
    model.moveObject(band, object, QPointF(5, 0));
    model.markSaved();
    model.undo();
    EXPECT_TRUE(model.isModified());
    // This step takes the same place in the history as the saved one just undone. Comparing
    // positions alone would wrongly report the template as saved.
    model.moveObject(band, object, QPointF(9, 0));
    EXPECT_FALSE(model.canRedo());
    EXPECT_TRUE(model.isModified());
    model.undo();
    EXPECT_TRUE(model.isModified()) << "the saved template was the dropped step, not this one";
    EXPECT_EQ(selected().geometry.x(), 0);
}

TEST_F(ReportDesignModelTest, ChangesThatChangeNothingAreNoSteps)
{
    model.updateObject(band, object, selected());
    // 0.3 rounds back to 0 and -2 stops at the band edge, so the object stays where it was.
    model.moveObject(band, object, QPointF(0.3, -2));
    model.addBand(BandKind::MasterData); // exists already
    model.select(-1, -1);
    model.removeSelected();
    EXPECT_FALSE(model.isModified());
    // Takes back the fixture's last real step, the added object; a recorded no-op would be undone
    // in its place.
    model.undo();
    EXPECT_TRUE(model.reportTemplate().bands[0].objects.empty()) << "the last step is still the added object";
}

TEST_F(ReportDesignModelTest, ArrowStepsAreFineOrCoarseAndStopAtTheBandEdge)
{
    // A fine step is 0.1 and ignores the whole-unit grid, otherwise three of them would round back
    // to 0 instead of reaching 0.3.
    model.nudgeSelected(1, 0, false);
    model.nudgeSelected(1, 0, false);
    model.nudgeSelected(1, 0, false);
    EXPECT_EQ(selected().geometry.topLeft(), QPointF(0.3, 0));
    model.nudgeSelected(0, 1, true);
    EXPECT_EQ(selected().geometry.topLeft(), QPointF(0.3, 1));
    // A coarse step of 1 would lead to x = -0.7, which stops at 0.
    model.nudgeSelected(-1, -1, true);
    EXPECT_EQ(selected().geometry.topLeft(), QPointF(0, 0));
    model.undo();
    EXPECT_EQ(selected().geometry.topLeft(), QPointF(0.3, 1));
    EXPECT_EQ(selected().geometry.size(), QSizeF(40, 6)) << "moving keeps the size";
}

TEST_F(ReportDesignModelTest, AddingABandBeforeTheSelectionKeepsTheSameBandSelected)
{
    // The title goes in front, so the data band moves from index 0 to 1 and the selected index has
    // to follow it.
    model.addBand(BandKind::ReportTitle);
    ASSERT_EQ(model.reportTemplate().bands.size(), 2u);
    EXPECT_EQ(model.reportTemplate().bands[size_t(model.selectedBand())].kind, BandKind::MasterData);
    EXPECT_EQ(model.selectedObject(), object);
}

} // namespace
