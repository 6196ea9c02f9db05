/*
 * Draws a made-up desktop screenshot and sets up a canvas editor that can show it. The picture is
 * a gradient tiled with windows, and a running seed varies their accent, title and selected row
 * without any randomness. A caller makes a SceneEditor, passes an image to editImage and places
 * the returned canvas view in a widget of its own. A QApplication must exist first, since the
 * drawing uses fonts and the view is a widget.
 */
#include "CanvasScene.h"

#include "analysis/Screenshot.h"
#include "tools/MoveTool.h"

#include <QPainter>
#include <QPainterPath>

namespace tarvel::scene {

namespace {

// Paints back to front, with every position derived from the frame. QRect's bottom() is top plus
// height minus one, so in a 560 × 360 frame the title bar ends at row 27 and the sidebar takes the
// 332 rows from 28 on. Pen, brush and font carry over from one shape to the next, so moving a
// block can change how later ones look.
void drawWindow(QPainter& painter, const QRect& frame, int seed)
{
    const QColor accents[] = { QColor(0, 122, 255), QColor(52, 199, 89), QColor(255, 149, 0), QColor(175, 82, 222) };
    const QColor accent = accents[seed % 4];
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    // The shadow reaches 3 pixels past the sides, 1 above and 6 below; the opaque frame painted
    // next leaves just that rim visible.
    painter.drawRoundedRect(frame.adjusted(-3, -1, 3, 6), 10, 10);
    painter.setBrush(QColor(246, 246, 246));
    painter.drawRoundedRect(frame, 8, 8);

    // Title bar with its three buttons and title.
    const QRect titleBar(frame.left(), frame.top(), frame.width(), 28);
    painter.setBrush(QColor(232, 232, 232));
    // Two overlapping shapes round the top corners alone: a plain rectangle from 8 pixels down,
    // and a rounded one 16 pixels high whose lower corners fall inside it.
    painter.drawRect(titleBar.adjusted(0, 8, 0, 0));
    painter.drawRoundedRect(titleBar.adjusted(0, 0, 0, -12), 8, 8);
    const QColor lights[] = { QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64) };
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(lights[i]);
        painter.drawEllipse(QPoint(frame.left() + 16 + i * 20, frame.top() + 14), 6, 6);
    }
    painter.setPen(QColor(60, 60, 60));
    QFont font = painter.font();
    font.setPixelSize(13);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(titleBar, Qt::AlignCenter, QStringLiteral("Document %1").arg(seed + 1));
    painter.setPen(QColor(210, 210, 210));
    painter.drawLine(titleBar.bottomLeft(), titleBar.bottomRight());

    // Sidebar with rows, one selected.
    const QRect sidebar(frame.left(), titleBar.bottom() + 1, 160, frame.bottom() - titleBar.bottom());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(236, 236, 240));
    painter.drawRect(sidebar);
    font.setBold(false);
    font.setPixelSize(12);
    painter.setFont(font);
    // A sidebar 332 pixels high gets (332 - 20) / 24 = 13 rows, the last ending above its bottom
    // edge; one too short for a row gets none.
    for (int row = 0; row < (sidebar.height() - 20) / 24; ++row) {
        const QRect rowRect(sidebar.left() + 8, sidebar.top() + 12 + row * 24, sidebar.width() - 16, 22);
        if (row == seed % 5) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(accent);
            painter.drawRoundedRect(rowRect, 5, 5);
            painter.setPen(Qt::white);
        } else {
            painter.setPen(QColor(40, 40, 40));
        }
        painter.drawText(rowRect.adjusted(26, 0, 0, 0), Qt::AlignVCenter, QStringLiteral("Item %1").arg(row + 1));
        painter.setPen(Qt::NoPen);
        // The selected row is already filled with the accent, so its icon turns white to stay
        // visible.
        painter.setBrush(row == seed % 5 ? QColor(Qt::white) : accent);
        painter.drawRoundedRect(QRect(rowRect.left() + 6, rowRect.top() + 5, 12, 12), 3, 3);
    }

    // Content: a heading, text lines, a field, a checkbox and two buttons.
    const QRect content(sidebar.right() + 20, sidebar.top() + 16, frame.right() - sidebar.right() - 40,
        sidebar.height() - 32);
    font.setPixelSize(20);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(20, 20, 20));
    painter.drawText(content.topLeft() + QPoint(0, 22), QStringLiteral("Settings"));
    font.setPixelSize(12);
    font.setBold(false);
    painter.setFont(font);
    painter.setPen(QColor(90, 90, 90));
    for (int line = 0; line < 4; ++line)
        painter.drawText(content.topLeft() + QPoint(0, 50 + line * 18),
            QStringLiteral("The quick brown fox jumps over the lazy dog, line %1.").arg(line + 1));
    const QRect field(content.left(), content.top() + 130, std::min(260, content.width()), 24);
    painter.setPen(QColor(190, 190, 190));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(field, 5, 5);
    painter.setPen(QColor(150, 150, 150));
    painter.drawText(field.adjusted(8, 0, 0, 0), Qt::AlignVCenter, QStringLiteral("Search"));
    const QRect checkbox(content.left(), field.bottom() + 16, 14, 14);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawRoundedRect(checkbox, 3, 3);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawPolyline(QPolygon({ checkbox.topLeft() + QPoint(3, 7), checkbox.topLeft() + QPoint(6, 10),
        checkbox.topLeft() + QPoint(11, 4) }));
    painter.setPen(QColor(40, 40, 40));
    painter.drawText(checkbox.topRight() + QPoint(8, 11), QStringLiteral("Remember this choice"));
    // The buttons sit 30 pixels below the checkbox, but move up in a short window so that they
    // still end inside the content. With a 360 pixel frame the choice is between 315 and 256 from
    // its top, and 256 wins.
    const int buttonTop = std::min(content.bottom() - 28, checkbox.bottom() + 30);
    const QRect cancel(content.right() - 180, buttonTop, 84, 26);
    const QRect ok(content.right() - 86, buttonTop, 84, 26);
    painter.setPen(QColor(200, 200, 200));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(cancel, 6, 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawRoundedRect(ok, 6, 6);
    painter.setPen(QColor(40, 40, 40));
    painter.drawText(cancel, Qt::AlignCenter, QStringLiteral("Cancel"));
    painter.setPen(Qt::white);
    painter.drawText(ok, Qt::AlignCenter, QStringLiteral("OK"));
}

} // namespace

QImage makeApplicationScreenshot(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient desktop(0, 0, width, height);
    desktop.setColorAt(0, QColor(58, 96, 150));
    desktop.setColorAt(1, QColor(120, 72, 140));
    painter.fillRect(image.rect(), desktop);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QSize window(560, 360);
    int seed = 0;
    // A window is drawn only where it fits whole. At 1240 × 800 the columns start at 40 and 640
    // and the rows at 40 and 440, which makes four windows.
    for (int y = 40; y + window.height() <= height; y += window.height() + 40) {
        for (int x = 40; x + window.width() <= width; x += window.width() + 40)
            drawWindow(painter, QRect(QPoint(x, y), window), seed++);
    }
    // An image too small for one full window still gets one, shrunk to the image less 10 pixels on
    // each side.
    if (seed == 0)
        drawWindow(painter, image.rect().adjusted(10, 10, -10, -10), 0);
    painter.end();
    return image.convertToFormat(QImage::Format_RGBX8888);
}

// The members are built in the order of their declaration: the folder, the settings file in it,
// then the editor that is given those settings. They go in reverse, so the folder is removed last.
SceneEditor::SceneEditor()
    : m_defaults(std::make_unique<UserDefaults>(m_folder.filePath(QStringLiteral("defaults.ini"))))
    , m_editor(std::make_unique<CanvasEditor>(*m_defaults))
{
    m_editor->toolbox().setSelectedTool(m_editor->toolbox().moveTool());
    // Canvas views show one screenshot pixel per point until told otherwise.
    m_editor->magnificationManager().setMagnification(1);
}

CanvasView* SceneEditor::editImage(const QImage& image)
{
    m_editor->editScreenshot(Screenshot::screenshotWithImage(image), {});
    return m_editor->canvasView();
}

} // namespace tarvel::scene
