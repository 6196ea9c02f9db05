/*
 * Places a row of controls on a common bottom line and works out the size the bar needs for them.
 * layoutRow() stores the insets and the menu button's state, measures the controls and places
 * them; later layouts run layoutSubviews() alone with the stored values. The natural size is
 * measured only in layoutRow(), so call it again after a control changes its size.
 */
#include "window/CanvasTopBarView.h"

#include <cmath>

namespace tarvel {

CanvasTopBarView::CanvasTopBarView(QWidget* toolPicker, QWidget* inspectorContainer, QWidget* scalePicker,
    QWidget* menuButton, QWidget* parent)
    : LayerView(parent)
    , m_toolPicker(toolPicker)
    , m_inspectorContainer(inspectorContainer)
    , m_scalePicker(scalePicker)
    , m_menuButton(menuButton)
{
    setFocusPolicy(Qt::NoFocus);
    for (QWidget* view : { toolPicker, inspectorContainer, scalePicker, menuButton }) {
        if (view)
            view->setParent(this);
    }
    // Gives the bar a valid natural size and minimum height before the first outside call, with
    // the default insets and the menu button hidden.
    layoutRow(m_insets, false);
}

CanvasTopBarView::~CanvasTopBarView() = default;

void CanvasTopBarView::layoutRow(const EdgeInsets& insets, bool showsMenuButton)
{
    m_insets = insets;
    m_showsMenuButton = showsMenuButton;
    const double toolPickerWidth = m_toolPicker ? m_toolPicker->width() : 0;
    const double toolPickerHeight = m_toolPicker ? m_toolPicker->height() : 0;
    const double inspectorWidth = m_inspectorContainer ? m_inspectorContainer->width() : 0;
    const double scalePickerWidth = m_scalePicker ? m_scalePicker->width() : 0;
    // With left and right insets of 8 and widths of 200, 300 and 100, the width is 8 + 200 + 8 +
    // 300 + 8 + 100 + 8 = 632. The menu button is not counted, and the height follows the tool
    // picker alone.
    m_naturalSize = QSizeF(insets.left + toolPickerWidth + spacing + inspectorWidth + spacing + scalePickerWidth + insets.right,
        insets.bottom + toolPickerHeight + insets.top);
    if (m_menuButton)
        m_menuButton->setVisible(showsMenuButton);
    // Rounded up, so a fractional height does not cut off the row.
    setMinimumHeight(int(std::ceil(m_naturalSize.height())));
    // Called directly, because new insets must move the controls even when the bar keeps its size;
    // updateGeometry() then tells an enclosing layout that sizeHint() may have changed.
    layoutSubviews();
    updateGeometry();
}

QSize CanvasTopBarView::sizeHint() const
{
    return QSize(int(std::ceil(m_naturalSize.width())), int(std::ceil(m_naturalSize.height())));
}

void CanvasTopBarView::layoutSubviews()
{
    LayerView::layoutSubviews();
    // The row sits on the bar's bottom inset: the controls' bottoms line up
    // (y down here, so each is placed by its height).
    const double rowBottom = height() - m_insets.bottom;
    double x = m_insets.left;
    for (QWidget* view : { m_toolPicker.data(), m_inspectorContainer.data(), m_scalePicker.data() }) {
        if (!view)
            continue;
        // In a bar 40 high with a bottom inset of 6 the row's bottom is 34, so a control 24 high
        // goes to y = 10.
        view->move(int(std::round(x)), int(std::round(rowBottom - view->height())));
        x += view->width() + spacing;
    }
    // Placed from the right inset and centred on the tool picker's height: with the row's bottom
    // at 34, a picker of 24 and a button of 20, y is 34 - 24 + 2 = 12. Without a picker the button
    // stands on the row's bottom.
    if (m_menuButton && m_showsMenuButton) {
        const QSize size = m_menuButton->sizeHint();
        m_menuButton->setGeometry(int(std::round(width() - m_insets.right - size.width())),
            int(std::round(rowBottom - (m_toolPicker ? m_toolPicker->height() : size.height())
                + ((m_toolPicker ? m_toolPicker->height() : size.height()) - size.height()) / 2.0)),
            size.width(), size.height());
    }
}

} // namespace tarvel
