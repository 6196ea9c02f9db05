/*
 * Stands in for a hot key service where none can work: registering answers an empty reference, and
 * unregistering or setting a handler does nothing.
 */
#include "platform/NullHotKeyService.h"

#include "platform/Log.h"

namespace tarvel {

NullHotKeyService::NullHotKeyService(QString platformName)
    : m_platformName(std::move(platformName))
{
}

HotKeyReference NullHotKeyService::registerHotKey(quint16, quint32, quint32)
{
    // The flag limits the explanation to one log line for each service object, however many
    // shortcuts are tried.
    if (!m_didLog) {
        m_didLog = true;
        logMessage(QStringLiteral("HotKeyService"),
            QStringLiteral("Global shortcuts need an X11 session, and this one runs on \"%1\"; "
                           "bind \"tarvel --capture\" and \"tarvel --show\" to keys in the desktop's keyboard settings instead.")
                .arg(m_platformName.isEmpty() ? QStringLiteral("no window system") : m_platformName));
    }
    return {};
}

void NullHotKeyService::unregisterHotKey(HotKeyReference)
{
}

void NullHotKeyService::setPressHandler(PressHandler)
{
}

void NullHotKeyService::suspend()
{
    // With no keys to release, suspending only records the state that isSuspended() answers.
    m_suspended = true;
}

void NullHotKeyService::resume()
{
    m_suspended = false;
}

} // namespace tarvel
