#pragma once

#include <QCursor>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

class QEvent;
class QKeyEvent;
class QMouseEvent;

namespace tarvel {

class CanvasObject;
class CanvasObjectView;
class ToolOwner;

// What the window shows of a tool: its fixed name, its title in the menus,
// the image and the tool tip of its segment of the tool picker (titles and
// tips in the translation context "tarvel::Tool"), and its shortcut key,
// one UTF-16 character or 0 for none.
struct ToolDescription {
    const char* name;
    const char* title;
    const char* imageName;
    const char* toolTip;
    char16_t shortcutKey;
};

// The base of the seven tools: every hook does nothing, and each tool
// overrides only what it needs. Mouse events carry positions in the canvas
// view's own coordinates; tools turn them into canvas points through the
// owner's canvas view and never compute the magnification themselves.
class Tool : public QObject {
    Q_OBJECT

public:
    // The tool is made from its stored dictionary; an empty map stands for a
    // missing one. The base keeps nothing of it.
    explicit Tool(const QVariantMap& dictionary = {});
    ~Tool() override;

    // A new dictionary filled by writeToDictionary().
    QVariantMap dictionaryRepresentation() const;
    virtual void writeToDictionary(QVariantMap& dictionary) const;

    // The cursor over the canvas while this tool is selected; none by default.
    virtual std::optional<QCursor> cursor() const;
    // What the tool is registered with (ToolRegistry); none for the base.
    virtual const ToolDescription* toolDescription() const { return nullptr; }
    // The description's name; null without one.
    virtual QString name() const;
    // One UTF-16 character; 0 means no shortcut.
    virtual char16_t shortcutKey() const;
    // Whether pressing on the object's view may select the object.
    virtual bool canSelectCanvasObject(const CanvasObject* object) const;
    // Whether an object view of that kind takes a press while this tool is
    // selected (ObjectViewTrackingRule); none does by default.
    virtual bool letsObjectViewTrack(const CanvasObjectView* view) const;

    // Forgets transient state; sent to every tool when another capture shows.
    virtual void reset();
    virtual void didSelect();
    virtual void didUnselect();
    // Sent to every tool when the canvas window is shown.
    virtual void canvasWindowDidAppear();

    virtual void flagsChangedWithEvent(QKeyEvent* event);
    virtual void mouseMovedWithEvent(QMouseEvent* event);
    virtual void mouseExitedWithEvent(QEvent* event);
    // A left press on the empty canvas, or on an object view that does not
    // take it. True means the tool tracks the gesture and receives its drags
    // and its release; false means it handed the gesture on or finished it.
    virtual bool mouseDownWithEvent(QMouseEvent* event);
    virtual void mouseDraggedWithEvent(QMouseEvent* event);
    virtual void mouseUpWithEvent(QMouseEvent* event);

    // The owner is not owned: it holds the toolbox and outlives the tools.
    ToolOwner* owner() const { return m_owner; }
    void setOwner(ToolOwner* owner) { m_owner = owner; }

protected:
    // The event's canvas point; a NaN point, which draws nothing, without a
    // canvas view.
    QPointF _canvasPointForEvent(const QMouseEvent* event) const;
    // The event's location in the canvas view's window, which stays put
    // while the canvas view scrolls under the mouse.
    QPointF _windowLocationForEvent(const QMouseEvent* event) const;
    // Adds a new object that the press then draws: its view tracks the
    // gesture as a newborn. An object no view could draw is taken away again.
    void _addObjectTrackedByPress(const std::shared_ptr<CanvasObject>& object, QMouseEvent* event);

    // A stored boolean number: a boolean or any number (non-zero is true);
    // a missing value or one of another type gives fallback.
    static bool booleanNumberForKey(const QVariantMap& dictionary, const QString& key, bool fallback);

private:
    ToolOwner* m_owner = nullptr;
};

} // namespace tarvel
