#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QColorDialog>
#include <QPointer>


namespace tarvel {

// A swatch that shows a colour, its transparency over a checkerboard, and
// opens the colour dialog with the alpha channel when clicked (or when Space
// is pressed while it has the focus). colorChosen() reports the colour the
// user accepted in the dialog; setColor() is silent.
class ColorWell final : public QAbstractButton {
    Q_OBJECT

public:
    explicit ColorWell(const QString& title, QWidget* parent = nullptr);
    ~ColorWell() override;

    // An invalid colour stands for none and shows as an empty, crossed well.
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    // The dialog while it is open, else null.
    QColorDialog* colorDialog() const { return m_dialog; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void colorChosen(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _openColorDialog();

    QColor m_color;
    QPointer<QColorDialog> m_dialog;
};

} // namespace tarvel
