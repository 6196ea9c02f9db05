#pragma once

#include "model/CanvasDelegate.h"

#include <QString>

#include <ostream>
#include <vector>

namespace tarvel::test {

struct DelegateCall {
    QString operation;
    const CanvasObject* object = nullptr;

    bool operator==(const DelegateCall&) const = default;
};

void PrintTo(const DelegateCall& call, std::ostream* stream);

// Logs every delegate call in order: "add", "update", "remove", "select",
// "unselect" with the object, and "hidden" with none.
class RecordingCanvasDelegate final : public CanvasDelegate {
public:
    void canvasDidChangeHiddenGroupNames(Canvas& canvas) override;
    void canvasDidAddObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object) override;
    void canvasDidUpdateObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object) override;
    void canvasDidRemoveObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object) override;
    void canvasDidSelectObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object) override;
    void canvasDidUnselectObject(Canvas& canvas, const std::shared_ptr<CanvasObject>& object) override;

    // The log so far, emptied.
    std::vector<DelegateCall> takeCalls();

    std::vector<DelegateCall> calls;
    // The canvas of the last call, to check that calls name their canvas.
    const Canvas* lastCanvas = nullptr;

private:
    void _record(Canvas& canvas, const char* operation, const CanvasObject* object);
};

} // namespace tarvel::test
