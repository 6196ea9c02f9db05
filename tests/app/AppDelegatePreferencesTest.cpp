/*
 * Follows the preferences window from the menu item that opens it to the link inside it, with real
 * preferences and library in a temporary folder and a lambda in place of the browser.
 */
#include "app/AppDelegate.h"
#include "app/PreferencesGeneralPane.h"
#include "app/PreferencesWindowController.h"
#include "library/Library.h"
#include "platform/UserDefaults.h"
#include "settings/Preferences.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QTest>
#include <QUrl>
#include <QWidget>

namespace tarvel {
namespace {

TEST(AppDelegatePreferencesTest, ThePreferencesItemShowsOneWindowWhoseLinkGoesThroughTheDelegate)
{
    const QString root = test::makeTemporaryFolder();
    UserDefaults defaults(root + "/tarvel.ini");
    // Set before the library is built, so that it starts without a tips item.
    defaults.setBool(QStringLiteral("did-add-tips"), true);
    Preferences preferences(defaults);
    Library library(root + "/Screenshots", defaults, [] { return QDateTime::currentDateTimeUtc(); });
    QList<QUrl> opened;
    AppDelegate::Services services;
    services.openUrl = [&opened](const QUrl& address) {
        opened.append(address);
        return true;
    };
    AppDelegate delegate(preferences, library, defaults, services);

    delegate.menuItemNamed("showPreferences")->trigger();
    PreferencesWindowController& controller = delegate.preferencesWindowController();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.window()));
    EXPECT_EQ(controller.window()->windowTitle(), "General");
    EXPECT_EQ(&controller.preferences(), &preferences);

    controller.window()->hide();
    delegate.showPreferences();
    // Comparing addresses shows that the hidden window's controller was used again and no second
    // one made.
    EXPECT_EQ(&delegate.preferencesWindowController(), &controller);
    EXPECT_TRUE(controller.window()->isVisible());

    // The signal is emitted directly instead of clicking the label. Its text is only the word
    // "website"; the delegate has to supply the real address.
    emit controller.generalPane()->websiteLink()->linkActivated(QStringLiteral("website"));
    EXPECT_EQ(opened, QList<QUrl> { AppDelegate::websiteAddress() });
}

} // namespace
} // namespace tarvel
