/*
 * Builds the About window and the legal notices' window together, on the first call that needs
 * either, and keeps both for the controller's lifetime. The accessors go through window(), which
 * runs windowDidLoad() while m_window is null, so callers need no set-up step. Web addresses leave
 * through the one opener handed to the constructor, whether a button or a caller asks for them.
 */
#include "app/AboutWindowController.h"

#include "app/AboutWindowContentView.h"
#include "app/ApplicationResources.h"
#include "app/LegalNoticesWindow.h"
#include "app/ProductLinks.h"
#include "app/WindowPlacement.h"
#include "platform/BuildInfo.h"
#include "platform/SystemVersion.h"
#include "platform/Workspace.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvel {

namespace {

constexpr int iconSize = 64;
constexpr int minimumWindowWidth = 380;

// Also serves a window that is already open but covered: show() changes nothing then, and the
// other two calls bring it up and ask for the keyboard focus.
void bringToFront(QWidget* window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

// The application's icon: the one the program gave its windows, else the
// installed icon of the icon theme; null when neither exists.
QIcon applicationIcon()
{
    const QIcon windowIcon = QApplication::windowIcon();
    // isNull() alone does not prove that the icon has a picture to draw, so it must also report at
    // least one size; otherwise the theme is asked.
    if (!windowIcon.isNull() && !windowIcon.availableSizes().isEmpty())
        return windowIcon;
    return QIcon::fromTheme(QString::fromUtf8(buildinfo::applicationIdentifier));
}

} // namespace

AboutWindowController::AboutWindowController(QObject* parent)
    : AboutWindowController(Workspace::openUrl, parent)
{
}

AboutWindowController::AboutWindowController(UrlOpener openUrl, QObject* parent)
    : QObject(parent)
    , m_openUrl(std::move(openUrl))
{
}

// Defined here because the header only declares LegalNoticesWindow, and unique_ptr needs the
// complete type to delete it.
AboutWindowController::~AboutWindowController() = default;

QString AboutWindowController::versionText(const QString& version, const QString& buildNumber)
{
    return tr("Tarvel %1, Build %2").arg(version, buildNumber);
}

QWidget* AboutWindowController::window()
{
    // m_window doubles as the mark that the windows were built. windowDidLoad() sets it early, so
    // a call that comes back here during the rest of the building gets the unfinished window
    // instead of starting a second build.
    if (!m_window)
        windowDidLoad();
    return m_window.get();
}

QLabel* AboutWindowController::versionField()
{
    // Called for its effect: m_versionField is null until windowDidLoad() has run.
    window();
    return m_versionField;
}

LegalNoticesWindow* AboutWindowController::legalWindow()
{
    window();
    return m_legalWindow.get();
}

void AboutWindowController::showWindow()
{
    QWidget* about = window();
    centreOnScreenUnderPointer(about);
    bringToFront(about);
}

void AboutWindowController::viewWebsite()
{
    m_openUrl(ProductWebPageAddress);
}

void AboutWindowController::provideFeedback()
{
    m_openUrl(ContactPageAddress);
}

void AboutWindowController::viewAcknowledgements()
{
    // This must come first. It builds both windows if need be, so m_window is not null when it is
    // hidden below, even when this is the first call made on the controller.
    LegalNoticesWindow* legal = legalWindow();
    centreOnScreenUnderPointer(legal);
    m_window->hide();
    bringToFront(legal);
}

void AboutWindowController::windowDidLoad()
{
    // Has to come before a resource path is used, such as the one of the close button's icon
    // below.
    registerApplicationResources();
    // Only a close button, no minimize or zoom. On newer systems there is no
    // title bar: the content fills the whole window, the close button sits
    // over it and the background moves the window.
    constexpr bool ownCloseButton = !SystemVersion::isLegacySystem();
    // CustomizeWindowHint turns off the default title bar buttons, so that just the title and the
    // close button named beside it remain.
    const Qt::WindowFlags titleBar = ownCloseButton
        ? Qt::WindowFlags(Qt::FramelessWindowHint)
        : Qt::WindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_window = std::make_unique<QWidget>(nullptr, Qt::Window | titleBar);
    m_window->setObjectName(QStringLiteral("aboutWindow"));
    m_window->setWindowTitle(tr("About Tarvel"));

    auto* content = new AboutWindowContentView(m_window.get());
    content->setObjectName(QStringLiteral("contentView"));
    // The gradient is light whatever the desktop's colours are, so its text
    // must be dark.
    QPalette palette = content->palette();
    // The child widgets inherit these colours, which is how the labels get them. Push buttons draw
    // their text with the ButtonText role, which keeps the desktop's colour.
    palette.setColor(QPalette::WindowText, QColor(0x1A, 0x1A, 0x1A));
    palette.setColor(QPalette::Text, QColor(0x1A, 0x1A, 0x1A));
    content->setPalette(palette);

    auto* windowLayout = new QVBoxLayout(m_window.get());
    // Without margins the gradient reaches the window's edges; the default ones would leave a
    // border in the window's own colour.
    windowLayout->setContentsMargins(0, 0, 0, 0);
    windowLayout->addWidget(content);

    auto* closeButton = new QToolButton(content);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setAutoRaise(true);
    closeButton->setIcon(QIcon(QStringLiteral(":/about/Close.svg")));
    closeButton->setIconSize(QSize(16, 16));
    closeButton->setToolTip(tr("Close"));
    closeButton->setAccessibleName(tr("Close"));
    // Keeps the button out of the Tab order, so that the keyboard focus starts on the buttons
    // below; Escape closes the window from the keyboard.
    closeButton->setFocusPolicy(Qt::NoFocus);
    connect(closeButton, &QToolButton::clicked, m_window.get(), &QWidget::close);

    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(closeButton);
    // The button is made on each system and only hidden where the title bar has its own, so the
    // layout is built the same way for both.
    closeButton->setVisible(ownCloseButton);

    auto* iconLabel = new QLabel(content);
    iconLabel->setObjectName(QStringLiteral("iconView"));
    iconLabel->setAlignment(Qt::AlignCenter);
    if (const QIcon icon = applicationIcon(); !icon.isNull())
        iconLabel->setPixmap(icon.pixmap(iconSize, iconSize));
    else
        iconLabel->hide();

    auto* nameLabel = new QLabel(QStringLiteral("Tarvel"), content);
    nameLabel->setObjectName(QStringLiteral("nameField"));
    nameLabel->setAlignment(Qt::AlignCenter);
    QFont nameFont = nameLabel->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 2);
    nameFont.setBold(true);
    nameLabel->setFont(nameFont);

    auto* versionField = new QLabel(versionText(QString::fromUtf8(buildinfo::version), QString::fromUtf8(buildinfo::buildNumber)), content);
    versionField->setObjectName(QStringLiteral("versionField"));
    versionField->setAlignment(Qt::AlignCenter);
    // Selectable, so that the version can be pasted into a report.
    versionField->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The content widget owns the label. The member is a QPointer, so it turns null by itself when
    // the window is destroyed.
    m_versionField = versionField;

    auto* summaryLabel = new QLabel(tr("Measures things on the screen."), content);
    summaryLabel->setObjectName(QStringLiteral("summaryField"));
    summaryLabel->setAlignment(Qt::AlignCenter);

    const auto makeButton = [content](const QString& title, const char* name) {
        auto* button = new QPushButton(title, content);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        return button;
    };
    QPushButton* websiteButton = makeButton(tr("Web Site"), "websiteButton");
    QPushButton* feedbackButton = makeButton(tr("Contact"), "feedbackButton");
    QPushButton* legalButton = makeButton(tr("Legal Notices"), "acknowledgementsButton");
    connect(websiteButton, &QPushButton::clicked, this, &AboutWindowController::viewWebsite);
    connect(feedbackButton, &QPushButton::clicked, this, &AboutWindowController::provideFeedback);
    connect(legalButton, &QPushButton::clicked, this, &AboutWindowController::viewAcknowledgements);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(8);
    buttonRow->addStretch();
    buttonRow->addWidget(websiteButton);
    buttonRow->addWidget(feedbackButton);
    buttonRow->addWidget(legalButton);
    buttonRow->addStretch();

    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(8, 8, 8, 22);
    contentLayout->setSpacing(6);
    contentLayout->addLayout(closeRow);
    contentLayout->addWidget(iconLabel);
    contentLayout->addWidget(nameLabel);
    contentLayout->addWidget(versionField);
    contentLayout->addSpacing(4);
    contentLayout->addWidget(summaryLabel);
    contentLayout->addSpacing(14);
    contentLayout->addLayout(buttonRow);

    // Asked for only now, because the hint comes from the filled layouts. A hint 300 wide becomes
    // 380, one of 420 stays 420, and the height is taken as it is. The fixed size also keeps the
    // user from resizing the window.
    QSize size = m_window->sizeHint();
    size.setWidth(std::max(size.width(), minimumWindowWidth));
    m_window->setFixedSize(size);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_window.get());
    connect(escape, &QShortcut::activated, m_window.get(), &QWidget::close);

    // Made along with the About window, so that one call of window() readies both. It is not given
    // the About window as its parent, so viewAcknowledgements() can hide that one and still show
    // this.
    m_legalWindow = std::make_unique<LegalNoticesWindow>();
}

} // namespace tarvel
