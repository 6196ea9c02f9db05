#pragma once

#include "canvasview/LayerView.h"
#include "canvasview/WeakLink.h"
#include "window/ThumbnailViewDelegate.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <memory>

class QAbstractButton;

namespace tarvel {

class LibraryItem;
class ThumbnailImageView;

// The picture of one library item in the library strip: the capture reduced
// to fit 128 × 64 points, in a 2-point frame that is white, or blue while
// the view is selected, with a delete button on the picture's top-left
// corner while selected. The picture is made in the background
// (ThumbnailMaker) when loadThumbnail() is called; until it arrives the view
// is blank.
//
// The view is not flipped: y grows upward, and frames of its parts are
// measured from its bottom edge.
class ThumbnailView final : public LayerView {
    Q_OBJECT

public:
    static constexpr QSizeF deleteButtonSize { 17, 17 };

    // Where the parts go, in the view's y-up bounds coordinates.
    struct Layout {
        QRectF imageFrame;
        QRectF borderFrame;
        QRectF deleteButtonFrame;
    };
    // The picture of pictureSize points centred on whole points, the frame
    // 2 points around it and the button centred on the picture's top-left
    // corner, moved inside the view where it would stick out.
    static Layout layoutForBounds(const QSizeF& boundsSize, const QSizeF& pictureSize,
        const QSizeF& buttonSize = deleteButtonSize);

    static QColor frameColor(bool selected);

    explicit ThumbnailView(const QRectF& frame, QWidget* parent = nullptr);
    ~ThumbnailView() override;

    bool isFlipped() const override { return false; }

    std::shared_ptr<LibraryItem> libraryItem() const { return m_libraryItem; }
    void setLibraryItem(const std::shared_ptr<LibraryItem>& item);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    // Held weakly.
    ThumbnailViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(ThumbnailViewDelegate* delegate);

    // Starts making or loading the item's picture; it arrives in a later
    // turn of the event loop, when thumbnailImageChanged() is sent.
    void loadThumbnail();

    // Null until the picture has arrived; two device pixels per point.
    QImage thumbnailImage() const { return m_thumbnailImage; }

    QAbstractButton* deleteButton() const { return m_deleteButton; }
    // In y-up bounds coordinates.
    QRectF imageFrame() const;
    QRectF borderFrame() const;
    QColor currentFrameColor() const;

signals:
    void thumbnailImageChanged();

protected:
    void layoutSubviews() override;

private:
    void _setThumbnailImage(const QImage& image);
    void _handleDeleteButton();
    void _updateSelection();

    std::shared_ptr<LibraryItem> m_libraryItem;
    bool m_selected = false;
    WeakLink<ThumbnailViewDelegate> m_delegate;
    QImage m_thumbnailImage;
    LayerView* m_borderView = nullptr;
    ThumbnailImageView* m_imageView = nullptr;
    QAbstractButton* m_deleteButton = nullptr;
};

} // namespace tarvel
