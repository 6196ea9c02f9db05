/*
 * Drives the about window through its buttons and checks what the user would see: version text,
 * close button, links, legal notices and painted background. The fixture hands the controller a
 * lambda that records each address instead of opening it, so a click on a link becomes an entry in
 * a list and no browser starts. Widgets are fetched by object name, so renaming one in the window
 * breaks the test that looks for it. The version text and the background view are tested without
 * the fixture.
 */
#include "app/AboutWindowContentView.h"
#include "app/AboutWindowController.h"
#include "app/LegalNoticesWindow.h"
#include "app/ProductLinks.h"
#include "platform/BuildInfo.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QToolButton>

namespace tarvel {
namespace {

class AboutWindowControllerTest : public ::testing::Test {
protected:
    AboutWindowControllerTest()
        : m_controller([this](const QString& address) {
            // m_opened is built after m_controller, so this may run on a click but not from the
            // controller's constructor. Returning true reports the address as opened.
            m_opened.append(address);
            return true;
        })
    {
    }

    // Searches the whole widget tree below the window. The result is null if the name is absent or
    // belongs to another widget type, so callers assert on it before use.
    template <typename Widget>
    Widget* child(const char* name)
    {
        return m_controller.window()->findChild<Widget*>(QString::fromLatin1(name));
    }

    AboutWindowController m_controller;
    QStringList m_opened;
};

// The colour a pixel has, within a step of rounding of the gradient.
bool isNear(QColor actual, QColor expected)
{
    // The step is 2 per channel, so 0xF0 (240) accepts 238 to 242. Alpha is not compared.
    return std::abs(actual.red() - expected.red()) <= 2 && std::abs(actual.green() - expected.green()) <= 2
        && std::abs(actual.blue() - expected.blue()) <= 2;
}

// Centred on the screen; a window placed before its first showing misses by
// no more than the frame the window system adds around it.
void expectCentred(const QWidget* window)
{
    const QPoint offset = window->frameGeometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
    // The decoration's total width and height. With none, the limit below is the one pixel that
    // whole-number centres can lose; a frame adding 2 by 30 pixels allows 3 across and 31 down.
    const QSize frame = window->frameGeometry().size() - window->size();
    EXPECT_LE(std::abs(offset.x()), frame.width() + 1);
    EXPECT_LE(std::abs(offset.y()), frame.height() + 1);
}

TEST(AboutWindowVersionTest, TheVersionTextNamesVersionAndBuild)
{
    // The last row catches placeholders filled one after the other: putting "%2" in first gives
    // "Tarvel %2, Build %2", and the second step would then turn both into "%1".
    const struct {
        const char* version;
        const char* build;
        const char* text;
    } cases[] = {
        { "1.0", "123", "Tarvel 1.0, Build 123" },
        { "0.1.0", "1", "Tarvel 0.1.0, Build 1" },
        // Texts with placeholders of their own stay as they are.
        { "%2", "%1", "Tarvel %2, Build %1" },
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(AboutWindowController::versionText(QString::fromUtf8(entry.version), QString::fromUtf8(entry.build)),
            QString::fromUtf8(entry.text));
    }
}

TEST_F(AboutWindowControllerTest, TheVersionFieldShowsThisBuild)
{
    ASSERT_NE(m_controller.versionField(), nullptr);
    EXPECT_EQ(m_controller.versionField()->text(),
        QStringLiteral("Tarvel %1, Build %2").arg(QString::fromUtf8(buildinfo::version), QString::fromUtf8(buildinfo::buildNumber)));
}

TEST_F(AboutWindowControllerTest, TheContentFillsAWindowWithOnlyACloseButton)
{
    QWidget* window = m_controller.window();
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    auto* content = child<AboutWindowContentView>("contentView");
    ASSERT_NE(content, nullptr);
    // Shown before measuring, because a layout gives its children their final geometry only when
    // the window is laid out for showing.
    window->show();
    EXPECT_EQ(content->geometry(), window->rect());
    // Equal limits mean that the window has a fixed size.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());

    auto* close = child<QToolButton>("closeButton");
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->icon().isNull());
    close->click();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(AboutWindowControllerTest, ShowingCentresTheWindowOnTheScreen)
{
    m_controller.showWindow();
    QWidget* window = m_controller.window();
    EXPECT_TRUE(window->isVisible());
    expectCentred(window);
}

TEST_F(AboutWindowControllerTest, TheLinksOpenTheProductsPages)
{
    const struct {
        const char* button;
        QString address;
    } cases[] = {
        { "websiteButton", ProductWebPageAddress },
        { "feedbackButton", ContactPageAddress },
    };
    for (const auto& entry : cases) {
        // Emptied for each button, so the comparison below proves that one click opens exactly one
        // address.
        m_opened.clear();
        auto* button = child<QPushButton>(entry.button);
        ASSERT_NE(button, nullptr) << entry.button;
        button->click();
        EXPECT_EQ(m_opened, QStringList { entry.address }) << entry.button;
    }
    EXPECT_TRUE(ProductWebPageAddress.startsWith(u"https://"));
    EXPECT_TRUE(ContactPageAddress.startsWith(u"https://"));
}

TEST_F(AboutWindowControllerTest, TheLegalNoticesReplaceTheAboutWindow)
{
    m_controller.showWindow();
    auto* button = child<QPushButton>("acknowledgementsButton");
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_FALSE(m_controller.window()->isVisible());
    LegalNoticesWindow* legal = m_controller.legalWindow();
    ASSERT_NE(legal, nullptr);
    EXPECT_TRUE(legal->isVisible());
    // A widget embedded in the about window would have been hidden along with it.
    EXPECT_TRUE(legal->isWindow());
    expectCentred(legal);
    // The notices are part of the program, so nothing may go through the opener.
    EXPECT_TRUE(m_opened.isEmpty());
}

TEST_F(AboutWindowControllerTest, TheLegalNoticesNameEveryLinkedLibraryAndItsLicence)
{
    // Fetched without pressing the button, so the text has to be filled in before the window is
    // first shown.
    QTextBrowser* text = m_controller.legalWindow()->legalText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(text->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    const QString plain = text->toPlainText();
    const struct {
        const char* library;
        const char* licence;
    } libraries[] = {
        { "Qt 6", "GNU Lesser General Public License, version 3" },
        { "ICU", "Unicode licence" },
        { "libplist", "GNU Lesser General Public License, version 2.1" },
        { "LibTIFF", "LibTIFF licence" },
        { "XCB", "X11 (MIT) licence" },
        { "xkbcommon", "MIT licence" },
    };
    for (const auto& entry : libraries) {
        const qsizetype heading = plain.indexOf(QString::fromUtf8(entry.library));
        // indexOf() gives -1 for a missing name. The test stops there, since the licence search
        // below starts from this position.
        ASSERT_GE(heading, 0) << entry.library;
        // The licence is named in the library's own section.
        EXPECT_GT(plain.indexOf(QString::fromUtf8(entry.licence), heading), heading) << entry.library;
    }
}

TEST(AboutWindowContentViewTest, TheGradientRunsFromLightGreyAtTheBottomToWhiteAtTheTop)
{
    AboutWindowContentView view;
    view.resize(120, 200);
    // Scale 2.0 paints the same 120 by 200 view into 240 by 400 pixels, so a gradient measured in
    // device pixels instead of the view's own would show.
    for (const qreal scale : { 1.0, 2.0 }) {
        QImage image(view.size() * scale, QImage::Format_RGB32);
        image.setDevicePixelRatio(scale);
        // Black lies far outside the expected greys, so a pixel the view leaves unpainted fails.
        image.fill(Qt::black);
        QPainter painter(&image);
        view.render(&painter);
        painter.end();
        const int bottom = image.height() - 1;
        for (const int x : { 0, image.width() / 2, image.width() - 1 }) {
            SCOPED_TRACE(scale);
            EXPECT_TRUE(isNear(image.pixelColor(x, 0), QColor(0xFF, 0xFF, 0xFF))) << image.pixelColor(x, 0).name().toStdString();
            EXPECT_TRUE(isNear(image.pixelColor(x, bottom), QColor(0xE0, 0xE0, 0xE0))) << image.pixelColor(x, bottom).name().toStdString();
            // Halfway between 0xE0 (224) and 0xFF (255) is 239.5, which 0xF0 (240) matches within
            // the tolerance.
            EXPECT_TRUE(isNear(image.pixelColor(x, image.height() / 2), QColor(0xF0, 0xF0, 0xF0)));
        }
        // Lighter towards the top in every row.
        for (int y = 1; y < image.height(); ++y)
            ASSERT_LE(image.pixelColor(0, y).red(), image.pixelColor(0, y - 1).red()) << y;
    }
}

} // namespace
} // namespace tarvel
