/*
 * Checks Preferences over a store in an ini file, then the byte form of colours and the shared
 * instance. A setter changes the property, posts a notification and then writes to the store, and
 * the tests look at each of these stages: they count notifications, ask the UserDefaults object
 * and read the file separately. Calling restart() drops both objects and loads the file again,
 * which shows what was really kept and what falls back to a registered default.
 */
#include "settings/Preferences.h"

#include "TestSupport.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "settings/ColorArchive.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

#include <functional>
#include <memory>

namespace tarvel {
namespace {

using Key = Preferences::Key;

// A store in a temporary file; restart() makes new Preferences over a new
// store reading the same file, as the next launch would.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the temporary folder exists at this point; the tarvel folder inside it has to
        // appear when the store first writes.
        m_path = test::makeTemporaryFolder() + "/tarvel/tarvel.ini";
        restart();
    }

    void restart()
    {
        // Preferences is built on the store, so it goes first. Both are gone before the new store
        // opens the file, so two stores never work on it at once.
        m_preferences.reset();
        m_defaults.reset();
        m_defaults = std::make_unique<UserDefaults>(m_path);
        m_preferences = std::make_unique<Preferences>(*m_defaults);
    }

    // Counts the notifications of the current Preferences object and, at
    // each, whether the store already held the new value.
    NotificationToken countNotifications(int& count)
    {
        // The observer is tied to the Preferences object of this moment, so after restart() it
        // would hear nothing from the new one. The counter is held by reference and must outlive
        // the token.
        return NotificationCenter::defaultCenter().addObserver(PreferencesDidChangeNotification,
            m_preferences.get(), [&count](const Notification&) { ++count; });
    }

    // What the file on disk holds for a key, read by a separate reader.
    QVariant storedOnDisk(Key key)
    {
        // Goes round m_defaults and answers the value as the ini format gives it, without the
        // conversions of the typed getters. A key that is absent gives an invalid QVariant.
        QSettings settings(m_path, QSettings::IniFormat);
        return settings.value(Preferences::keyName(key));
    }

    QString m_path;
    // Declared before m_preferences, so it is destroyed after the object that uses it.
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<Preferences> m_preferences;
};

QColor srgb(quint32 rgb)
{
    // Multiplying by 257 spreads an 8-bit channel over 16 bits: 0xFF becomes 65535 and 0xD4
    // becomes 0xD4D4. QColor compares 16-bit channels, so the widening must be exact for the
    // equality checks. Alpha is left at its opaque default.
    return QColor::fromRgba64(((rgb >> 16) & 0xFF) * 257, ((rgb >> 8) & 0xFF) * 257, (rgb & 0xFF) * 257);
}

TEST_F(PreferencesTest, FreshUserGetsTheDefaults)
{
    const Preferences& preferences = *m_preferences;
    EXPECT_EQ(preferences.iconMode(), 0);
    EXPECT_FALSE(preferences.launchAtLogin());
    EXPECT_TRUE(preferences.usesOverlayWindow());
    EXPECT_TRUE(preferences.allowsQuit());
    EXPECT_FALSE(preferences.captureSelectionShortcut().has_value());
    EXPECT_FALSE(preferences.captureWindowShortcut().has_value());
    EXPECT_FALSE(preferences.showScreenshotsShortcut().has_value());
    EXPECT_EQ(preferences.closeScreenshotsKey(), 2);
    EXPECT_EQ(preferences.preferredDisplay(), 0);
    EXPECT_EQ(preferences.preferredDisplayName(), "");
    // A null QString also compares equal to "", so only this check shows that the default is an
    // empty string and not a null one.
    EXPECT_FALSE(preferences.preferredDisplayName().isNull());
    EXPECT_EQ(preferences.customScaleMultiplier(), "");
    EXPECT_FALSE(preferences.customScaleMultiplier().isNull());
    EXPECT_EQ(preferences.scaleMode(), 1);
    EXPECT_EQ(preferences.measurementCopyType(), 2);
    EXPECT_EQ(preferences.screenshotExpiration(), 0);

    EXPECT_EQ(preferences.placedGuideColor(), srgb(0x00FFFF));
    EXPECT_EQ(preferences.activeGuideColor(), srgb(0x00D4FF));
    EXPECT_EQ(preferences.previewGrappleColor(), srgb(0xFF0080));
    EXPECT_EQ(preferences.placedGrappleColor(), srgb(0xFF0000));
    EXPECT_EQ(preferences.activeGrappleColor(), srgb(0xFF8000));
    // 0.33 and 0.25 are no whole steps of a 16-bit channel (0.33 * 65535 = 21626.55), so they are
    // compared with a tolerance. One step is about 0.000015, well within 0.0001.
    const QColor fill = preferences.placedRectangleFillColor();
    EXPECT_EQ(fill.rgba64().red(), 0);
    EXPECT_EQ(fill.rgba64().green(), 0);
    EXPECT_NEAR(fill.blueF(), 0.33, 1e-4);
    EXPECT_NEAR(fill.alphaF(), 0.25, 1e-4);
    EXPECT_EQ(preferences.placedRectangleBorderColor(), QColor(Qt::white));

    // Nothing was written: the values are the registered fallbacks.
    EXPECT_FALSE(m_defaults->hasStoredValueForKey("scaleMode"));
    // The store answers the registered 1 even though it holds no value of its own for the key.
    EXPECT_EQ(m_defaults->integerForKey("scaleMode"), 1);
}

TEST_F(PreferencesTest, EveryChangeIsAnnouncedThenSaved)
{
    int count = 0;
    // Stays true only if the key was in the store at every announcement so far. Once false it
    // cannot turn true again, so it is checked right after the first change.
    bool storedWhenAnnounced = true;
    auto token = NotificationCenter::defaultCenter().addObserver(PreferencesDidChangeNotification,
        m_preferences.get(), [&](const Notification& notification) {
            ++count;
            EXPECT_EQ(notification.object, m_preferences.get());
            EXPECT_TRUE(notification.userInfo.isEmpty());
            storedWhenAnnounced = storedWhenAnnounced && m_defaults->hasStoredValueForKey("scaleMode");
        });

    // 1 is already the current value, yet setting it announces and saves. That is how the key gets
    // into the store at all.
    m_preferences->setScaleMode(1);
    EXPECT_EQ(count, 1);
    // Announced before the save, saved right after.
    EXPECT_FALSE(storedWhenAnnounced);
    EXPECT_EQ(m_defaults->integerForKey("scaleMode"), 1);
    // The file keeps the integer with its type written around it, which sets it apart from the
    // plain string "1".
    EXPECT_EQ(storedOnDisk(Key::scaleMode).toString(), "@Integer(1)");

    m_preferences->setScaleMode(1);
    // Three calls so far make three announcements; the repeated 1 is not swallowed.
    m_preferences->setScaleMode(3);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(m_defaults->integerForKey("scaleMode"), 3);
}

TEST_F(PreferencesTest, EverySetterAnnouncesAndEveryValueSurvivesARestart)
{
    const Shortcut capture(0x15, Shortcut::ControlKeyMask | Shortcut::ShiftKeyMask);
    const Shortcut window(0x13, Shortcut::CommandKeyMask);
    const Shortcut show(49, 0);
    // Half-transparent, with fractional channels: 0.5 lies near 32768 of 65535, which no 8-bit
    // channel can hold exactly. It comes back equal only if alpha and the full 16 bits are stored.
    const QColor translucent = QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.5f);
    // One entry for each key, and each value differs from its default, so a value lost on the way
    // shows up after the restart as the default.
    const std::function<void(Preferences&)> setters[] = {
        [](Preferences& p) { p.setIconMode(2); },
        [](Preferences& p) { p.setLaunchAtLogin(true); },
        [](Preferences& p) { p.setUsesOverlayWindow(false); },
        [](Preferences& p) { p.setAllowsQuit(false); },
        [&](Preferences& p) { p.setCaptureSelectionShortcut(capture); },
        [&](Preferences& p) { p.setCaptureWindowShortcut(window); },
        [&](Preferences& p) { p.setShowScreenshotsShortcut(show); },
        [](Preferences& p) { p.setCloseScreenshotsKey(1); },
        [](Preferences& p) { p.setPreferredDisplay(-1); },
        [](Preferences& p) { p.setPreferredDisplayName(QString::fromUtf8("DELL U2720Q, links")); },
        [](Preferences& p) { p.setCustomScaleMultiplier("2.54"); },
        [](Preferences& p) { p.setScaleMode(0); },
        [](Preferences& p) { p.setMeasurementCopyType(1); },
        [](Preferences& p) { p.setScreenshotExpiration(7); },
        [&](Preferences& p) { p.setPlacedGuideColor(translucent); },
        [](Preferences& p) { p.setActiveGuideColor(QColor(1, 2, 3)); },
        [](Preferences& p) { p.setPreviewGrappleColor(QColor(4, 5, 6)); },
        [](Preferences& p) { p.setPlacedGrappleColor(QColor(7, 8, 9)); },
        [](Preferences& p) { p.setActiveGrappleColor(QColor(10, 11, 12)); },
        [](Preferences& p) { p.setPlacedRectangleFillColor(QColor(13, 14, 15, 16)); },
        [](Preferences& p) { p.setPlacedRectangleBorderColor(QColor(Qt::black)); },
    };
    // A new key stops the build until a setter is added above. The matching check after the
    // restart has to be added by hand, as only the number of entries is compared.
    static_assert(std::size(setters) == Preferences::KeyCount);

    int count = 0;
    {
        // The block ends the observation before restart() destroys the object being watched.
        auto token = countNotifications(count);
        for (const auto& set : setters)
            set(*m_preferences);
    }
    // Exactly one announcement for each setter call.
    EXPECT_EQ(count, Preferences::KeyCount);

    restart();
    const Preferences& p = *m_preferences;
    EXPECT_EQ(p.iconMode(), 2);
    EXPECT_TRUE(p.launchAtLogin());
    EXPECT_FALSE(p.usesOverlayWindow());
    EXPECT_FALSE(p.allowsQuit());
    // The getter gives an optional, and an empty one is unequal to any shortcut, so this also
    // proves that a value was loaded.
    EXPECT_EQ(p.captureSelectionShortcut(), capture);
    EXPECT_EQ(p.captureWindowShortcut(), window);
    EXPECT_EQ(p.showScreenshotsShortcut(), show);
    EXPECT_EQ(p.closeScreenshotsKey(), 1);
    EXPECT_EQ(p.preferredDisplay(), -1);
    // The name contains a comma, which separates list entries in the ini format. It must come back
    // as one string.
    EXPECT_EQ(p.preferredDisplayName(), QString::fromUtf8("DELL U2720Q, links"));
    EXPECT_EQ(p.customScaleMultiplier(), "2.54");
    EXPECT_EQ(p.scaleMode(), 0);
    EXPECT_EQ(p.measurementCopyType(), 1);
    EXPECT_EQ(p.screenshotExpiration(), 7);
    EXPECT_EQ(p.placedGuideColor(), translucent);
    EXPECT_EQ(p.activeGuideColor(), QColor(1, 2, 3));
    EXPECT_EQ(p.previewGrappleColor(), QColor(4, 5, 6));
    EXPECT_EQ(p.placedGrappleColor(), QColor(7, 8, 9));
    EXPECT_EQ(p.activeGrappleColor(), QColor(10, 11, 12));
    EXPECT_EQ(p.placedRectangleFillColor(), QColor(13, 14, 15, 16));
    EXPECT_EQ(p.placedRectangleBorderColor(), QColor(Qt::black));

    // Shortcuts are kept in their stored form.
    EXPECT_EQ(storedOnDisk(Key::captureSelectionShortcut).toString(), "key,^$,0015");
}

TEST_F(PreferencesTest, EmptyOrNullShortcutRemovesTheKey)
{
    // Real shortcuts are saved first, so that there are keys to remove.
    m_preferences->setCaptureSelectionShortcut(Shortcut(0x15, Shortcut::CommandKeyMask));
    m_preferences->setShowScreenshotsShortcut(Shortcut(0x14, Shortcut::CommandKeyMask));
    ASSERT_TRUE(m_defaults->hasStoredValueForKey("captureSelectionShortcut"));

    m_preferences->setCaptureSelectionShortcut(Shortcut::emptyShortcut());
    m_preferences->setShowScreenshotsShortcut(std::nullopt);
    EXPECT_FALSE(m_defaults->hasStoredValueForKey("captureSelectionShortcut"));
    EXPECT_FALSE(m_defaults->hasStoredValueForKey("showScreenshotsShortcut"));
    // Until the restart the property holds what was set.
    EXPECT_EQ(m_preferences->captureSelectionShortcut(), Shortcut::emptyShortcut());

    // In the file the empty shortcut and no shortcut look the same, a missing key, so after
    // loading both are nullopt.
    restart();
    EXPECT_FALSE(m_preferences->captureSelectionShortcut().has_value());
    EXPECT_FALSE(m_preferences->showScreenshotsShortcut().has_value());
}

TEST_F(PreferencesTest, NullColorsAndStringsRemoveTheirKeys)
{
    // An invalid colour and a null string have no stored form. Setting one therefore lasts only
    // until the next launch.
    m_preferences->setPlacedGuideColor(QColor());
    m_preferences->setPreferredDisplayName(QString());
    EXPECT_FALSE(m_defaults->hasStoredValueForKey("placedGuideColor"));
    EXPECT_FALSE(m_defaults->hasStoredValueForKey("preferredDisplayName"));

    // After a restart the registered defaults answer again.
    restart();
    EXPECT_EQ(m_preferences->placedGuideColor(), srgb(0x00FFFF));
    EXPECT_EQ(m_preferences->preferredDisplayName(), "");
}

// A stored value hides the registered default even when it cannot be used. The getters then give
// the empty value of their type, and only a key that is absent gets its default.
TEST_F(PreferencesTest, StoredValuesOfTheWrongKindFallBack)
{
    // Written straight to the store, because the typed setters could not produce these values.
    m_defaults->setObject("placedGuideColor", QString("cyan"));
    m_defaults->setObject("activeGuideColor", QByteArray("not an archive"));
    m_defaults->setObject("previewGrappleColor", qint64(5));
    m_defaults->setObject("scaleMode", QString("3 please"));
    m_defaults->setObject("measurementCopyType", QString("copy"));
    m_defaults->setObject("usesOverlayWindow", QByteArray("1"));
    m_defaults->setObject("captureSelectionShortcut", qint64(49));
    m_defaults->setObject("captureWindowShortcut", QString("key,^"));
    m_defaults->setObject("preferredDisplayName", QByteArray("Display"));
    m_defaults->setObject("customScaleMultiplier", 2.5);
    // Puts the values into the file before the restart reads it; without that the checks below
    // would see only defaults.
    ASSERT_TRUE(m_defaults->synchronize());

    restart();
    const Preferences& p = *m_preferences;
    // Text, foreign bytes and a number all give an invalid colour, not the default.
    EXPECT_FALSE(p.placedGuideColor().isValid());
    EXPECT_FALSE(p.activeGuideColor().isValid());
    EXPECT_FALSE(p.previewGrappleColor().isValid());
    // Nothing was stored under this key, so its default still answers.
    EXPECT_EQ(p.placedGrappleColor(), srgb(0xFF0000));
    // Text counts by its leading digits: "3 please" is 3, while "copy" has none and gives 0, not
    // the default 2.
    EXPECT_EQ(p.scaleMode(), 3);
    EXPECT_EQ(p.measurementCopyType(), 0);
    // The bytes "1" are no boolean. The answer is false although the default is true.
    EXPECT_FALSE(p.usesOverlayWindow());
    EXPECT_FALSE(p.captureSelectionShortcut().has_value());
    // Any string goes through the shortcut parser. With the key code part missing it gives key
    // code 0 without modifiers, which is a shortcut and not nullopt.
    EXPECT_EQ(p.captureWindowShortcut(), Shortcut(0, 0));
    EXPECT_TRUE(p.preferredDisplayName().isNull());
    // A number is accepted as text, unlike the bytes stored for the display name.
    EXPECT_EQ(p.customScaleMultiplier(), "2.5");
}

TEST_F(PreferencesTest, RestoreDefaultColorsIsSevenChanges)
{
    // One colour is changed and one made invalid; the other five still hold their defaults.
    m_preferences->setPlacedGuideColor(QColor(1, 2, 3));
    m_preferences->setPlacedRectangleBorderColor(QColor());

    int count = 0;
    {
        auto token = countNotifications(count);
        m_preferences->restoreDefaultColors();
    }
    // All seven colours are set again, the unchanged ones too, with one announcement each.
    EXPECT_EQ(count, 7);
    EXPECT_EQ(m_preferences->placedGuideColor(), srgb(0x00FFFF));
    EXPECT_EQ(m_preferences->placedRectangleBorderColor(), QColor(Qt::white));
    // Setting the invalid colour had removed this key; now the store answers with an archive of
    // white.
    EXPECT_EQ(ColorArchive::colorWithArchivedData(m_defaults->dataForKey("placedRectangleBorderColor")), QColor(Qt::white));
    EXPECT_EQ(m_preferences->scaleMode(), 1);
}

// The names are the keys in the ini file. If one changed, values saved under the old name would no
// longer be found.
TEST_F(PreferencesTest, KeysAreTheirPropertyNames)
{
    EXPECT_EQ(Preferences::keyName(Key::iconMode), "iconMode");
    EXPECT_EQ(Preferences::keyName(Key::captureSelectionShortcut), "captureSelectionShortcut");
    EXPECT_EQ(Preferences::keyName(Key::placedRectangleBorderColor), "placedRectangleBorderColor");
}

TEST(ColorArchive, RoundTripsAndRejectsOtherData)
{
    // Opaque white, full transparency, channels that do not fit into 8 bits, and a colour given as
    // hue, saturation and value.
    const QColor colors[] = { QColor(Qt::white), QColor(0, 0, 0, 0), QColor::fromRgba64(1, 65534, 300, 40000),
        QColor::fromHsvF(0.5f, 0.5f, 0.5f, 0.5f) };
    for (const QColor& color : colors) {
        const QByteArray data = ColorArchive::archivedDataWithColor(color);
        // One byte for the version, one for the colour model, and eight for four 16-bit channels.
        EXPECT_EQ(data.size(), 10);
        // The archive holds RGB, and QColor also compares the colour model, so the HSV colour has
        // to be converted before comparing.
        EXPECT_EQ(ColorArchive::colorWithArchivedData(data), color.toRgb());
    }
    // An invalid colour becomes empty data, and empty data is read as an invalid colour, so the
    // two directions agree.
    EXPECT_TRUE(ColorArchive::archivedDataWithColor(QColor()).isEmpty());

    QByteArray valid = ColorArchive::archivedDataWithColor(QColor(Qt::red));
    QByteArray wrongVersion = valid;
    // QByteArray copies on write, so changing this byte leaves the valid archive as it was.
    wrongVersion[0] = 2;
    QByteArray wrongModel = valid;
    wrongModel[1] = 'H';
    // The length must be exactly 10, so 9 and 11 bytes are refused, and both header bytes must
    // match.
    const QByteArray rejected[] = { {}, QByteArray("cyan"), valid.left(9), valid + 'x', wrongVersion, wrongModel };
    for (const QByteArray& data : rejected)
        EXPECT_FALSE(ColorArchive::colorWithArchivedData(data).isValid()) << data.toHex().constData();
}

// Runs without the fixture, on the process-wide store. TestMain has pointed the home and config
// folders at a temporary place before this.
TEST(PreferencesSharedInstance, IsMadeOnceOverTheStandardStore)
{
    Preferences* shared = Preferences::sharedInstance();
    EXPECT_EQ(shared, Preferences::sharedInstance());
    int count = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(PreferencesDidChangeNotification, shared,
        [&count](const Notification&) { ++count; });
    shared->setScreenshotExpiration(3);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey("screenshotExpiration"), 3);
    // Sets the default value again, since the shared object stays in use for later tests in the
    // same program.
    shared->setScreenshotExpiration(0);
}

} // namespace
} // namespace tarvel
