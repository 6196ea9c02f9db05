/*
 * Keeps a row of thumbnail cells in step with a library and lets the user select, scroll and
 * request deletion. m_items is the view's copy of the library's list, and m_cells runs parallel to
 * it, with a null entry for an item whose cell has not been made. Library signals change both
 * lists, then _updateScrollBars() and _layoutCells() bring the range and the cells up to date.
 * Scrolling and resizing end in _layoutCells() too. Clicks, keys and setters meet in
 * _changeSelection(). Deletion is only requested by signal; the item goes when the library reports
 * its removal.
 */
#include "window/LibraryCollectionView.h"

#include "style/DarkStyle.h"
#include "library/LibraryItem.h"
#include "window/LibraryItemCollectionItem.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace tarvel {

LibraryCollectionView::LibraryCollectionView(QWidget* parent)
    : QAbstractScrollArea(parent)
    , m_backgroundColor(DarkBackgroundColor())
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    horizontalScrollBar()->setSingleStep(pitch / 4);
    _updateScrollBars();
}

LibraryCollectionView::~LibraryCollectionView() = default;

void LibraryCollectionView::setLibrary(Library* library)
{
    if (m_library == library)
        return;
    // Also drops the lambda connections, whose context object is this view; otherwise the old
    // library would go on changing the lists.
    if (m_library)
        disconnect(m_library, nullptr, this, nullptr);
    m_library = library;
    if (library) {
        connect(library, &Library::itemsInserted, this, &LibraryCollectionView::_handleItemsInserted);
        connect(library, &Library::itemsRemoved, this,
            [this](const QList<int>& indexes, const LibraryItemList&) { _handleItemsRemoved(indexes); });
        connect(library, &Library::itemsReset, this, &LibraryCollectionView::_handleItemsReset);
        connect(library, &QObject::destroyed, this, [this] {
            // By the time destroyed is emitted the Library part of the object is gone, so the
            // pointer is cleared first and the reset takes the empty list instead of calling
            // items().
            m_library = nullptr;
            _handleItemsReset();
        });
    }
    _handleItemsReset();
}

int LibraryCollectionView::selectedIndex() const
{
    if (!m_selectedItem)
        return -1;
    return int(m_items.indexOf(m_selectedItem));
}

void LibraryCollectionView::setSelectedItem(const std::shared_ptr<LibraryItem>& item)
{
    _changeSelection(item, true);
}

void LibraryCollectionView::setSelectedIndex(int index)
{
    _changeSelection(index >= 0 && index < m_items.size() ? m_items[index] : nullptr, true);
}

void LibraryCollectionView::_changeSelection(const std::shared_ptr<LibraryItem>& item, bool scroll)
{
    const std::shared_ptr<LibraryItem> shown = m_items.contains(item) ? item : nullptr;
    // Runs even for the item already selected, so selecting it again brings it back into view.
    // Scrolling can also create the item's cell, which the loop below then marks.
    if (shown && scroll)
        scrollToIndex(int(m_items.indexOf(shown)));
    if (shown == m_selectedItem)
        return;
    m_selectedItem = shown;
    for (const QPointer<LibraryItemCollectionItem>& cell : m_cells) {
        if (cell)
            cell->setSelected(cell->representedObject() == m_selectedItem);
    }
    emit selectionChanged();
}

LibraryItemCollectionItem* LibraryCollectionView::cellAtIndex(int index) const
{
    if (index < 0 || index >= int(m_cells.size()))
        return nullptr;
    return m_cells[size_t(index)].data();
}

QRect LibraryCollectionView::cellRectAtIndex(int index) const
{
    // With the pitch of 136 + 4 = 140 and the bar at 100, index 2 starts at 4 + 280 - 100 = 184.
    const int x = margin + index * pitch - horizontalScrollBar()->value();
    return QRect(x, _cellTop(), cellWidth, cellHeight);
}

int LibraryCollectionView::indexAtPoint(const QPoint& viewportPoint) const
{
    const int contentX = viewportPoint.x() + horizontalScrollBar()->value() - margin;
    if (contentX < 0)
        return -1;
    const int index = contentX / pitch;
    // The remainder tells a cell from the gap after it: with the bar at 100, x = 320 gives
    // contentX 416, so index 2 and remainder 136, which is already in the gap.
    if (index >= m_items.size() || contentX - index * pitch >= cellWidth)
        return -1;
    const int y = viewportPoint.y() - _cellTop();
    if (y < 0 || y >= cellHeight)
        return -1;
    return index;
}

void LibraryCollectionView::scrollToIndex(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    QScrollBar* bar = horizontalScrollBar();
    const int left = index * pitch;
    // Counts the margin on both sides, so the cell ends 4 pixels short of the right edge. For
    // index 3 in a viewport 400 wide, right is 420 + 136 + 8 = 564, the bar goes to 164 and the
    // cell covers 260 to 396.
    const int right = left + cellWidth + 2 * margin;
    const int visible = viewport()->width();
    if (left < bar->value())
        bar->setValue(left);
    else if (right > bar->value() + visible)
        bar->setValue(right - visible);
}

void LibraryCollectionView::setBackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    viewport()->update();
}

int LibraryCollectionView::preferredHeight() const
{
    return cellHeight + 2 * margin + horizontalScrollBar()->sizeHint().height();
}

QSize LibraryCollectionView::sizeHint() const
{
    return QSize(4 * pitch + 2 * margin, preferredHeight());
}

QSize LibraryCollectionView::minimumSizeHint() const
{
    return QSize(pitch + 2 * margin, preferredHeight());
}

void LibraryCollectionView::_handleItemsInserted(const QList<int>& indexes)
{
    if (!m_library)
        return;
    // The list as it stands after the insertion, so the indexes are final positions and must come
    // in ascending order. From A, B to A, X, Y, B they are 1 and 2; taken as 2, 1 they would give
    // A, X, B, Y.
    const LibraryItemList current = m_library->items();
    for (const int index : indexes) {
        if (index < 0 || index >= current.size() || index > m_items.size()) {
            _handleItemsReset();
            return;
        }
        m_items.insert(index, current[index]);
        m_cells.insert(m_cells.begin() + index, nullptr);
    }
    _updateScrollBars();
    _layoutCells();
}

void LibraryCollectionView::_handleItemsRemoved(const QList<int>& indexes)
{
    // Back to front, so a removal does not shift the positions still to come: for 1 and 3, taking
    // 1 first would move the item at 3 to 2.
    for (auto index = indexes.crbegin(); index != indexes.crend(); ++index) {
        if (*index < 0 || *index >= m_items.size()) {
            _handleItemsReset();
            return;
        }
        m_items.removeAt(*index);
        _dropCell(m_cells[size_t(*index)]);
        m_cells.erase(m_cells.begin() + *index);
    }
    _updateScrollBars();
    _layoutCells();
    if (m_selectedItem && !m_items.contains(m_selectedItem))
        _changeSelection(nullptr, false);
}

void LibraryCollectionView::_handleItemsReset()
{
    const LibraryItemList items = m_library ? m_library->items() : LibraryItemList();
    // Cells of items that stay keep their pictures.
    std::vector<QPointer<LibraryItemCollectionItem>> cells(size_t(items.size()));
    for (QPointer<LibraryItemCollectionItem>& old : m_cells) {
        if (!old)
            continue;
        bool kept = false;
        for (qsizetype i = 0; i < items.size() && !kept; ++i) {
            if (!cells[size_t(i)] && items[i] == old->representedObject()) {
                cells[size_t(i)] = old;
                kept = true;
            }
        }
        if (!kept)
            _dropCell(old);
    }
    m_items = items;
    m_cells = std::move(cells);
    _updateScrollBars();
    _layoutCells();
    if (m_selectedItem && !m_items.contains(m_selectedItem))
        _changeSelection(nullptr, false);
}

// Accepts null, as an item that never came near the view has no cell. The caller must also take
// the cell out of m_cells, or _layoutCells() would go on placing it until it is deleted.
void LibraryCollectionView::_dropCell(LibraryItemCollectionItem* cell)
{
    if (!cell)
        return;
    // The cell may be in the middle of handling the click that removed its
    // item, so it goes once that is over.
    cell->hide();
    cell->deleteLater();
}

int LibraryCollectionView::_contentWidth() const
{
    if (m_items.isEmpty())
        return 0;
    // The last cell has no gap after it: three items take 8 + 420 - 4 = 424.
    return 2 * margin + int(m_items.size()) * pitch - spacing;
}

int LibraryCollectionView::_cellTop() const
{
    return std::max(0, (viewport()->height() - cellHeight) / 2);
}

void LibraryCollectionView::_updateScrollBars()
{
    QScrollBar* bar = horizontalScrollBar();
    const int visible = viewport()->width();
    bar->setPageStep(std::max(1, visible));
    // A smaller range can pull the bar's value back, which leads through scrollContentsBy() to
    // _layoutCells() at once. Both lists must therefore already match when this is called.
    bar->setRange(0, std::max(0, _contentWidth() - visible));
}

void LibraryCollectionView::_layoutCells()
{
    const int offset = horizontalScrollBar()->value();
    const int visibleWidth = viewport()->width();
    // One cell of slack on either side, so that scrolling by a little finds
    // the neighbours' pictures already on their way.
    const int first = std::max(0, (offset - margin) / pitch - 1);
    // With the bar at 300 and a viewport 400 wide, first is 296 / 140 - 1 = 1 and last is 696 /
    // 140 + 1 = 5, or the last item if there are fewer.
    const int last = std::min(int(m_items.size()) - 1, (offset + visibleWidth - margin) / pitch + 1);
    for (int index = first; index <= last; ++index) {
        QPointer<LibraryItemCollectionItem>& cell = m_cells[size_t(index)];
        if (cell)
            continue;
        cell = new LibraryItemCollectionItem(m_items[index], viewport());
        cell->setSelected(m_items[index] == m_selectedItem);
        connect(cell, &LibraryItemCollectionItem::deleteSelectedLibraryItem, this,
            [this](LibraryItemCollectionItem* sender) { emit deleteRequested(sender->representedObject()); });
        cell->show();
    }
    // Cells outside the range are moved as well: they are kept once made and would otherwise stay
    // where they were, over the others.
    for (size_t index = 0; index < m_cells.size(); ++index) {
        if (m_cells[index])
            m_cells[index]->setFrame(QRectF(cellRectAtIndex(int(index))));
    }
}

void LibraryCollectionView::keyPressEvent(QKeyEvent* event)
{
    const int count = int(m_items.size());
    const int index = selectedIndex();
    int target = -2;
    switch (event->key()) {
    // Without a selection, Left starts at the last item and Right at the first; at the ends the
    // selection stays put.
    case Qt::Key_Left:
        target = index < 0 ? count - 1 : std::max(0, index - 1);
        break;
    case Qt::Key_Right:
        target = index < 0 ? 0 : std::min(count - 1, index + 1);
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = count - 1;
        break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (m_selectedItem)
            emit deleteRequested(m_selectedItem);
        event->accept();
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
    if (count > 0)
        setSelectedIndex(target);
}

void LibraryCollectionView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    event->accept();
    // A press between cells keeps the selection: the window always shows
    // the selected item.
    const int index = indexAtPoint(event->position().toPoint());
    if (index >= 0)
        setSelectedIndex(index);
}

void LibraryCollectionView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    // Selection happened at the press.
    event->accept();
}

void LibraryCollectionView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), m_backgroundColor);
}

void LibraryCollectionView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    _updateScrollBars();
    _layoutCells();
}

void LibraryCollectionView::scrollContentsBy(int, int)
{
    _layoutCells();
}

void LibraryCollectionView::wheelEvent(QWheelEvent* event)
{
    // The strip scrolls only sideways, so a plain vertical wheel moves it too.
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    int delta = 0;
    if (!pixels.isNull())
        delta = std::abs(pixels.x()) > std::abs(pixels.y()) ? pixels.x() : pixels.y();
    else {
        const int steps = std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y();
        // An angle of 120 is one notch: with a single step of 140 / 4 = 35 and 3 lines per notch
        // it moves 105 pixels.
        delta = int(std::lround(steps / 120.0 * horizontalScrollBar()->singleStep() * QApplication::wheelScrollLines()));
    }
    if (delta == 0) {
        event->ignore();
        return;
    }
    QScrollBar* bar = horizontalScrollBar();
    bar->setValue(bar->value() - delta);
    event->accept();
}

} // namespace tarvel
