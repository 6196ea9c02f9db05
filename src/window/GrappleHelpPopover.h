#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace tarvel {

// The dark pop-up that explains the grapple, shown under the help button of
// the grapple tool's options. It closes when the user clicks elsewhere or
// presses Escape.
class GrappleHelpPopover final : public QWidget {
    Q_OBJECT

public:
    static constexpr int textWidth = 360;
    static constexpr int margin = 16;

    // The help text read from the resources as UTF-8 and trimmed; null when
    // it cannot be read.
    static QString helpText();

    explicit GrappleHelpPopover(const QString& text, QWidget* parent = nullptr);
    ~GrappleHelpPopover() override;

    QLabel* textField() const { return m_textField; }

    // Shows the pop-up centred under the anchor, kept on the anchor's screen.
    void showRelativeToWidget(QWidget* anchor);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_textField = nullptr;
};

} // namespace tarvel
