/*
 * Shows the zoom direction as two radio buttons and the magnification as a slider with a text
 * beside it, and keeps them in step with the tool and the manager. User input goes to those two
 * objects, and their change signals bring the new state back to the controls. Either object may be
 * null, in which case its connections are not made. The children are placed by hand on every
 * resize.
 */
#include "tools/ZoomToolOptionsView.h"

#include "style/DarkStyle.h"
#include "controls/BlackButton.h"
#include "controls/BlackSlider.h"
#include "tools/MagnificationManager.h"
#include "tools/ZoomTool.h"

#include <QLabel>
#include <QSignalBlocker>

namespace tarvel {

namespace {

constexpr int radioWidth = 56;
constexpr int gap = 8;
constexpr int percentageWidth = 52;

} // namespace

ZoomToolOptionsView::ZoomToolOptionsView(ZoomTool* zoomTool, MagnificationManager* magnificationManager, QWidget* parent)
    : QWidget(parent)
    , m_zoomTool(zoomTool)
    , m_magnificationManager(magnificationManager)
{
    setFocusPolicy(Qt::NoFocus);
    m_zoomInButton = new BlackButton(BlackButton::Type::Radio, tr("In"), this);
    m_zoomOutButton = new BlackButton(BlackButton::Type::Radio, tr("Out"), this);
    m_zoomInButton->setToolTip(tr("A click zooms in (Alt: out)"));
    m_zoomOutButton->setToolTip(tr("A click zooms out (Alt: in)"));
    m_slider = new BlackSlider(Qt::Horizontal, this);
    m_slider->setToolTip(tr("Magnification"));
    m_percentage = new QLabel(this);
    m_percentage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A style sheet of its own: the toolbar that holds the bar in windowed
    // mode styles its contents, which would override a palette.
    m_percentage->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(ColorWithRGB(0xE0E0E0).name()));
    for (QWidget* control : { static_cast<QWidget*>(m_zoomInButton), static_cast<QWidget*>(m_zoomOutButton),
             static_cast<QWidget*>(m_slider) })
        control->setFocusPolicy(Qt::NoFocus);

    if (m_zoomTool) {
        // The tool is the connection's context, so the connection ends with the tool. clicked
        // comes from the user, not from setChecked(), so _updateFromTool() doesn't write back to
        // the tool.
        connect(m_zoomInButton, &QAbstractButton::clicked, m_zoomTool, [this] { m_zoomTool->setZoomsIn(true); });
        connect(m_zoomOutButton, &QAbstractButton::clicked, m_zoomTool, [this] { m_zoomTool->setZoomsIn(false); });
        connect(m_zoomTool, &ZoomTool::zoomsInChanged, this, &ZoomToolOptionsView::_updateFromTool);
    }
    if (m_magnificationManager) {
        // Positions count from 0, so 10 tick marks give the range 0 to 9. The range is set before
        // connecting, so that adjusting it cannot change the magnification.
        m_slider->setRange(0, m_magnificationManager->numberOfMagnificationTickMarks() - 1);
        connect(m_slider, &QAbstractSlider::valueChanged, m_magnificationManager,
            [this](int position) { m_magnificationManager->setTickMarkPosition(position); });
        connect(m_magnificationManager, &MagnificationManager::magnificationChanged, this,
            &ZoomToolOptionsView::_updateFromManager);
    }
    // The signals report later changes only, so the first state is fetched here.
    _updateFromTool();
    _updateFromManager();
}

ZoomToolOptionsView::~ZoomToolOptionsView() = default;

void ZoomToolOptionsView::resizeEvent(QResizeEvent*)
{
    _layout();
}

void ZoomToolOptionsView::_layout()
{
    const int h = height();
    const int radioHeight = m_zoomInButton->sizeHint().height();
    const int radioY = (h - radioHeight) / 2;
    m_zoomInButton->setGeometry(0, radioY, radioWidth, radioHeight);
    m_zoomOutButton->setGeometry(radioWidth, radioY, radioWidth, radioHeight);
    const int sliderX = 2 * radioWidth + gap;
    // At width 400 the slider starts at 2 * 56 + 8 = 120 and gets 400 - 120 - 8 - 52 = 220, with
    // the label from 348 to 400. Below a width of 220 the slider stays at 40 and the label extends
    // past the right edge.
    const int sliderWidth = std::max(40, width() - sliderX - gap - percentageWidth);
    const int sliderHeight = m_slider->sizeHint().height();
    m_slider->setGeometry(sliderX, (h - sliderHeight) / 2, sliderWidth, sliderHeight);
    m_percentage->setGeometry(sliderX + sliderWidth + gap, 0, percentageWidth, h);
}

void ZoomToolOptionsView::_updateFromTool()
{
    // Without a tool, "In" is shown as checked.
    const bool zoomsIn = !m_zoomTool || m_zoomTool->zoomsIn();
    m_zoomInButton->setChecked(zoomsIn);
    m_zoomOutButton->setChecked(!zoomsIn);
}

void ZoomToolOptionsView::_updateFromManager()
{
    if (!m_magnificationManager)
        return;
    // Without the blocker, setValue() would emit valueChanged and send the position back to the
    // manager while it is still announcing its own change.
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(m_magnificationManager->tickMarkPosition());
    m_percentage->setText(m_magnificationManager->stringValue());
}

} // namespace tarvel
