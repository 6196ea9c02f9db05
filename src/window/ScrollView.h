#pragma once

#include "controls/BlackScroller.h"
#include "controls/BlackSquare.h"

#include <QAbstractScrollArea>
#include <QPointer>

namespace tarvel {

class CenteringClipView;

// The canvas window's scroll view: dark scroll bars (BlackScroller), a
// CenteringClipView as its clip view (Qt's viewport) and a BlackSquare in
// the corner where the two scroll bars meet. The scroll bars follow the clip
// view: their range is how far the document reaches beyond the visible
// part, and moving them scrolls the clip view.
//
// The scroll view never takes the keyboard focus and passes keys on, so
// that the arrow keys reach the window's commands.
class ScrollView final : public QAbstractScrollArea {
    Q_OBJECT

public:
    // Points scrolled by one step of a scroll bar or the wheel.
    static constexpr int lineScroll = 10;
    static constexpr int cornerSize = 15;

    explicit ScrollView(QWidget* parent = nullptr);
    ~ScrollView() override;

    CenteringClipView* contentView() const { return m_clipView; }
    QWidget* documentView() const;
    // The scroll view takes the view; one shown before is deleted once
    // control returns to the event loop.
    void setDocumentView(QWidget* view);

    BlackScroller* horizontalScroller() const { return m_horizontalScroller; }
    BlackScroller* verticalScroller() const { return m_verticalScroller; }
    // Made on the first layout.
    BlackSquare* bottomRight() const { return m_bottomRight; }

    // The size of the clip view: the part of the document that can show.
    QSize contentSize() const;
    // The visible part in the document's coordinates.
    QRectF documentVisibleRect() const;

    // Sets the clip view's colour, which fills the margins.
    void setBackgroundColor(const QColor& color);

    bool isOpaque() const { return true; }

    // Lays out the scroll bars and the clip view: the scroll ranges and the
    // position, and the corner square.
    void tile();

protected:
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    QSize viewportSizeHint() const override;

private:
    void _reflectScrolledClipView();

    CenteringClipView* m_clipView = nullptr;
    BlackScroller* m_horizontalScroller = nullptr;
    BlackScroller* m_verticalScroller = nullptr;
    QPointer<BlackSquare> m_bottomRight;
    bool m_tiling = false;
};

} // namespace tarvel
