/*
 * Holds a colour and, while a fade runs, the mixed colour on its way to it. setValue stores the
 * target at once and starts a QVariantAnimation from 0 to 1, whose steps update the presentation
 * colour and emit changed. m_animation tells the two states apart: while it is set the mixed
 * colour is drawn, otherwise the target.
 */
#include "canvasview/AnimatedColor.h"

#include <QVariantAnimation>

namespace tarvel {

namespace {

// An invalid colour becomes transparent black, so a fade from it to white passes half-transparent
// mid grey at progress 0.5.
QColor drawable(const QColor& color)
{
    return color.isValid() ? color.toRgb() : QColor(0, 0, 0, 0);
}

QColor mixed(const QColor& from, const QColor& to, double progress)
{
    const auto channel = [progress](double a, double b) { return a + (b - a) * progress; };
    return QColor::fromRgbF(float(channel(from.redF(), to.redF())), float(channel(from.greenF(), to.greenF())),
        float(channel(from.blueF(), to.blueF())), float(channel(from.alphaF(), to.alphaF())));
}

} // namespace

AnimatedColor::AnimatedColor(QObject* parent)
    : QObject(parent)
{
}

AnimatedColor::~AnimatedColor() = default;

QColor AnimatedColor::presentationValue() const
{
    return m_animation ? m_presentationValue : m_value;
}

void AnimatedColor::setValue(const QColor& color, bool animated, int durationMilliseconds)
{
    // Asking again, without animation, for the colour a running fade heads
    // for leaves the fade to finish, as a layer keeps its animation when the
    // same value is set once more.
    if (!animated && m_animation && drawable(color) == drawable(m_value))
        return;
    // Read before the old animation is deleted and m_value replaced; afterwards presentationValue
    // would return the target and a fade interrupted midway would jump.
    const QColor from = drawable(presentationValue());
    if (m_animation) {
        m_animation->stop();
        delete m_animation;
    }
    m_value = color;
    if (!animated || durationMilliseconds <= 0 || from == drawable(color)) {
        emit changed();
        return;
    }
    const QColor to = drawable(color);
    m_presentationValue = from;
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(durationMilliseconds);
    connect(animation, &QVariantAnimation::valueChanged, this, [this, from, to](const QVariant& value) {
        m_presentationValue = mixed(from, to, value.toDouble());
        emit changed();
    });
    connect(animation, &QVariantAnimation::finished, this, [this, animation] {
        // Cleared before changed is emitted, so that listeners read the final value. The animation
        // is still emitting its own signal here, hence deleteLater.
        if (m_animation == animation)
            m_animation = nullptr;
        animation->deleteLater();
        emit changed();
    });
    // Set before start, so that a listener called for the first step already gets the mixed
    // colour.
    m_animation = animation;
    animation->start();
}

} // namespace tarvel
