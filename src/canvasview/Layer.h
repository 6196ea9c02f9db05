#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <QTransform>

#include <vector>

class QVariantAnimation;

namespace tarvel {

// What a view's sublayer stands for: a rectangle in the view's bounds with
// paint parameters (a uniform scale about its centre and an opacity) that
// the view applies when it draws the layer. Animations added under a key
// drive those parameters for their duration without changing the values
// set on the layer, and are removed when they finish.
class Layer final : public QObject {
    Q_OBJECT

public:
    enum class Property {
        TransformScale,
        Opacity,
    };

    // The one that draws the layer, told of what the signals tell before
    // they are emitted and without a connection: a canvas may show tens of
    // thousands of labels, each with a layer, and connecting each costs
    // more than the rest of making it.
    class Observer {
    public:
        virtual void layerNeedsDisplay() = 0;
        virtual void layerAnimationsDidEnd() = 0;

    protected:
        ~Observer() = default;
    };

    explicit Layer(QObject* parent = nullptr);
    ~Layer() override;

    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF& frame);

    double transformScale() const { return m_transformScale; }
    void setTransformScale(double scale);
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);

    // The values to draw with now: those of the latest running animation of
    // each property, else the layer's own.
    double presentationTransformScale() const;
    double presentationOpacity() const;
    // The presentation scale about the centre of the frame.
    QTransform presentationTransform() const;

    // Takes the animation, whose values must be doubles, and starts it. An
    // animation already under the key is removed first.
    void addAnimation(QVariantAnimation* animation, const QString& key, Property property);
    QVariantAnimation* animationForKey(const QString& key) const;
    QStringList animationKeys() const;
    bool hasAnimations() const { return !m_animations.empty(); }
    void removeAnimationForKey(const QString& key);
    void removeAllAnimations();

    // Asks the view that draws the layer to draw it again.
    void setNeedsDisplay();

    // Held weakly; null for none. The observer must outlive the layer or
    // set none before it goes.
    void setObserver(Observer* observer) { m_observer = observer; }

signals:
    void needsDisplay();
    // The last running animation has finished or been removed.
    void animationsDidEnd();

private:
    struct Animation {
        QString key;
        Property property;
        QPointer<QVariantAnimation> animation;
    };

    double _presentationValue(Property property, double modelValue) const;
    void _needsDisplay();
    void _animationsDidEnd();
    void _removeAnimation(QVariantAnimation* animation);

    QRectF m_frame;
    double m_transformScale = 1;
    double m_opacity = 1;
    std::vector<Animation> m_animations;
    Observer* m_observer = nullptr;
};

} // namespace tarvel
