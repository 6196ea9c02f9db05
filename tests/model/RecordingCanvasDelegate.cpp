/*
 * Turns canvas notifications into a list that tests can compare as a whole. Each callback passes a
 * fixed word, and the raw object pointer if there is one, to a private method that appends to the
 * log and notes the canvas. Taking the log leaves it empty for the next round of changes.
 */
#include "RecordingCanvasDelegate.h"

#include "model/CanvasObject.h"

namespace tarvel::test {

void PrintTo(const DelegateCall& call, std::ostream* stream)
{
    *stream << call.operation.toStdString();
    // The log holds bare pointers, so an object must still be alive when its entry is printed;
    // "hidden" has none.
    if (call.object)
        *stream << " " << call.object->GUID().toStdString();
}

void RecordingCanvasDelegate::canvasDidChangeHiddenGroupNames(Canvas& canvas)
{
    _record(canvas, "hidden", nullptr);
}

void RecordingCanvasDelegate::canvasDidAddObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object)
{
    _record(canvas, "add", object.get());
}

void RecordingCanvasDelegate::canvasDidUpdateObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object)
{
    _record(canvas, "update", object.get());
}

void RecordingCanvasDelegate::canvasDidRemoveObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object)
{
    _record(canvas, "remove", object.get());
}

void RecordingCanvasDelegate::canvasDidSelectObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object)
{
    _record(canvas, "select", object.get());
}

void RecordingCanvasDelegate::canvasDidUnselectObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object)
{
    _record(canvas, "unselect", object.get());
}

std::vector<DelegateCall> RecordingCanvasDelegate::takeCalls()
{
    // lastCanvas keeps its value; the log alone is reset.
    return std::exchange(calls, {});
}

void RecordingCanvasDelegate::_record(Canvas& canvas, const char* operation, const CanvasObject* object)
{
    lastCanvas = &canvas;
    calls.push_back({ QString::fromLatin1(operation), object });
}

} // namespace tarvel::test
