// tarvel-icontool SVG SIZE PNG [SIZE PNG...]: renders the application icon
// at each pixel size as a PNG file, so that the raster icons of the
// installed tree are made from the one drawing at build time.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

int fail(const QString& message)
{
    std::fprintf(stderr, "tarvel-icontool: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Rendering needs no screen; a build machine may have none.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.size() < 3 || arguments.size() % 2 == 0)
        return fail(QStringLiteral("usage: tarvel-icontool SVG SIZE PNG [SIZE PNG...]"));

    QSvgRenderer renderer(arguments.first());
    if (!renderer.isValid())
        return fail(QStringLiteral("%1: not an SVG drawing Qt can read").arg(arguments.first()));

    for (qsizetype index = 1; index < arguments.size(); index += 2) {
        bool isNumber = false;
        const int size = arguments[index].toInt(&isNumber);
        if (!isNumber || size < 1 || size > 4096)
            return fail(QStringLiteral("%1: not a pixel size from 1 to 4096").arg(arguments[index]));
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        const QString& path = arguments[index + 1];
        if (!image.save(path, "PNG"))
            return fail(QStringLiteral("%1: could not be written").arg(path));
    }
    return 0;
}
