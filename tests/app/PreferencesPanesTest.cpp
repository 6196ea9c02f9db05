/*
 * Operates the controls of the preferences panes and checks both directions: what the user does
 * must reach the stored preferences, and a change made directly to the preferences must show in
 * the control. The window, its controller and the preferences come from the fixture, and the tests
 * show the window before they ask for a pane. Where a control is changed from code, signals that
 * Qt reserves for user actions are emitted by hand.
 */
#include "PreferencesWindowTestSupport.h"

#include "app/ColorWell.h"
#include "app/PreferencesConversionPane.h"
#include "app/PreferencesGeneralPane.h"
#include "app/PreferencesKeyboardPane.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <functional>

namespace tarvel {
namespace {

using Key = Preferences::Key;
using test::PreferencesWindowTest;

// Picks an item by its title as a user would. A missing title fails the test but ends only this
// function, since ASSERT returns from the function it stands in; the caller goes on.
void choose(QComboBox* popUp, const QString& title)
{
    const int index = popUp->findText(title);
    ASSERT_GE(index, 0) << title.toStdString();
    popUp->setCurrentIndex(index);
    // Qt emits activated for a choice made by the user and not for setCurrentIndex, so the signal
    // has to be sent separately.
    emit popUp->activated(index);
}

// Finds a button by its exact text. If none matches, the failure is recorded and the first button
// returned, so that the caller still has something to click; the list must therefore not be empty.
QAbstractButton* buttonTitled(const QList<QAbstractButton*>& buttons, const QString& title)
{
    for (QAbstractButton* button : buttons) {
        if (button->text() == title)
            return button;
    }
    ADD_FAILURE() << "no button " << title.toStdString();
    return buttons.first();
}

TEST_F(PreferencesWindowTest, EachOrdinaryControlChangesItsSettingAndFollowsOutsideChanges)
{
    shownWindow();
    PreferencesWindowController& controller = windowController();
    PreferencesGeneralPane* general = controller.generalPane();
    PreferencesConversionPane* conversion = controller.appearancePane();
    PreferencesKeyboardPane* keyboard = controller.keyboardPane();

    struct Case {
        const char* name;
        // What the user does, and the setting it gives.
        std::function<void()> operate;
        // Widened to qint64 so that switches and numbers fit one column: on is 1 and off is 0.
        std::function<qint64()> setting;
        qint64 expected;
        // A change made elsewhere, and what the control shows then.
        std::function<void()> changeElsewhere;
        std::function<bool()> showsChange;
    };
    // The rows share one window and one set of preferences, so each starts from what the row
    // before left. The typed days, for example, follow a row that ends with 90 days, which leaves
    // the days field enabled. A new row belongs where its starting state fits.
    const Case cases[] = {
        { "icon mode", [&] { choose(general->iconModePopUp(), "Task bar only"); },
            [&] { return preferences->iconMode(); }, 1,
            [&] { preferences->setIconMode(2); },
            [&] { return general->iconModePopUp()->currentText() == "Task bar and system tray"; } },
        { "launch at login", [&] { general->launchAtLoginButton()->click(); },
            [&] { return qint64(preferences->launchAtLogin()); }, 1,
            [&] { preferences->setLaunchAtLogin(false); },
            [&] { return !general->launchAtLoginButton()->isChecked(); } },
        { "overlay window", [&] { general->overlayScreenshotsButton()->click(); },
            [&] { return qint64(preferences->usesOverlayWindow()); }, 0,
            [&] { preferences->setUsesOverlayWindow(true); },
            [&] { return general->overlayScreenshotsButton()->isChecked(); } },
        { "allow quit", [&] { keyboard->allowsQuitButton()->click(); },
            [&] { return qint64(preferences->allowsQuit()); }, 0,
            [&] { preferences->setAllowsQuit(true); },
            [&] { return keyboard->allowsQuitButton()->isChecked(); } },
        { "close key", [&] { choose(keyboard->closeKeyPopUp(), "Escape"); },
            [&] { return preferences->closeScreenshotsKey(); }, 1,
            [&] { preferences->setCloseScreenshotsKey(0); },
            [&] { return keyboard->closeKeyPopUp()->currentText() == "Ctrl+W"; } },
        { "scale mode", [&] { buttonTitled(conversion->scaleModeButtons(), "Thirds (1/3)")->click(); },
            [&] { return preferences->scaleMode(); }, 3,
            // The canvas window's keys set the scale too.
            [&] { preferences->setScaleMode(2); },
            [&] { return buttonTitled(conversion->scaleModeButtons(), "Halves (1/2)")->isChecked()
                      && !buttonTitled(conversion->scaleModeButtons(), "Thirds (1/3)")->isChecked(); } },
        { "custom scale", [&] { buttonTitled(conversion->scaleModeButtons(), "Pixels times:")->click(); },
            [&] { return preferences->scaleMode(); }, 0,
            // An unknown mode measures in pixels, and shows so.
            [&] { preferences->setScaleMode(7); },
            [&] { return buttonTitled(conversion->scaleModeButtons(), "Pixels (1x)")->isChecked(); } },
        { "copy format", [&] { choose(conversion->copyFormatPopUp(), "120, 45"); },
            [&] { return preferences->measurementCopyType(); }, 1,
            // Any number but 1 and 2 copies with a space.
            [&] { preferences->setMeasurementCopyType(9); },
            [&] { return conversion->copyFormatPopUp()->currentText() == "120 45"; } },
        { "expiration at quit", [&] { choose(general->expirationPopUp(), "When Tarvel quits"); },
            [&] { return preferences->screenshotExpiration(); }, -1,
            [&] { preferences->setScreenshotExpiration(30); },
            [&] { return general->expirationPopUp()->currentText() == "After 30 days" && !general->expirationDaysField()->isEnabled(); } },
        { "expiration after some days", [&] { choose(general->expirationPopUp(), "After a number of days:"); },
            [&] { return preferences->screenshotExpiration(); }, 14,
            [&] { preferences->setScreenshotExpiration(90); },
            [&] { return general->expirationPopUp()->currentText() == "After a number of days:"
                      && general->expirationDaysField()->value() == 90 && general->expirationDaysField()->isEnabled(); } },
        { "expiration days typed", [&] { general->expirationDaysField()->setValue(45); },
            [&] { return preferences->screenshotExpiration(); }, 45,
            [&] { preferences->setScreenshotExpiration(0); },
            [&] { return general->expirationPopUp()->currentText() == "Never"; } },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        entry.operate();
        EXPECT_EQ(entry.setting(), entry.expected);
        // The outside value has to differ from the one just set, or the control would look right
        // without following. The icon mode, for instance, goes to 1 by hand and then to 2 from
        // outside.
        entry.changeElsewhere();
        EXPECT_TRUE(entry.showsChange());
    }
}

TEST_F(PreferencesWindowTest, TheMultiplierIsStoredAsTypedAndAnUnusableOneIsPointedOut)
{
    shownWindow();
    PreferencesConversionPane* conversion = windowController().appearancePane();
    QLineEdit* field = conversion->customScaleMultiplierField();
    // Mode 0 is the one behind "Pixels times:", where the multiplier matters.
    preferences->setScaleMode(0);
    EXPECT_FALSE(conversion->multiplierProblemLabel()->text().isEmpty()) << "no multiplier yet";

    field->setFocus();
    QTest::keyClicks(field, "2.5");
    EXPECT_EQ(preferences->customScaleMultiplier(), "2.5");
    EXPECT_EQ(field->cursorPosition(), 3) << "refreshing leaves the insertion point";
    EXPECT_TRUE(conversion->multiplierProblemLabel()->text().isEmpty());

    field->setText("abc");
    // setText does not emit textEdited, which Qt keeps for typing, so the edit is announced here.
    emit field->textEdited("abc");
    // Unusable text is stored all the same; the label is what tells the user about it.
    EXPECT_EQ(preferences->customScaleMultiplier(), "abc");
    EXPECT_FALSE(conversion->multiplierProblemLabel()->text().isEmpty());

    // A change from outside has to replace the text in the field and also clear the complaint
    // about "abc".
    preferences->setCustomScaleMultiplier("0.75");
    EXPECT_EQ(field->text(), "0.75");
    EXPECT_TRUE(conversion->multiplierProblemLabel()->text().isEmpty());
}

TEST_F(PreferencesWindowTest, CopyFormatsShowAnExampleOfEach)
{
    shownWindow();
    QComboBox* popUp = windowController().appearancePane()->copyFormatPopUp();
    QStringList examples;
    for (int index = 0; index < popUp->count(); ++index)
        examples.append(popUp->itemText(index));
    // The position of an item is not the number stored for it: the first item stores 1, the second
    // stands for 2, and the third is shown for other numbers.
    EXPECT_EQ(examples, (QStringList { "120, 45", "120 x 45", "120 45" }));
    EXPECT_EQ(popUp->currentText(), "120 x 45") << "the default, 2";
}

TEST_F(PreferencesWindowTest, TheMultiplierFromTheScreensPhysicalSize)
{
    struct Case {
        QSizeF physicalSize;
        QSize pixels;
        // Empty when the ratio cannot be worked out because one of the sizes is zero.
        std::optional<double> millimetresPerPixel;
    };
    // The ratio is width in millimetres over width in device pixels: 508 / 1920 is 0.264583, the
    // same as 25.4 / 96, and 286 / 2880 is about 0.0993.
    const Case cases[] = {
        // 96 pixels per inch.
        { { 508, 285.75 }, { 1920, 1080 }, 25.4 / 96 },
        // A 2x screen: device pixels, not points.
        { { 286, 179 }, { 2880, 1800 }, 286.0 / 2880 },
        { { 0, 0 }, { 1920, 1080 }, std::nullopt },
        { { 508, 285.75 }, { 0, 0 }, std::nullopt },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.pixels.width());
        const std::optional<double> value = PreferencesConversionPane::millimetresPerDevicePixel(entry.physicalSize, entry.pixels);
        // Compared with ASSERT first, so that the values below are read only when both exist.
        ASSERT_EQ(value.has_value(), entry.millimetresPerPixel.has_value());
        if (value) {
            EXPECT_DOUBLE_EQ(*value, *entry.millimetresPerPixel);
        }
    }
    // The text to read is rounded to four decimals, while the multiplier to store keeps six
    // digits, so 0.2645833 becomes 0.2646 in one and 0.264583 in the other.
    EXPECT_EQ(PreferencesConversionPane::unitText(25.4 / 96), "1 px = 0.2646 mm");
    EXPECT_EQ(PreferencesConversionPane::multiplierText(25.4 / 96), "0.264583");

    shownWindow();
    PreferencesConversionPane* conversion = windowController().appearancePane();
    QPushButton* button = conversion->physicalSizeButton();
    // The offscreen screen reports a size; the action works from it.
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(conversion->physicalSizeUnitLabel()->text().startsWith("1 px = "));

    // A size set by hand makes the expected numbers independent of the screen the test runs on.
    conversion->setScreenSize({ 508, 285.75 }, { 1920, 1080 });
    EXPECT_EQ(conversion->physicalSizeUnitLabel()->text(), "1 px = 0.2646 mm");
    button->click();
    EXPECT_EQ(preferences->customScaleMultiplier(), "0.264583");
    // The click has to leave the custom mode selected as well, since the new multiplier counts
    // only there.
    EXPECT_EQ(preferences->scaleMode(), 0);
    EXPECT_EQ(conversion->customScaleMultiplierField()->text(), "0.264583");

    conversion->setScreenSize({ 0, 0 }, { 1920, 1080 });
    // Without a physical size the button is disabled and says why, and the unit text from the
    // earlier size must not stay behind.
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->toolTip(), "This screen does not report its physical size");
    EXPECT_TRUE(conversion->physicalSizeUnitLabel()->text().isEmpty());
}

TEST_F(PreferencesWindowTest, ColorWellsOpenTheDialogWithAlphaAndStoreTheChoice)
{
    QWidget& window = shownWindow();
    PreferencesConversionPane* conversion = windowController().appearancePane();
    const QList<ColorWell*> wells = conversion->colorWells();
    // The wells are found by position from here on, so their number has to be right before one is
    // indexed.
    ASSERT_EQ(wells.size(), 7);
    // Listed in the order of the wells, so one index serves both; the fill colour used below is
    // number 5.
    const Key keys[] = { Key::placedGuideColor, Key::activeGuideColor, Key::previewGrappleColor, Key::placedGrappleColor,
        Key::activeGrappleColor, Key::placedRectangleFillColor, Key::placedRectangleBorderColor };
    for (int index = 0; index < wells.size(); ++index)
        EXPECT_EQ(wells[index]->color(), std::get<QColor>(Preferences::defaultValue(keys[index]))) << index;

    // Half transparent, so that losing the alpha on the way through the dialog or the preferences
    // would show.
    const QColor chosen = QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.5f);
    ColorWell* fill = wells[5];
    fill->click();
    QColorDialog* dialog = fill->colorDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->testOption(QColorDialog::ShowAlphaChannel));
    EXPECT_EQ(dialog->parentWidget(), &window);
    dialog->setCurrentColor(chosen);
    dialog->accept();
    // rgba() compares eight bits per channel, which keeps small rounding differences between
    // colour formats out of the result.
    EXPECT_EQ(preferences->placedRectangleFillColor().rgba(), chosen.rgba());
    EXPECT_EQ(fill->color().rgba(), chosen.rgba());

    // Cancelling keeps the colour.
    wells[0]->click();
    ASSERT_TRUE(wells[0]->colorDialog());
    // A colour is picked before the dialog is cancelled, so storing it already while picking would
    // be noticed.
    wells[0]->colorDialog()->setCurrentColor(Qt::black);
    wells[0]->colorDialog()->reject();
    EXPECT_EQ(preferences->placedGuideColor(), std::get<QColor>(Preferences::defaultValue(Key::placedGuideColor)));

    preferences->setPlacedGuideColor(Qt::yellow);
    EXPECT_EQ(wells[0]->color(), QColor(Qt::yellow));

    // By now the fill colour comes from the dialog and the placed guide is yellow, so there are
    // two colours to bring back.
    conversion->restoreDefaultColorsButton()->click();
    EXPECT_EQ(preferences->placedRectangleFillColor(), std::get<QColor>(Preferences::defaultValue(Key::placedRectangleFillColor)));
    // The line above checked a stored value; this checks that the wells show the defaults again
    // too.
    for (int index = 0; index < wells.size(); ++index)
        EXPECT_EQ(wells[index]->color(), std::get<QColor>(Preferences::defaultValue(keys[index]))) << index;
}

} // namespace
} // namespace tarvel
