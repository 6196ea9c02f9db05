#pragma once

#include "controls/VectorImage.h"

#include <QAbstractButton>
#include <QFont>

namespace tarvel {

// A button of the dark canvas window. It keeps the behaviour of its type
// (momentary, toggling, or one of a group of radio buttons, with Space and
// the arrow keys when it has the keyboard focus) and draws:
//
// - momentary-light and momentary-push-in buttons: their image at its own
//   size, centred in the frame (half a point higher than the middle, as the
//   window system centres images);
// - radio buttons: "RadioSelected" when on, else "RadioHighlighted" while
//   pressed, else "RadioNormal", at (2, 2);
// - any title in the rectangle 20 points in from the left, in the light
//   text colour with a hard dark shadow below.
class BlackButton final : public QAbstractButton {
    Q_OBJECT

public:
    // The window system's button types, with their stored numbers.
    enum class Type {
        MomentaryLight = 0,
        PushOnPushOff = 1,
        Toggle = 2,
        Switch = 3,
        Radio = 4,
        MomentaryChange = 5,
        OnOff = 6,
        MomentaryPushIn = 7,
    };

    explicit BlackButton(Type type = Type::MomentaryPushIn, QWidget* parent = nullptr);
    BlackButton(Type type, const QString& title, QWidget* parent = nullptr);
    ~BlackButton() override;

    // The type read from a stored control's "buttonType" number; numbers the
    // window system does not know give momentary push-in.
    static Type typeFromStoredValue(qint64 value);

    Type type() const { return m_type; }
    // Radio buttons are checkable and exclusive within their parent (or
    // their QButtonGroup); the on-off kinds are checkable; momentary ones not.
    void setType(Type type);

    VectorImage image() const { return m_image; }
    void setImage(const VectorImage& image);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Where the title is drawn, in the button's coordinates.
    QRectF titleRect() const;
    // Where the image is drawn, or an empty rectangle when this type shows
    // none.
    QRectF imageRect() const;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    VectorImage _currentImage() const;

    Type m_type;
    VectorImage m_image;
    // The focus ring shows only when the keyboard brought the focus.
    bool m_showsFocusRing = false;
};

} // namespace tarvel
