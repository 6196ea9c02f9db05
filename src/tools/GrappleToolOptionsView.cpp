/*
 * Shows two radio buttons and a help button for a GrappleTool and keeps them in step with it.
 * Clicks go to the tool through setVertical, and the tool's verticalChanged comes back to
 * _updateFromTool, which sets the checked states. The children have no layout object, so
 * resizeEvent places them by hand.
 */
#include "tools/GrappleToolOptionsView.h"

#include "controls/BlackButton.h"
#include "controls/ControlImages.h"
#include "controls/ImageButton.h"
#include "tools/GrappleTool.h"

namespace tarvel {

namespace {

constexpr int verticalWidth = 80;
constexpr int horizontalWidth = 96;
constexpr int helpSize = 22;
constexpr int gap = 8;

} // namespace

GrappleToolOptionsView::GrappleToolOptionsView(GrappleTool* grappleTool, QWidget* parent)
    : QWidget(parent)
    , m_grappleTool(grappleTool)
{
    setFocusPolicy(Qt::NoFocus);
    m_verticalButton = new BlackButton(BlackButton::Type::Radio, tr("Vertical"), this);
    m_horizontalButton = new BlackButton(BlackButton::Type::Radio, tr("Horizontal"), this);
    m_verticalButton->setToolTip(tr("Measure up and down (hold Alt for across)"));
    m_horizontalButton->setToolTip(tr("Measure across (hold Alt for up and down)"));
    m_helpButton = new ImageButton(ControlImages::imageNamed(QStringLiteral("HelpButtonNormal")),
        ControlImages::imageNamed(QStringLiteral("HelpButtonPressed")), this);
    m_helpButton->setToolTip(tr("How the grapple works"));
    for (QWidget* control : { static_cast<QWidget*>(m_verticalButton), static_cast<QWidget*>(m_horizontalButton),
             static_cast<QWidget*>(m_helpButton) })
        control->setFocusPolicy(Qt::NoFocus);

    // The tool is the context object of both click connections, so Qt drops them when the tool is
    // destroyed and the lambdas never run with a null m_grappleTool.
    if (m_grappleTool) {
        connect(m_verticalButton, &QAbstractButton::clicked, m_grappleTool, [this] { m_grappleTool->setVertical(true); });
        connect(m_horizontalButton, &QAbstractButton::clicked, m_grappleTool, [this] { m_grappleTool->setVertical(false); });
        connect(m_grappleTool, &GrappleTool::verticalChanged, this, &GrappleToolOptionsView::_updateFromTool);
    }
    connect(m_helpButton, &QAbstractButton::clicked, this, [this] { emit helpRequested(m_helpButton); });
    _updateFromTool();
}

GrappleToolOptionsView::~GrappleToolOptionsView() = default;

void GrappleToolOptionsView::resizeEvent(QResizeEvent*)
{
    const int radioHeight = m_verticalButton->sizeHint().height();
    const int radioY = (height() - radioHeight) / 2;
    m_verticalButton->setGeometry(0, radioY, verticalWidth, radioHeight);
    m_horizontalButton->setGeometry(verticalWidth, radioY, horizontalWidth, radioHeight);
    // At a height of 40 the help button lands at x = 80 + 96 + 8 = 184 and y = (40 - 22) / 2 = 9.
    m_helpButton->setGeometry(verticalWidth + horizontalWidth + gap, (height() - helpSize) / 2, helpSize, helpSize);
}

void GrappleToolOptionsView::_updateFromTool()
{
    // Without a tool, vertical shows as chosen. setChecked does not emit clicked, so the update
    // cannot loop back into setVertical.
    const bool vertical = !m_grappleTool || m_grappleTool->isVertical();
    m_verticalButton->setChecked(vertical);
    m_horizontalButton->setChecked(!vertical);
}

} // namespace tarvel
