/*
 * Checks the hot key service that refuses registrations, and how the shared service is chosen and
 * swapped. A log capture replaces Qt's message handler for as long as it lives, so that a test can
 * count the lines written.
 */
#include "platform/HotKeyService.h"
#include "platform/NullHotKeyService.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace tarvel {
namespace {

// The handler is a plain function pointer and cannot capture, so it reaches the list through a
// static.
QStringList& capturedMessages()
{
    static QStringList messages;
    return messages;
}

// Keeps the log lines written while it lives.
class LogCapture final {
public:
    LogCapture()
    {
        // The list outlives each capture, so lines of an earlier one are dropped.
        capturedMessages().clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            capturedMessages().append(message);
        });
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }

    const QStringList& messages() const { return capturedMessages(); }

private:
    QtMessageHandler m_previous = nullptr;
};

TEST(NullHotKeyService, RefusesEveryRegistrationAndSaysSoOnce)
{
    LogCapture log;
    NullHotKeyService service("wayland");
    bool pressed = false;
    service.setPressHandler([&](quint32) { return pressed = true; });

    EXPECT_FALSE(service.registerHotKey(0x15, HotKeyService::CommandKey | HotKeyService::ShiftKey, 0x60015));
    EXPECT_FALSE(service.registerHotKey(0x31, 0, 0x31));
    service.unregisterHotKey(HotKeyReference(1));
    service.unregisterHotKey({});
    // Two refusals and two unregister calls, one with an empty reference, give one line in total.
    // The check is fatal because first() needs a non-empty list.
    ASSERT_EQ(log.messages().size(), 1);
    EXPECT_TRUE(log.messages().first().startsWith("[HotKeyService]: ")) << qPrintable(log.messages().first());
    EXPECT_TRUE(log.messages().first().contains("\"wayland\"")) << qPrintable(log.messages().first());
    EXPECT_FALSE(pressed);

    EXPECT_FALSE(service.isSuspended());
    service.suspend();
    EXPECT_TRUE(service.isSuspended());
    service.resume();
    EXPECT_FALSE(service.isSuspended());
}

TEST(HotKeyService, IsTheNullOneWithoutX11AndCanBeReplacedForTests)
{
    const std::shared_ptr<HotKeyService> chosen = HotKeyService::sharedInstance();
    ASSERT_NE(chosen, nullptr);
    EXPECT_NE(dynamic_cast<NullHotKeyService*>(chosen.get()), nullptr);
    EXPECT_EQ(HotKeyService::sharedInstance(), chosen);

    auto replacement = std::make_shared<NullHotKeyService>("test");
    HotKeyService::setSharedInstanceForTesting(replacement);
    EXPECT_EQ(HotKeyService::sharedInstance(), replacement);
    // Null brings back the same instance as before, not a new one, and keeps the replacement from
    // reaching later tests.
    HotKeyService::setSharedInstanceForTesting(nullptr);
    EXPECT_EQ(HotKeyService::sharedInstance(), chosen);
}

} // namespace
} // namespace tarvel
