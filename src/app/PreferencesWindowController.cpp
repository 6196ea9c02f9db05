/*
 * Builds the preferences window the first time it is asked for and keeps it in step with the
 * stored preferences and the attached screens. The three panes lie in one content view under a
 * toolbar; selecting one hides the others and gives the window that pane's size, at once or
 * animated. User actions go from the panes' signals into Preferences, and a change notification
 * brings stored values back into the controls. Notification and screen handlers can run before the
 * window exists, so they, or the helpers they call, return early until it does.
 */
#include "app/PreferencesWindowController.h"

#include "app/ApplicationResources.h"
#include "app/PreferenceControls.h"
#include "app/PreferencesConversionPane.h"
#include "app/PreferencesGeneralPane.h"
#include "app/PreferencesKeyboardPane.h"
#include "app/ProductLinks.h"
#include "app/WindowPlacement.h"
#include "style/DarkStyle.h"
#include "controls/DarkControlDrawing.h"
#include "platform/SystemVersion.h"
#include "platform/Workspace.h"
#include "settings/Preferences.h"
#include "system/ScreenGeometry.h"
#include "system/ShortcutView.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEasingCurve>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QStandardItemModel>
#include <QToolBar>
#include <QToolButton>
#include <QVariantAnimation>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace tarvel {

namespace {

using Key = Preferences::Key;

// The canvas window's dark ground and light text, for the controls the
// desktop's style draws.
QPalette darkPalette(const QPalette& base)
{
    // Starts from the given palette, so roles not set below keep the desktop's colours. The
    // disabled group differs only in its dimmed texts and a grey highlight in place of the blue
    // one.
    QPalette colors = base;
    const QColor ground = DarkBackgroundColor();
    const QColor text = LightTextColor();
    const QColor dimmedText = WhiteColor(0.45);
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        const bool disabled = group == QPalette::Disabled;
        colors.setColor(group, QPalette::Window, ground);
        colors.setColor(group, QPalette::WindowText, disabled ? dimmedText : text);
        colors.setColor(group, QPalette::Base, WhiteColor(0.16));
        colors.setColor(group, QPalette::AlternateBase, WhiteColor(0.2));
        colors.setColor(group, QPalette::Text, disabled ? dimmedText : text);
        colors.setColor(group, QPalette::PlaceholderText, WhiteColor(0.5));
        colors.setColor(group, QPalette::Button, WhiteColor(0.22));
        colors.setColor(group, QPalette::ButtonText, disabled ? dimmedText : text);
        colors.setColor(group, QPalette::Light, WhiteColor(0.35));
        colors.setColor(group, QPalette::Midlight, WhiteColor(0.28));
        colors.setColor(group, QPalette::Mid, WhiteColor(0.3));
        colors.setColor(group, QPalette::Dark, WhiteColor(0.08));
        colors.setColor(group, QPalette::Shadow, Qt::black);
        colors.setColor(group, QPalette::Highlight, disabled ? WhiteColor(0.3) : ColorWithRGB(0x2F6FD0));
        colors.setColor(group, QPalette::HighlightedText, Qt::white);
        colors.setColor(group, QPalette::Link, ColorWithRGB(0x6FB1FF));
        colors.setColor(group, QPalette::ToolTipBase, WhiteColor(0.2));
        colors.setColor(group, QPalette::ToolTipText, text);
    }
    return colors;
}

QString titleForPane(int index)
{
    // Goes through the class's tr because a free function has none of its own; the strings then
    // belong to that class's translation context. An index that is neither Conversion nor Keyboard
    // gets the General title.
    switch (index) {
    case PreferencesWindowController::ConversionPane:
        return PreferencesWindowController::tr("Conversion");
    case PreferencesWindowController::KeyboardPane:
        return PreferencesWindowController::tr("Keyboard");
    default:
        return PreferencesWindowController::tr("General");
    }
}

QString iconForPane(int index)
{
    switch (index) {
    case PreferencesWindowController::ConversionPane:
        return QStringLiteral(":/preferences/Conversion.svg");
    case PreferencesWindowController::KeyboardPane:
        return QStringLiteral(":/preferences/Keyboard.svg");
    default:
        return QStringLiteral(":/preferences/General.svg");
    }
}

} // namespace

// Makes no widgets, only the connections that outlast the window's absence. The window itself
// comes from the first call of window().
PreferencesWindowController::PreferencesWindowController(Preferences& preferences, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_webAddressOpener(&Workspace::openUrl)
{
    m_preferencesToken = NotificationCenter::defaultCenter().addObserver(PreferencesDidChangeNotification,
        &m_preferences, [this](const Notification&) { _handlePreferencesDidChange(); });

    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        _watchScreen(screen);
        _handleApplicationDidChangeScreenParameters();
    });
    // The list no longer holds the screen once the removal has been handled.
    connect(qApp, &QGuiApplication::screenRemoved, this, &PreferencesWindowController::_handleApplicationDidChangeScreenParameters,
        Qt::QueuedConnection);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this,
        &PreferencesWindowController::_handleApplicationDidChangeScreenParameters);
    // screenAdded reports only screens attached from now on, so those already present are watched
    // here.
    for (QScreen* screen : QGuiApplication::screens())
        _watchScreen(screen);
}

PreferencesWindowController::~PreferencesWindowController()
{
    // The animation is a child of this object and would otherwise be deleted only after the
    // members, the window among them. The event filter goes too, so that events sent while the
    // window is being destroyed do not reach a controller that is partly torn down.
    if (m_resizeAnimation)
        m_resizeAnimation->stop();
    if (m_window)
        m_window->removeEventFilter(this);
}

QString PreferencesWindowController::websiteAddress()
{
    return ProductWebPageAddress;
}

void PreferencesWindowController::setWebAddressOpener(std::function<bool(const QString&)> opener)
{
    // Replaces the default, Workspace::openUrl. With an empty function visitWebsite does nothing.
    m_webAddressOpener = std::move(opener);
}

void PreferencesWindowController::showWindow()
{
    QWidget* shown = window();
    // Clears only the minimized flag; a window in another state, such as maximized, keeps it.
    shown->setWindowState(shown->windowState() & ~Qt::WindowMinimized);
    // Centred on the first showing only, so a window the user has moved comes back where it was
    // left.
    if (!m_hasBeenPlaced) {
        m_hasBeenPlaced = true;
        centreOnScreenUnderPointer(shown);
    }
    shown->show();
    shown->raise();
    shown->activateWindow();
    // Placing and showing the window may have put it on another screen than the one it was built
    // on, so the conversion pane is told again.
    _updateScreenSize();
}

QWidget* PreferencesWindowController::window()
{
    // _windowDidLoad sets m_window before it calls selectPane, which calls window() again; that
    // inner call finds the window set and does not start a second build.
    if (!m_window)
        _windowDidLoad();
    return m_window.get();
}

QAction* PreferencesWindowController::itemForPane(int index) const
{
    // Null before the window is built and for an index out of range. The group lists its actions
    // in the order they were added, which is the order of the pane numbers.
    if (!m_paneItems || index < 0 || index >= paneCount)
        return nullptr;
    return m_paneItems->actions().at(index);
}

QWidget* PreferencesWindowController::pane(int index) const
{
    switch (index) {
    case GeneralPane:
        return m_generalPane;
    case ConversionPane:
        return m_appearancePane;
    case KeyboardPane:
        return m_keyboardPane;
    default:
        return nullptr;
    }
}

QComboBox* PreferencesWindowController::screenPopUp() const
{
    return m_generalPane ? m_generalPane->screenPopUp() : nullptr;
}

QCheckBox* PreferencesWindowController::overlayScreenshotsButton() const
{
    return m_generalPane ? m_generalPane->overlayScreenshotsButton() : nullptr;
}

ShortcutView* PreferencesWindowController::captureSelectionShortcutView() const
{
    return m_keyboardPane ? m_keyboardPane->captureSelectionShortcutView() : nullptr;
}

ShortcutView* PreferencesWindowController::showScreenshotsShortcutView() const
{
    return m_keyboardPane ? m_keyboardPane->showScreenshotsShortcutView() : nullptr;
}

void PreferencesWindowController::_windowDidLoad()
{
    // The toolbar's icons are read from ":/preferences", so the resources are registered before
    // any icon is made.
    registerApplicationResources();
    m_controls = std::make_unique<PreferenceControls>(m_preferences);

    m_window = std::make_unique<QWidget>(nullptr, Qt::Window);
    m_window->setObjectName(QStringLiteral("Preferences"));
    // Set before the panes are created, because children take their palette from the parent. The
    // general pane writes its link colour into the label's rich text while it is constructed, and
    // a palette set later would not change that text.
    m_window->setPalette(darkPalette(m_window->palette()));
    m_window->setAutoFillBackground(true);
    m_window->installEventFilter(this);

    m_toolbar = new QToolBar(m_window.get());
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setIconSize(QSize(32, 32));
    m_paneItems = new QActionGroup(m_toolbar);
    // Exclusive, so checking one item unchecks the one before it.
    m_paneItems->setExclusive(true);
    for (int index = 0; index < paneCount; ++index) {
        QAction* item = m_toolbar->addAction(QIcon(iconForPane(index)), titleForPane(index));
        item->setCheckable(true);
        item->setData(index);
        m_paneItems->addAction(item);
        // The pane selector is reached with Tab as every other control.
        if (QWidget* button = m_toolbar->widgetForAction(item))
            button->setFocusPolicy(Qt::TabFocus);
        connect(item, &QAction::triggered, this, [this, index] { selectPane(index, true); });
    }

    m_contentView = new QWidget(m_window.get());
    m_generalPane = new PreferencesGeneralPane(*m_controls, m_contentView);
    m_appearancePane = new PreferencesConversionPane(*m_controls, m_contentView);
    m_keyboardPane = new PreferencesKeyboardPane(*m_controls, m_contentView);

    // The panes share one width, each as high as its controls need.
    int width = 0;
    // For example, panes 420, 510 and 460 wide under a toolbar 380 wide all become 510 wide. The
    // sizes are fixed here because contentSizeForPane later reads them back with size(). The panes
    // stay hidden until selectPane shows one.
    for (int index = 0; index < paneCount; ++index)
        width = std::max(width, pane(index)->sizeHint().width());
    width = std::max(width, m_toolbar->sizeHint().width());
    for (int index = 0; index < paneCount; ++index) {
        QWidget* shown = pane(index);
        shown->setFixedSize(width, shown->sizeHint().height());
        shown->hide();
    }

    // Each recorder passes itself along, which is how updatePreferences knows which shortcut to
    // store.
    for (ShortcutView* recorder : { captureSelectionShortcutView(), showScreenshotsShortcutView() })
        connect(recorder, &ShortcutView::activated, this, [this, recorder] { updatePreferences(recorder); });
    connect(screenPopUp(), &QComboBox::activated, this, &PreferencesWindowController::updatePreferredDisplay);
    connect(m_generalPane, &PreferencesGeneralPane::websiteLinkActivated, this, &PreferencesWindowController::visitWebsite);
    connect(m_appearancePane, &PreferencesConversionPane::restoreDefaultColorsClicked, this,
        &PreferencesWindowController::restoreDefaultColors);

    // Older systems get a text in place of the overlay check box; none that
    // Tarvel runs on is one.
    static_assert(!SystemVersion::isLegacySystem(), "the overlay option needs its text for older systems");
    // Needs the panes in place: it returns at once while m_keyboardPane is null. It fills the
    // controls before a pane is selected.
    _handlePreferencesDidChange();
    selectPane(GeneralPane, false);
    _setupScreenMenu();

    // Asking for the identifier creates the native window. Until then windowHandle() is null, and
    // there would be nothing to connect screenChanged to before the first showing.
    m_window->winId();
    if (QWindow* handle = m_window->windowHandle())
        connect(handle, &QWindow::screenChanged, this, &PreferencesWindowController::_updateScreenSize);
    _updateScreenSize();
}

bool PreferencesWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window.get() && event->type() == QEvent::Resize)
        _layOutWindow();
    // The resize is only observed. The base class returns false, so the window still handles the
    // event itself.
    return QObject::eventFilter(watched, event);
}

void PreferencesWindowController::_layOutWindow()
{
    if (!m_window)
        return;
    // The window has no layout, so both parts are placed by hand. With a toolbar 60 high, a window
    // of 510 by 360 gets its content view at y 60 with a height of 300. Both children exist before
    // the first resize, which selectPane makes, so checking the window is enough.
    const int toolbarHeight = m_toolbar->sizeHint().height();
    m_toolbar->setGeometry(0, 0, m_window->width(), toolbarHeight);
    m_contentView->setGeometry(0, toolbarHeight, m_window->width(), m_window->height() - toolbarHeight);
}

bool PreferencesWindowController::isKeyboardBandCut() const
{
    return m_selectedPane == KeyboardPane && m_keyboardBandCut;
}

QSize PreferencesWindowController::contentSizeForPane(int index) const
{
    const QWidget* shown = pane(index);
    if (!shown)
        return {};
    // The pane keeps its full size and the window just ends earlier: a Keyboard pane 260 high
    // gives 225 when the band of 35 is cut off.
    QSize size = shown->size();
    // Living only in the system tray, Tarvel has no quit key to offer.
    if (index == KeyboardPane && m_preferences.iconMode() == 0)
        size.rheight() -= PreferencesKeyboardPane::bottomBandHeight;
    return size;
}

void PreferencesWindowController::selectPane(int index, bool animated)
{
    // Called for its effect: it builds the window if needed, so that the items and panes used
    // below exist.
    window();
    if (index < 0 || index >= paneCount)
        return;
    m_selectedPane = index;
    // setChecked does not emit triggered, so this does not lead back into selectPane through the
    // toolbar's connection.
    itemForPane(index)->setChecked(true);

    for (int other = 0; other < paneCount; ++other) {
        if (other != index)
            pane(other)->hide();
    }
    QWidget* shown = pane(index);
    shown->move(0, 0);
    m_keyboardBandCut = index == KeyboardPane && m_preferences.iconMode() == 0;
    // Cut off, the band's controls must not take the focus either.
    m_keyboardPane->bottomBand()->setVisible(!m_keyboardBandCut);

    const QSize contentSize = contentSizeForPane(index);
    m_window->setWindowTitle(titleForPane(index));
    shown->show();

    // Stopped before the current size is read. A selection made in the middle of an animation then
    // starts from the height reached so far, and two animations never set the size in turns.
    if (m_resizeAnimation)
        m_resizeAnimation->stop();
    const QSize current(m_window->width(), m_window->height() - m_toolbar->sizeHint().height());
    // A hidden window takes its size at once, as there is nothing to see moving; so does one that
    // already has the right size.
    if (!animated || !m_window->isVisible() || current == contentSize) {
        _setWindowContentSize(contentSize);
        return;
    }
    // Steps through content sizes, without the toolbar: from 510 by 300 to 510 by 240 it passes
    // 510 by 270 halfway. It deletes itself when it ends or is stopped.
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(resizeAnimationMilliseconds);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(current);
    animation->setEndValue(contentSize);
    connect(animation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { _setWindowContentSize(value.toSize()); });
    m_resizeAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void PreferencesWindowController::_setWindowContentSize(QSize size)
{
    // Qt keeps a window's top-left corner when its size changes, so the top
    // edge stays where it is.
    const QSize windowSize(size.width(), size.height() + m_toolbar->sizeHint().height());
    // A fixed size keeps the user from resizing the window, yet each new call can still change it.
    // The layout is done explicitly because Qt holds back the resize event of a hidden window
    // until it is shown.
    m_window->setFixedSize(windowSize);
    _layOutWindow();
}

void PreferencesWindowController::updatePreferences(QObject* sender)
{
    if (!sender)
        return;
    // Stores only the shortcut of the recorder that was used; a sender that is neither recorder
    // changes nothing.
    if (sender == captureSelectionShortcutView())
        m_preferences.setCaptureSelectionShortcut(captureSelectionShortcutView()->shortcut());
    else if (sender == showScreenshotsShortcutView())
        m_preferences.setShowScreenshotsShortcut(showScreenshotsShortcutView()->shortcut());
}

void PreferencesWindowController::updatePreferredDisplay()
{
    QComboBox* popUp = screenPopUp();
    const int index = popUp->currentIndex();
    // The separator and the "Other Displays" header carry no data, so their tag is invalid and
    // they are never stored as a display.
    const QVariant tag = popUp->itemData(index);
    if (index < 0 || !tag.isValid())
        return;
    const QString title = popUp->itemText(index);
    // The title is stored with the identifier so that _setupScreenMenu can still name the display
    // when it is no longer attached.
    m_preferences.setPreferredDisplay(tag.toLongLong());
    m_preferences.setPreferredDisplayName(title);
}

void PreferencesWindowController::restoreDefaultColors()
{
    m_preferences.restoreDefaultColors();
}

void PreferencesWindowController::visitWebsite()
{
    if (m_webAddressOpener)
        m_webAddressOpener(websiteAddress());
}

void PreferencesWindowController::_setupScreenMenu()
{
    // Rebuilds the list from scratch. The pop-up is connected through activated, which only the
    // user's choice emits, so clearing and selecting here write nothing to the preferences.
    QComboBox* popUp = screenPopUp();
    if (!popUp)
        return;
    auto* model = qobject_cast<QStandardItemModel*>(popUp->model());
    popUp->clear();
    popUp->addItem(tr("Same Display"), qint64(0));
    popUp->addItem(tr("Main Display"), qint64(-1));

    const qint64 preferred = m_preferences.preferredDisplay();
    bool hasHeader = false;
    // Adds the separator and header once, just before the first item that belongs under them. With
    // one screen and "Same Display" preferred, the list is the two fixed items alone.
    const auto addHeader = [&] {
        if (hasHeader)
            return;
        hasHeader = true;
        popUp->insertSeparator(popUp->count());
        popUp->addItem(tr("Other Displays"));
        if (QStandardItem* header = model ? model->item(popUp->count() - 1) : nullptr) {
            header->setEnabled(false);
            header->setSelectable(false);
            QFont bold = popUp->font();
            bold.setBold(true);
            bold.setPixelSize(12);
            header->setFont(bold);
            header->setForeground(WhiteColor(0.66));
        }
    };

    bool listsPreferred = false;
    const QList<QScreen*> screens = ScreenGeometry::screens();
    // Begins with the second screen: of three attached, two are added here.
    for (qsizetype index = 1; index < screens.size(); ++index) {
        addHeader();
        const qint64 identifier = ScreenGeometry::CGDirectDisplayID(screens[index]);
        popUp->addItem(ScreenGeometry::name(screens[index]), identifier);
        listsPreferred = listsPreferred || identifier == preferred;
    }
    // A display chosen before and not attached now stays listed, by the name
    // it had, so that the choice does not silently change.
    if (!listsPreferred && preferred != 0 && preferred != -1) {
        addHeader();
        popUp->addItem(m_preferences.preferredDisplayName(), preferred);
    }
    // The preferred value is in the list by now: it is one of the fixed items, was added by the
    // loop, or was appended above.
    popUp->setCurrentIndex(popUp->findData(preferred));
}

void PreferencesWindowController::_selectPreferredDisplay()
{
    QComboBox* popUp = screenPopUp();
    if (!popUp)
        return;
    // The list is rebuilt only when it lacks the preferred display; _setupScreenMenu then makes
    // the selection itself.
    const int index = popUp->findData(m_preferences.preferredDisplay());
    if (index < 0) {
        _setupScreenMenu();
        return;
    }
    if (index != popUp->currentIndex())
        popUp->setCurrentIndex(index);
}

void PreferencesWindowController::_handlePreferencesDidChange()
{
    if (!m_keyboardPane)
        return;
    captureSelectionShortcutView()->setShortcut(m_preferences.captureSelectionShortcut());
    showScreenshotsShortcutView()->setShortcut(m_preferences.showScreenshotsShortcut());
    m_controls->refresh();
    _selectPreferredDisplay();
    // The icon mode decides whether the Keyboard pane's band shows.
    if (m_selectedPane == KeyboardPane && m_keyboardBandCut != (m_preferences.iconMode() == 0))
        selectPane(KeyboardPane, true);
}

void PreferencesWindowController::_handleApplicationDidChangeScreenParameters()
{
    _setupScreenMenu();
    _updateScreenSize();
}

void PreferencesWindowController::_watchScreen(QScreen* screen)
{
    // Qt::UniqueConnection keeps a screen that is passed in twice from calling the handlers twice
    // for one change.
    connect(screen, &QScreen::geometryChanged, this,
        &PreferencesWindowController::_handleApplicationDidChangeScreenParameters, Qt::UniqueConnection);
    connect(screen, &QScreen::physicalSizeChanged, this, &PreferencesWindowController::_updateScreenSize,
        Qt::UniqueConnection);
}

void PreferencesWindowController::_updateScreenSize()
{
    if (!m_window)
        return;
    QScreen* screen = m_window->screen();
    if (!screen) {
        m_appearancePane->setScreenSize({}, {});
        return;
    }
    // geometry() is in device-independent pixels, while the pane wants device pixels. A screen of
    // 1920 by 1080 at a ratio of 1.5 gives 2880 by 1620; without the factor, the millimetres per
    // pixel would come out 1.5 times too large. Multiplying as QSizeF leaves the rounding to the
    // end.
    const QSize devicePixels = (QSizeF(screen->geometry().size()) * screen->devicePixelRatio()).toSize();
    m_appearancePane->setScreenSize(screen->physicalSize(), devicePixels);
}

} // namespace tarvel
