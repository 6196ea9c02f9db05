#pragma once

#include "canvasview/LayerView.h"
#include "window/ThumbnailViewDelegate.h"

#include <QColor>
#include <QSizeF>
#include <QString>

#include <memory>

namespace tarvel {

class LibraryItem;
class ThumbnailView;

// One cell of the library strip, representing one library item: its
// thumbnail view in the upper 80 points and the item's title or date text
// as a caption in the 20 points below, dimmed unless the cell is selected.
// A click on the thumbnail's delete button is passed on as
// deleteSelectedLibraryItem().
//
// Not flipped, like the thumbnail view inside it.
class LibraryItemCollectionItem final : public LayerView, public ThumbnailViewDelegate {
    Q_OBJECT

public:
    // Wide enough for the frame around a full-width (128-point) picture.
    static constexpr double defaultWidth = 136;
    static constexpr double defaultHeight = 100;
    static constexpr double captionHeight = 20;
    static constexpr double thumbnailHeight = 80;

    static QColor captionColor(bool selected);

    // Of the default size; starts loading the item's thumbnail at once.
    explicit LibraryItemCollectionItem(const std::shared_ptr<LibraryItem>& representedObject,
        QWidget* parent = nullptr);
    ~LibraryItemCollectionItem() override;

    bool isFlipped() const override { return false; }

    std::shared_ptr<LibraryItem> representedObject() const { return m_representedObject; }
    ThumbnailView* thumbnailView() const { return m_thumbnailView; }

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    // The caption as shown: the item's title or date text.
    QString captionText() const { return m_captionText; }
    QColor currentCaptionColor() const { return captionColor(m_selected); }
    // The caption's area, in y-up bounds coordinates.
    QRectF captionFrame() const;

    void thumbnailViewDidClickDelete(ThumbnailView* thumbnailView) override;

signals:
    // The user asked to delete the selected library item (this one).
    void deleteSelectedLibraryItem(tarvel::LibraryItemCollectionItem* sender);

protected:
    void layoutSubviews() override;
    void drawRect(QPainter& painter, const QRectF& dirtyRect) override;

private:
    void _updateSelected();
    void _updateCaption();

    const std::shared_ptr<LibraryItem> m_representedObject;
    ThumbnailView* m_thumbnailView = nullptr;
    bool m_selected = false;
    QString m_captionText;
};

} // namespace tarvel
