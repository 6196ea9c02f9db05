#pragma once

#include "window/WindowResizerKnobDelegate.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

class QWidget;

namespace tarvel {

class BlackSegmentedControl;
class BottomShadowView;
class Canvas;
class CanvasView;
class CaptureUnavailableView;
class CanvasBottomView;
class CanvasTopBarView;
class CanvasWindow;
class CanvasWindowBackdropView;
class CanvasWindowMenu;
class CanvasWindowRootView;
class ContentView;
class ContentViewDelegate;
class GrappleToolOptionsView;
class ImageButton;
class Library;
class LibraryCollectionView;
class MagnificationManager;
class Preferences;
class RulerView;
class RulerViewDelegate;
class ScrollView;
class ShadowView;
class Tool;
class ToolInspectorView;
class Toolbox;
class UserDefaults;
class WindowResizerKnob;
class ZoomToolOptionsView;

// The canvas window as it is assembled: the views of the window description
// (top bar with the tool picker, the inspector, the scale picker and the
// menu button; the canvas scroll view with its rulers; the library strip;
// the resizer knob), which outlive each window, and the window they are put
// in, rebuilt for overlay or windowed mode: the overlay's backdrop, shroud,
// shadow and rounded panel, or the windowed mode's toolbar and menu bar. It
// places the overlay panel, drags its size with the knob, and saves and
// restores the windowed frame. What the window does is the controller's.
class CanvasWindowChrome final : public QObject, public WindowResizerKnobDelegate {
    Q_OBJECT

public:
    // Everything given must outlive the chrome.
    CanvasWindowChrome(Toolbox& toolbox, MagnificationManager& magnificationManager, Preferences& preferences,
        Library& library, UserDefaults& defaults, RulerViewDelegate* rulerDelegate, QObject* parent = nullptr);
    ~CanvasWindowChrome() override;

    // Takes the reusable views out of the window, orders it out and lets it
    // go; a new one of the mode, with the given title, takes its place and
    // keeps its content rectangle.
    CanvasWindow* replaceWindow(bool overlay);
    // Puts the views into the window made last: the overlay's panel views
    // (told of clicks through clickDelegate) or the windowed toolbar and the
    // menus as its menu bar.
    void assembleWindow(CanvasWindowMenu& menu, ContentViewDelegate* clickDelegate);
    bool isOverlay() const { return m_overlay; }

    // The overlay panel's frame in the root view; the shadow follows it and
    // the top bar and the canvas area are laid out in it.
    void setPanelFrame(const QRectF& frame);
    // Only the windowed frame is kept, and only while the window shows.
    void saveWindowFrame();
    void restoreWindowFrame();

    // The tool picker's segment, the selected tool's options in the
    // inspector, and the scale picker's segment for the scale mode.
    void showSelectedTool(int index, const Tool* tool);
    void showScaleMode(qint64 mode);
    // The overlay's picture of the screen behind it, taken while the
    // window is away (none is needed where a compositor blends the shroud).
    void updateBackdrop();
    // Says so over the canvas area when the capture's image cannot be shown;
    // an empty path takes the message away.
    void showCaptureUnavailable(const QString& screenshotPath);
    // The largest magnification of the slider's levels at which the whole
    // canvas fits into the scroll view.
    void fitMagnification(const Canvas* canvas, const CanvasView* canvasView);
    // The grapple tool's help in a pop-up anchored to the widget (without
    // one, the options view's help button or the inspector).
    void showGrappleHelp(QWidget* anchor);
    // The canvas view in the scroll view; null shows an empty area.
    void setCanvasView(QWidget* canvasView);

    CanvasWindow* canvasWindow() const;
    CanvasWindowRootView* rootView() const;
    ContentView* contentView() const;
    ContentView* shroudView() const;
    CanvasWindowBackdropView* backdropView() const;
    ShadowView* shadowView() const;
    CanvasTopBarView* topView() const;
    CanvasBottomView* bottomView() const;
    BlackSegmentedControl* toolPicker() const;
    ToolInspectorView* inspectorContainer() const;
    BlackSegmentedControl* scalePicker() const;
    ImageButton* menuButton() const;
    ScrollView* canvasScrollView() const;
    RulerView* horizontalRuler() const;
    RulerView* verticalRuler() const;
    WindowResizerKnob* resizerKnob() const;
    LibraryCollectionView* libraryCollectionView() const;
    GrappleToolOptionsView* grappleToolView() const;
    ZoomToolOptionsView* zoomToolView() const;

    // WindowResizerKnobDelegate.
    void windowResizerKnobWillStartDrag(WindowResizerKnob* knob) override;
    void windowResizerKnobDidDrag(WindowResizerKnob* knob, double deltaX, double deltaY) override;
    void windowResizerKnobWillEndDrag(WindowResizerKnob* knob) override;

private:
    void _buildViews(RulerViewDelegate* rulerDelegate);
    void _detachReusableViews();
    void _layoutPanelContents();

    Toolbox& m_toolbox;
    MagnificationManager& m_magnificationManager;
    Preferences& m_preferences;
    Library& m_library;
    UserDefaults& m_defaults;
    bool m_overlay = false;

    QPointer<CanvasWindow> m_canvasWindow;
    QPointer<CanvasWindowRootView> m_rootView;
    QPointer<ContentView> m_contentView;
    QPointer<ShadowView> m_shadowView;
    QPointer<ContentView> m_shroudView;
    QPointer<CanvasWindowBackdropView> m_backdropView;
    QRectF m_contentViewFrameAtResizeStart;
    QRectF m_contentViewMinFrameAtResizeStart;
    QRectF m_contentViewMaxFrameAtResizeStart;

    QPointer<CanvasTopBarView> m_topView;
    QPointer<CanvasBottomView> m_bottomView;
    QPointer<BlackSegmentedControl> m_toolPicker;
    QPointer<ToolInspectorView> m_inspectorContainer;
    QPointer<BlackSegmentedControl> m_scalePicker;
    QPointer<ImageButton> m_menuButton;
    QPointer<ScrollView> m_canvasScrollView;
    QPointer<RulerView> m_horizontalRuler;
    QPointer<RulerView> m_verticalRuler;
    QPointer<WindowResizerKnob> m_resizerKnob;
    QPointer<LibraryCollectionView> m_libraryCollectionView;
    QPointer<BottomShadowView> m_bottomShadow;
    QPointer<CaptureUnavailableView> m_captureUnavailableView;
};

} // namespace tarvel
