#pragma once

#include "library/Library.h"
#include "window/LibraryItemCollectionItem.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QRectF>

#include <memory>
#include <vector>

namespace tarvel {

// The canvas window's strip of thumbnails: one cell
// (LibraryItemCollectionItem) per item of the library, left to right in the
// library's order, following its insertions, removals and resets. At most
// one item is selected; a click or the arrow keys select, the wheel and the
// scroll bar scroll sideways. Cells are made when they first come into
// view, so a long library does not make every thumbnail at once.
class LibraryCollectionView final : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr int margin = 4;
    static constexpr int spacing = 4;
    static constexpr int cellWidth = int(LibraryItemCollectionItem::defaultWidth);
    static constexpr int cellHeight = int(LibraryItemCollectionItem::defaultHeight);
    static constexpr int pitch = cellWidth + spacing;

    explicit LibraryCollectionView(QWidget* parent = nullptr);
    ~LibraryCollectionView() override;

    // Held weakly; null shows nothing.
    Library* library() const { return m_library.data(); }
    void setLibrary(Library* library);

    // The items shown, in order.
    LibraryItemList items() const { return m_items; }

    // Null when nothing is selected. Selecting an item that is not shown
    // clears the selection. A selected item is scrolled into view.
    std::shared_ptr<LibraryItem> selectedItem() const { return m_selectedItem; }
    void setSelectedItem(const std::shared_ptr<LibraryItem>& item);
    // -1 when nothing is selected.
    int selectedIndex() const;
    void setSelectedIndex(int index);

    // The cell of the item at index once it has come into view, else null.
    LibraryItemCollectionItem* cellAtIndex(int index) const;
    // Where the cell of the item at index lies, in viewport coordinates.
    QRect cellRectAtIndex(int index) const;
    // -1 when the viewport point lies on no cell.
    int indexAtPoint(const QPoint& viewportPoint) const;
    void scrollToIndex(int index);

    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);

    // The height that shows whole cells above the horizontal scroll bar.
    int preferredHeight() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The selected item changed: by a click or key, by setSelectedItem(), or
    // to none because the selected item left the library.
    void selectionChanged();
    // The delete button of the selected cell, or the Delete or Backspace
    // key, asks to delete the item.
    void deleteRequested(const std::shared_ptr<tarvel::LibraryItem>& item);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void _handleItemsInserted(const QList<int>& indexes);
    void _handleItemsRemoved(const QList<int>& indexes);
    void _handleItemsReset();
    void _changeSelection(const std::shared_ptr<LibraryItem>& item, bool scroll);
    void _dropCell(LibraryItemCollectionItem* cell);
    void _updateScrollBars();
    void _layoutCells();
    int _contentWidth() const;
    int _cellTop() const;

    QPointer<Library> m_library;
    LibraryItemList m_items;
    std::vector<QPointer<LibraryItemCollectionItem>> m_cells;
    std::shared_ptr<LibraryItem> m_selectedItem;
    QColor m_backgroundColor;
};

} // namespace tarvel
