/*
 * Draws a library item's caption and hosts its thumbnail view in one cell. The constructor starts
 * the thumbnail and subscribes to the item's title changes. A new caption text or a new selected
 * flag asks for a repaint of the caption area, and drawRect() reads both back when it paints. A
 * delete click travels from the thumbnail view through the delegate call to a signal that carries
 * the cell itself.
 */
#include "window/LibraryItemCollectionItem.h"

#include "style/UserFont.h"
#include "library/LibraryItem.h"
#include "window/ThumbnailView.h"

#include <QFontMetricsF>
#include <QPainter>

namespace tarvel {

namespace {

constexpr double captionFontSize = 11;
constexpr double captionSideInset = 2;

} // namespace

QColor LibraryItemCollectionItem::captionColor(bool selected)
{
    QColor color(Qt::white);
    color.setAlphaF(selected ? 1.0f : 0.5f);
    return color;
}

LibraryItemCollectionItem::LibraryItemCollectionItem(const std::shared_ptr<LibraryItem>& representedObject,
    QWidget* parent)
    : LayerView(QRectF(0, 0, defaultWidth, defaultHeight), parent)
    , m_representedObject(representedObject)
{
    m_thumbnailView = new ThumbnailView(QRectF(0, captionHeight, bounds().width(), thumbnailHeight), this);
    m_thumbnailView->setLibraryItem(m_representedObject);
    m_thumbnailView->setDelegate(this);
    m_thumbnailView->loadThumbnail();
    if (m_representedObject) {
        connect(m_representedObject.get(), &LibraryItem::titleOrDateStringChanged, this,
            &LibraryItemCollectionItem::_updateCaption);
    }
    _updateCaption();
    // Called directly, since setSelected(false) would return early: m_selected already starts out
    // false.
    _updateSelected();
}

LibraryItemCollectionItem::~LibraryItemCollectionItem() = default;

void LibraryItemCollectionItem::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    _updateSelected();
}

void LibraryItemCollectionItem::layoutSubviews()
{
    LayerView::layoutSubviews();
    // Y runs upwards here, so starting at captionHeight puts the thumbnail above the caption: 20
    // to 100 in a cell of the default height.
    m_thumbnailView->setFrame(QRectF(0, captionHeight, bounds().width(), thumbnailHeight));
}

QRectF LibraryItemCollectionItem::captionFrame() const
{
    return QRectF(0, 0, bounds().width(), captionHeight);
}

void LibraryItemCollectionItem::thumbnailViewDidClickDelete(ThumbnailView*)
{
    emit deleteSelectedLibraryItem(this);
}

void LibraryItemCollectionItem::_updateSelected()
{
    m_thumbnailView->setSelected(m_selected);
    setNeedsDisplayInRect(flippedRect(captionFrame()));
}

void LibraryItemCollectionItem::_updateCaption()
{
    const QString text = m_representedObject ? m_representedObject->titleOrDateString() : QString();
    if (text == m_captionText)
        return;
    m_captionText = text;
    setNeedsDisplayInRect(flippedRect(captionFrame()));
}

void LibraryItemCollectionItem::drawRect(QPainter& painter, const QRectF&)
{
    if (m_captionText.isEmpty())
        return;
    const QRectF area = flippedRect(captionFrame()).adjusted(captionSideInset, 0, -captionSideInset, 0);
    const QFont font = UserFontOfSize(captionFontSize);
    // The same font must measure and paint, or the shortened text might not fit; a default cell
    // leaves 136 - 2 * 2 = 132 for it.
    const QString shown = QFontMetricsF(font).elidedText(m_captionText, Qt::ElideRight, area.width());
    painter.setFont(font);
    painter.setPen(currentCaptionColor());
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

} // namespace tarvel
