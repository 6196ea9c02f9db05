/*
 * Checks that the control artwork can be found by name with the expected sizes in points, and that
 * missing or empty sources give a null image instead of failing.
 */
#include "controls/ControlImages.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

TEST(ControlImagesTest, EveryPieceOfArtworkLoads)
{
    struct Case {
        const char* name;
        QSizeF size;
    };
    const Case cases[] = {
        { "RadioNormal", { 16, 16 } }, { "RadioSelected", { 16, 16 } }, { "RadioHighlighted", { 16, 16 } },
        { "SliderKnobNormal", { 15, 15 } }, { "SliderKnobHighlighted", { 15, 15 } }, { "SliderWell", { 12, 5 } },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        const VectorImage image = ControlImages::imageNamed(entry.name);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), entry.size);
        // Part pixels round up: 15 points at 1.5 are 22.5, so 23 pixels, and the well's 5 points
        // become 8.
        EXPECT_EQ(image.imageForRatio(1.5).size(), QSize(int(std::ceil(entry.size.width() * 1.5)),
                                                         int(std::ceil(entry.size.height() * 1.5))));
    }
    EXPECT_TRUE(ControlImages::imageNamed("NoSuchImage").isNull());
}

TEST(ControlImagesTest, BitmapImagesKeepTheirPointSize)
{
    QImage bitmap(40, 20, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::white);
    // Two pixels per point, so 40 by 20 pixels count as 20 by 10 points; asking for ratio 1 then
    // scales the picture down.
    bitmap.setDevicePixelRatio(2);
    const VectorImage image = VectorImage::fromImage(bitmap);
    EXPECT_EQ(image.size(), QSizeF(20, 10));
    EXPECT_EQ(image.imageForRatio(1).size(), QSize(20, 10));
    EXPECT_TRUE(VectorImage::fromImage(QImage()).isNull());
    EXPECT_TRUE(VectorImage::fromSvgFile("/no/such/file.svg").isNull());
}

} // namespace
} // namespace tarvel
