/*
 * Checks how a wanted window rectangle is fitted to the usable screen area. A size that fits is
 * kept and the window is moved inside; an empty or too large one is replaced by the design size,
 * centred.
 */
#include <gtest/gtest.h>

#include "shared/WindowPlace.h"

namespace {

TEST(WindowPlaceTest, RectanglesAreFittedToTheArea)
{
    const QRect area(0, 30, 1024, 738); // a 1024x768 screen below a panel
    const QSize design(745, 529);
    QRect centred(QPoint(0, 0), design);
    // The centre is 511,398, which puts the 745x529 window at 139,134.
    centred.moveCenter(area.center());
    struct Case
    {
        const char *name;
        QRect wanted;
        QRect expected;
    };
    // The area ends at 1024 and 30 + 738 = 768, so an 800x600 window too far right and below moves
    // to 224,168. One pixel over the area's width or height is enough to lose the wanted size.
    const Case cases[] = {
        {"inside stays", QRect(10, 40, 800, 600), QRect(10, 40, 800, 600)},
        {"too wide", QRect(0, 30, 1025, 600), centred},
        {"too tall", QRect(0, 30, 800, 739), centred},
        {"empty", QRect(10, 40, 0, 0), centred},
        {"huge", StoredRect(0, 0, 2147483647, 2147483647), centred},
        {"off to the right and below", QRect(5000, 5000, 800, 600), QRect(224, 168, 800, 600)},
        {"off to the left and above", StoredRect(-2147483647, -2147483647, 800, 600), QRect(0, 30, 800, 600)},
        {"whole area", area, area},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FitToArea(c.wanted, design, area), c.expected);
    }
    // A design size larger than the area is bounded by it.
    EXPECT_EQ(FitToArea(QRect(), QSize(2000, 2000), area), area);
}

} // namespace
