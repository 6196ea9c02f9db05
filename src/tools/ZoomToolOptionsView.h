#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;

namespace tarvel {

class BlackButton;
class BlackSlider;
class MagnificationManager;
class ZoomTool;

// The zoom tool's options in the top bar: whether a click zooms in or out,
// and the magnification as a slider over the slider levels with its
// percentage beside it.
class ZoomToolOptionsView final : public QWidget {
    Q_OBJECT

public:
    ZoomToolOptionsView(ZoomTool* zoomTool, MagnificationManager* magnificationManager, QWidget* parent = nullptr);
    ~ZoomToolOptionsView() override;

    BlackButton* zoomInButton() const { return m_zoomInButton; }
    BlackButton* zoomOutButton() const { return m_zoomOutButton; }
    BlackSlider* slider() const { return m_slider; }
    QLabel* percentageLabel() const { return m_percentage; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _layout();
    void _updateFromTool();
    void _updateFromManager();

    QPointer<ZoomTool> m_zoomTool;
    QPointer<MagnificationManager> m_magnificationManager;
    BlackButton* m_zoomInButton = nullptr;
    BlackButton* m_zoomOutButton = nullptr;
    BlackSlider* m_slider = nullptr;
    QLabel* m_percentage = nullptr;
};

} // namespace tarvel
