/*
 * Checks the readout that shows a short text beside the pointer, from the choice of the text to
 * the pixels of its pill. Texts are stored by key and one of them is shown; setTextForKey() and
 * setEnabled() together take the state from Hidden to Shown, then through Fading back to Hidden.
 * Tests of the fade run the event loop with processEventsUntil() and watch the state and the
 * opacity. The last tests call static placement, layout and drawing functions and need no
 * CursorInfo.
 */
#include "readout/CursorInfo.h"
#include "readout/CursorInfoView.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace tarvel {
namespace {

using State = CursorInfo::State;

// Gives false if the state is not Hidden after 5000 ms. It fails nothing itself, so the caller has
// to assert the result.
bool waitUntilHidden(const CursorInfo& info)
{
    return test::processEventsUntil([&] { return info.state() == State::Hidden; }, 5000);
}

TEST(CursorInfo, IsOneSharedInstance)
{
    CursorInfo* shared = CursorInfo::sharedInstance();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(CursorInfo::sharedInstance(), shared);

    // Its window then lives until the application object goes, which must
    // take it down cleanly.
    shared->setEnabled(true);
    shared->setTextForKey("40 px", CursorInfo::newLineKey());
    EXPECT_NE(shared->window(), nullptr);
    // The shared instance outlives this test, so its text and enabled flag are put back for
    // whatever runs later in the process.
    shared->setTextForKey("", CursorInfo::newLineKey());
    shared->setEnabled(false);
}

TEST(CursorInfo, ShowsTheTextOfTheFirstKeyInAscendingOrder)
{
    struct Step {
        QString key;
        QString text;
        QString shown;
    };
    const QString line = CursorInfo::newLineKey();
    const QString preview = CursorInfo::previewGrappleKey();
    const QString grapple = CursorInfo::newGrappleKey();
    const QString marquee = CursorInfo::newMarqueeKey();
    const QString rectangle = CursorInfo::newRectangleKey();
    // Together the rows fix the order line, marquee, rectangle, preview, with the grapple key
    // ahead of the marquee. The order of the calls does not count: in the second row three later
    // texts leave "40 px" showing. An empty and a null text both clear a key, and the next key
    // that still has a text takes over.
    const std::vector<std::vector<Step>> sequences = {
        { { preview, "12 px", "12 px" }, { line, "40 px", "40 px" }, { line, "", "12 px" }, { preview, "", QString() } },
        { { line, "40 px", "40 px" }, { preview, "12 px", "40 px" }, { rectangle, "3 × 4", "40 px" }, { marquee, "5 × 6", "40 px" } },
        { { rectangle, "3 × 4", "3 × 4" }, { marquee, "5 × 6", "5 × 6" }, { grapple, "7 px", "7 px" }, { grapple, QString(), "5 × 6" } },
        { { preview, "1", "1" }, { preview, "2", "2" }, { rectangle, "R", "R" }, { rectangle, "", "2" } },
        { { line, "", QString() }, { preview, QString(), QString() } },
    };
    for (const std::vector<Step>& sequence : sequences) {
        // Each row starts with no texts. The object is never enabled here, so text() has to give
        // the chosen text even while nothing is on screen.
        CursorInfo info;
        for (const Step& step : sequence) {
            info.setTextForKey(step.text, step.key);
            EXPECT_EQ(info.text(), step.shown) << qPrintable(step.key) << " = " << qPrintable(step.text);
            // QString compares null and empty as equal, so the check above cannot tell them apart.
            // With no text left the result must be null.
            EXPECT_EQ(info.text().isNull(), step.shown.isNull());
        }
    }
}

TEST(CursorInfo, KeepsTextsByKeyAndForgetsClearedOnes)
{
    CursorInfo info;
    EXPECT_TRUE(info.textForKey(CursorInfo::newLineKey()).isNull());
    info.setTextForKey("40 px", CursorInfo::newLineKey());
    info.setTextForKey("12 px", CursorInfo::previewGrappleKey());
    EXPECT_EQ(info.textForKey(CursorInfo::newLineKey()), "40 px");
    EXPECT_EQ(info.textForKey(CursorInfo::previewGrappleKey()), "12 px");
    // A cleared key reads back as null, not as the "" that was passed in, just like a key that was
    // never set.
    info.setTextForKey("", CursorInfo::newLineKey());
    EXPECT_TRUE(info.textForKey(CursorInfo::newLineKey()).isNull());
    info.setTextForKey(QString(), CursorInfo::previewGrappleKey());
    EXPECT_TRUE(info.textForKey(CursorInfo::previewGrappleKey()).isNull());
}

TEST(CursorInfo, StoresTextsWhileDisabledAndShowsThemWhenEnabled)
{
    CursorInfo info;
    info.setTextForKey("40 px", CursorInfo::newLineKey());
    EXPECT_FALSE(info.isEnabled());
    EXPECT_EQ(info.state(), State::Hidden);
    EXPECT_EQ(info.window(), nullptr) << "the window is made when first shown";
    EXPECT_FALSE(info.isFollowingPointer());

    // Enabling is enough to show a text stored earlier. The readout appears at full opacity within
    // this call; there is no fade in.
    info.setEnabled(true);
    EXPECT_EQ(info.state(), State::Shown);
    ASSERT_NE(info.window(), nullptr);
    EXPECT_TRUE(info.window()->isVisible());
    EXPECT_EQ(info.view()->text(), "40 px");
    EXPECT_EQ(info.view()->opacity(), 1);
    EXPECT_TRUE(info.isFollowingPointer());
}

TEST(CursorInfo, FadesOutOverAQuarterSecondWhenTheLastTextGoes)
{
    CursorInfo info;
    info.setEnabled(true);
    info.setTextForKey("40 px", CursorInfo::newLineKey());
    ASSERT_EQ(info.state(), State::Shown);

    QElapsedTimer clock;
    clock.start();
    // The checks up to the wait below run before any event is processed, so they see the very
    // start of the fade. isOrderedIn() turns false here, while the widget itself stays visible
    // until the fade is over.
    info.setTextForKey("", CursorInfo::newLineKey());
    EXPECT_EQ(info.state(), State::Fading);
    EXPECT_FALSE(info.isOrderedIn()) << "ordered out at once, before the fade ends";
    EXPECT_TRUE(info.window()->isVisible());
    EXPECT_TRUE(info.isFollowingPointer()) << "the readout keeps following while it fades";
    EXPECT_EQ(info.view()->text(), "40 px") << "the fading pill keeps its last text";

    // The opacity only falls while the readout fades, and the window goes
    // once it reaches 0.
    std::vector<qreal> opacities;
    // The condition also takes the samples: each time it is polled during the fade it notes the
    // opacity. The final 0 is not among them, because the state is Hidden by then.
    ASSERT_TRUE(test::processEventsUntil([&] {
        if (info.state() == State::Fading)
            opacities.push_back(info.view()->opacity());
        return info.state() == State::Hidden;
    }, 5000));
    // Sorted when read backwards means that the opacity never rose. Equal neighbours are allowed,
    // so 0.8, 0.8, 0.5 passes.
    EXPECT_TRUE(std::is_sorted(opacities.rbegin(), opacities.rend()));
    for (const qreal opacity : opacities)
        EXPECT_GT(opacity, 0);
    // The clock started just before the fade did. The 20 ms let a fade that ends slightly early
    // pass.
    EXPECT_GE(clock.elapsed(), CursorInfo::fadeOutMilliseconds - 20);
    EXPECT_EQ(info.view()->opacity(), 0);
    EXPECT_FALSE(info.window()->isVisible());
    EXPECT_FALSE(info.isFollowingPointer());
}

TEST(CursorInfo, TextDuringTheFadeReturnsToFullOpacityAndStays)
{
    CursorInfo info;
    info.setEnabled(true);
    info.setTextForKey("40 px", CursorInfo::newLineKey());
    info.setTextForKey("", CursorInfo::newLineKey());
    // Waits until the fade has visibly begun. If the state has left Fading by then, there is no
    // running fade left to interrupt.
    test::processEventsUntil([&] { return info.view()->opacity() < 1 || info.state() != State::Fading; }, 5000);
    if (info.state() != State::Fading)
        GTEST_SKIP() << "the fade ended before the test could look at it; the machine is too busy";
    EXPECT_LT(info.view()->opacity(), 1);

    info.setTextForKey("41 px", CursorInfo::newLineKey());
    EXPECT_EQ(info.state(), State::Shown);
    EXPECT_EQ(info.view()->opacity(), 1);
    EXPECT_EQ(info.view()->text(), "41 px");

    // Well past the end of the fade that was cut short.
    QElapsedTimer clock;
    clock.start();
    // If the interrupted fade were still running, it would end within this time, and the checks
    // below would find the readout dimmed or hidden.
    test::processEventsUntil([&] { return clock.elapsed() > 2 * CursorInfo::fadeOutMilliseconds; });
    EXPECT_EQ(info.state(), State::Shown);
    EXPECT_EQ(info.view()->opacity(), 1);
    EXPECT_TRUE(info.window()->isVisible());
    EXPECT_TRUE(info.isFollowingPointer());
}

TEST(CursorInfo, EnablingDuringTheFadeShowsTheReadoutAgain)
{
    CursorInfo info;
    info.setTextForKey("40 px", CursorInfo::newLineKey());
    info.setEnabled(true);
    // Disabling starts the same fade as clearing the last text, but the text stays stored, so
    // enabling again needs no new setTextForKey().
    info.setEnabled(false);
    EXPECT_EQ(info.state(), State::Fading);
    EXPECT_EQ(info.textForKey(CursorInfo::newLineKey()), "40 px") << "disabling keeps the texts";
    info.setEnabled(true);
    EXPECT_EQ(info.state(), State::Shown);
    EXPECT_EQ(info.view()->opacity(), 1);

    info.setEnabled(false);
    ASSERT_TRUE(waitUntilHidden(info));
    EXPECT_FALSE(info.isFollowingPointer());
}

TEST(CursorInfo, SameTextTwiceNeitherRedrawsNorShowsAgain)
{
    CursorInfo info;
    info.setEnabled(true);
    info.setTextForKey("40 px", CursorInfo::newLineKey());
    const int renders = info.view()->renderCount();
    // Hides the widget without telling the CursorInfo, which still counts it as ordered in. If a
    // later call ordered the window in again, it would become visible and give itself away.
    info.window()->hide();

    // Builds the string at run time, so it equals the stored text without being the same literal.
    // Texts must be compared by content.
    info.setTextForKey(QStringLiteral("40 ") + QStringLiteral("px"), CursorInfo::newLineKey());
    EXPECT_EQ(info.view()->renderCount(), renders);
    EXPECT_FALSE(info.window()->isVisible()) << "an equal text must not order the window in again";

    info.setTextForKey("41 px", CursorInfo::newLineKey());
    // The window is hidden and no events run, so painting cannot raise the count. The new text
    // itself must render the pill, and exactly once.
    EXPECT_EQ(info.view()->renderCount(), renders + 1);
    EXPECT_FALSE(info.window()->isVisible()) << "already ordered in: a new text only redraws";
}

TEST(CursorInfo, WindowFloatsAboveOthersAndLetsClicksThrough)
{
    CursorInfo info;
    info.setEnabled(true);
    info.setTextForKey("40 px", CursorInfo::newLineKey());
    QWidget* window = info.window();
    ASSERT_NE(window, nullptr);
    const Qt::WindowFlags flags = window->windowFlags();
    // The window types share bits, and Qt::ToolTip contains those of Qt::Popup, so the whole
    // masked type is compared instead of testing a flag.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::ToolTip);
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(window->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(window->isActiveWindow());
    // This is the size for short texts; the pill inside may be narrower than the window.
    EXPECT_EQ(window->size(), QSize(256, 32));
    EXPECT_EQ(info.view()->geometry(), window->rect());
}

TEST(CursorInfo, LongTextWidensTheWindowToTheRight)
{
    CursorInfo info;
    info.setEnabled(true);
    info.setTextForKey("40 px", CursorInfo::newLineKey());
    const QPoint topLeft = info.window()->pos();
    const QString longText(60, QLatin1Char('W'));
    info.setTextForKey(longText, CursorInfo::newLineKey());
    const CursorInfoView::Layout layout = CursorInfoView::layoutForText(longText);
    // The rest means something only if the pill is wider than the usual 256. This stops the test
    // if the font makes even sixty W's narrower.
    ASSERT_GT(layout.pillRect.width(), 256);
    EXPECT_EQ(info.window()->width(), int(layout.pillRect.width()));
    EXPECT_EQ(info.window()->height(), 32);
    // The window grows to the right only, so its corner keeps its distance from the pointer. The
    // next text takes the width back to 256.
    EXPECT_EQ(info.window()->pos(), topLeft);
    info.setTextForKey("40 px", CursorInfo::newLineKey());
    EXPECT_EQ(info.window()->size(), QSize(256, 32));
}

TEST(CursorInfoPlacement, BottomLeftCornerIsTheMouseLocationPlusTenAndMinusThirty)
{
    // These coordinates have y pointing up, so 30 below the pointer is 900 - 30 = 870, and x is
    // 100 + 10 = 110.
    EXPECT_EQ(CursorInfo::windowOriginForMouseLocation(QPointF(100, 900)), QPointF(110, 870));
    EXPECT_EQ(CursorInfo::windowOriginForMouseLocation(QPointF(-5, 0)), QPointF(5, -30));

    // In global coordinates the 32-point-high window's top lies 2 points
    // above the pointer, whatever the primary screen's height.
    struct Case {
        QPointF pointer;
        qreal height;
        QPointF topLeft;
    };
    // Worked through for the first case: y 400 under a height of 900 is 500 counted upwards, the
    // window's bottom is 500 - 30 = 470, its top 470 + 32 = 502, and back in downward coordinates
    // 900 - 502 = 398. The height is added and taken away again, so even 0 gives a correct result:
    // -20 becomes -22.
    const Case cases[] = {
        { { 500, 400 }, 900, { 510, 398 } },
        { { 0, 0 }, 900, { 10, -2 } },
        { { -1000, 700 }, 1080, { -990, 698 } },
        { { 300, -20 }, 0, { 310, -22 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CursorInfo::windowTopLeftForPointer(c.pointer, c.height), c.topLeft) << c.pointer.x() << "," << c.pointer.y();
}

TEST(CursorInfoView, PillFitsTheTextWithFixedPadding)
{
    const QString texts[] = { "4", "40 px", "1234 × 5678 px", "40 px\n12 px", "a\nb\nc" };
    for (const QString& text : texts) {
        const CursorInfoView::Layout layout = CursorInfoView::layoutForText(text);
        const qsizetype lineCount = CursorInfoView::lines(text).size();
        EXPECT_EQ(layout.lineHeight, 13) << qPrintable(text);
        EXPECT_EQ(layout.textRect.topLeft(), QPointF(8, 2)) << "the text's corner is 8 in and 2 down from the pill's";
        EXPECT_EQ(layout.textRect.height(), 13 * qreal(lineCount));
        EXPECT_EQ(layout.pillRect.topLeft(), QPointF(0, 0));
        // The text width is rounded up before 8 is added on each side, so the pill is a whole
        // number of points wide and never cuts the text.
        EXPECT_EQ(layout.pillRect.width(), std::ceil(layout.textRect.width()) + 16);
        EXPECT_EQ(layout.pillRect.height(), std::ceil(layout.textRect.height()) + 4);
        // The radius is half the shorter side. A tall pill, such as three lines at 3 * 13 + 4 =
        // 43, can take it from its width instead of its height.
        EXPECT_EQ(layout.cornerRadius, std::min(layout.pillRect.width(), layout.pillRect.height()) / 2);
    }
    const CursorInfoView::Layout one = CursorInfoView::layoutForText("40 px");
    const CursorInfoView::Layout two = CursorInfoView::layoutForText("40 px\n12 px");
    EXPECT_EQ(one.pillRect.height(), 17);
    EXPECT_EQ(two.pillRect.height(), 30);
    // The two lines differ only in their digits, so this holds only while the digits used are
    // equally wide. The pill then keeps its width as a measurement changes.
    EXPECT_EQ(two.pillRect.width(), one.pillRect.width()) << "lines of equal text are equally wide";
}

TEST(CursorInfoView, PillIsTranslucentBlackWithRoundEndsAtEitherScale)
{
    for (const qreal ratio : { 1.0, 2.0 }) {
        const QString text = "40 px";
        const CursorInfoView::Layout layout = CursorInfoView::layoutForText(text);
        const QImage pill = CursorInfoView::renderPill(text, ratio);
        EXPECT_EQ(pill.size(), (layout.pillRect.size() * ratio).toSize());
        EXPECT_EQ(pill.devicePixelRatio(), ratio);
        // Takes points and reads pixels: at ratio 2 the point x = 2 is pixel 4. The cast cuts off
        // the fraction, which matters for the far corner below.
        const auto at = [&](qreal x, qreal y) { return pill.pixelColor(int(x * ratio), int(y * ratio)); };
        // The corners are cut round; the left end's middle is the plain fill.
        EXPECT_EQ(at(0, 0).alpha(), 0);
        // Half a point in from the far edge lands on the last pixel at both scales: for a width w
        // it is w - 1 at ratio 1 and 2w - 1 at ratio 2. Using w itself would read outside the
        // image.
        EXPECT_EQ(at(layout.pillRect.width() - 0.5, layout.pillRect.height() - 0.5).alpha(), 0);
        const QColor fill = at(2, layout.pillRect.height() / 2);
        // 75 % of 255 is 191.25; the tolerance of 2 covers rounding.
        EXPECT_NEAR(fill.alpha(), 191, 2) << "black at 75 %";
        EXPECT_EQ(fill.red(), 0);
        // Somewhere in the text's box the glyphs are white.
        int brightest = 0;
        // The loops run over pixels, not points. The fill is black, so only the glyphs can produce
        // a bright value.
        for (int y = 0; y < pill.height(); ++y) {
            for (int x = 0; x < pill.width(); ++x)
                brightest = std::max(brightest, qGray(pill.pixel(x, y)));
        }
        EXPECT_GT(brightest, 200);
    }
}

} // namespace
} // namespace tarvel
