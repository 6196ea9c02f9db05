#pragma once

#include "settings/Preferences.h"

#include <QList>
#include <QByteArray>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QWidget;

namespace tarvel {

class ColorWell;

// Makes the preferences window's ordinary controls, each bound to one
// setting: what the user does in it changes the setting at once, and
// refresh() shows every setting as it stands, so that changes made elsewhere
// (the canvas window's scale keys, another copy of the settings) show too.
//
// Only what the user does writes a setting; refreshing writes nothing.
class PreferenceControls final : public QObject {
    Q_OBJECT

public:
    using Key = Preferences::Key;

    // The titles shown for a setting's named values, by name; a value
    // without a title shows its name.
    using ChoiceTitles = QList<QPair<QByteArray, QString>>;

    explicit PreferenceControls(Preferences& preferences, QObject* parent = nullptr);
    ~PreferenceControls() override;

    Preferences& preferences() const { return m_preferences; }

    // A check box for a setting of the Boolean kind.
    QCheckBox* checkBox(Key key, const QString& title, QWidget* parent);
    // A pop-up of a number setting's named values, in the order the
    // settings declare them. A stored value without a name selects the
    // fallback value (the one it acts as), or nothing when there is none.
    QComboBox* popUp(Key key, const ChoiceTitles& titles, QWidget* parent, std::optional<qint64> fallback = {});
    // The same as radio buttons, one per named value.
    QList<QAbstractButton*> radioButtons(Key key, const ChoiceTitles& titles, QWidget* parent,
        std::optional<qint64> fallback = {});
    // A text field for a string setting; every edit is stored.
    QLineEdit* textField(Key key, QWidget* parent);
    // A colour well for a colour setting; its dialog offers the alpha channel.
    ColorWell* colorWell(Key key, const QString& title, QWidget* parent);

    // Makes each row's label the buddy of the row's field, so that the
    // label's mnemonic and a click on it reach the control.
    static void setLabelBuddies(QFormLayout* form);

    // For controls made elsewhere: run at every refresh.
    void addRefresher(std::function<void()> refresher);

    // Shows every setting in its controls.
    void refresh();

    // The setting's value as the settings hold it, and a change made by the
    // user (announced and saved).
    Preferences::Value value(Key key) const;
    void setValue(Key key, const Preferences::Value& value);
    qint64 number(Key key) const;

private:
    Preferences& m_preferences;
    std::vector<std::function<void()>> m_refreshers;
};

} // namespace tarvel
