#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace tarvel {

class CanvasObject;

// The table from a group name to its kind: "objects", "guides",
// "rectangles", "lines" and "marquee". Filled once, before first use.
class CanvasObjectRegistry final {
public:
    // A default object of the kind registered under groupName; null when
    // no kind is.
    static std::shared_ptr<CanvasObject> makeObject(const QString& groupName);
    static QStringList groupNames();
};

} // namespace tarvel
