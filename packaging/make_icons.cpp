// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the program's icon in the sizes of the desktop's icon theme, as
// OUTPUT/hicolor/NxN/apps/NAME.png. The larger sizes are whole-number
// enlargements of the 16 and 32 pixel icons, every pixel a square block, so
// the tiles stay as sharp as on the board.
//
// Usage: make_icons OUTPUT NAME

#include "window/window_icon.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

namespace {

struct IconSize {
    int pixels;
    int source;  // 16 or 32
};

constexpr IconSize Sizes[] = {{16, 16}, {32, 32}, {48, 16}, {64, 32}, {128, 32}, {256, 32}};

QImage enlarge(const QImage& source, int factor)
{
    QImage image(source.width() * factor, source.height() * factor, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, source.pixel(x / factor, y / factor));
    return image;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icons OUTPUT NAME\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    const QImage small = makeIconImage(16);
    const QImage large = makeIconImage(32);
    for (const IconSize& size : Sizes) {
        const QImage& source = size.source == 16 ? small : large;
        const QString folder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(output).arg(size.pixels);
        const QString file = folder + u'/' + name + QStringLiteral(".png");
        if (!QDir().mkpath(folder) || !enlarge(source, size.pixels / size.source).save(file, "PNG")) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
