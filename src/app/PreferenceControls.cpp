#include "app/PreferenceControls.h"

#include "app/ColorWell.h"
#include "controls/BlackButton.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace tarvel {

namespace {

// Until the settings offer reading and writing by key, through their getters
// and setters.
Preferences::Value settingValue(const Preferences& preferences, Preferences::Key key)
{
    using Key = Preferences::Key;
    switch (key) {
    case Key::iconMode: return preferences.iconMode();
    case Key::launchAtLogin: return qint64(preferences.launchAtLogin());
    case Key::usesOverlayWindow: return qint64(preferences.usesOverlayWindow());
    case Key::allowsQuit: return qint64(preferences.allowsQuit());
    case Key::captureSelectionShortcut: return preferences.captureSelectionShortcut();
    case Key::captureWindowShortcut: return preferences.captureWindowShortcut();
    case Key::showScreenshotsShortcut: return preferences.showScreenshotsShortcut();
    case Key::closeScreenshotsKey: return preferences.closeScreenshotsKey();
    case Key::preferredDisplay: return preferences.preferredDisplay();
    case Key::preferredDisplayName: return preferences.preferredDisplayName();
    case Key::customScaleMultiplier: return preferences.customScaleMultiplier();
    case Key::scaleMode: return preferences.scaleMode();
    case Key::measurementCopyType: return preferences.measurementCopyType();
    case Key::screenshotExpiration: return preferences.screenshotExpiration();
    case Key::placedGuideColor: return preferences.placedGuideColor();
    case Key::activeGuideColor: return preferences.activeGuideColor();
    case Key::previewGrappleColor: return preferences.previewGrappleColor();
    case Key::placedGrappleColor: return preferences.placedGrappleColor();
    case Key::activeGrappleColor: return preferences.activeGrappleColor();
    case Key::placedRectangleFillColor: return preferences.placedRectangleFillColor();
    case Key::placedRectangleBorderColor: return preferences.placedRectangleBorderColor();
    }
    return qint64(0);
}

void setSetting(Preferences& preferences, Preferences::Key key, const Preferences::Value& value)
{
    using Key = Preferences::Key;
    const qint64* number = std::get_if<qint64>(&value);
    const QString* text = std::get_if<QString>(&value);
    const QColor* color = std::get_if<QColor>(&value);
    switch (key) {
    case Key::iconMode: if (number) preferences.setIconMode(*number); break;
    case Key::launchAtLogin: if (number) preferences.setLaunchAtLogin(*number != 0); break;
    case Key::usesOverlayWindow: if (number) preferences.setUsesOverlayWindow(*number != 0); break;
    case Key::allowsQuit: if (number) preferences.setAllowsQuit(*number != 0); break;
    case Key::closeScreenshotsKey: if (number) preferences.setCloseScreenshotsKey(*number); break;
    case Key::preferredDisplay: if (number) preferences.setPreferredDisplay(*number); break;
    case Key::preferredDisplayName: if (text) preferences.setPreferredDisplayName(*text); break;
    case Key::customScaleMultiplier: if (text) preferences.setCustomScaleMultiplier(*text); break;
    case Key::scaleMode: if (number) preferences.setScaleMode(*number); break;
    case Key::measurementCopyType: if (number) preferences.setMeasurementCopyType(*number); break;
    case Key::screenshotExpiration: if (number) preferences.setScreenshotExpiration(*number); break;
    case Key::placedGuideColor: if (color) preferences.setPlacedGuideColor(*color); break;
    case Key::activeGuideColor: if (color) preferences.setActiveGuideColor(*color); break;
    case Key::previewGrappleColor: if (color) preferences.setPreviewGrappleColor(*color); break;
    case Key::placedGrappleColor: if (color) preferences.setPlacedGrappleColor(*color); break;
    case Key::activeGrappleColor: if (color) preferences.setActiveGrappleColor(*color); break;
    case Key::placedRectangleFillColor: if (color) preferences.setPlacedRectangleFillColor(*color); break;
    case Key::placedRectangleBorderColor: if (color) preferences.setPlacedRectangleBorderColor(*color); break;
    default: break;
    }
}

} // namespace

PreferenceControls::PreferenceControls(Preferences& preferences, QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
{
}

PreferenceControls::~PreferenceControls() = default;

Preferences::Value PreferenceControls::value(Key key) const
{
    return settingValue(m_preferences, key);
}

void PreferenceControls::setValue(Key key, const Preferences::Value& value)
{
    setSetting(m_preferences, key, value);
}

qint64 PreferenceControls::number(Key key) const
{
    const Preferences::Value stored = value(key);
    if (const qint64* number = std::get_if<qint64>(&stored))
        return *number;
    return 0;
}

QCheckBox* PreferenceControls::checkBox(Key key, const QString& title, QWidget* parent)
{
    auto* box = new QCheckBox(title, parent);
    connect(box, &QCheckBox::clicked, this, [this, key](bool checked) { setValue(key, qint64(checked)); });
    addRefresher([this, box, key] { box->setChecked(number(key) != 0); });
    return box;
}

QComboBox* PreferenceControls::popUp(Key key, const QList<Choice>& choices, QWidget* parent, std::optional<qint64> fallback)
{
    auto* popUp = new QComboBox(parent);
    for (const Choice& choice : choices)
        popUp->addItem(choice.title, choice.value);
    connect(popUp, &QComboBox::activated, this, [this, popUp, key](int index) {
        setValue(key, popUp->itemData(index).toLongLong());
    });
    addRefresher([this, popUp, key, fallback] {
        int index = popUp->findData(number(key));
        if (index < 0 && fallback)
            index = popUp->findData(*fallback);
        popUp->setCurrentIndex(index);
    });
    return popUp;
}

QList<QAbstractButton*> PreferenceControls::radioButtons(Key key, const QList<Choice>& choices, QWidget* parent)
{
    auto* group = new QButtonGroup(parent);
    QList<QAbstractButton*> buttons;
    for (const Choice& choice : choices) {
        auto* button = new BlackButton(BlackButton::Type::Radio, choice.title, parent);
        group->addButton(button);
        connect(button, &QAbstractButton::clicked, this, [this, key, value = choice.value] { setValue(key, value); });
        buttons.append(button);
    }
    addRefresher([this, buttons, choices, group, key] {
        const qint64 current = number(key);
        // Nothing is selected for a value without a button.
        group->setExclusive(false);
        for (int index = 0; index < buttons.size(); ++index)
            buttons[index]->setChecked(choices[index].value == current);
        group->setExclusive(true);
    });
    return buttons;
}

QLineEdit* PreferenceControls::textField(Key key, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    connect(field, &QLineEdit::textEdited, this, [this, key](const QString& text) { setValue(key, text); });
    addRefresher([this, field, key] {
        const Preferences::Value stored = value(key);
        const QString* text = std::get_if<QString>(&stored);
        const QString shown = text ? *text : QString();
        // Setting the same text again would move the insertion point.
        if (field->text() != shown)
            field->setText(shown);
    });
    return field;
}

ColorWell* PreferenceControls::colorWell(Key key, const QString& title, QWidget* parent)
{
    auto* well = new ColorWell(title, parent);
    connect(well, &ColorWell::colorChosen, this, [this, key](const QColor& color) { setValue(key, color); });
    addRefresher([this, well, key] {
        const Preferences::Value stored = value(key);
        const QColor* color = std::get_if<QColor>(&stored);
        well->setColor(color ? *color : QColor());
    });
    return well;
}

void PreferenceControls::addRefresher(std::function<void()> refresher)
{
    refresher();
    m_refreshers.push_back(std::move(refresher));
}

void PreferenceControls::refresh()
{
    for (const std::function<void()>& refresher : m_refreshers)
        refresher();
}

} // namespace tarvel
