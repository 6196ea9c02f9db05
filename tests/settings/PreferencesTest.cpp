/*
 * Checks the typed settings against a real INI file: their defaults, the notification for each
 * change, the form in which values are stored, and what unfit stored values load as. In the
 * fixture a Preferences object works through a UserDefaults store on a temporary path. A setter
 * changes the value, posts PreferencesDidChangeNotification and then saves, so many tests set
 * values, count the announcements and call restart() to read the values back from the file.
 * ColorArchive, which turns colors into stored bytes, is tested alone, and the last test uses the
 * shared Preferences over the standard store.
 */
#include "settings/Preferences.h"

#include "TestSupport.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "settings/ColorArchive.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarvel {
namespace {

using Key = Preferences::Key;

// A store in a temporary file; restart() makes new Preferences over a new
// store reading the same file, as the next launch would.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the path is chosen here. No settings file exists until something is saved, which
        // lets a test prove that nothing was written.
        m_path = test::makeTemporaryFolder() + "/tarvel/tarvel.ini";
        restart();
    }

    void restart()
    {
        // The order matters: Preferences was built on a reference to the store, so it has to go
        // first. The old store is also gone before the new one opens the same path, so two stores
        // never work on the file at once.
        m_preferences.reset();
        m_defaults.reset();
        m_defaults = std::make_unique<UserDefaults>(m_path);
        m_preferences = std::make_unique<Preferences>(*m_defaults);
    }

    // Counts the notifications of the current Preferences object and, at
    // each, whether the store already held the new value.
    NotificationToken countNotifications(int& count)
    {
        // The observer is tied to the Preferences object that exists now, so after restart() a new
        // one would have to be registered. The callback holds count by reference, so the caller's
        // variable must outlive the returned token.
        return NotificationCenter::defaultCenter().addObserver(PreferencesDidChangeNotification,
            m_preferences.get(), [&count](const Notification&) { ++count; });
    }

    // What the file on disk holds for a key, read by a separate reader.
    QVariant storedOnDisk(Key key)
    {
        QSettings settings(m_path, QSettings::IniFormat);
        return settings.value(Preferences::keyName(key));
    }

    QString m_path;
    // Declared before m_preferences because members are destroyed in reverse order: the store must
    // still exist while the Preferences using it is destroyed.
    std::unique_ptr<UserDefaults> m_defaults;
    std::unique_ptr<Preferences> m_preferences;
};

QColor srgb(quint32 rgb)
{
    // Multiplying by 257 repeats the byte in both halves of a 16-bit channel: 0xD4 becomes 0xD4D4
    // and 0xFF becomes 0xFFFF. QColor compares all 16 bits, so a plain shift by 8 would give
    // colors that are not equal. Alpha is left at its default, opaque.
    return QColor::fromRgba64(((rgb >> 16) & 0xFF) * 257, ((rgb >> 8) & 0xFF) * 257, (rgb & 0xFF) * 257);
}

TEST_F(PreferencesTest, FreshUserGetsTheDefaults)
{
    const Preferences& preferences = *m_preferences;
    EXPECT_EQ(preferences.iconMode(), 0);
    EXPECT_FALSE(preferences.launchAtLogin());
    EXPECT_TRUE(preferences.usesOverlayWindow());
    EXPECT_TRUE(preferences.allowsQuit());
    // Shortcuts have no default, so a fresh user gets an empty optional and not an empty Shortcut.
    EXPECT_FALSE(preferences.captureSelectionShortcut().has_value());
    EXPECT_FALSE(preferences.captureWindowShortcut().has_value());
    EXPECT_FALSE(preferences.showScreenshotsShortcut().has_value());
    EXPECT_EQ(preferences.closeScreenshotsKey(), 2);
    EXPECT_EQ(preferences.preferredDisplay(), 0);
    EXPECT_EQ(preferences.preferredDisplayName(), "");
    // An empty string compares equal to a null one, so null is ruled out separately. Null is what
    // a stored value of the wrong kind loads as, so the two must stay distinct.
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
    const QColor fill = preferences.placedRectangleFillColor();
    EXPECT_EQ(fill.rgba64().red(), 0);
    EXPECT_EQ(fill.rgba64().green(), 0);
    // 0.33 has no exact 16-bit value. The tolerance is several times one 16-bit step, which is
    // about 1.5e-5.
    EXPECT_NEAR(fill.blueF(), 0.33, 1e-4);
    EXPECT_NEAR(fill.alphaF(), 0.25, 1e-4);
    EXPECT_EQ(preferences.placedRectangleBorderColor(), QColor(Qt::white));

    // Nothing was written: the values are the registered fallbacks.
    EXPECT_FALSE(m_defaults->hasStoredValueForKey("scaleMode"));
    EXPECT_EQ(m_defaults->integerForKey("scaleMode"), 1);
}

TEST_F(PreferencesTest, EveryChangeIsAnnouncedThenSaved)
{
    int count = 0;
    bool storedWhenAnnounced = true;
    auto token = NotificationCenter::defaultCenter().addObserver(PreferencesDidChangeNotification,
        m_preferences.get(), [&](const Notification& notification) {
            ++count;
            EXPECT_EQ(notification.object, m_preferences.get());
            EXPECT_TRUE(notification.userInfo.isEmpty());
            // Turns false for good at the first announcement that comes before the key is stored.
            // Once the key has been saved it stays stored, so it is the first setScaleMode() below
            // that settles the order.
            storedWhenAnnounced = storedWhenAnnounced && m_defaults->hasStoredValueForKey("scaleMode");
        });

    // 1 is already the current value, yet setting it is announced and saved. Setters do not
    // compare with the old value, so observers must expect notifications without a change; setting
    // 1 again below counts as well.
    m_preferences->setScaleMode(1);
    EXPECT_EQ(count, 1);
    // Announced before the save, saved right after.
    EXPECT_FALSE(storedWhenAnnounced);
    EXPECT_EQ(m_defaults->integerForKey("scaleMode"), 1);
    // The line above would also get 1 from the registered default, so it is the file that shows
    // the save. Integers are stored as text of the form "@Integer(1)"; QSettings doubles a leading
    // @ when writing, so the line in the file reads scaleMode=@@Integer(1).
    EXPECT_EQ(storedOnDisk(Key::scaleMode).toString(), "@Integer(1)");

    m_preferences->setScaleMode(1);
    m_preferences->setScaleMode(3);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(m_defaults->integerForKey("scaleMode"), 3);
}

TEST_F(PreferencesTest, EverySetterAnnouncesAndEveryValueSurvivesARestart)
{
    const Shortcut capture(0x15, Shortcut::ControlKeyMask | Shortcut::ShiftKeyMask);
    const Shortcut window(0x13, Shortcut::CommandKeyMask);
    const Shortcut show(49, 0);
    // Half alpha is 32768 of 65535. Storing 8 bits per channel would bring it back as 128 * 257 =
    // 32896, and the comparison after the restart would fail.
    const QColor translucent = QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.5f);
    // Every value here differs from its default, so a setting that was not saved, or was read
    // under another key, shows up after the restart as a wrong value.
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
    // Stops the build when a key is added without a setter in the table above.
    static_assert(std::size(setters) == Preferences::KeyCount);

    int count = 0;
    {
        // The token lives only in this block, so counting ends before restart() destroys the
        // object being observed.
        auto token = countNotifications(count);
        for (const auto& set : setters)
            set(*m_preferences);
    }
    EXPECT_EQ(count, Preferences::KeyCount);

    restart();
    const Preferences& p = *m_preferences;
    EXPECT_EQ(p.iconMode(), 2);
    EXPECT_TRUE(p.launchAtLogin());
    EXPECT_FALSE(p.usesOverlayWindow());
    EXPECT_FALSE(p.allowsQuit());
    EXPECT_EQ(p.captureSelectionShortcut(), capture);
    EXPECT_EQ(p.captureWindowShortcut(), window);
    EXPECT_EQ(p.showScreenshotsShortcut(), show);
    EXPECT_EQ(p.closeScreenshotsKey(), 1);
    EXPECT_EQ(p.preferredDisplay(), -1);
    // An unquoted comma separates list items in a QSettings INI file. The name must come back as
    // one string and not as a list.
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
    m_preferences->setCaptureSelectionShortcut(Shortcut(0x15, Shortcut::CommandKeyMask));
    m_preferences->setShowScreenshotsShortcut(Shortcut(0x14, Shortcut::CommandKeyMask));
    ASSERT_TRUE(m_defaults->hasStoredValueForKey("captureSelectionShortcut"));

    // An empty shortcut and a null one are different values in memory, but both are stored by
    // removing the key.
    m_preferences->setCaptureSelectionShortcut(Shortcut::emptyShortcut());
    m_preferences->setShowScreenshotsShortcut(std::nullopt);
    EXPECT_FALSE(m_defaults->hasStoredValueForKey("captureSelectionShortcut"));
    EXPECT_FALSE(m_defaults->hasStoredValueForKey("showScreenshotsShortcut"));
    // Until the restart the property holds what was set.
    EXPECT_EQ(m_preferences->captureSelectionShortcut(), Shortcut::emptyShortcut());

    // With no key in the file the two cases can no longer be told apart, so the empty shortcut
    // comes back as null.
    restart();
    EXPECT_FALSE(m_preferences->captureSelectionShortcut().has_value());
    EXPECT_FALSE(m_preferences->showScreenshotsShortcut().has_value());
}

TEST_F(PreferencesTest, NullColorsAndStringsRemoveTheirKeys)
{
    // An invalid QColor and a null QString both mean no value. Unlike shortcuts, these settings
    // have registered defaults, which show through once the key is gone.
    m_preferences->setPlacedGuideColor(QColor());
    m_preferences->setPreferredDisplayName(QString());
    EXPECT_FALSE(m_defaults->hasStoredValueForKey("placedGuideColor"));
    EXPECT_FALSE(m_defaults->hasStoredValueForKey("preferredDisplayName"));

    // After a restart the registered defaults answer again.
    restart();
    EXPECT_EQ(m_preferences->placedGuideColor(), srgb(0x00FFFF));
    EXPECT_EQ(m_preferences->preferredDisplayName(), "");
}

TEST_F(PreferencesTest, StoredValuesOfTheWrongKindFallBack)
{
    // Writes straight to the store, because the typed setters would not accept these values.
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
    // restart() reads the file again, so the values have to be on disk first.
    ASSERT_TRUE(m_defaults->synchronize());

    restart();
    const Preferences& p = *m_preferences;
    // A stored value hides the registered default even when it cannot be used. The result is
    // therefore an invalid color and not the default one, and only the untouched key below still
    // gives its default.
    EXPECT_FALSE(p.placedGuideColor().isValid());
    EXPECT_FALSE(p.activeGuideColor().isValid());
    EXPECT_FALSE(p.previewGrappleColor().isValid());
    EXPECT_EQ(p.placedGrappleColor(), srgb(0xFF0000));
    // A string is read as far as it is a number, so "3 please" gives 3. "copy" has no digits and
    // gives 0, not the default 2.
    EXPECT_EQ(p.scaleMode(), 3);
    EXPECT_EQ(p.measurementCopyType(), 0);
    EXPECT_FALSE(p.usesOverlayWindow());
    EXPECT_FALSE(p.captureSelectionShortcut().has_value());
    // This string is of the right kind but has no key code part, so it loads as a Shortcut of
    // zeros, without its Control modifier. The number stored for the other shortcut is of the
    // wrong kind and loads as null.
    EXPECT_EQ(p.captureWindowShortcut(), Shortcut(0, 0));
    EXPECT_TRUE(p.preferredDisplayName().isNull());
    // A stored number is accepted for a string setting and turned into text, while the bytes
    // stored for the display name give null.
    EXPECT_EQ(p.customScaleMultiplier(), "2.5");
}

TEST_F(PreferencesTest, RestoreDefaultColorsIsSevenChanges)
{
    m_preferences->setPlacedGuideColor(QColor(1, 2, 3));
    // Leaves one color without any value, so restoring has to bring back a missing color as well
    // as a changed one.
    m_preferences->setPlacedRectangleBorderColor(QColor());

    int count = 0;
    {
        auto token = countNotifications(count);
        m_preferences->restoreDefaultColors();
    }
    // One announcement for each color, including the five that already had their default.
    EXPECT_EQ(count, 7);
    EXPECT_EQ(m_preferences->placedGuideColor(), srgb(0x00FFFF));
    EXPECT_EQ(m_preferences->placedRectangleBorderColor(), QColor(Qt::white));
    EXPECT_EQ(ColorArchive::colorWithArchivedData(m_defaults->dataForKey("placedRectangleBorderColor")), QColor(Qt::white));
    EXPECT_EQ(m_preferences->scaleMode(), 1);
}

TEST_F(PreferencesTest, KeysAreTheirPropertyNames)
{
    // These names are the keys in the settings file. After a change to one, the value a user has
    // stored under the old name would no longer be found.
    EXPECT_EQ(Preferences::keyName(Key::iconMode), "iconMode");
    EXPECT_EQ(Preferences::keyName(Key::captureSelectionShortcut), "captureSelectionShortcut");
    EXPECT_EQ(Preferences::keyName(Key::placedRectangleBorderColor), "placedRectangleBorderColor");
}

TEST_F(PreferencesTest, DeclarationsFollowTheKeysAndNameTheirChoices)
{
    const auto declarations = Preferences::declarations();
    ASSERT_EQ(declarations.size(), std::size_t(Preferences::KeyCount));
    QSet<QString> names;
    for (std::size_t index = 0; index < declarations.size(); ++index) {
        const Preferences::Declaration& declaration = declarations[index];
        // The table must be in key order, so that a key's number is also its index. Inserting a
        // declaration out of order fails here.
        EXPECT_EQ(std::size_t(declaration.key), index);
        // Compares addresses: declaration() must return the entry of the table itself, not a copy.
        EXPECT_EQ(&Preferences::declaration(declaration.key), &declaration);
        EXPECT_EQ(Preferences::keyName(declaration.key), declaration.name);
        EXPECT_EQ(Preferences::defaultValue(declaration.key), declaration.defaultValue);
        names.insert(QString::fromLatin1(declaration.name));
    }
    // The set drops duplicates, so a smaller size would mean that two settings share a name and
    // overwrite each other in the file.
    EXPECT_EQ(names.size(), Preferences::KeyCount);

    using Kind = Preferences::Kind;
    // The order of the choices is checked too: scaleMode and measurementCopyType list 0 last. The
    // choices name particular values and need not be the full range; screenshotExpiration names 0
    // and -1, yet another test stores 7.
    const struct {
        Key key;
        Kind kind;
        std::vector<std::pair<qint64, std::string>> choices;
    } cases[] = {
        { Key::iconMode, Kind::Number, { { 0, "menuBar" }, { 1, "dock" }, { 2, "dockAndMenuBar" } } },
        { Key::launchAtLogin, Kind::Boolean, {} },
        { Key::allowsQuit, Kind::Boolean, {} },
        { Key::showScreenshotsShortcut, Kind::Shortcut, {} },
        { Key::closeScreenshotsKey, Kind::Number, { { 0, "closeCommand" }, { 1, "escape" }, { 2, "closeCommandAndEscape" } } },
        { Key::preferredDisplay, Kind::Number, {} },
        { Key::customScaleMultiplier, Kind::String, {} },
        { Key::scaleMode, Kind::Number, { { 1, "pixels" }, { 2, "halves" }, { 3, "thirds" }, { 0, "customMultiplier" } } },
        { Key::measurementCopyType, Kind::Number, { { 1, "commaSeparated" }, { 2, "xSeparated" }, { 0, "spaceSeparated" } } },
        { Key::screenshotExpiration, Kind::Number, { { 0, "never" }, { -1, "atQuit" } } },
        { Key::placedRectangleFillColor, Kind::Color, {} },
    };
    for (const auto& entry : cases) {
        const Preferences::Declaration& declaration = Preferences::declaration(entry.key);
        SCOPED_TRACE(declaration.name);
        EXPECT_EQ(declaration.kind, entry.kind);
        std::vector<std::pair<qint64, std::string>> choices;
        // Copied into pairs so that the lists can be compared whole, with the names compared by
        // content.
        for (const Preferences::Choice& choice : declaration.choices)
            choices.emplace_back(choice.value, choice.name);
        EXPECT_EQ(choices, entry.choices);
    }
}

TEST_F(PreferencesTest, ValueAndSetValueActAsTheAccessors)
{
    // Fresh: every value is its default, except that a shortcut with no
    // stored form loads as null rather than as the empty shortcut.
    for (const Preferences::Declaration& declaration : Preferences::declarations()) {
        SCOPED_TRACE(declaration.name);
        if (declaration.kind == Preferences::Kind::Shortcut)
            EXPECT_EQ(m_preferences->value(declaration.key), Preferences::Value(std::optional<Shortcut>()));
        else
            EXPECT_EQ(m_preferences->value(declaration.key), declaration.defaultValue);
    }

    const Shortcut shortcut(0x15, Shortcut::CommandKeyMask);
    // A Value carries both numbers and booleans as qint64, and a shortcut as an optional. readBack
    // is separate from value because a boolean may come back changed.
    const struct {
        Key key;
        Preferences::Value value;
        Preferences::Value readBack;
        std::function<bool(const Preferences&)> getterAgrees;
    } cases[] = {
        { Key::iconMode, qint64(2), qint64(2), [](const Preferences& p) { return p.iconMode() == 2; } },
        // A boolean is kept as 0 or 1, whatever number it was given.
        { Key::launchAtLogin, qint64(5), qint64(1), [](const Preferences& p) { return p.launchAtLogin(); } },
        { Key::usesOverlayWindow, qint64(0), qint64(0), [](const Preferences& p) { return !p.usesOverlayWindow(); } },
        { Key::captureSelectionShortcut, std::optional<Shortcut>(shortcut), std::optional<Shortcut>(shortcut),
            [&](const Preferences& p) { return p.captureSelectionShortcut() == shortcut; } },
        { Key::customScaleMultiplier, QString("1.5"), QString("1.5"),
            [](const Preferences& p) { return p.customScaleMultiplier() == "1.5"; } },
        { Key::screenshotExpiration, qint64(-1), qint64(-1), [](const Preferences& p) { return p.screenshotExpiration() == -1; } },
        { Key::activeGuideColor, QColor(1, 2, 3), QColor(1, 2, 3),
            [](const Preferences& p) { return p.activeGuideColor() == QColor(1, 2, 3); } },
    };
    int count = 0;
    {
        // Ends with the block, so the restart below is not observed.
        auto token = countNotifications(count);
        for (const auto& entry : cases) {
            SCOPED_TRACE(Preferences::keyName(entry.key).toStdString());
            m_preferences->setValue(entry.key, entry.value);
            EXPECT_EQ(m_preferences->value(entry.key), entry.readBack);
            EXPECT_TRUE(entry.getterAgrees(*m_preferences));
        }
        // The setters are seen through value() as well.
        m_preferences->setScaleMode(3);
        // The number is wrapped as a qint64 so that both sides hold the same type; a Value of
        // another type would not be equal.
        EXPECT_EQ(m_preferences->value(Key::scaleMode), Preferences::Value(qint64(3)));
    }
    // Seven cases through setValue() and one setScaleMode() make 8. setValue() announces once for
    // each call, as the setters do.
    EXPECT_EQ(count, int(std::size(cases)) + 1);
    // The 5 given for launchAtLogin is reduced to 1 before it is saved, so the file holds the 1 as
    // well.
    EXPECT_EQ(storedOnDisk(Key::launchAtLogin).toString(), "@Integer(1)");

    restart();
    for (const auto& entry : cases) {
        SCOPED_TRACE(Preferences::keyName(entry.key).toStdString());
        EXPECT_EQ(m_preferences->value(entry.key), entry.readBack);
    }
}

TEST_F(PreferencesTest, SetValueRefusesAValueOfAnotherKind)
{
    // setValue() does not convert: the string "3" is refused for a number, although a string read
    // from the file is parsed. A null shortcut is refused for a color too, even though each kind
    // has a null value of its own.
    const struct {
        Key key;
        Preferences::Value value;
    } cases[] = {
        { Key::scaleMode, QString("3") },
        { Key::launchAtLogin, QColor(Qt::red) },
        { Key::customScaleMultiplier, qint64(2) },
        { Key::captureSelectionShortcut, QString("key,@,0031") },
        { Key::placedGuideColor, std::optional<Shortcut>() },
    };
    int count = 0;
    auto token = countNotifications(count);
    for (const auto& entry : cases) {
        SCOPED_TRACE(Preferences::keyName(entry.key).toStdString());
        const Preferences::Value before = m_preferences->value(entry.key);
        m_preferences->setValue(entry.key, entry.value);
        EXPECT_EQ(m_preferences->value(entry.key), before);
    }
    // A refused value must leave no trace: no announcement, and no save either. SetUp() creates no
    // file, so its absence shows that nothing was written.
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(QFile::exists(m_path));
}

// A settings file as the previous way of declaring the settings wrote it.
constexpr char settingsFileOfTheEarlierForm[] = R"([General]
activeGrappleColor=@ByteArray(\x1R\xff\xff\x80\x80\0\0\xff\xff)
activeGuideColor=@ByteArray(\x1R\0\0\xd4\xd4\xff\xff\xff\xff)
allowsQuit=@@Integer(1)
captureSelectionShortcut="key,^$,0015"
closeScreenshotsKey=@@Integer(1)
customScaleMultiplier=2.54
iconMode=@@Integer(2)
launchAtLogin=@@Integer(1)
measurementCopyType=@@Integer(1)
placedGrappleColor=@ByteArray(\x1R\xff\xff\0\0\0\0\xff\xff)
placedGuideColor=@ByteArray(\x1R33ff\x99\x99\x80\0)
placedRectangleFillColor=@ByteArray(\x1R\0\0\0\0T{@\0)
preferredDisplay=@@Integer(724042646)
preferredDisplayName=DELL U2720Q
previewGrappleColor=@ByteArray(\x1R\xff\xff\0\0\x80\x80\xff\xff)
scaleMode=@@Integer(0)
screenshotExpiration=@@Integer(-1)
showScreenshotsShortcut="key,@,0031"
usesOverlayWindow=@@Integer(0)
)";

TEST_F(PreferencesTest, ASettingsFileOfTheEarlierFormLoadsAndKeepsItsForm)
{
    {
        // SetUp() chose a path inside a folder that may not exist yet, and QFile does not create
        // folders.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(m_path).path()));
        // The inner block closes the file, which flushes it, before restart() reads it.
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(settingsFileOfTheEarlierForm);
    }
    // The Preferences made by SetUp() loaded its values before this file existed, so a new one is
    // needed.
    restart();

    const Preferences& p = *m_preferences;
    EXPECT_EQ(p.iconMode(), 2);
    EXPECT_TRUE(p.launchAtLogin());
    EXPECT_FALSE(p.usesOverlayWindow());
    EXPECT_TRUE(p.allowsQuit());
    EXPECT_EQ(p.captureSelectionShortcut(), Shortcut(0x15, Shortcut::ControlKeyMask | Shortcut::ShiftKeyMask));
    // This shortcut is missing from the file as well, but it has no default, so it stays null and
    // the save below adds no line for it.
    EXPECT_FALSE(p.captureWindowShortcut().has_value());
    // The key code is in hex: 0031 is 49, and @ stands for Command.
    EXPECT_EQ(p.showScreenshotsShortcut(), Shortcut(49, Shortcut::CommandKeyMask));
    EXPECT_EQ(p.closeScreenshotsKey(), 1);
    EXPECT_EQ(p.preferredDisplay(), 724042646);
    EXPECT_EQ(p.preferredDisplayName(), "DELL U2720Q");
    EXPECT_EQ(p.customScaleMultiplier(), "2.54");
    EXPECT_EQ(p.scaleMode(), 0);
    EXPECT_EQ(p.measurementCopyType(), 1);
    EXPECT_EQ(p.screenshotExpiration(), -1);
    EXPECT_EQ(p.placedGuideColor(), QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.5f).toRgb());
    EXPECT_EQ(p.activeGuideColor(), srgb(0x00D4FF));
    EXPECT_EQ(p.placedGrappleColor(), srgb(0xFF0000));
    // A key the file does not hold gives the default.
    EXPECT_EQ(p.placedRectangleBorderColor(), QColor(Qt::white));

    // Saving keeps every line as it was; the one key the file lacked is
    // written with its default, as any save writes every setting.
    m_preferences->setScaleMode(0);
    // Reads the raw text instead of using QSettings, because the exact spelling of each line is
    // under test and not only its value.
    QFile file(m_path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList saved = QString::fromLatin1(file.readAll()).split(u'\n');
    const QStringList borderColor = saved.filter(QRegularExpression("^placedRectangleBorderColor="));
    ASSERT_EQ(borderColor.size(), 1);
    EXPECT_EQ(ColorArchive::colorWithArchivedData(m_defaults->dataForKey("placedRectangleBorderColor")), QColor(Qt::white));
    // Taking out the one added line must leave the old file. The lists are compared in order, so
    // moved, reworded or extra lines fail too; both end with the empty string after the last line
    // break.
    saved.removeOne(borderColor.first());
    EXPECT_EQ(saved, QString::fromLatin1(settingsFileOfTheEarlierForm).split(u'\n'));
}

TEST(ColorArchive, RoundTripsAndRejectsOtherData)
{
    // The channel values 1, 65534, 300 and 40000 would not survive a cut to 8 bits. The HSV color
    // is compared after toRgb(), because the archive gives back RGB.
    const QColor colors[] = { QColor(Qt::white), QColor(0, 0, 0, 0), QColor::fromRgba64(1, 65534, 300, 40000),
        QColor::fromHsvF(0.5f, 0.5f, 0.5f, 0.5f) };
    for (const QColor& color : colors) {
        const QByteArray data = ColorArchive::archivedDataWithColor(color);
        // One byte for the version, one for the color model and four channels of two bytes make
        // 10.
        EXPECT_EQ(data.size(), 10);
        EXPECT_EQ(ColorArchive::colorWithArchivedData(data), color.toRgb());
    }
    // An invalid color gives empty data, and empty data, the first entry of the rejected list
    // below, reads back as an invalid color.
    EXPECT_TRUE(ColorArchive::archivedDataWithColor(QColor()).isEmpty());

    QByteArray valid = ColorArchive::archivedDataWithColor(QColor(Qt::red));
    QByteArray wrongVersion = valid;
    wrongVersion[0] = 2;
    QByteArray wrongModel = valid;
    wrongModel[1] = 'H';
    // The length must be exactly 10, so 9 and 11 bytes are both rejected even though they start
    // like a valid archive. The last two have the right length and fail on their first or second
    // byte.
    const QByteArray rejected[] = { {}, QByteArray("cyan"), valid.left(9), valid + 'x', wrongVersion, wrongModel };
    for (const QByteArray& data : rejected)
        EXPECT_FALSE(ColorArchive::colorWithArchivedData(data).isValid()) << data.toHex().constData();
}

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
    // The shared object and the standard store outlive this test, so the setting goes back to its
    // default value of 0.
    shared->setScreenshotExpiration(0);
}

} // namespace
} // namespace tarvel
