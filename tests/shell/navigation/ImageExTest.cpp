/*
 * Checks where a picture lands inside a 100 by 100 area and which of two pictures an image control
 * shows. The placement cases call a static function with sizes and flags, so they need no widget.
 * The hover case sends enter and leave events to a real widget, then reads back its picture and
 * the signals it sent.
 */
#include "shell/navigation/ImageEx.h"

#include <QEnterEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace lumora::shell {
namespace {

struct RectCase {
    const char* name;
    QSize picture;
    bool stretch, proportional, center, active;
    QRect expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RectCase; without it a failure would print raw bytes.
void PrintTo(const RectCase& c, std::ostream* os) { *os << c.name; }

class DrawingRectTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(DrawingRectTest, PlacesThePicture)
{
    const RectCase& c = GetParam();
    EXPECT_EQ(TImageEx::drawingRect(c.picture, QSize(100, 100), c.stretch, c.proportional, c.center, c.active), c.expected);
}

// In ProportionalCentredHot, 200x100 halves to 100x50, the spare height of 50 puts the top at 25,
// and active shifts both coordinates by -2, giving (-2, 23). In ProportionalTall the spare width
// is 75, and half of it rounds down to 37.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawingRectTest,
    ::testing::Values(RectCase{"Plain", {40, 20}, false, false, false, false, {0, 0, 40, 20}},
                      RectCase{"Stretched", {40, 20}, true, false, false, false, {0, 0, 100, 100}},
                      RectCase{"ProportionalWide", {200, 100}, false, true, false, false, {0, 0, 100, 50}},
                      RectCase{"ProportionalCentred", {200, 100}, false, true, true, false, {0, 25, 100, 50}},
                      RectCase{"ProportionalCentredHot", {200, 100}, false, true, true, true, {-2, 23, 100, 50}},
                      RectCase{"ProportionalTall", {50, 200}, false, true, true, false, {37, 0, 25, 100}},
                      RectCase{"ProportionalSmallStaysSmall", {40, 20}, false, true, false, false, {0, 0, 40, 20}}),
    [](const ::testing::TestParamInfo<RectCase>& info) { return std::string(info.param.name); });

TEST(ImageEx, HotPictureWhileTheMouseIsOver)
{
    TImageEx image;
    QPixmap normal(10, 10);
    normal.fill(Qt::white);
    QPixmap hot(10, 10);
    hot.fill(Qt::red);
    image.setPicture(normal);
    image.setHotPicture(hot);
    QSignalSpy spy(&image, &TImageEx::activeChange);

    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(&image, &enter);
    EXPECT_TRUE(image.isActive());
    EXPECT_EQ(image.Picture().toImage().pixelColor(0, 0), QColor(Qt::red));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&image, &leave);
    EXPECT_FALSE(image.isActive());
    EXPECT_EQ(image.Picture().toImage().pixelColor(0, 0), QColor(Qt::white));
    ASSERT_EQ(spy.count(), 2);
    // Argument 1 carries the new state, and the count asserted above keeps both indexes in range.
    EXPECT_TRUE(spy[0][1].toBool());
    EXPECT_FALSE(spy[1][1].toBool());
}

} // namespace
} // namespace lumora::shell
