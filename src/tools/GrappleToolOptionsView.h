#pragma once

#include <QPointer>
#include <QWidget>

namespace tarvel {

class BlackButton;
class GrappleTool;
class ImageButton;

// The grapple tool's options in the top bar: whether it measures vertically
// or horizontally, and the button that shows its help.
class GrappleToolOptionsView final : public QWidget {
    Q_OBJECT

public:
    explicit GrappleToolOptionsView(GrappleTool* grappleTool, QWidget* parent = nullptr);
    ~GrappleToolOptionsView() override;

    BlackButton* verticalButton() const { return m_verticalButton; }
    BlackButton* horizontalButton() const { return m_horizontalButton; }
    ImageButton* helpButton() const { return m_helpButton; }

signals:
    // The help button was pressed; the button is the popover's anchor.
    void helpRequested(QWidget* anchor);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _updateFromTool();

    QPointer<GrappleTool> m_grappleTool;
    BlackButton* m_verticalButton = nullptr;
    BlackButton* m_horizontalButton = nullptr;
    ImageButton* m_helpButton = nullptr;
};

} // namespace tarvel
