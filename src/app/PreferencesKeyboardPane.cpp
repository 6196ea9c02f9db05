/*
 * Lays out the pane as a form of three rows above a band of fixed height that holds the quit check
 * box. The pop-up and the check box are made by PreferenceControls for their preference keys,
 * while the two shortcut recorders are only created here: the window's controller gives them their
 * values and reads them back.
 */
#include "app/PreferencesKeyboardPane.h"

#include "app/PreferenceControls.h"
#include "system/ShortcutView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarvel {

namespace {

using Key = Preferences::Key;

} // namespace

PreferencesKeyboardPane::PreferencesKeyboardPane(PreferenceControls& controls, QWidget* parent)
    : QWidget(parent)
{
    // No margins and no spacing, so the band ends flush with the pane's lower edge. The controller
    // cuts the band off by taking exactly bottomBandHeight from the pane's height, and a margin
    // here would leave part of it in view.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new QWidget(this);
    auto* form = new QFormLayout(top);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->setContentsMargins(24, 20, 24, 12);
    form->setVerticalSpacing(10);

    m_captureSelectionShortcutView = new ShortcutView(top);
    m_captureSelectionShortcutView->setAccessibleName(tr("Capture shortcut"));
    m_captureSelectionShortcutView->setMinimumWidth(190);
    form->addRow(tr("Capture an area of the screen:"), m_captureSelectionShortcutView);

    m_showScreenshotsShortcutView = new ShortcutView(top);
    m_showScreenshotsShortcutView->setAccessibleName(tr("Show screenshots shortcut"));
    m_showScreenshotsShortcutView->setMinimumWidth(190);
    form->addRow(tr("Show or hide the screenshots:"), m_showScreenshotsShortcutView);

    m_closeKeyPopUp = controls.popUp(Key::closeScreenshotsKey,
        {
            { "closeCommand", tr("Ctrl+W") },
            { "escape", tr("Escape") },
            { "closeCommandAndEscape", tr("Ctrl+W or Escape") },
        },
        top);
    form->addRow(tr("Close the screenshots with:"), m_closeKeyPopUp);

    PreferenceControls::setLabelBuddies(form);
    column->addWidget(top);

    m_bottomBand = new QWidget(this);
    m_bottomBand->setFixedHeight(bottomBandHeight);
    auto* band = new QHBoxLayout(m_bottomBand);
    band->setContentsMargins(24, 0, 24, 10);
    // A child of the band, so hiding the band also hides the check box and takes it out of the Tab
    // order.
    m_allowsQuitButton = controls.checkBox(Key::allowsQuit, tr("Ctrl+Q quits Tarvel while it is in the task bar"), m_bottomBand);
    band->addWidget(m_allowsQuitButton);
    band->addStretch();
    column->addWidget(m_bottomBand);
}

PreferencesKeyboardPane::~PreferencesKeyboardPane() = default;

} // namespace tarvel
