#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

namespace tarvel {

// The windowed canvas's frame as it is kept in the defaults store:
// "x y width height" in global coordinates.
class StoredWindowFrame final {
public:
    StoredWindowFrame() = delete;

    static QString text(const QRect& frame);

    // The frame to restore from the stored text: none unless it holds four
    // finite numbers and the frame, at least minimumSize large, meets one of
    // the screens. Its size is cut to that of the screen it meets most, so a
    // stored frame can never make a window larger than the screens.
    static std::optional<QRect> frameFromText(const QString& text, const QList<QRect>& screens, const QSize& minimumSize);
};

} // namespace tarvel
