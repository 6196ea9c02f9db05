/*
 * Checks the preferences window as a whole: switching panes, its size and place, the shortcut
 * recorders, the Tab order, the website link and the pop-up of displays. The fixture supplies the
 * window, its controller and the preferences. Tests write to the preferences before the window
 * shows to set a starting state, or afterwards to see the open window follow. A resize may be
 * animated, so such height checks process events until the height is reached. The display tests
 * build their expected titles from the number of screens present.
 */
#include "PreferencesWindowTestSupport.h"

#include "app/PreferencesGeneralPane.h"
#include "app/PreferencesKeyboardPane.h"
#include "system/ScreenGeometry.h"
#include "system/ShortcutView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStandardItemModel>
#include <QToolBar>

#include <map>

namespace tarvel {
namespace {

using test::PreferencesWindowTest;
using test::processEventsUntil;

// The height left for a pane. The toolbar is part of the window's height, so it is taken off
// before comparing with a pane.
int contentHeight(PreferencesWindowController& controller)
{
    return controller.window()->height() - controller.toolbar()->height();
}

TEST_F(PreferencesWindowTest, OpensOnGeneralAndEachPaneKeepsTheTopEdge)
{
    // In icon mode 0 the keyboard pane is cut at the bottom, and the content would then not reach
    // the full pane height awaited below.
    preferences->setIconMode(2);
    QWidget& window = shownWindow();
    PreferencesWindowController& controller = windowController();
    EXPECT_EQ(controller.selectedPane(), PreferencesWindowController::GeneralPane);
    EXPECT_EQ(window.windowTitle(), "General");
    EXPECT_TRUE(controller.itemForPane(0)->isChecked());
    // Taken before the first switch. Panes differ in height, and the window has to grow and shrink
    // at its bottom edge.
    const int top = window.geometry().top();

    struct Case {
        int pane;
        bool animated;
        const char* title;
    };
    // Conversion comes twice, once without and once with animation, and both ways have to end in
    // the same state.
    const Case cases[] = {
        { PreferencesWindowController::ConversionPane, false, "Conversion" },
        { PreferencesWindowController::KeyboardPane, true, "Keyboard" },
        { PreferencesWindowController::GeneralPane, true, "General" },
        { PreferencesWindowController::ConversionPane, true, "Conversion" },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.title);
        controller.selectPane(entry.pane, entry.animated);
        QWidget* pane = controller.pane(entry.pane);
        // Title and checked item are expected right after the switch, even while an animated
        // resize is still running.
        EXPECT_EQ(window.windowTitle(), entry.title);
        EXPECT_TRUE(controller.itemForPane(entry.pane)->isChecked());
        // The size and position checks that follow hold once the resize is over, so a timeout ends
        // the test here.
        ASSERT_TRUE(processEventsUntil([&] { return contentHeight(controller) == pane->height(); }, 3000));
        EXPECT_EQ(window.geometry().top(), top);
        EXPECT_EQ(window.width(), pane->width());
        EXPECT_EQ(pane->pos(), QPoint(0, 0));
        // The other panes have to be hidden, not merely covered by the selected one.
        for (int other = 0; other < PreferencesWindowController::paneCount; ++other)
            EXPECT_EQ(controller.pane(other)->isVisible(), other == entry.pane);
    }

    // The toolbar item does the same.
    controller.itemForPane(PreferencesWindowController::KeyboardPane)->trigger();
    // Checked without waiting, as the selection changes at once and only the height may come
    // later.
    EXPECT_EQ(controller.selectedPane(), PreferencesWindowController::KeyboardPane);
    EXPECT_EQ(window.windowTitle(), "Keyboard");
}

TEST_F(PreferencesWindowTest, TheFirstShowingCentresTheWindowAndLaterOnesKeepItsPlace)
{
    QWidget& window = shownWindow();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // One pixel is allowed, because the centre of an odd and of an even length round differently.
    EXPECT_LE(std::abs(window.frameGeometry().center().x() - available.center().x()), 1);
    EXPECT_LE(std::abs(window.frameGeometry().center().y() - available.center().y()), 1);

    window.move(40, 30);
    // Hidden and shown again, so the same window goes through a second showing, which must not
    // centre it again.
    window.hide();
    windowController().showWindow();
    EXPECT_EQ(window.pos(), QPoint(40, 30));
}

TEST_F(PreferencesWindowTest, InIconModeZeroTheKeyboardPaneLosesItsBottomBand)
{
    QWidget& window = shownWindow();
    PreferencesWindowController& controller = windowController();
    PreferencesKeyboardPane* pane = controller.keyboardPane();
    const int top = window.geometry().top();

    // The full window height found for each icon mode, kept so that the modes can be compared
    // after the loop.
    std::map<qint64, int> windowHeights;
    // The cut mode stands between two uncut ones, so the loop sees the band disappear and also
    // come back.
    for (const qint64 iconMode : { 1, 0, 2 }) {
        SCOPED_TRACE(iconMode);
        preferences->setIconMode(iconMode);
        controller.selectPane(PreferencesWindowController::KeyboardPane, false);
        const bool cut = iconMode == 0;
        EXPECT_EQ(controller.isKeyboardBandCut(), cut);
        // The pane keeps its own height and the window gets shorter: a pane 300 high would show in
        // 265 while the band is cut.
        EXPECT_EQ(contentHeight(controller), pane->height() - (cut ? 35 : 0));
        EXPECT_EQ(pane->bottomBand()->isVisible(), !cut);
        // QRect::bottom() is the last row inside the rectangle, hence the one less than the
        // height. The band keeps its place even while it is hidden.
        EXPECT_EQ(pane->bottomBand()->geometry().bottom(), pane->height() - 1) << "the band is the pane's bottom";
        EXPECT_EQ(window.geometry().top(), top);
        windowHeights[iconMode] = window.height();
    }
    EXPECT_EQ(windowHeights[1] - windowHeights[0], 35);
    EXPECT_EQ(windowHeights[2], windowHeights[1]);

    // A change of the icon mode made elsewhere while the pane shows.
    preferences->setIconMode(0);
    // The loop ended in mode 2 with the band showing. The state changes at once, while the height
    // may take a while to follow and is therefore awaited.
    EXPECT_TRUE(controller.isKeyboardBandCut());
    EXPECT_TRUE(processEventsUntil([&] { return window.height() == windowHeights[0]; }, 3000));
    EXPECT_FALSE(pane->bottomBand()->isVisible());
}

TEST_F(PreferencesWindowTest, TheRecordersShowAndStoreTheTwoShortcuts)
{
    // Stored before the window is shown, so the recorder has to take its first value from the
    // preferences. The other shortcut stays unset and must show as empty.
    const Shortcut capture(0x15, Shortcut::ControlKeyMask | Shortcut::ShiftKeyMask);
    preferences->setCaptureSelectionShortcut(capture);
    shownWindow();
    PreferencesWindowController& controller = windowController();
    ShortcutView* captureView = controller.captureSelectionShortcutView();
    ShortcutView* showView = controller.showScreenshotsShortcutView();
    EXPECT_EQ(captureView->shortcut(), capture);
    EXPECT_EQ(showView->shortcut(), std::nullopt);

    // Outside changes show at once.
    const Shortcut show(0x01, Shortcut::CommandKeyMask);
    preferences->setShowScreenshotsShortcut(show);
    EXPECT_EQ(showView->shortcut(), show);
    preferences->setCaptureSelectionShortcut(std::nullopt);
    EXPECT_EQ(captureView->shortcut(), std::nullopt);

    // Recording stores the shortcut in its own setting only.
    controller.selectPane(PreferencesWindowController::KeyboardPane, false);
    // Reaching the recorder by Tab is enough to start recording; without that the key press below
    // would not be taken as a shortcut.
    captureView->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(captureView->isRecording());
    // Ctrl, Shift and the 4 key, whose text with Shift is "$". The text does not matter for the
    // result: the key is stored as 0x15, and Ctrl becomes the Command mask, not the Control mask
    // used for the first shortcut above.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_4, Qt::ControlModifier | Qt::ShiftModifier, 13, 0, 0, "$");
    QApplication::sendEvent(captureView, &press);
    EXPECT_EQ(preferences->captureSelectionShortcut(), Shortcut(0x15, Shortcut::CommandKeyMask | Shortcut::ShiftKeyMask));
    EXPECT_EQ(preferences->showScreenshotsShortcut(), show);

    // Backspace without modifiers is not recorded as a shortcut but removes the current one.
    QKeyEvent clear(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, 22, 0, 0);
    QApplication::sendEvent(captureView, &clear);
    EXPECT_EQ(preferences->captureSelectionShortcut(), std::nullopt);

    // Any other sender is ignored.
    showView->setShortcut(Shortcut(0x02, Shortcut::CommandKeyMask));
    controller.updatePreferences(controller.toolbar());
    // Still the old shortcut: setting it on the view does not store it, and the toolbar as sender
    // changes nothing. Only the call with the view itself, below, copies it to the preferences.
    EXPECT_EQ(preferences->showScreenshotsShortcut(), show);
    controller.updatePreferences(showView);
    EXPECT_EQ(preferences->showScreenshotsShortcut(), Shortcut(0x02, Shortcut::CommandKeyMask));
}

TEST_F(PreferencesWindowTest, TabReachesEveryControl)
{
    QWidget& window = shownWindow();
    PreferencesWindowController& controller = windowController();
    // Mode 2 keeps the keyboard pane's bottom band visible, so the controls in it are part of the
    // check.
    preferences->setIconMode(2);
    for (int paneIndex = 0; paneIndex < PreferencesWindowController::paneCount; ++paneIndex) {
        SCOPED_TRACE(paneIndex);
        controller.selectPane(paneIndex, false);
        QWidget* pane = controller.pane(paneIndex);
        QList<QWidget*> expected;
        // The search goes through all levels, so it also finds the inner widgets of compound
        // controls, which the condition below has to sort out.
        for (QWidget* child : pane->findChildren<QWidget*>()) {
            // A widget counts if Tab can stop on it now. One that passes its focus to a proxy is
            // left out, and so is one that is the proxy of its parent, since the two share a
            // single stop.
            if (child->isVisibleTo(&window) && child->focusPolicy() & Qt::TabFocus && child->isEnabled()
                && !child->focusProxy() && child->parentWidget()->focusProxy() != child)
                expected.append(child);
        }
        // With nothing expected, the loop further down would pass without checking a control.
        ASSERT_FALSE(expected.isEmpty());

        QSet<QWidget*> reached;
        controller.toolbar()->widgetForAction(controller.itemForPane(0))->setFocus(Qt::TabFocusReason);
        // Tab wraps round at the end of the window, so steps beyond the number of stops merely
        // visit some again.
        for (int step = 0; step < 80; ++step) {
            // Noted before the key is sent, so the toolbar item where the walk begins counts as
            // reached.
            reached.insert(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        for (QWidget* control : expected) {
            // Radio buttons of one group are one stop: the checked one.
            if (control->inherits("QAbstractButton") && qobject_cast<QAbstractButton*>(control)->autoExclusive()
                && !qobject_cast<QAbstractButton*>(control)->isChecked())
                continue;
            EXPECT_TRUE(reached.contains(control)) << control->metaObject()->className() << " "
                                                   << control->accessibleName().toStdString();
        }
        // The toolbar has to stay reachable from whichever pane is showing, or the keyboard could
        // not switch panes.
        for (int item = 0; item < PreferencesWindowController::paneCount; ++item)
            EXPECT_TRUE(reached.contains(controller.toolbar()->widgetForAction(controller.itemForPane(item))));
    }
}

TEST_F(PreferencesWindowTest, TheWebsiteLinkOpensTheProductPage)
{
    shownWindow();
    // Stands in for a click on the link. Its argument is a plain word, so the address that gets
    // opened has to come from the controller.
    emit windowController().generalPane()->websiteLink()->linkActivated(QStringLiteral("website"));
    EXPECT_EQ(openedAddresses, QStringList { PreferencesWindowController::websiteAddress() });
    EXPECT_TRUE(PreferencesWindowController::websiteAddress().startsWith("https://"));
}

// The display pop-up, run with one screen and, by other entries of the test
// list, with two and with three.
class PreferencesScreenMenuTest : public PreferencesWindowTest {
protected:
    struct Entry {
        QString title;
        // The value behind the item. It is invalid for an item that is not a choice, such as the
        // heading.
        QVariant tag;
        bool enabled;
    };

    // Reads the pop-up afresh on each call, so a list taken earlier does not follow later changes.
    QList<Entry> entries()
    {
        QComboBox* popUp = windowController().screenPopUp();
        // The combo box itself cannot say whether an item is enabled, so its model is asked.
        auto* model = qobject_cast<QStandardItemModel*>(popUp->model());
        QList<Entry> result;
        for (int index = 0; index < popUp->count(); ++index) {
            // Qt marks a separator by this description. It is given the title "---" here so that
            // it can be seen in the lists compared below.
            const bool isSeparator = popUp->itemData(index, Qt::AccessibleDescriptionRole).toString() == "separator";
            result.append({ isSeparator ? QStringLiteral("---") : popUp->itemText(index), popUp->itemData(index),
                model->item(index)->isEnabled() });
        }
        return result;
    }

    // The other screens' names by the number of screens of the test run.
    static QStringList otherScreenNames()
    {
        static const std::map<qsizetype, QStringList> names = {
            { 1, {} },
            { 2, { QString::fromUtf8("1920×1080") } },
            { 3, { QString::fromUtf8("1920×1080"), QString::fromUtf8("1024×768") } },
        };
        // Another number of screens gives a title that no item has, so the comparison fails and
        // its output names the cause.
        const auto found = names.find(QGuiApplication::screens().size());
        return found == names.end() ? QStringList { "unexpected number of screens" } : found->second;
    }

    static QStringList titles(const QList<Entry>& list)
    {
        QStringList result;
        for (const Entry& entry : list)
            result.append(entry.title);
        return result;
    }
};

TEST_F(PreferencesScreenMenuTest, SameAndMainDisplayThenTheOtherScreens)
{
    shownWindow();
    const QStringList others = otherScreenNames();
    QStringList expected { "Same Display", "Main Display" };
    // The separator and the heading come only with something to list under them.
    if (!others.isEmpty())
        expected << "---" << "Other Displays" << others;
    const QList<Entry> list = entries();
    EXPECT_EQ(titles(list), expected);
    // The first two items are not particular screens and have fixed tags: 0 for the same display
    // and -1 for the main one.
    EXPECT_EQ(list[0].tag, QVariant(qint64(0)));
    EXPECT_EQ(list[1].tag, QVariant(qint64(-1)));
    EXPECT_EQ(windowController().screenPopUp()->currentIndex(), 0);
    // With one screen there is no heading, and reading entry 3 below would go past the end of the
    // list.
    if (others.isEmpty())
        return;

    // Same Display, Main Display and the separator take 0 to 2, so the heading is entry 3.
    const Entry& header = list[3];
    EXPECT_FALSE(header.enabled);
    EXPECT_FALSE(header.tag.isValid());
    QComboBox* popUp = windowController().screenPopUp();
    const QFont font = popUp->itemData(3, Qt::FontRole).value<QFont>();
    EXPECT_TRUE(font.bold());
    EXPECT_EQ(font.pixelSize(), 12);
    EXPECT_EQ(popUp->itemData(3, Qt::ForegroundRole).value<QBrush>().color(), QColor::fromRgbF(0.66f, 0.66f, 0.66f));
    const QList<QScreen*> screens = ScreenGeometry::screens();
    // Starts at 1 because the first screen is the main one, which has its own item. Screen 1 is
    // then entry 4, right below the heading at 3.
    for (int index = 1; index < screens.size(); ++index)
        EXPECT_EQ(list[3 + index].tag, QVariant(qint64(ScreenGeometry::CGDirectDisplayID(screens[index]))));
}

TEST_F(PreferencesScreenMenuTest, ChoosingADisplayStoresItsTagAndTitle)
{
    shownWindow();
    QComboBox* popUp = windowController().screenPopUp();
    // With one screen this is "Main Display"; with more it is one of the other screens.
    const int last = popUp->count() - 1;
    popUp->setCurrentIndex(last);
    // Setting the index from code does not count as a choice by the user, so the signal that
    // stores it is sent here.
    emit popUp->activated(last);
    EXPECT_EQ(preferences->preferredDisplay(), popUp->itemData(last).toLongLong());
    // The name is stored beside the number, which lets the display be listed later when it is not
    // attached.
    EXPECT_EQ(preferences->preferredDisplayName(), popUp->itemText(last));
    EXPECT_EQ(popUp->currentIndex(), last);

    // An outside change selects its item.
    preferences->setPreferredDisplay(-1);
    // Main Display, whose tag is -1, is the second item.
    EXPECT_EQ(popUp->currentIndex(), 1);
}

TEST_F(PreferencesScreenMenuTest, ARememberedDisplayThatIsNotAttachedStaysListedAndSelected)
{
    // Both values are set before the window shows, so the list has to include the remembered
    // display from the start.
    preferences->setPreferredDisplay(4242);
    preferences->setPreferredDisplayName(QStringLiteral("Studio Display"));
    shownWindow();
    // The separator and heading are expected even with one screen, since the remembered display is
    // listed under them.
    QStringList expected { "Same Display", "Main Display", "---", "Other Displays" };
    expected << otherScreenNames() << "Studio Display";
    const QList<Entry> list = entries();
    EXPECT_EQ(titles(list), expected);
    EXPECT_EQ(list.last().tag, QVariant(qint64(4242)));
    EXPECT_EQ(windowController().screenPopUp()->currentIndex(), list.size() - 1);

    // Chosen from outside while the window is open, too.
    preferences->setPreferredDisplay(0);
    // The number alone changes; the remembered name stays, so the new number appears under "Studio
    // Display".
    preferences->setPreferredDisplay(777);
    EXPECT_EQ(titles(entries()).last(), "Studio Display");
    EXPECT_EQ(windowController().screenPopUp()->currentData(), QVariant(qint64(777)));
}

TEST_F(PreferencesScreenMenuTest, TheMenuIsRebuiltWhenAScreenChanges)
{
    shownWindow();
    QComboBox* popUp = windowController().screenPopUp();
    const QStringList before = titles(entries());
    // An item that does not belong there and can vanish only if the list is built again.
    popUp->addItem(QStringLiteral("stale"));
    QScreen* screen = QGuiApplication::screens().constLast();
    // Sent by hand with the geometry unchanged, so the signal itself has to cause the rebuild,
    // whether or not the screen differs.
    emit screen->geometryChanged(screen->geometry());
    EXPECT_EQ(titles(entries()), before);
}

} // namespace
} // namespace tarvel
