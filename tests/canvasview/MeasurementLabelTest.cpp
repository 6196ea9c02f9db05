/*
 * Checks a measurement label from four sides: its text, its size, the pixels it paints and its
 * pop-in animation. A fake owner supplies a style and a rectangle, from which the label makes its
 * text and then its intrinsic size. The drawing tests give the label a frame, paint it into a
 * transparent image and probe single pixels. The animation tests mostly pause the two running
 * animations and set their time by hand, so the values don't depend on the clock. The scale mode
 * lives in the shared preferences, so the fixture sets it to 1 around each test.
 */
#include "canvasview/Layer.h"
#include "canvasview/MeasurementLabel.h"
#include "canvasview/PopInAnimation.h"
#include "style/UserFont.h"
#include "settings/MeasurementText.h"
#include "settings/Preferences.h"

#include "RenderSupport.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace tarvel {
namespace {

// An object view as far as its label sees it.
struct FakeObjectView final : MeasurementLabelOwner {
    // The defaults describe an owner with nothing to measure: no style and a null rectangle. Tests
    // change both fields directly, even while a label is attached.
    MeasurementLabelStyle style = MeasurementLabelStyle::None;
    QRectF rect;

    MeasurementLabelStyle measurementLabelStyle() const override { return style; }
    QRectF measuredRect() const override { return rect; }
};

// The label painted into a transparent image that covers all it may paint
// (its frame and drawing outsets, in whole points from their top-left
// corner), at the given number of device pixels per point.
QImage renderLabel(const MeasurementLabel& label, double devicePixelRatio = 1)
{
    // The aligned rectangle grows outwards to whole points, so fractional outsets still fit: an
    // area from -0.9 to 18.9 becomes -1 to 19.
    const QRect area = label.paintedArea().toAlignedRect();
    QImage image(area.size() * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set on the image, the painter keeps working in points. It has to be set
    // before the painter is opened.
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Outsets give the painted area a negative top-left corner. Moving that corner to the image's
    // origin keeps the overshoot from being clipped.
    painter.translate(-QPointF(area.topLeft()));
    label.paint(painter);
    return image;
}

class MeasurementLabelTest : public ::testing::Test {
protected:
    // One test switches the shared scale mode to 2. Resetting it before and after keeps that from
    // reaching other tests, even when an expectation fails half way.
    void SetUp() override { Preferences::sharedInstance()->setScaleMode(1); }
    void TearDown() override { Preferences::sharedInstance()->setScaleMode(1); }
};

struct TextCase {
    const char* name;
    MeasurementLabelStyle style;
    QRectF rect;
    QString expected;
};

TEST_F(MeasurementLabelTest, ShowsTheMeasurementOfItsStyle)
{
    // Lines have a zero side, yet the style alone decides which side is shown. The strings hold a
    // multiplication sign between two thin spaces, not the letter x between ordinary ones. A style
    // value outside the enumeration must behave like None.
    const TextCase cases[] = {
        { "vertical line 80 high", MeasurementLabelStyle::Height, QRectF(5, 10, 0, 80), QStringLiteral("80") },
        { "horizontal line 80 wide", MeasurementLabelStyle::Width, QRectF(5, 10, 80, 0), QStringLiteral("80") },
        { "rectangle 80 by 30", MeasurementLabelStyle::Size, QRectF(5, 10, 80, 30), QStringLiteral("80\u2009\u00d7\u200930") },
        { "guide", MeasurementLabelStyle::None, QRectF(5, 10, 80, 30), QString() },
        { "unknown style", MeasurementLabelStyle(7), QRectF(5, 10, 80, 30), QString() },
        { "no object, width", MeasurementLabelStyle::Width, QRectF(), QStringLiteral("0") },
        { "no object, size", MeasurementLabelStyle::Size, QRectF(), QStringLiteral("0\u2009\u00d7\u20090") },
    };
    for (const TextCase& c : cases) {
        FakeObjectView owner;
        owner.style = c.style;
        owner.rect = c.rect;
        MeasurementLabel label;
        label.setOwningObjectView(&owner);
        EXPECT_EQ(label.text(), c.expected) << c.name;
        // QString compares a null and an empty string as equal, so the line above can't tell them
        // apart. A label without a measurement must give a null string.
        EXPECT_EQ(label.text().isNull(), c.expected.isNull()) << c.name;
    }
}

TEST_F(MeasurementLabelTest, FollowsTheScaleSettingWhenAskedAgain)
{
    FakeObjectView owner;
    owner.style = MeasurementLabelStyle::Size;
    owner.rect = QRectF(0, 0, 80, 30);
    MeasurementLabel label;
    label.setOwningObjectView(&owner);
    const QSizeF atOne = label.intrinsicContentSize();

    // Mode 2 halves the shown numbers: 80 by 30 reads 40 by 15. The literal in the second
    // expectation guards against the label and the formatting function being wrong in the same
    // way.
    Preferences::sharedInstance()->setScaleMode(2);
    label.updateText();
    EXPECT_EQ(label.text(), MeasurementSizeString(80, 30));
    EXPECT_EQ(label.text(), QStringLiteral("40\u2009\u00d7\u200915"));
    // The height depends on the font's line and not on the text, so a shorter text leaves it
    // alone.
    EXPECT_EQ(label.intrinsicContentSize().height(), atOne.height());
}

TEST_F(MeasurementLabelTest, SizeIsTheTextsRoundedUpSizePlusPadding)
{
    const QFontMetricsF metrics(UserFontOfSize(13));
    // The line is capped at the font size plus one point.
    const double lineHeight = std::min(metrics.lineSpacing(), 14.0);
    // Covers a usual width, a longer number and a fraction below one.
    for (const QRectF& rect : { QRectF(0, 0, 80, 0), QRectF(0, 0, 1234, 0), QRectF(0, 0, 0.5, 0) }) {
        FakeObjectView owner;
        owner.style = MeasurementLabelStyle::Width;
        owner.rect = rect;
        MeasurementLabel label;
        label.setOwningObjectView(&owner);
        const QString text = MeasurementString(rect.width());
        // Rounding up comes before the padding: an advance of 21.3 would give 22 + 12 = 34 points.
        // A capped line of 14 gives 14 + 4 = 18, the height of the frames used in later tests.
        const QSizeF expected(std::ceil(metrics.horizontalAdvance(text)) + 12, std::ceil(lineHeight) + 4);
        EXPECT_EQ(label.intrinsicContentSize(), expected) << text.toStdString();
    }
    // Proves that the cap is in force here. With a font whose line is shorter than 14 points, the
    // loop above would pass without testing it.
    EXPECT_EQ(lineHeight, 14.0) << "a 13-point line of the desktop font is taller than 14 points";
}

TEST_F(MeasurementLabelTest, WithoutOwnerItIsAnEmptyPillOfTwelveByFour)
{
    MeasurementLabel label;
    EXPECT_TRUE(label.text().isNull());
    EXPECT_EQ(label.intrinsicContentSize(), QSizeF(12, 4));

    // The owner lives on the heap so that it can be destroyed while the label still exists, which
    // the stack objects of the other tests don't allow.
    auto owner = std::make_unique<FakeObjectView>();
    owner->style = MeasurementLabelStyle::Width;
    owner->rect = QRectF(0, 0, 80, 0);
    label.setOwningObjectView(owner.get());
    EXPECT_EQ(label.owningObjectView(), owner.get());
    owner.reset();
    EXPECT_EQ(label.owningObjectView(), nullptr) << "the owner is held weakly";
    EXPECT_TRUE(label.text().isNull());
    EXPECT_EQ(label.intrinsicContentSize(), QSizeF(12, 4));

    label.setFrame(QRectF(QPointF(), label.intrinsicContentSize()));
    const QImage image = renderLabel(label);
    // Pixel (6, 2) is the middle of the 12 by 4 pill. The bound lies well under the pill's alpha
    // of 191, as this checks that something is drawn and not its exact shade.
    EXPECT_GT(test::pixelAt(image, 6, 2).alpha(), 150) << "the empty pill is drawn";
}

TEST_F(MeasurementLabelTest, UpdateTextAsksForANewSizeLayoutAndDrawing)
{
    FakeObjectView owner;
    owner.style = MeasurementLabelStyle::Width;
    owner.rect = QRectF(0, 0, 8, 0);
    MeasurementLabel label;
    label.setOwningObjectView(&owner);
    const double narrow = label.intrinsicContentSize().width();
    owner.rect = QRectF(0, 0, 8000, 0);
    // No updateText() call comes before this: asking for the size reads the owner's rectangle
    // again.
    EXPECT_GT(label.intrinsicContentSize().width(), narrow) << "the text is made anew each time";

    // Clears the pending layout first, so that the later needsLayout() can only come from
    // updateText(). The signal is connected after this step, which keeps redraws caused by the
    // layout out of the count.
    label.layoutIfNeeded();
    int redraws = 0;
    QObject::connect(&label.sublayer(), &Layer::needsDisplay, [&] { ++redraws; });
    label.updateText();
    EXPECT_TRUE(label.needsLayout());
    EXPECT_EQ(redraws, 1);
}

TEST_F(MeasurementLabelTest, TheLayerFillsTheLabelAfterLayout)
{
    MeasurementLabel label;
    label.setFrame(QRectF(10, 20, 40, 18));
    label.layoutIfNeeded();
    // The layer's frame is in the label's own coordinates, so its origin is (0, 0) and not the
    // label's (10, 20).
    EXPECT_EQ(label.sublayer().frame(), QRectF(0, 0, 40, 18));
}

// Alpha of the pill's black at 0.75.
constexpr int pillAlpha = 191;

// Expects the pill's top-left corner at the image's origin, so the label must have no drawing
// outsets, as is the case when no animation runs. The pill's size is in points and is turned into
// pixels by the ratio.
void expectPillShape(const QImage& image, const QSizeF& pill, double ratio, const char* what)
{
    const int width = int(pill.width() * ratio);
    const int height = int(pill.height() * ratio);
    // A pill 18 points high has ends of radius 9 at ratio 1 and 18 pixels at ratio 2.
    const int radius = int(std::min(pill.width(), pill.height()) / 2 * ratio);
    const int middleY = height / 2;
    // The corners are cut away by a radius of half the height.
    EXPECT_EQ(test::pixelAt(image, 0, 0).alpha(), 0) << what;
    EXPECT_EQ(test::pixelAt(image, width - 1, height - 1).alpha(), 0) << what;
    // On the diagonal the arc begins at about 0.29 of the radius from the corner, so a probe at
    // 0.15 is clear of it. For a radius of 18 that is pixel (2, 2).
    EXPECT_EQ(test::pixelAt(image, int(radius * 0.15), int(radius * 0.15)).alpha(), 0) << what;
    // The round ends reach the sides at mid height.
    EXPECT_NEAR(test::pixelAt(image, 1, middleY).alpha(), pillAlpha, 3) << what;
    // The probes sit one pixel in from the sides, since the outermost pixel of a round end may be
    // partly covered.
    EXPECT_NEAR(test::pixelAt(image, width - 2, middleY).alpha(), pillAlpha, 3) << what;
    // Nothing outside the pill's size.
    if (image.width() > width) {
        // Applies when the frame is wider than the pill. It shows that the pill keeps its own size
        // instead of stretching with the frame.
        EXPECT_EQ(test::pixelAt(image, width, middleY).alpha(), 0) << what;
    }
    // Straight edges between the ends.
    EXPECT_NEAR(test::pixelAt(image, radius + 1, 0).alpha(), pillAlpha, 3) << what;
}

bool hasHardShadowBelowWhiteText(const QImage& image)
{
    // White glyph pixels with opaque black right under them: the one-point
    // shadow over the translucent pill.
    const int offset = int(std::lround(image.devicePixelRatio()));
    // The bound keeps the lower pixel inside the image, so the last rows serve only as the place
    // of a shadow.
    for (int y = 0; y + offset < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor glyph = test::pixelAt(image, x, y);
            const QColor below = test::pixelAt(image, x, y + offset);
            // The pill alone reaches an alpha of 191, so black above 250 must be the shadow laid
            // over it. Asking for a fully opaque glyph pixel leaves out the antialiased edges.
            if (glyph.lightness() > 230 && glyph.alpha() == 255 && below.lightness() < 20 && below.alpha() > 250)
                return true;
        }
    }
    return false;
}

TEST_F(MeasurementLabelTest, DrawsAPillWithWhiteTextOnAHardShadowAtScaleOneAndTwo)
{
    FakeObjectView owner;
    owner.style = MeasurementLabelStyle::Size;
    owner.rect = QRectF(0, 0, 80, 30);
    MeasurementLabel label;
    label.setOwningObjectView(&owner);
    const QSizeF size = label.intrinsicContentSize();
    // The frame is 4 points wider than the content, which gives expectPillShape() a strip beside
    // the pill that must stay empty.
    label.setFrame(QRectF(QPointF(), size + QSizeF(4, 0)));

    for (const double ratio : { 1.0, 2.0 }) {
        const QImage image = renderLabel(label, ratio);
        test::keepScreenshot(image, QString("measurement-label-scale%1").arg(ratio));
        const std::string what = "at scale " + std::to_string(int(ratio));
        expectPillShape(image, size, ratio, what.c_str());
        EXPECT_TRUE(hasHardShadowBelowWhiteText(image)) << what;
    }
}

TEST_F(MeasurementLabelTest, ACircleWhenTheTextIsEmpty)
{
    MeasurementLabel label;
    label.setFrame(QRectF(0, 0, 12, 4));
    const QImage image = renderLabel(label, 2);
    // The radius comes from the shorter side, so at ratio 2 this pill is 24 by 8 pixels with ends
    // of radius 4. The image is just as wide, which skips the check beside the pill.
    expectPillShape(image, QSizeF(12, 4), 2, "empty");
}

// The cubic Bézier timing curve from (0, 0) to (1, 1), solved for x by bisection.
double cubicBezierTiming(double x1, double y1, double x2, double y2, double x)
{
    // One coordinate of the curve at parameter t. The end points are 0 and 1, so the first term
    // vanishes and the last is t cubed.
    auto coordinate = [](double a, double b, double t) {
        const double u = 1 - t;
        return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
    };
    // Bisection needs x to grow with t, which holds while x1 and x2 lie between 0 and 1. For (0,
    // 0, 0.58, 1), t = 0.5 gives x = 0.3425 and y = 0.5, so a progress of 0.3425 returns 0.5.
    double low = 0, high = 1;
    for (int step = 0; step < 60; ++step) {
        const double middle = (low + high) / 2;
        (coordinate(x1, x2, middle) < x ? low : high) = middle;
    }
    return coordinate(y1, y2, (low + high) / 2);
}

TEST_F(MeasurementLabelTest, PopInAddsTheScaleAndOpacityAnimationsUnderTheirKeys)
{
    MeasurementLabel label;
    label.setFrame(QRectF(0, 0, 40, 18));
    label.layoutIfNeeded();
    // The label takes seconds while Qt's animations count milliseconds, hence the 250 below.
    label.doPopInAnimationWithDuration(0.25);

    const Layer& layer = label.sublayer();
    EXPECT_EQ(layer.animationKeys(), (QStringList { "popIn", "opacity" }));
    QVariantAnimation* scale = layer.animationForKey("popIn");
    QVariantAnimation* opacity = layer.animationForKey("opacity");
    // Fatal checks, because both pointers are dereferenced from here on.
    ASSERT_NE(scale, nullptr);
    ASSERT_NE(opacity, nullptr);
    EXPECT_EQ(scale->duration(), 250);
    EXPECT_EQ(opacity->duration(), 250);
    EXPECT_EQ(scale->state(), QAbstractAnimation::Running);
    EXPECT_EQ(opacity->state(), QAbstractAnimation::Running);

    // The scale shoots over to 1.1 at half time, dips to 0.95 and settles at 1. The easing has to
    // be linear, or these times would shift.
    const QVariantAnimation::KeyValues expectedKeys {
        { 0.0, 0.5 }, { 0.5, 1.1 }, { 0.9, 0.95 }, { 1.0, 1.0 }
    };
    EXPECT_EQ(scale->keyValues(), expectedKeys);
    EXPECT_EQ(scale->easingCurve().type(), QEasingCurve::Linear);
    EXPECT_EQ(opacity->startValue().toDouble(), 0.0);
    EXPECT_EQ(opacity->endValue().toDouble(), 1.0);
    // The opacity runs on an ease-out curve: at half time it is already about 0.68. The small
    // tolerance leaves room for the two ways of solving the curve.
    for (const double progress : { 0.1, 0.25, 0.5, 0.75, 0.9 })
        EXPECT_NEAR(opacity->easingCurve().valueForProgress(progress), cubicBezierTiming(0, 0, 0.58, 1, progress), 2e-3) << progress;
}

TEST_F(MeasurementLabelTest, PopInValuesAlongTheWayAndAfterTheEnd)
{
    MeasurementLabel label;
    label.setFrame(QRectF(0, 0, 40, 18));
    label.layoutIfNeeded();
    label.doPopInAnimationWithDuration(0.25);
    Layer& layer = label.sublayer();
    QVariantAnimation* scale = layer.animationForKey("popIn");
    QVariantAnimation* opacity = layer.animationForKey("opacity");
    ASSERT_TRUE(scale && opacity);
    // Paused animations still accept setCurrentTime() but no longer advance by themselves, so each
    // moment below is exact.
    scale->pause();
    opacity->pause();

    // At 50 ms the scale is 0.4 of the way from 0.5 to 1.1, which is 0.74. At 240 ms it is 0.6 of
    // the way from 0.95 to 1.0, which is 0.98.
    struct Moment {
        int milliseconds;
        double scale;
    };
    // Linear between the key frames 0.5, 1.1, 0.95 and 1.0 at 0, 125, 225 and 250 ms.
    for (const Moment& moment : { Moment { 0, 0.5 }, Moment { 50, 0.74 }, Moment { 125, 1.1 }, Moment { 175, 1.025 }, Moment { 225, 0.95 }, Moment { 240, 0.98 } }) {
        scale->setCurrentTime(moment.milliseconds);
        opacity->setCurrentTime(moment.milliseconds);
        EXPECT_NEAR(layer.presentationTransformScale(), moment.scale, 1e-9) << moment.milliseconds;
        EXPECT_NEAR(layer.presentationOpacity(), cubicBezierTiming(0, 0, 0.58, 1, moment.milliseconds / 250.0), 2e-3) << moment.milliseconds;
        EXPECT_EQ(layer.transformScale(), 1.0) << "the layer's own values stay";
        EXPECT_EQ(layer.opacity(), 1.0);
    }
    // The loop ended at 240 ms, so the scale here is 0.98 and the transform isn't the identity. A
    // fixed centre therefore says something.
    const QTransform transform = layer.presentationTransform();
    EXPECT_EQ(transform.map(QPointF(20, 9)), QPointF(20, 9)) << "the scale is about the layer's centre";

    EXPECT_FALSE(label.drawingOutsets().isZero()) << "room for the overshoot";
    // At the peak of 1.1 the label grows by 5 percent on each side: 2 points left and right for a
    // width of 40. The outsets are there although the current scale is below 1.
    EXPECT_GE(label.drawingOutsets().left, 40 * 0.05);
    EXPECT_GE(label.drawingOutsets().top, 18 * 0.05);

    // Reaching the full duration finishes an animation even when it is paused. The layer then
    // drops it, so neither pointer is used after these two calls.
    scale->setCurrentTime(250);
    opacity->setCurrentTime(250);
    EXPECT_FALSE(layer.hasAnimations()) << "finished animations are removed";
    EXPECT_EQ(layer.presentationTransformScale(), 1.0);
    EXPECT_EQ(layer.presentationOpacity(), 1.0);
    EXPECT_TRUE(label.drawingOutsets().isZero());
    EXPECT_EQ(label.paintedArea(), QRectF(0, 0, 40, 18));
}

TEST_F(MeasurementLabelTest, PopInRightAfterANewFrameGrowsAboutItsCentre)
{
    MeasurementLabel label;
    label.setFrame(QRectF(10, 10, 40, 18));
    label.doPopInAnimationWithDuration(0.25);
    // No layout was asked for after the new frame, so the pop-in itself must see to the layer's
    // size. With an empty layer the starting scale of 0.5 would work about (0, 0) and move this
    // point to (10, 4.5).
    EXPECT_EQ(label.sublayer().presentationTransform().map(QPointF(20, 9)), QPointF(20, 9));
}

TEST_F(MeasurementLabelTest, PopInRunsToItsEndOnItsOwn)
{
    MeasurementLabel label;
    label.setFrame(QRectF(0, 0, 40, 18));
    label.doPopInAnimationWithDuration(0.05);
    EXPECT_TRUE(label.sublayer().hasAnimations());
    // Waiting runs the event loop, which the animation needs to advance. The 5 seconds are only an
    // upper limit for a run of 50 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !label.sublayer().hasAnimations(); }, 5000));
    EXPECT_EQ(label.sublayer().presentationOpacity(), 1.0);
}

TEST_F(MeasurementLabelTest, APopInAgainReplacesTheRunningOne)
{
    MeasurementLabel label;
    // Ten seconds make sure that the first pop-in is still running when the second starts.
    label.doPopInAnimationWithDuration(10);
    // The guarded pointer turns null if the replaced animation is deleted. A raw one could match a
    // new animation placed at the same address.
    QPointer<QVariantAnimation> first = label.sublayer().animationForKey("popIn");
    label.doPopInAnimationWithDuration(10);
    EXPECT_EQ(label.sublayer().animationKeys(), (QStringList { "popIn", "opacity" }));
    EXPECT_NE(label.sublayer().animationForKey("popIn"), first.data());
}

TEST_F(MeasurementLabelTest, DrawsScaledAndFadedDuringThePopIn)
{
    FakeObjectView owner;
    owner.style = MeasurementLabelStyle::Width;
    owner.rect = QRectF(0, 0, 80, 0);
    MeasurementLabel label;
    label.setOwningObjectView(&owner);
    label.setFrame(QRectF(QPointF(), label.intrinsicContentSize()));
    label.layoutIfNeeded();
    label.doPopInAnimationWithDuration(0.25);
    QVariantAnimation* scale = label.sublayer().animationForKey("popIn");
    QVariantAnimation* opacity = label.sublayer().animationForKey("opacity");
    scale->pause();
    opacity->pause();
    // The two animations are set to different times on purpose: the scale to its smallest value,
    // 0.5, and the opacity to half time, where it is visible but clearly faded.
    scale->setCurrentTime(0);
    opacity->setCurrentTime(125);

    const QImage image = renderLabel(label, 2);
    test::keepScreenshot(image, "measurement-label-popin-start");
    // At half size about the centre the left quarter is empty; the pill's
    // colour is faded by the opacity.
    const EdgeInsets outsets = label.drawingOutsets();
    const QSizeF size = label.intrinsicContentSize();
    // The image starts at the outsets, so a point of the label lies at outset plus position, times
    // 2 for the ratio.
    const int middleY = int((outsets.top + size.height() / 2) * 2);
    const int quarterX = int((outsets.left + size.width() / 4 - 1) * 2);
    EXPECT_EQ(test::pixelAt(image, quarterX, middleY).alpha(), 0);
    // Probing 2 points inside the shrunken edge, and 1 point outside it above, leaves room for
    // outsets that were rounded to whole points.
    const int pillX = int((outsets.left + size.width() / 4 + 2) * 2);
    const double fade = label.sublayer().presentationOpacity();
    // The fade multiplies the pill's alpha: 191 times about 0.68 is near 131.
    EXPECT_NEAR(test::pixelAt(image, pillX, middleY).alpha(), pillAlpha * fade, 4);
}

} // namespace
} // namespace tarvel
