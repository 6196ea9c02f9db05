/*
 * Keeps a rectangle's scale and opacity, with the animations that override them for a while, and
 * reports when it must be drawn again. The setters store the layer's own values; the presentation
 * getters ask the listed animations first and fall back on those. An animation is owned as a child
 * and listed from addAnimation() until it finishes or is removed. Both ways out lead through
 * _removeAnimation(), which announces when the list runs empty.
 */
#include "canvasview/Layer.h"

#include <QVariantAnimation>

#include <algorithm>

namespace tarvel {

Layer::Layer(QObject* parent)
    : QObject(parent)
{
}

Layer::~Layer()
{
    // The animations are children and go with the layer; nothing may tell
    // the view about them any more.
    for (auto& entry : m_animations) {
        if (entry.animation)
            entry.animation->disconnect(this);
    }
}

void Layer::setFrame(const QRectF& frame)
{
    // An unchanged value asks for no redraw, here and in the setters below.
    if (frame == m_frame)
        return;
    m_frame = frame;
    _needsDisplay();
}

void Layer::setTransformScale(double scale)
{
    if (scale == m_transformScale)
        return;
    m_transformScale = scale;
    _needsDisplay();
}

void Layer::setOpacity(double opacity)
{
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    _needsDisplay();
}

double Layer::_presentationValue(Property property, double modelValue) const
{
    // Searched from the newest entry, so of two scale animations the one added last wins, and the
    // older shows again if the newer goes first. An animation without a numeric value is passed
    // over.
    for (auto entry = m_animations.rbegin(); entry != m_animations.rend(); ++entry) {
        if (entry->property != property || !entry->animation)
            continue;
        bool isNumber = false;
        const double value = entry->animation->currentValue().toDouble(&isNumber);
        if (isNumber)
            return value;
    }
    return modelValue;
}

double Layer::presentationTransformScale() const
{
    return _presentationValue(Property::TransformScale, m_transformScale);
}

double Layer::presentationOpacity() const
{
    return _presentationValue(Property::Opacity, m_opacity);
}

QTransform Layer::presentationTransform() const
{
    const double scale = presentationTransformScale();
    const QPointF centre = m_frame.center();
    // QTransform applies the last call to a point first: centre to the origin, scale, then back.
    // With the centre at x = 20 and a scale of 0.5, an edge at 10 becomes -10, then -5, then 15.
    return QTransform::fromTranslate(centre.x(), centre.y()).scale(scale, scale).translate(-centre.x(), -centre.y());
}

void Layer::addAnimation(QVariantAnimation* animation, const QString& key, Property property)
{
    if (!animation)
        return;
    removeAnimationForKey(key);
    animation->setParent(this);
    // Listed and connected before start(), because an animation of zero duration finishes inside
    // that call and _removeAnimation() must then find its entry.
    m_animations.push_back({ key, property, animation });
    connect(animation, &QVariantAnimation::valueChanged, this, [this] { _needsDisplay(); });
    connect(animation, &QAbstractAnimation::finished, this, [this, animation] { _removeAnimation(animation); });
    animation->start();
    _needsDisplay();
}

QVariantAnimation* Layer::animationForKey(const QString& key) const
{
    const auto entry = std::find_if(m_animations.begin(), m_animations.end(),
        [&](const Animation& candidate) { return candidate.key == key; });
    return entry == m_animations.end() ? nullptr : entry->animation.data();
}

QStringList Layer::animationKeys() const
{
    QStringList keys;
    for (const auto& entry : m_animations)
        keys.append(entry.key);
    return keys;
}

void Layer::removeAnimationForKey(const QString& key)
{
    if (QVariantAnimation* animation = animationForKey(key))
        _removeAnimation(animation);
}

void Layer::removeAllAnimations()
{
    // An entry whose animation is already gone is erased too, as its null pointer matches null.
    while (!m_animations.empty())
        _removeAnimation(m_animations.back().animation);
}

void Layer::_removeAnimation(QVariantAnimation* animation)
{
    const auto entry = std::find_if(m_animations.begin(), m_animations.end(),
        [&](const Animation& candidate) { return candidate.animation == animation; });
    if (entry == m_animations.end())
        return;
    // Erased first, so that a second call for the same animation finds nothing and returns.
    m_animations.erase(entry);
    if (animation) {
        // Disconnected before stop(), which can itself emit finished. Deletion is deferred because
        // this may be running inside a signal of the animation.
        animation->disconnect(this);
        animation->stop();
        animation->deleteLater();
    }
    _needsDisplay();
    if (m_animations.empty())
        _animationsDidEnd();
}

void Layer::_needsDisplay()
{
    if (m_observer)
        m_observer->layerNeedsDisplay();
    emit needsDisplay();
}

void Layer::_animationsDidEnd()
{
    if (m_observer)
        m_observer->layerAnimationsDidEnd();
    emit animationsDidEnd();
}

void Layer::setNeedsDisplay()
{
    _needsDisplay();
}

} // namespace tarvel
