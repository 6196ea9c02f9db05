#pragma once

#include <QRectF>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

namespace tarvel {

class Canvas;
class Pasteboard;

// Anything placed on a canvas: guides, rectangles, lines and the marquee.
// Geometry is in canvas coordinates (screenshot pixels, origin top-left,
// y downward). Objects are held in std::shared_ptr; the canvas link is weak.
//
// Every mutating setter brackets its change with beginChanges/endChanges,
// which tell the canvas before the first and after the last nested change;
// the canvas turns this into undo steps and delegate calls.
//
// Observers of the rectangle (and so of originX, originY, sizeWidth and
// sizeHeight) register with addRectObserver; they are called whenever the
// rectangle's value changes, whether through a setter or by reading a
// dictionary (as undo and redo do), with or without a canvas.
class CanvasObject : public std::enable_shared_from_this<CanvasObject> {
public:
    using RectObserver = std::function<void(CanvasObject&)>;

    CanvasObject();
    virtual ~CanvasObject();
    CanvasObject(const CanvasObject&) = delete;
    CanvasObject& operator=(const CanvasObject&) = delete;

    // The group name of this class ("objects"); each kind answers its own.
    static QString groupName();
    // The group name of this object's kind.
    virtual QString kindGroupName() const { return groupName(); }

    // An object of the kind registered under groupName, read from the
    // dictionary; null when the name is unknown or the read fails.
    static std::shared_ptr<CanvasObject> canvasObjectWithGroupName(const QString& groupName, const QVariantMap& dictionary);

    // A default object of the kind, read from the dictionary; null when
    // the read fails.
    template <typename Kind>
    static std::shared_ptr<Kind> withDictionaryRepresentation(const QVariantMap& dictionary)
    {
        auto object = std::make_shared<Kind>();
        if (!object->readFromDictionary(dictionary))
            return nullptr;
        return object;
    }

    // Class name, "-" and an upper-case UUID, e.g. "Rectangle-1B4E28BA-...".
    QString GUID() const;
    // Creation time in seconds since 2001-01-01 00:00:00 UTC.
    double timestamp() const { return m_timestamp; }

    // Always standardized: width and height are never negative.
    QRectF rect() const { return m_rect; }
    void setRect(const QRectF& rect);
    double originX() const { return m_rect.x(); }
    double originY() const { return m_rect.y(); }
    double sizeWidth() const { return m_rect.width(); }
    double sizeHeight() const { return m_rect.height(); }
    void setOriginX(double x);
    void setOriginY(double y);
    void setSizeWidth(double width);
    void setSizeHeight(double height);

    virtual bool participatesInUndo() const { return m_participatesInUndo; }
    void setParticipatesInUndo(bool participatesInUndo) { m_participatesInUndo = participatesInUndo; }
    virtual bool isPersistent() const { return m_persistent; }
    void setPersistent(bool persistent) { m_persistent = persistent; }
    virtual bool isSelectable() const { return false; }
    virtual bool isValid() const { return true; }

    // The canvas holding the object; null when it is on none (or the
    // canvas is gone).
    std::shared_ptr<Canvas> canvas() const { return m_canvas.lock(); }

    void beginChanges();
    void endChanges();

    // A new object like this one (new GUID and timestamp, default flags, no
    // canvas), or null for kinds that are not duplicated.
    virtual std::shared_ptr<CanvasObject> duplicate() const { return nullptr; }

    // Puts the object's measurement (or pixels) on the pasteboard, replacing
    // what was there; false when nothing was written.
    virtual bool writeToPasteboard(Pasteboard& pasteboard) const;

    QVariantMap dictionaryRepresentation() const;
    virtual void writeToDictionary(QVariantMap& dictionary) const;
    // Reads the stored fields without bracketing; changes nothing and
    // answers false when a required value is missing or of the wrong type.
    virtual bool readFromDictionary(const QVariantMap& dictionary);

    // Answers an identifier for removeRectObserver.
    quint64 addRectObserver(RectObserver observer);
    void removeRectObserver(quint64 identifier);

protected:
    // For kinds: the class name that begins the GUID.
    explicit CanvasObject(const QString& className);

    // Stored values are read leniently: a number is any numeric or boolean
    // value (VariantNumbers), never a text that looks like one; a finite
    // one is neither NaN nor infinite.
    static bool isFiniteNumber(const QVariant& value);
    // The truth value of a stored value: numbers are true when not zero,
    // texts when Y, T or a non-zero digit follows any white space, sign and
    // zeros they begin with; all else is false.
    static bool truthValue(const QVariant& value);

    // Stores value into field inside a change bracket, unless it is equal.
    template <typename Value>
    void setBracketed(Value& field, const Value& value)
    {
        if (field == value)
            return;
        beginChanges();
        field = value;
        endChanges();
    }

private:
    friend class Canvas;

    void setCanvas(const std::shared_ptr<Canvas>& canvas) { m_canvas = canvas; }
    void _setRectValue(const QRectF& rect);
    void _tellRectObservers();

    // A new object's identifier is made when first asked for: one read from
    // a stored dictionary brings its own, and making a UUID for each of a
    // large canvas's objects only to replace it costs most of the reading.
    QString m_className;
    mutable QString m_GUID;
    mutable bool m_hasGUID = false;
    double m_timestamp = 0;
    QRectF m_rect;
    bool m_participatesInUndo = true;
    bool m_persistent = true;
    std::weak_ptr<Canvas> m_canvas;
    qint64 m_changeCount = 0;
    // The canvas told when the outermost bracket opened; it hears the
    // close too, even if the object left it or joined another meanwhile.
    std::weak_ptr<Canvas> m_bracketCanvas;
    std::vector<std::pair<quint64, std::shared_ptr<RectObserver>>> m_rectObservers;
    quint64 m_nextObserverIdentifier = 1;
};

} // namespace tarvel
