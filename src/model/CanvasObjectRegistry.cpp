/*
 * Builds default canvas objects from group names. Lookup and name listing both walk one table, so
 * a kind becomes known to both by gaining a row there, and the row order is the order of the
 * listed names.
 */
#include "CanvasObjectRegistry.h"

#include "model/CanvasObject.h"
#include "model/Guide.h"
#include "model/Line.h"
#include "model/Marquee.h"
#include "model/Rectangle.h"

#include <functional>
#include <utility>
#include <vector>

namespace tarvel {

namespace {

using Factory = std::shared_ptr<CanvasObject> (*)();

// The return type is the base pointer for each kind, so the instantiations share one function type
// and fit the same table.
template <typename Kind>
std::shared_ptr<CanvasObject> make()
{
    return std::make_shared<Kind>();
}

const std::vector<std::pair<QString, Factory>>& kinds()
{
    // Built on the first call and kept afterwards, which makes the returned reference lasting.
    static const std::vector<std::pair<QString, Factory>> table {
        { CanvasObject::groupName(), &make<CanvasObject> },
        { Guide::groupName(), &make<Guide> },
        { Rectangle::groupName(), &make<Rectangle> },
        { Line::groupName(), &make<Line> },
        { Marquee::groupName(), &make<Marquee> },
    };
    return table;
}

} // namespace

std::shared_ptr<CanvasObject> CanvasObjectRegistry::makeObject(const QString& groupName)
{
    for (const auto& [name, factory] : kinds()) {
        if (name == groupName)
            return factory();
    }
    return nullptr;
}

QStringList CanvasObjectRegistry::groupNames()
{
    QStringList names;
    for (const auto& entry : kinds())
        names.append(entry.first);
    return names;
}

} // namespace tarvel
