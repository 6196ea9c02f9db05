#include "app/PreferencesGeneralPane.h"

#include "app/PreferenceControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopedValueRollback>
#include <QSpinBox>

#include <algorithm>

namespace tarvel {

namespace {

using Key = Preferences::Key;

// The numbers of days the pop-up offers; any other is typed in the field
// beside it.
constexpr qint64 OfferedExpirationDays[] = { 1, 7, 30 };
constexpr int MaximumExpirationDays = 36500;
// What the field offers when the user first asks for a number of days.
constexpr int SuggestedExpirationDays = 14;

bool isOfferedExpiration(qint64 value)
{
    for (const Preferences::Choice& choice : Preferences::declaration(Key::screenshotExpiration).choices) {
        if (choice.value == value)
            return true;
    }
    return std::find(std::begin(OfferedExpirationDays), std::end(OfferedExpirationDays), value) != std::end(OfferedExpirationDays);
}

} // namespace

PreferencesGeneralPane::PreferencesGeneralPane(PreferenceControls& controls, QWidget* parent)
    : QWidget(parent)
    , m_controls(controls)
{
    auto* form = new QFormLayout(this);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->setContentsMargins(24, 20, 24, 20);
    form->setVerticalSpacing(10);

    m_iconModePopUp = controls.popUp(Key::iconMode,
        {
            { "menuBar", tr("System tray only") },
            { "dock", tr("Task bar only") },
            { "dockAndMenuBar", tr("Task bar and system tray") },
        },
        this);
    form->addRow(tr("Show Tarvel in:"), m_iconModePopUp);

    m_launchAtLoginButton = controls.checkBox(Key::launchAtLogin, tr("Start Tarvel when you log in"), this);
    form->addRow(QString(), m_launchAtLoginButton);

    m_overlayScreenshotsButton = controls.checkBox(Key::usesOverlayWindow,
        tr("Show screenshots over the captured area"), this);
    form->addRow(tr("Screenshots:"), m_overlayScreenshotsButton);

    m_screenPopUp = new QComboBox(this);
    m_screenPopUp->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    form->addRow(tr("Show screenshots on:"), m_screenPopUp);

    auto* expiration = new QWidget(this);
    auto* expirationRow = new QHBoxLayout(expiration);
    expirationRow->setContentsMargins(0, 0, 0, 0);
    m_expirationPopUp = new QComboBox(expiration);
    // The named values first, then numbers of days.
    for (const Preferences::Choice& choice : Preferences::declaration(Key::screenshotExpiration).choices) {
        const QString title = choice.name == QByteArrayView("never") ? tr("Never")
            : choice.name == QByteArrayView("atQuit")                ? tr("When Tarvel quits")
                                                                     : QString::fromLatin1(choice.name);
        m_expirationPopUp->addItem(title, choice.value);
    }
    for (const qint64 days : OfferedExpirationDays)
        m_expirationPopUp->addItem(days == 1 ? tr("After 1 day") : tr("After %1 days").arg(days), days);
    m_expirationPopUp->addItem(tr("After a number of days:"), someDaysItem);
    m_expirationDaysField = new QSpinBox(expiration);
    m_expirationDaysField->setRange(1, MaximumExpirationDays);
    m_expirationDaysField->setValue(SuggestedExpirationDays);
    m_expirationDaysField->setSuffix(tr(" days"));
    // Stored when the user is done typing (Return, leaving the field) or
    // steps with the arrows, not at every digit.
    m_expirationDaysField->setKeyboardTracking(false);
    m_expirationDaysField->setAccessibleName(tr("Days before a screenshot is deleted"));
    expirationRow->addWidget(m_expirationPopUp);
    expirationRow->addWidget(m_expirationDaysField);
    expirationRow->addStretch();
    form->addRow(tr("Delete screenshots:"), expiration);

    connect(m_expirationPopUp, &QComboBox::activated, this, [this](int index) {
        const qint64 chosen = m_expirationPopUp->itemData(index).toLongLong();
        m_controls.setValue(Key::screenshotExpiration, chosen == someDaysItem ? qint64(m_expirationDaysField->value()) : chosen);
    });
    connect(m_expirationDaysField, &QSpinBox::valueChanged, this, [this](int days) {
        if (!m_isRefreshing)
            m_controls.setValue(Key::screenshotExpiration, qint64(days));
    });
    controls.addRefresher([this] { _updateExpiration(); });

    m_websiteLink = new QLabel(this);
    // The rich text's links take their colour from the text, not the palette.
    m_websiteLink->setText(QStringLiteral("<a href=\"website\" style=\"color: %1;\">%2</a>")
                               .arg(palette().color(QPalette::Link).name(), tr("Visit the Tarvel web site").toHtmlEscaped()));
    m_websiteLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_websiteLink->setFocusPolicy(Qt::TabFocus);
    connect(m_websiteLink, &QLabel::linkActivated, this, &PreferencesGeneralPane::websiteLinkActivated);
    form->addRow(QString(), m_websiteLink);

    PreferenceControls::setLabelBuddies(form);
}

PreferencesGeneralPane::~PreferencesGeneralPane() = default;

void PreferencesGeneralPane::_updateExpiration()
{
    const qint64 expiration = m_controls.number(Key::screenshotExpiration);
    const bool isSomeDays = !isOfferedExpiration(expiration) && expiration > 0;
    if (isSomeDays) {
        // Stays silent: only the user's steps are stored.
        const QScopedValueRollback refreshing(m_isRefreshing, true);
        m_expirationDaysField->setValue(int(std::min<qint64>(expiration, MaximumExpirationDays)));
    }
    m_expirationDaysField->setEnabled(isSomeDays);
    // A stored value of none of these kinds (a negative number other than
    // -1) selects nothing rather than pretend to be one of them.
    m_expirationPopUp->setCurrentIndex(m_expirationPopUp->findData(isSomeDays ? someDaysItem : expiration));
}

} // namespace tarvel
