/*
 * Lays out the pane for measurement scale, copy format and overlay colours. Most controls come
 * from PreferenceControls and read and write their settings themselves; this class arranges them
 * and handles what depends on two settings or on the screen. setScreenSize keeps the screen's
 * millimetres per pixel, and useScreenPhysicalSize later stores that figure as the custom
 * multiplier. The warning under the multiplier field is updated by a refresher, so it changes
 * whenever the controls are refreshed.
 */
#include "app/PreferencesConversionPane.h"

#include "app/ColorWell.h"
#include "app/PreferenceControls.h"
#include "settings/MeasurementText.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvel {

namespace {

using Key = Preferences::Key;

// What a value without a name acts as: an unknown scale mode measures in
// pixels, an unknown copy type copies with a space.
constexpr qint64 PixelsScaleMode = 1;
constexpr qint64 SpaceCopyType = 0;
// The constructor finds the custom multiplier's button by this value, so it has to match the one
// declared for that choice.
constexpr qint64 CustomMultiplierScaleMode = 0;

} // namespace

PreferencesConversionPane::PreferencesConversionPane(PreferenceControls& controls, QWidget* parent)
    : QWidget(parent)
    , m_controls(controls)
{
    auto* form = new QFormLayout(this);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignTop);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->setContentsMargins(24, 20, 24, 20);
    form->setVerticalSpacing(12);

    auto* scale = new QWidget(this);
    auto* scaleColumn = new QVBoxLayout(scale);
    scaleColumn->setContentsMargins(0, 0, 0, 0);
    scaleColumn->setSpacing(4);
    // Titles are matched by name, so their order here has no effect; the buttons follow the order
    // in which the settings declare the choices.
    m_scaleModeButtons = controls.radioButtons(Key::scaleMode,
        {
            { "pixels", tr("Pixels (1x)") },
            { "halves", tr("Halves (1/2)") },
            { "thirds", tr("Thirds (1/3)") },
            { "customMultiplier", tr("Pixels times:") },
        },
        scale, PixelsScaleMode);
    // The custom multiplier's button has the multiplier field beside it.
    auto* customRow = new QHBoxLayout;
    // radioButtons returns one button per declared choice in the same order, so one index serves
    // both lists. The custom row joins the column only after the loop, which puts its button below
    // the others wherever it is declared.
    const auto scaleChoices = Preferences::declaration(Key::scaleMode).choices;
    for (std::size_t index = 0; index < scaleChoices.size(); ++index) {
        if (scaleChoices[index].value == CustomMultiplierScaleMode)
            customRow->addWidget(m_scaleModeButtons[qsizetype(index)]);
        else
            scaleColumn->addWidget(m_scaleModeButtons[qsizetype(index)]);
    }
    m_customScaleMultiplierField = controls.textField(Key::customScaleMultiplier, scale);
    m_customScaleMultiplierField->setPlaceholderText(tr("e.g. 0.5"));
    m_customScaleMultiplierField->setAccessibleName(tr("Custom multiplier"));
    m_customScaleMultiplierField->setFixedWidth(100);
    customRow->addWidget(m_customScaleMultiplierField);
    customRow->addStretch();
    scaleColumn->addLayout(customRow);
    m_multiplierProblemLabel = new QLabel(scale);
    m_multiplierProblemLabel->setStyleSheet(QStringLiteral("color: #FF8A80;"));
    // The line is kept while empty, so that the pane does not change height.
    m_multiplierProblemLabel->setMinimumHeight(m_multiplierProblemLabel->fontMetrics().height());
    scaleColumn->addWidget(m_multiplierProblemLabel);
    // addRefresher calls the function immediately, so the label has to exist by this point.
    controls.addRefresher([this] { _updateMultiplierProblem(); });

    auto* physicalRow = new QHBoxLayout;
    m_physicalSizeButton = new QPushButton(tr("Use this screen's physical size"), scale);
    m_physicalSizeUnitLabel = new QLabel(scale);
    physicalRow->addWidget(m_physicalSizeButton);
    physicalRow->addWidget(m_physicalSizeUnitLabel);
    physicalRow->addStretch();
    scaleColumn->addLayout(physicalRow);
    connect(m_physicalSizeButton, &QPushButton::clicked, this, &PreferencesConversionPane::useScreenPhysicalSize);
    // With empty sizes the button starts disabled and the unit label blank until a real screen
    // size is given. Both widgets must already be made.
    setScreenSize({}, {});
    form->addRow(tr("Measure in:"), scale);

    m_copyFormatPopUp = controls.popUp(Key::measurementCopyType,
        {
            { "commaSeparated", QStringLiteral("120, 45") },
            { "xSeparated", QStringLiteral("120 x 45") },
            { "spaceSeparated", QStringLiteral("120 45") },
        },
        this, SpaceCopyType);
    form->addRow(tr("Copy sizes as:"), m_copyFormatPopUp);

    auto* colors = new QWidget(this);
    auto* colorGrid = new QGridLayout(colors);
    colorGrid->setContentsMargins(0, 0, 0, 0);
    colorGrid->setHorizontalSpacing(8);
    colorGrid->setVerticalSpacing(6);
    const struct {
        Key key;
        QString title;
    } colorSettings[] = {
        { Key::placedGuideColor, tr("Guides") },
        { Key::activeGuideColor, tr("Guide being dragged") },
        { Key::previewGrappleColor, tr("Grapple preview") },
        { Key::placedGrappleColor, tr("Lines") },
        { Key::activeGrappleColor, tr("Line being dragged") },
        { Key::placedRectangleFillColor, tr("Rectangle fill") },
        { Key::placedRectangleBorderColor, tr("Rectangle border") },
    };
    int index = 0;
    for (const auto& setting : colorSettings) {
        ColorWell* well = controls.colorWell(setting.key, setting.title, colors);
        auto* label = new QLabel(setting.title, colors);
        label->setBuddy(well);
        // Each setting takes two columns, a well and its label, with two settings to a row. Index
        // 3 gives row 1 and column 2, with the label in column 3; the last, index 6, gives row 3
        // and column 0.
        const int row = index / 2;
        const int column = (index % 2) * 2;
        colorGrid->addWidget(well, row, column);
        colorGrid->addWidget(label, row, column + 1);
        m_colorWells.append(well);
        ++index;
    }
    m_restoreDefaultColorsButton = new QPushButton(tr("Restore Default Colors"), colors);
    connect(m_restoreDefaultColorsButton, &QPushButton::clicked, this, &PreferencesConversionPane::restoreDefaultColorsClicked);
    // Rounding up finds the first free row for an odd count as well: index is 7 here, so the
    // button goes in row 4, below rows 0 to 3, across all four columns.
    colorGrid->addWidget(m_restoreDefaultColorsButton, (index + 1) / 2, 0, 1, 4, Qt::AlignLeft);
    form->addRow(tr("Colors:"), colors);

    // This makes the plain container widget the buddy of the scale label, so the first radio
    // button is set afterwards; in the other order it would be overwritten. Row 0 is the scale row
    // because it was added first.
    PreferenceControls::setLabelBuddies(form);
    if (auto* scaleLabel = qobject_cast<QLabel*>(form->itemAt(0, QFormLayout::LabelRole)->widget()))
        scaleLabel->setBuddy(m_scaleModeButtons.first());
}

PreferencesConversionPane::~PreferencesConversionPane() = default;

std::optional<double> PreferencesConversionPane::millimetresPerDevicePixel(QSizeF physicalSize, QSize devicePixelSize)
{
    // Written as a negated comparison so that a NaN width is refused too; a test for <= 0 would
    // let it through.
    if (!(physicalSize.width() > 0) || devicePixelSize.width() <= 0)
        return std::nullopt;
    // Only the widths count: 600 mm across 3000 device pixels gives 0.2 mm per pixel.
    return physicalSize.width() / devicePixelSize.width();
}

QString PreferencesConversionPane::unitText(double millimetresPerPixel)
{
    // Four fixed decimals, so 0.2 reads as "1 px = 0.2000 mm".
    return tr("1 px = %1 mm").arg(QString::number(millimetresPerPixel, 'f', 4));
}

QString PreferencesConversionPane::multiplierText(double millimetresPerPixel)
{
    // Up to six significant digits without trailing zeros: 0.2 stays "0.2" and 0.23333333 becomes
    // "0.233333". QString::number writes a decimal point in every locale, so the stored text does
    // not vary with the user's language.
    return QString::number(millimetresPerPixel, 'g', 6);
}

void PreferencesConversionPane::setScreenSize(QSizeF physicalSize, QSize devicePixelSize)
{
    // The button's state, the unit text and a later click all use this one stored result, so they
    // agree.
    m_millimetresPerPixel = millimetresPerDevicePixel(physicalSize, devicePixelSize);
    m_physicalSizeButton->setEnabled(m_millimetresPerPixel.has_value());
    if (m_millimetresPerPixel) {
        m_physicalSizeButton->setToolTip(tr("Shows measurements in millimetres on this screen"));
        m_physicalSizeUnitLabel->setText(unitText(*m_millimetresPerPixel));
    } else {
        m_physicalSizeButton->setToolTip(tr("This screen does not report its physical size"));
        m_physicalSizeUnitLabel->setText(QString());
    }
}

void PreferencesConversionPane::useScreenPhysicalSize()
{
    // Covers a call that does not come from the button, which is disabled in this state.
    if (!m_millimetresPerPixel)
        return;
    // The multiplier is stored before the mode, so that whoever hears of the mode change already
    // finds the new figure; the other way round, the old multiplier would apply for a moment.
    m_controls.setValue(Key::customScaleMultiplier, multiplierText(*m_millimetresPerPixel));
    m_controls.setValue(Key::scaleMode, CustomMultiplierScaleMode);
}

void PreferencesConversionPane::_updateMultiplierProblem()
{
    const Preferences::Value stored = m_controls.value(Key::customScaleMultiplier);
    const QString* text = std::get_if<QString>(&stored);
    const bool usesMultiplier = m_controls.number(Key::scaleMode) == CustomMultiplierScaleMode;
    // Blank text is left out here because it is a problem only while the multiplier is in use,
    // which the next condition tests separately.
    const bool isUnusable = text && !text->trimmed().isEmpty() && ScaleMultiplierValue(*text) == 0;
    // For text that ScaleMultiplierValue turns into 0, custom mode shows the first message and any
    // other mode the second, which quotes the text. Blank text shows the first message in custom
    // mode and nothing otherwise.
    if (usesMultiplier && (isUnusable || !text || text->trimmed().isEmpty()))
        m_multiplierProblemLabel->setText(tr("Type a number other than 0; until then lengths show in pixels."));
    else if (isUnusable)
        m_multiplierProblemLabel->setText(tr("\"%1\" is not a number.").arg(*text));
    else
        m_multiplierProblemLabel->setText(QString());
}

} // namespace tarvel
