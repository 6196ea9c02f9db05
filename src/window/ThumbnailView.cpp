/*
 * Shows one library item's thumbnail in a frame coloured by selection, with a delete button
 * visible while selected. loadThumbnail() hands the item to ThumbnailMaker, whose callback stores
 * the image, passes it to the image view and asks for a new layout; layoutSubviews() then sizes
 * the parts to the picture. Geometry is worked out y-up in layoutForBounds() and turned into
 * widget coordinates only for the button. The item must be set before loadThumbnail(), which
 * passes on whatever item is held at that moment.
 */
#include "window/ThumbnailView.h"

#include "controls/ImageButton.h"
#include "library/LibraryItem.h"
#include "window/ThumbnailImageView.h"
#include "window/ThumbnailMaker.h"
#include "window/WindowImages.h"

#include <algorithm>
#include <cmath>

namespace tarvel {

namespace {

constexpr double frameWidth = 2;
// How far the delete button's corner lies outside the picture's corner.
constexpr double deleteButtonOverhang = 9;

} // namespace

// Traced for bounds of 148 × 88, a picture of 100 × 64 and the 17 × 17 button: the picture starts
// at (24, 12), its border at (22, 10) measuring 104 × 68, and the button at (15, 68), so its
// centre lies half a point from the picture's top-left corner (24, 76) on each axis.
ThumbnailView::Layout ThumbnailView::layoutForBounds(const QSizeF& boundsSize, const QSizeF& pictureSize,
    const QSizeF& buttonSize)
{
    Layout layout;
    const double imageX = std::round((boundsSize.width() - pictureSize.width()) * 0.5);
    const double imageY = std::round((boundsSize.height() - pictureSize.height()) * 0.5);
    layout.imageFrame = QRectF(QPointF(imageX, imageY), pictureSize);
    layout.borderFrame = layout.imageFrame.adjusted(-frameWidth, -frameWidth, frameWidth, frameWidth);
    // A picture as wide as the view has an imageX of 0; the button then stays at 0 instead of -9.
    // The minimum below does the same at the top edge.
    const double buttonX = std::max(0.0, imageX - deleteButtonOverhang);
    const double buttonY = std::min(boundsSize.height() - (buttonSize.height() + imageY) + deleteButtonOverhang,
        boundsSize.height() - buttonSize.height());
    layout.deleteButtonFrame = QRectF(QPointF(buttonX, buttonY), buttonSize);
    return layout;
}

QColor ThumbnailView::frameColor(bool selected)
{
    return selected ? QColor(13, 114, 254) : QColor(Qt::white);
}

ThumbnailView::ThumbnailView(const QRectF& frame, QWidget* parent)
    : LayerView(parent)
{
    setFrame(frame);
    m_borderView = new LayerView(this);
    m_borderView->setFrame(QRectF());
    m_borderView->setBackgroundColor(Qt::white);
    m_imageView = new ThumbnailImageView(this);
    m_imageView->setFrame(QRectF());
    m_deleteButton = new ImageButton(WindowImages::imageNamed(QStringLiteral("DeleteNormal")),
        WindowImages::imageNamed(QStringLiteral("DeletePressed")), this);
    m_deleteButton->resize(deleteButtonSize.toSize());
    connect(m_deleteButton, &QAbstractButton::clicked, this, &ThumbnailView::_handleDeleteButton);
    // Needs both the border view and the button, so it runs after they are made.
    _updateSelection();
    setNeedsLayout();
}

ThumbnailView::~ThumbnailView() = default;

void ThumbnailView::setLibraryItem(const std::shared_ptr<LibraryItem>& item)
{
    m_libraryItem = item;
}

void ThumbnailView::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    _updateSelection();
}

void ThumbnailView::setDelegate(ThumbnailViewDelegate* delegate)
{
    m_delegate = WeakLink<ThumbnailViewDelegate>(delegate);
}

void ThumbnailView::loadThumbnail()
{
    ThumbnailMaker::start(m_libraryItem, this, [this](const QImage& image) { _setThumbnailImage(image); });
}

QRectF ThumbnailView::imageFrame() const
{
    return m_imageView->frame();
}

QRectF ThumbnailView::borderFrame() const
{
    return m_borderView->frame();
}

QColor ThumbnailView::currentFrameColor() const
{
    return m_borderView->backgroundColor();
}

void ThumbnailView::_setThumbnailImage(const QImage& image)
{
    m_thumbnailImage = image;
    m_imageView->setImage(image);
    // The frames follow the picture's size, so a new image needs a new layout.
    setNeedsLayout();
    emit thumbnailImageChanged();
}

void ThumbnailView::_handleDeleteButton()
{
    if (ThumbnailViewDelegate* delegate = m_delegate.get())
        delegate->thumbnailViewDidClickDelete(this);
}

void ThumbnailView::_updateSelection()
{
    m_borderView->setBackgroundColor(frameColor(m_selected));
    m_deleteButton->setVisible(m_selected);
    m_deleteButton->setEnabled(m_selected);
}

void ThumbnailView::layoutSubviews()
{
    LayerView::layoutSubviews();
    const QSizeF boundsSize = bounds().size();
    const QSizeF buttonSize = QSizeF(m_deleteButton->size());
    if (m_thumbnailImage.isNull()) {
        // Without a picture the button stays reachable at the view's
        // top-left corner.
        m_deleteButton->move(convertToWidget(QPointF(0, boundsSize.height())).toPoint());
        return;
    }
    // Points, not pixels: an image of 256 × 128 pixels with a device pixel ratio of 2 is laid out
    // as 128 × 64.
    const QSizeF pictureSize = m_thumbnailImage.deviceIndependentSize();
    const Layout layout = layoutForBounds(boundsSize, pictureSize, buttonSize);
    m_imageView->setFrame(layout.imageFrame);
    m_borderView->setFrame(layout.borderFrame);
    // The button is a plain widget: its y-down position is that of the
    // frame's top-left corner.
    m_deleteButton->move(convertToWidget(layout.deleteButtonFrame.topLeft()
        + QPointF(0, layout.deleteButtonFrame.height())).toPoint());
}

} // namespace tarvel
