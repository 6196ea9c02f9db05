#pragma once

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <memory>

class QFile;
class QIODevice;
class QImageReader;

namespace tarvel {

// The decoded image of one stored capture. Screenshots never change after
// they are read and may be shared across threads.
class Screenshot final {
public:
    // Image files are read only when they are regular files of at most this
    // size, which holds the largest capture in any format Tarvel reads.
    static constexpr qint64 maximumFileSize = qint64(2) << 30;

    // Reads the file through a small process-wide cache, decoding each path
    // once at a time (others asking for it meanwhile wait for that result); null when the file
    // is missing, unreadable, not an image, all its images are empty, or the
    // chosen image (the largest) is broken or has more pixels than the
    // largest screens together.
    // Safe to call from any thread.
    static std::shared_ptr<const Screenshot> screenshotWithContentsOfFile(const QString& path);

    // The screenshot a file opened for reading holds, decoded now, neither
    // from nor into the cache; null where a path would give null.
    static std::shared_ptr<const Screenshot> screenshotWithOpenedFile(QFile& file);

    // Puts a screenshot decoded elsewhere into the cache as the contents of
    // the file at path, which is about to hold or holds the same image.
    static void rememberScreenshot(const QString& path, const std::shared_ptr<const Screenshot>& screenshot);

    // The screenshot the bytes of an image file hold, read as a file at a
    // path is (not cached); null when the file at a path would give null.
    // Import checks with it that the image that will be shown decodes.
    static std::shared_ptr<const Screenshot> screenshotWithData(const QByteArray& data);

    // The size of the image the file at a path would show, read from its
    // headers without decoding; empty when it is no image Tarvel reads.
    // Lets a refusal say that the image has more pixels than the limit.
    static QSize headerImageSizeOfFileAtPath(const QString& path);
    // Whether an image of that size has more pixels (or a longer side) than
    // a capture may have.
    static bool isTooLargeToShow(const QSize& size);

    // A screenshot of pixels that did not come from a file; null for a null
    // image.
    static std::shared_ptr<const Screenshot> screenshotWithImage(const QImage& image);

    // Forgets the cached screenshots and the last path asked for.
    static void clearCache();

    // Sets up a reader the way captures are read: the format from the
    // contents, no orientation applied, and room for captures larger than
    // Qt's default allocation limit. Other readers of captures use it too.
    static void prepareImageReader(QImageReader& reader);

    // How many files have been decoded in this process; lets tests see
    // whether the cache answered.
    static quint64 decodeCount();

    // The pixels in the form every reader of screenshots expects: opaque
    // images as RGB32, which the canvas paints without a copy, images with
    // alpha as premultiplied RGBA8888, so that the colour bytes are always
    // the image composited over black.
    static QImage normalizedImage(const QImage& image);

    const QImage& image() const { return m_image; }
    quint64 width() const { return m_width; }
    quint64 height() const { return m_height; }
    QSizeF size() const { return QSizeF(double(m_width), double(m_height)); }

private:
    Screenshot(QImage image, quint64 width, quint64 height);
    static std::shared_ptr<const Screenshot> _readFileAtPath(const QString& path);
    static std::shared_ptr<const Screenshot> _decode(QIODevice& file);

    QImage m_image;
    quint64 m_width;
    quint64 m_height;
};

} // namespace tarvel
