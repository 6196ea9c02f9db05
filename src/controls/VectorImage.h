#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

#include <memory>

namespace tarvel {

// An image of the application's artwork with a size in points, drawn at
// whatever number of device pixels per point it is shown at: SVG artwork is
// rendered afresh for each ratio (and kept), a bitmap is scaled. Copies
// share the artwork and its renderings.
class VectorImage final {
public:
    // The null image: no size, draws nothing.
    VectorImage();
    ~VectorImage();
    VectorImage(const VectorImage&);
    VectorImage& operator=(const VectorImage&);

    // SVG artwork from a file or resource path; its width and height (or its
    // view box) give the size in points. Null when the file cannot be read.
    static VectorImage fromSvgFile(const QString& path);
    // A bitmap whose size in points is its pixel size divided by its device
    // pixel ratio. Null for a null image.
    static VectorImage fromImage(const QImage& image);

    bool isNull() const { return !m_data; }
    QSizeF size() const;

    // The artwork covering size × ratio device pixels (rounded up), with that
    // device pixel ratio set; premultiplied ARGB. Null for the null image.
    QImage imageForRatio(double ratio) const;
    // The artwork stretched to a size in points, in both directions
    // independently.
    QImage imageForSize(const QSizeF& size, double ratio) const;

    friend bool operator==(const VectorImage& a, const VectorImage& b) { return a.m_data == b.m_data; }

private:
    struct Data;
    std::shared_ptr<Data> m_data;
};

} // namespace tarvel
