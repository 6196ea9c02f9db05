/*
 * Builds widgets that are each tied to one setting in both directions. Every factory method
 * connects a signal of its widget to setValue and registers a refresher, a closure that copies the
 * stored value back into the widget. addRefresher runs the closure at once, so a new control
 * starts with the stored value, and refresh runs them all again in the order they were added. The
 * closures hold plain pointers to the widgets, so the widgets must still exist whenever refresh is
 * called.
 */
#include "app/PreferenceControls.h"

#include "app/ColorWell.h"
#include "controls/BlackButton.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace tarvel {

namespace {

QString titleForChoice(const PreferenceControls::ChoiceTitles& titles, const Preferences::Choice& choice)
{
    for (const auto& [name, title] : titles) {
        if (name == choice.name)
            return title;
    }
    return QString::fromLatin1(choice.name);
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
    return m_preferences.value(key);
}

void PreferenceControls::setValue(Key key, const Preferences::Value& value)
{
    m_preferences.setValue(key, value);
}

// Reads only the integer form of a value; any other form gives 0, which a caller cannot tell from
// a stored 0.
qint64 PreferenceControls::number(Key key) const
{
    const Preferences::Value stored = value(key);
    if (const qint64* number = std::get_if<qint64>(&stored))
        return *number;
    return 0;
}

QCheckBox* PreferenceControls::checkBox(Key key, const QString& title, QWidget* parent)
{
    Q_ASSERT(Preferences::declaration(key).kind == Preferences::Kind::Boolean);
    auto* box = new QCheckBox(title, parent);
    // clicked comes from the user, while setChecked in the refresher emits only toggled, so a
    // refresh does not write back. The state is stored as a qint64 because that is the form
    // number() reads.
    connect(box, &QCheckBox::clicked, this, [this, key](bool checked) { setValue(key, qint64(checked)); });
    addRefresher([this, box, key] { box->setChecked(number(key) != 0); });
    return box;
}

QComboBox* PreferenceControls::popUp(Key key, const ChoiceTitles& titles, QWidget* parent, std::optional<qint64> fallback)
{
    Q_ASSERT(!Preferences::declaration(key).choices.empty());
    auto* popUp = new QComboBox(parent);
    for (const Preferences::Choice& choice : Preferences::declaration(key).choices)
        popUp->addItem(titleForChoice(titles, choice), choice.value);
    // activated is emitted for the user's choice and not for setCurrentIndex. The value is taken
    // from the item's data, since a choice's value need not equal its position.
    connect(popUp, &QComboBox::activated, this, [this, popUp, key](int index) {
        setValue(key, popUp->itemData(index).toLongLong());
    });
    addRefresher([this, popUp, key, fallback] {
        // findData gives -1 for an unknown value, and index -1 clears the selection. With choices
        // 0, 1 and 2, a stored 7 and fallback 0, the item for 0 is shown, but the setting stays 7.
        int index = popUp->findData(number(key));
        if (index < 0 && fallback)
            index = popUp->findData(*fallback);
        popUp->setCurrentIndex(index);
    });
    return popUp;
}

QList<QAbstractButton*> PreferenceControls::radioButtons(Key key, const ChoiceTitles& titles, QWidget* parent,
    std::optional<qint64> fallback)
{
    Q_ASSERT(!Preferences::declaration(key).choices.empty());
    // The group limits exclusivity to these buttons, so another set under the same parent keeps
    // its own selection.
    auto* group = new QButtonGroup(parent);
    QList<QAbstractButton*> buttons;
    QList<qint64> values;
    for (const Preferences::Choice& choice : Preferences::declaration(key).choices) {
        auto* button = new BlackButton(BlackButton::Type::Radio, titleForChoice(titles, choice), parent);
        group->addButton(button);
        // The value is copied into the closure because the loop's reference to the choice does not
        // outlive the loop.
        connect(button, &QAbstractButton::clicked, this, [this, key, value = choice.value] { setValue(key, qint64(value)); });
        buttons.append(button);
        values.append(choice.value);
    }
    // buttons and values run in parallel: the same index means the same choice in both.
    addRefresher([this, buttons, values, group, key, fallback] {
        qint64 current = number(key);
        if (!values.contains(current) && fallback)
            current = *fallback;
        // Nothing is selected for a value without a button.
        group->setExclusive(false);
        // An exclusive group will not let its checked button be unchecked, so exclusivity is off
        // during the loop. With values 0, 1 and 2, a stored 7 and no fallback, every button ends
        // up off.
        for (qsizetype index = 0; index < buttons.size(); ++index)
            buttons[index]->setChecked(values[index] == current);
        group->setExclusive(true);
    });
    return buttons;
}

QLineEdit* PreferenceControls::textField(Key key, QWidget* parent)
{
    Q_ASSERT(Preferences::declaration(key).kind == Preferences::Kind::String);
    auto* field = new QLineEdit(parent);
    connect(field, &QLineEdit::textEdited, this, [this, key](const QString& text) { setValue(key, text); });
    addRefresher([this, field, key] {
        const Preferences::Value stored = value(key);
        // The pointer leads into stored, so the value must be kept in a named local while the text
        // is read.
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
    Q_ASSERT(Preferences::declaration(key).kind == Preferences::Kind::Color);
    auto* well = new ColorWell(title, parent);
    connect(well, &ColorWell::colorChosen, this, [this, key](const QColor& color) { setValue(key, color); });
    addRefresher([this, well, key] {
        const Preferences::Value stored = value(key);
        const QColor* color = std::get_if<QColor>(&stored);
        well->setColor(color ? *color : QColor());
    });
    return well;
}

void PreferenceControls::setLabelBuddies(QFormLayout* form)
{
    for (int row = 0; row < form->rowCount(); ++row) {
        QLayoutItem* labelItem = form->itemAt(row, QFormLayout::LabelRole);
        QLayoutItem* fieldItem = form->itemAt(row, QFormLayout::FieldRole);
        // A row may lack a label or a field, and an item that holds a layout has no widget. Rows
        // without a QLabel are skipped; a label without a field widget gets no buddy.
        if (auto* label = qobject_cast<QLabel*>(labelItem ? labelItem->widget() : nullptr))
            label->setBuddy(fieldItem ? fieldItem->widget() : nullptr);
    }
}

void PreferenceControls::addRefresher(std::function<void()> refresher)
{
    // Called before the move, which would leave the function unusable here.
    refresher();
    m_refreshers.push_back(std::move(refresher));
}

void PreferenceControls::refresh()
{
    for (const std::function<void()>& refresher : m_refreshers)
        refresher();
}

} // namespace tarvel
