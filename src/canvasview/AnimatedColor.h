#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>

#include <QVariantAnimation>

namespace tarvel {

// A layer's background colour that can change with a short cross-fade, as
// the guide and line views' colours do. An invalid colour draws nothing.
class AnimatedColor final : public QObject {
    Q_OBJECT

public:
    explicit AnimatedColor(QObject* parent = nullptr);
    ~AnimatedColor() override;

    // The colour set last.
    QColor value() const { return m_value; }
    // The colour to draw now: on its way from the old colour while an
    // animation runs, else the value.
    QColor presentationValue() const;
    bool isAnimating() const { return m_animation != nullptr; }

    // Animated: fades from the colour shown now over the duration. Without
    // animation the colour shows at once, unless a running fade already heads
    // for it.
    void setValue(const QColor& color, bool animated, int durationMilliseconds = 250);

signals:
    void changed();

private:
    QColor m_value;
    QColor m_presentationValue;
    QPointer<QVariantAnimation> m_animation;
};

} // namespace tarvel
