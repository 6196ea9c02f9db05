#pragma once

#include "canvasview/EdgeInsets.h"
#include "canvasview/LayerView.h"

#include <QPointer>

namespace tarvel {

// The canvas window's top bar: the tool picker, the inspector container
// (the selected tool's options) and the scale picker in one row, spaced 8
// points apart within the bar's insets, and in overlay mode the menu button
// at its right end. The bar keeps its height and widens with its superview.
class CanvasTopBarView final : public LayerView {
    Q_OBJECT

public:
    static constexpr double spacing = 8;
    static EdgeInsets overlayInsets() { return EdgeInsets { 9, 8, 6, 8 }; }
    static EdgeInsets windowedInsets() { return EdgeInsets { 9, 0, 6, 0 }; }

    CanvasTopBarView(QWidget* toolPicker, QWidget* inspectorContainer, QWidget* scalePicker, QWidget* menuButton,
        QWidget* parent = nullptr);
    ~CanvasTopBarView() override;

    // Places the row for the insets and takes the row's natural size
    // (left + pickers and inspector with the spacing + right by bottom +
    // tool picker height + top); the menu button shows only when asked.
    void layoutRow(const EdgeInsets& insets, bool showsMenuButton);
    EdgeInsets insets() const { return m_insets; }
    QSizeF naturalSize() const { return m_naturalSize; }

    QSize sizeHint() const override;

protected:
    void layoutSubviews() override;

private:
    QPointer<QWidget> m_toolPicker;
    QPointer<QWidget> m_inspectorContainer;
    QPointer<QWidget> m_scalePicker;
    QPointer<QWidget> m_menuButton;
    EdgeInsets m_insets = windowedInsets();
    QSizeF m_naturalSize;
    bool m_showsMenuButton = false;
};

} // namespace tarvel
