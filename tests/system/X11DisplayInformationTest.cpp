/*
 * Checks, against a real X server, that the screens Qt reports carry the identifiers of the
 * server's RandR outputs and that global coordinates start at the primary screen. A helper asks
 * the server for its outputs over Qt's own xcb connection and returns them by name. The first test
 * looks up each screen's name there, compares the identifiers and then goes back from identifier
 * to screen; it stops early unless Qt runs on its xcb platform. The second test needs no RandR
 * data.
 */
#include "system/ScreenGeometry.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace tarvel {
namespace {

// The RandR outputs of the X server, by name, read here independently of
// the code under test.
QHash<QString, quint32> randrOutputs()
{
    QHash<QString, quint32> outputs;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return outputs;
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // xcb replies are allocated with malloc and belong to the caller, hence std::free as the
    // deleter. A failed request gives a null reply, which means an empty map here and a skipped
    // output in the loop below.
    std::unique_ptr<xcb_randr_get_screen_resources_current_reply_t, decltype(&std::free)> resources(
        xcb_randr_get_screen_resources_current_reply(connection, xcb_randr_get_screen_resources_current(connection, root), nullptr),
        &std::free);
    if (!resources)
        return outputs;
    const xcb_randr_output_t* ids = xcb_randr_get_screen_resources_current_outputs(resources.get());
    for (int index = 0; index < xcb_randr_get_screen_resources_current_outputs_length(resources.get()); ++index) {
        std::unique_ptr<xcb_randr_get_output_info_reply_t, decltype(&std::free)> info(
            xcb_randr_get_output_info_reply(connection, xcb_randr_get_output_info(connection, ids[index], resources->config_timestamp), nullptr),
            &std::free);
        // The name in the reply is not null-terminated, so its length has to go with it.
        if (info)
            outputs.insert(QString::fromUtf8(reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get())),
                               xcb_randr_get_output_info_name_length(info.get())),
                ids[index]);
    }
    return outputs;
}

TEST(X11DisplayInformation, ScreensAreIdentifiedByTheirRandrOutputs)
{
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    const QHash<QString, quint32> outputs = randrOutputs();
    ASSERT_FALSE(outputs.isEmpty()) << "the X server offers no RandR outputs";
    const QList<QScreen*> screens = ScreenGeometry::screens();
    ASSERT_FALSE(screens.isEmpty());
    for (QScreen* screen : screens) {
        // An unknown name must stop the test here, because value() below would quietly give 0 for
        // it.
        ASSERT_TRUE(outputs.contains(screen->name())) << qPrintable(screen->name());
        const quint32 identifier = ScreenGeometry::CGDirectDisplayID(screen);
        EXPECT_EQ(identifier, outputs.value(screen->name()));
        EXPECT_EQ(ScreenGeometry::CGDirectDisplayID(screen), identifier);
        EXPECT_EQ(ScreenGeometry::screenWithCGDirectDisplayID(identifier), screen);
    }
}

TEST(X11DisplayInformation, PrimaryScreenIsTheOriginOfGlobalCoordinates)
{
    QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(ScreenGeometry::screens().first(), primary);
    EXPECT_EQ(ScreenGeometry::globalFrame(primary).topLeft(), QPointF(0, 0));
    EXPECT_EQ(ScreenGeometry::screensWithGlobalPoint(QPointF(0, 0)), QList<QScreen*> { primary });
    // The test server has no colour profile, so a screen is named by its size.
    EXPECT_EQ(ScreenGeometry::name(primary),
        QString::number(primary->geometry().width()) + QChar(0x00D7) + QString::number(primary->geometry().height()));
}

} // namespace
} // namespace tarvel
