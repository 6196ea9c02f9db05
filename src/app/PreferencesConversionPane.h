#pragma once

#include <QList>
#include <QSize>
#include <QSizeF>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvel {

class ColorWell;
class PreferenceControls;

// How measurements are shown and copied, and the colours of what is drawn
// on the canvas: the scale mode with the custom multiplier, the multiplier
// that turns pixels into millimetres on the screen under the window, the
// copy format, the seven colours and "Restore Default Colors".
class PreferencesConversionPane final : public QWidget {
    Q_OBJECT

public:
    PreferencesConversionPane(PreferenceControls& controls, QWidget* parent = nullptr);
    ~PreferencesConversionPane() override;

    // Millimetres per device pixel of a screen of that physical size (in
    // millimetres) and size in device pixels; none when either is unknown (0).
    static std::optional<double> millimetresPerDevicePixel(QSizeF physicalSize, QSize devicePixelSize);
    // "1 px = 0.2646 mm".
    static QString unitText(double millimetresPerPixel);
    // The multiplier's text as stored: six significant digits, "." as the
    // decimal separator, which every locale reads.
    static QString multiplierText(double millimetresPerPixel);

    // The screen the window is on; the physical-size action works from it.
    void setScreenSize(QSizeF physicalSize, QSize devicePixelSize);
    // Sets the custom multiplier to the screen's millimetres per device pixel
    // and the scale mode to the custom multiplier.
    void useScreenPhysicalSize();

    QList<QAbstractButton*> scaleModeButtons() const { return m_scaleModeButtons; }
    QLineEdit* customScaleMultiplierField() const { return m_customScaleMultiplierField; }
    QLabel* multiplierProblemLabel() const { return m_multiplierProblemLabel; }
    QPushButton* physicalSizeButton() const { return m_physicalSizeButton; }
    QLabel* physicalSizeUnitLabel() const { return m_physicalSizeUnitLabel; }
    QComboBox* copyFormatPopUp() const { return m_copyFormatPopUp; }
    QList<ColorWell*> colorWells() const { return m_colorWells; }
    QPushButton* restoreDefaultColorsButton() const { return m_restoreDefaultColorsButton; }

signals:
    void restoreDefaultColorsClicked();

private:
    void _updateMultiplierProblem();

    PreferenceControls& m_controls;
    QList<QAbstractButton*> m_scaleModeButtons;
    QLineEdit* m_customScaleMultiplierField = nullptr;
    QLabel* m_multiplierProblemLabel = nullptr;
    QPushButton* m_physicalSizeButton = nullptr;
    QLabel* m_physicalSizeUnitLabel = nullptr;
    QComboBox* m_copyFormatPopUp = nullptr;
    QList<ColorWell*> m_colorWells;
    QPushButton* m_restoreDefaultColorsButton = nullptr;
    std::optional<double> m_millimetresPerPixel;
};

} // namespace tarvel
