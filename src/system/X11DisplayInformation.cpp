/*
 * Matches a QScreen to its RandR output by name and reads the monitor's ICC profile through xcb.
 * Names are looked up in a cached table, which is rebuilt whenever a name is missing from it. The
 * profile lookup starts from that same output and turns to the root window only for the primary
 * screen. A failed request yields an empty result or a skipped entry, so callers see "unknown"
 * rather than an error.
 */
#include "X11DisplayInformation.h"

#include "platform/X11Connection.h"

#include <QGuiApplication>
#include <QScreen>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace tarvel {
namespace {

// ICC profiles of wide-gamut monitors run to a few hundred kilobytes; the
// limit only keeps a broken property from being read whole.
constexpr uint32_t maximumProfileWords = 4 * 1024 * 1024 / 4;

// Takes the first screen the server lists, or XCB_WINDOW_NONE if it lists none. The setup data
// belongs to the connection and must not be freed.
xcb_window_t rootWindow(xcb_connection_t* connection)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    if (screens.rem < 1)
        return XCB_WINDOW_NONE;
    return screens.data->root;
}

// The minor version of RandR 1.x the server speaks, or -1 without RandR.
int randrMinorVersion(xcb_connection_t* connection)
{
    // xcb caches and owns this record, so unlike the replies it is not put in an X11ReplyPointer.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_randr_id);
    if (!extension || !extension->present)
        return -1;
    // The server answers with no more than the version asked for: one that speaks 1.6 gives 5
    // here, one that speaks 1.3 gives 3.
    X11ReplyPointer<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 5), nullptr));
    if (!version || version->major_version != 1)
        return -1;
    return int(version->minor_version);
}

QString atomName(xcb_connection_t* connection, xcb_atom_t atom)
{
    X11ReplyPointer<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr));
    if (!reply)
        return {};
    // The name in the reply has no terminating null, so its length must be passed along.
    return QString::fromUtf8(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
}

QByteArray outputProperty(xcb_connection_t* connection, xcb_randr_output_t output, xcb_atom_t property)
{
    // The length limit counts 32-bit words, so 1,048,576 of them allow 4 MiB. The two closing
    // zeros leave the property in place on the server.
    X11ReplyPointer<xcb_randr_get_output_property_reply_t> reply(xcb_randr_get_output_property_reply(connection,
        xcb_randr_get_output_property(connection, output, property, XCB_GET_PROPERTY_TYPE_ANY, 0, maximumProfileWords, 0, 0),
        nullptr));
    // A property that does not exist comes back with format 0, so this check covers absence as
    // well as data that is not bytes.
    if (!reply || reply->format != 8)
        return {};
    const auto* data = reinterpret_cast<const char*>(xcb_randr_get_output_property_data(reply.get()));
    // Copies the bytes, since the reply is freed on return.
    return QByteArray(data, xcb_randr_get_output_property_data_length(reply.get()));
}

QByteArray windowProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    X11ReplyPointer<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection,
        xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, maximumProfileWords), nullptr));
    if (!reply || reply->format != 8)
        return {};
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return QByteArray(data, xcb_get_property_value_length(reply.get()));
}

} // namespace

X11DisplayInformation::X11DisplayInformation() = default;

X11DisplayInformation::~X11DisplayInformation() = default;

std::optional<quint32> X11DisplayInformation::displayID(const QScreen* screen)
{
    if (!screen)
        return std::nullopt;
    // Output identifiers stay fixed while the X server runs; a name not seen
    // before means outputs were added, so the table is read again.
    auto found = m_outputsByName.constFind(screen->name());
    if (found == m_outputsByName.constEnd()) {
        _readOutputs();
        // Rebuilding the table invalidated the old iterator, so the name is looked up afresh.
        found = m_outputsByName.constFind(screen->name());
        if (found == m_outputsByName.constEnd())
            return std::nullopt;
    }
    return found.value();
}

QByteArray X11DisplayInformation::iccProfile(const QScreen* screen)
{
    xcb_connection_t* x11 = qtX11Connection();
    if (!x11 || !screen)
        return {};
    const xcb_atom_t profileAtom = internAtom(x11, "_ICC_PROFILE", true);
    if (profileAtom == XCB_ATOM_NONE)
        return {};
    if (const std::optional<quint32> output = displayID(screen)) {
        QByteArray profile = outputProperty(x11, *output, profileAtom);
        if (!profile.isEmpty())
            return profile;
    }
    // The root window's profile describes the primary screen; for another screen it would be the
    // wrong monitor's.
    if (screen != QGuiApplication::primaryScreen())
        return {};
    return windowProperty(x11, rootWindow(x11), profileAtom);
}

void X11DisplayInformation::_readOutputs()
{
    // Cleared before anything can fail, so outputs that are gone never linger; after an early
    // return the table is empty.
    m_outputsByName.clear();
    xcb_connection_t* x11 = qtX11Connection();
    if (!x11)
        return;
    const int minorVersion = randrMinorVersion(x11);
    // The "current" resources request below arrived with RandR 1.3. The -1 for a missing RandR
    // ends here too.
    if (minorVersion < 3)
        return;
    const xcb_window_t root = rootWindow(x11);

    // Returns the configuration the server already knows, without the slow probing of the hardware
    // that the plain resources request may cause.
    X11ReplyPointer<xcb_randr_get_screen_resources_current_reply_t> resources(xcb_randr_get_screen_resources_current_reply(
        x11, xcb_randr_get_screen_resources_current(x11, root), nullptr));
    if (resources) {
        const xcb_randr_output_t* outputs = xcb_randr_get_screen_resources_current_outputs(resources.get());
        const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
        for (int index = 0; index < count; ++index) {
            X11ReplyPointer<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
                x11, xcb_randr_get_output_info(x11, outputs[index], resources->config_timestamp), nullptr));
            if (!info)
                continue;
            const auto* name = reinterpret_cast<const char*>(xcb_randr_get_output_info_name(info.get()));
            // The connection state is not checked, so disconnected outputs are listed too.
            m_outputsByName.insert(QString::fromUtf8(name, xcb_randr_get_output_info_name_length(info.get())), outputs[index]);
        }
    }

    // A RandR 1.5 monitor may join several outputs under a name of its own;
    // its first output stands for it.
    if (minorVersion < 5)
        return;
    // The final 1 asks for active monitors only.
    X11ReplyPointer<xcb_randr_get_monitors_reply_t> monitors(
        xcb_randr_get_monitors_reply(x11, xcb_randr_get_monitors(x11, root, 1), nullptr));
    if (!monitors)
        return;
    for (auto iterator = xcb_randr_get_monitors_monitors_iterator(monitors.get()); iterator.rem > 0;
         xcb_randr_monitor_info_next(&iterator)) {
        const xcb_randr_monitor_info_t* monitor = iterator.data;
        if (xcb_randr_monitor_info_outputs_length(monitor) < 1)
            continue;
        const QString name = atomName(x11, monitor->name);
        // Output names take precedence: a monitor named after its output is already in the table
        // and keeps that entry.
        if (name.isEmpty() || m_outputsByName.contains(name))
            continue;
        // A monitor "Wide" joining outputs 66 and 67, in that order, is entered as 66.
        m_outputsByName.insert(name, xcb_randr_monitor_info_outputs(monitor)[0]);
    }
}

} // namespace tarvel
