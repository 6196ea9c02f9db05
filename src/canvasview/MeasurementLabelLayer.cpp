/*
 * Keeps one canvas view's measurement labels in a list, which sets paint order, and in a hash by
 * object GUID, which serves lookup. Both hold the same pointers, so a label that leaves one must
 * leave the other. The layer creates its labels and deletes them. Layout runs in three steps on
 * the calling thread: gather frames, compute positions (on workers when there are many lines),
 * then write the results to the labels. Labels report changed areas back through
 * _labelNeedsDisplay(), which passes them to the callback given at construction.
 */
#include "canvasview/MeasurementLabelLayer.h"

#include "canvasview/CanvasLayout.h"
#include "canvasview/CanvasObjectView.h"
#include "canvasview/LineObjectView.h"
#include "canvasview/MeasurementLabel.h"
#include "model/CanvasObject.h"
#include "model/Line.h"
#include "platform/WorkerPool.h"

#include <QPainter>

#include <algorithm>

namespace tarvel {

namespace {

// Below this many line labels the searches take less than a millisecond,
// and waking workers would cost more than it saves. A chunk is a few
// hundred microseconds' work on a crowded canvas.
constexpr size_t minimumLineLabelsForWorkers = 512;
// Counted in placements, whether or not they belong to lines.
constexpr size_t placementChunk = 256;

// Null for a view of another kind and for a line view that holds no line, so callers may use
// line() on the result without a check.
const LineObjectView* lineViewOf(const CanvasObjectView* view)
{
    const auto* lineView = qobject_cast<const LineObjectView*>(view);
    return lineView && lineView->line() ? lineView : nullptr;
}

} // namespace

MeasurementLabelLayer::MeasurementLabelLayer(DisplayRequest setNeedsDisplayInRect)
    : m_setNeedsDisplayInRect(std::move(setNeedsDisplayInRect))
{
}

MeasurementLabelLayer::~MeasurementLabelLayer()
{
    // Each label is detached before it is deleted. _labelWillGo() erases from m_labels, which
    // would invalidate this loop's iterators if a dying label still reached it.
    for (MeasurementLabel* label : m_labels) {
        label->_setLayer(nullptr);
        delete label;
    }
}

// The label is filled in before it is attached to the layer. Without a canvas object it is still
// listed, placed and painted, but neither labelForGUID() nor removeLabelForView() can find it.
MeasurementLabel* MeasurementLabelLayer::addLabelForView(CanvasObjectView* view)
{
    if (!view || view->measurementLabelStyle() == MeasurementLabelStyle::None)
        return nullptr;
    auto* label = new MeasurementLabel;
    label->setOwningObjectView(view);
    label->setHidden(view->isMeasurementLabelHidden());
    label->_setLayer(this);
    m_labels.push_back(label);
    if (const auto& object = view->canvasObject())
        m_labelsByGUID.insert(object->GUID(), label);
    return label;
}

void MeasurementLabelLayer::reserve(size_t more)
{
    m_labels.reserve(m_labels.size() + more);
    m_labelsByGUID.reserve(m_labelsByGUID.size() + qsizetype(more));
}

void MeasurementLabelLayer::removeLabelForView(const CanvasObjectView* view)
{
    const auto& object = view ? view->canvasObject() : nullptr;
    if (!object)
        return;
    // take() also drops the hash entry, and gives null for a GUID that has no label.
    MeasurementLabel* label = m_labelsByGUID.take(object->GUID());
    if (!label)
        return;
    // Hiding comes before detaching because the label asks for its repaint through the layer. Once
    // it is out of both containers, painting and hit testing can't reach it while it waits for
    // deletion.
    label->hide();
    m_labels.erase(std::remove(m_labels.begin(), m_labels.end(), label), m_labels.end());
    label->_setLayer(nullptr);
    label->deleteLater();
}

// Forgets a label without deleting it. The hash is searched by value, because only the pointer is
// given, so this takes time in proportion to the number of labels.
void MeasurementLabelLayer::_labelWillGo(MeasurementLabel* label)
{
    _labelNeedsDisplay(label->m_paintedArea, QRectF());
    m_labels.erase(std::remove(m_labels.begin(), m_labels.end(), label), m_labels.end());
    for (auto entry = m_labelsByGUID.begin(); entry != m_labelsByGUID.end();) {
        if (entry.value() == label)
            entry = m_labelsByGUID.erase(entry);
        else
            ++entry;
    }
}

void MeasurementLabelLayer::layout(const std::vector<CanvasObjectView*>& views)
{
    std::vector<QRectF> verticalLines;
    std::vector<QRectF> horizontalLines;
    // Preview lines are left out as obstacles, but a label that belongs to one is still placed
    // below.
    for (const CanvasObjectView* view : views) {
        const LineObjectView* lineView = lineViewOf(view);
        if (!lineView || lineView->line()->isPreview())
            continue;
        (lineView->line()->isVertical() ? verticalLines : horizontalLines).push_back(view->frame());
    }
    // A label avoids only the lines that cross its own; the indexes find
    // those without looking at every line.
    const CanvasLayout::FrameIndex verticalIndex(verticalLines);
    const CanvasLayout::FrameIndex horizontalIndex(horizontalLines);

    // Where each label goes is worked out first, from plain frames, and set
    // after: the lines' searches then run on every core when there are many.
    struct Placement {
        MeasurementLabel* label;
        const CanvasObjectView* owner;
        QRectF ownerFrame;
        QRectF frame;
        enum { NotALine, HorizontalLine, VerticalLine } line;
    };
    std::vector<Placement> placements;
    placements.reserve(m_labels.size());
    size_t lineLabels = 0;
    for (MeasurementLabel* label : m_labels) {
        // The owner is held weakly, so it may be null here. Such a label keeps its last frame.
        const auto* owner = dynamic_cast<const CanvasObjectView*>(label->owningObjectView());
        if (!owner)
            continue;
        const QRectF ownerFrame = owner->frame();
        const QRectF frame = CanvasLayout::centredLabelFrame(ownerFrame, label->layoutContentSize());
        auto line = Placement::NotALine;
        if (const LineObjectView* lineView = lineViewOf(owner)) {
            line = lineView->line()->isVertical() ? Placement::VerticalLine : Placement::HorizontalLine;
            ++lineLabels;
        }
        placements.push_back({ label, owner, ownerFrame, frame, line });
    }
    // Each call writes only the frames in its own index range and reads the two indexes, so ranges
    // can run side by side. The placements vector must not grow from here on.
    const auto placeLineLabels = [&](size_t begin, size_t end) {
        for (size_t index = begin; index < end; ++index) {
            Placement& placement = placements[index];
            if (placement.line == Placement::NotALine)
                continue;
            const bool vertical = placement.line == Placement::VerticalLine;
            // A vertical line's label is tested against horizontal lines, and the other way round.
            placement.frame = CanvasLayout::labelFrameForLine(
                vertical, placement.ownerFrame, placement.frame, vertical ? horizontalIndex : verticalIndex);
        }
    };
    // The threshold counts line labels, but the range covers every placement. With 600 line labels
    // and 100 rectangle labels, 600 reaches 512 and the workers go over 700 entries, skipping the
    // rectangles.
    if (lineLabels >= minimumLineLabelsForWorkers)
        WorkerPool::shared().parallelFor(placements.size(), placementChunk, placeLineLabels);
    else
        placeLineLabels(0, placements.size());

    for (const Placement& placement : placements) {
        placement.label->setHidden(placement.owner->isMeasurementLabelHidden());
        placement.label->setFrame(placement.frame);
        // Comes last, since a label's drawing layer takes up the new frame only at layout.
        placement.label->layoutIfNeeded();
    }
}

void MeasurementLabelLayer::updateTexts()
{
    for (MeasurementLabel* label : m_labels)
        label->updateText();
}

// The two areas are requested apart, not united, so a label that jumps across the canvas doesn't
// repaint everything between. Empty areas are dropped, as when _labelWillGo() passes no new one.
void MeasurementLabelLayer::_labelNeedsDisplay(const QRectF& before, const QRectF& now)
{
    for (const QRectF& area : { before, now }) {
        if (!area.isEmpty() && m_setNeedsDisplayInRect)
            m_setNeedsDisplayInRect(area);
    }
}

void MeasurementLabelLayer::paint(QPainter& painter, const QRectF& dirtyRect) const
{
    // Tens of thousands of labels may be painted at once: the painter is
    // readied for them all once, rather than saved, set and restored for
    // each, and only a label that is popping in saves it.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // _paintUnanimated() leaves the transform changed, so the original is kept to be handed to
    // each label and put back before paint().
    const QTransform base = painter.worldTransform();
    for (const MeasurementLabel* label : m_labels) {
        if (label->isHidden() || !CanvasLayout::intersects(label->paintedArea(), dirtyRect))
            continue;
        if (!label->_paintUnanimated(painter, base)) {
            painter.setWorldTransform(base);
            label->paint(painter);
        }
    }
    painter.restore();
}

MeasurementLabel* MeasurementLabelLayer::labelAtPoint(QPointF point) const
{
    // Searched from the end, since later labels are painted over earlier ones. The frame is
    // tested, not the painted area, so the pop-in's overshoot takes no presses.
    for (auto label = m_labels.rbegin(); label != m_labels.rend(); ++label) {
        if (!(*label)->isHidden() && CanvasLayout::containsPoint((*label)->frame(), point))
            return *label;
    }
    return nullptr;
}

} // namespace tarvel
