#pragma once

#include <QLineEdit>

namespace tarvel {

// A text field of the dark canvas window: light text (0xD8D8D8) over a dark,
// bezel-less ground, with a hard black shadow one point below everything it
// draws. It edits in place, with the platform's text editing, keys,
// selection and clipboard.
//
// With a background (the default) the field shows a faint recessed box:
// white from alpha 0.25 at the bottom edge to 0 at the top, outlined in
// white 0.5 at alpha 0.25; while it is being edited the outline is an
// opaque white 0.3, the selection is drawn on white 0.5 and the text starts
// 2 points in from the edges. Without a background only the text shows.
class BlackTextField final : public QLineEdit {
    Q_OBJECT

public:
    explicit BlackTextField(QWidget* parent = nullptr);
    explicit BlackTextField(const QString& text, QWidget* parent = nullptr);
    ~BlackTextField() override;

    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws);

    // Whether the field is being edited (it has the keyboard focus).
    bool isEditing() const { return hasFocus(); }

    static QColor textColor();
    static QColor selectionColor();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void _applyPalette();
    void _drawBackground(QPainter& painter);

    bool m_drawsBackground = true;
};

} // namespace tarvel
