#pragma once

#include <QMap>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QString>

#include <optional>

class QVariantAnimation;
class QWidget;

namespace tarvel {

class CursorInfoView;
class PointerFollower;

// The single owner of the floating readout that follows the mouse pointer
// while a new rectangle, line, marquee or grapple is dragged out. Sources
// offer texts under their own keys; the readout shows the text of the first
// key in ascending order and fades out when no key has a text or the readout
// is disabled. Main thread only.
//
// The readout is a frameless window above all others that lets clicks
// through; it sits 10 points right of the pointer with its top 2 points above
// the pointer (its bottom-left corner at the pointer plus (10, -30) in y-up
// screen coordinates).
class CursorInfo final : public QObject {
    Q_OBJECT

public:
    enum class State { Hidden, Shown, Fading };

    static constexpr QSizeF contentSize { 256, 32 };
    static constexpr QPointF originOffset { 10, -30 };
    static constexpr int fadeOutMilliseconds = 250;

    // The keys of the sources; those of the drags sort before the preview.
    static QString newGrappleKey() { return QStringLiteral("new-grapple"); }
    static QString newLineKey() { return QStringLiteral("new-line"); }
    static QString newMarqueeKey() { return QStringLiteral("new-marquee"); }
    static QString newRectangleKey() { return QStringLiteral("new-rectangle"); }
    static QString previewGrappleKey() { return QStringLiteral("preview-grapple"); }

    static CursorInfo* sharedInstance();

    // Tests make their own; the application uses sharedInstance().
    explicit CursorInfo(QObject* parent = nullptr);
    ~CursorInfo() override;

    // Stores the key's text, or clears the key for an empty or null text,
    // and shows the text of the first key.
    void setTextForKey(const QString& text, const QString& key);
    // The key's stored text, or a null string.
    QString textForKey(const QString& key) const;

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    // The text shown now (null when none) and the readout's state.
    QString text() const { return m_text; }
    State state() const;
    bool isOrderedIn() const { return m_orderedIn; }
    // Null until first shown.
    QWidget* window() const { return m_window; }
    CursorInfoView* view() const;
    bool isFollowingPointer() const;

    // The window's bottom-left corner for a mouse location, both in y-up
    // screen coordinates.
    static QPointF windowOriginForMouseLocation(QPointF mouseLocation);
    // The window's top-left corner in global coordinates for a pointer at a
    // global point, with the primary screen of that height.
    static QPointF windowTopLeftForPointer(QPointF globalPointer, qreal referenceHeight);

private:
    void _setText(const QString& text);
    void _updateWindow();
    void _orderIn();
    void _orderOut();
    void _makeWindow();
    void _makeTap();
    void _moveWindowToPointer(QPointF virtualDesktopPointer);
    void _fitWindowToText();
    void _fadeOutDidFinish();

    QPointer<QWidget> m_window;
    QPointer<CursorInfoView> m_view;
    QString m_text;
    std::optional<QMap<QString, QString>> m_textMap;
    PointerFollower* m_tap = nullptr;
    QVariantAnimation* m_fade = nullptr;
    bool m_orderedIn = false;
    bool m_enabled = false;
};

} // namespace tarvel
