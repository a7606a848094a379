// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/picture_box.h"

#include <QBackingStore>
#include <QList>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

const QColor FocusOuterColour(0, 0, 160);
const QColor FocusInnerColour(255, 255, 0);

constexpr int BytesPerPixel = 4;

// Copies `area` of `from` into `to` (same size and format); with
// `onlyIfChanged`, only when some pixel of it differs, and says whether it did.
bool copyArea(const QImage& from, QImage& to, const QRect& area, bool onlyIfChanged)
{
    const qsizetype stride = from.bytesPerLine();
    const std::size_t rowBytes = std::size_t(area.width()) * BytesPerPixel;
    const uchar* source = from.constBits() + area.top() * stride + area.left() * BytesPerPixel;
    uchar* target = to.bits() + area.top() * stride + area.left() * BytesPerPixel;
    if (onlyIfChanged) {
        // Whole blocks are the rule; a compare of a fixed size is done in place.
        constexpr std::size_t BlockBytes = 8 * BytesPerPixel;
        int row = 0;
        if (rowBytes == BlockBytes)
            while (row < area.height() && std::memcmp(source + row * stride, target + row * stride, BlockBytes) == 0)
                ++row;
        else
            while (row < area.height() && std::memcmp(source + row * stride, target + row * stride, rowBytes) == 0)
                ++row;
        if (row == area.height())
            return false;
    }
    for (int row = 0; row < area.height(); ++row)
        std::memcpy(target + row * stride, source + row * stride, rowBytes);
    return true;
}

} // namespace

PictureBox::PictureBox(QSize innerSize, bool border, QWidget* parent)
    : QWidget(parent)
    , image(innerSize, QImage::Format_RGB32)
    , blockColumns((innerSize.width() + BlockSize - 1) / BlockSize)
    , hasBorder(border)
{
    const int frame = border ? 2 : 0;
    setFixedSize(innerSize.width() + frame, innerSize.height() + frame);
    setAttribute(Qt::WA_OpaquePaintEvent);
    drawnBlocks.resize(std::size_t(blockColumns) * std::size_t((innerSize.height() + BlockSize - 1) / BlockSize));
    clear();
    screenImage = image.copy();
}

QImage& PictureBox::backingImage()
{
    markAllDrawn();
    return image;
}

void PictureBox::markDrawn(const QRect& area)
{
    const QRect inside = area & image.rect();
    for (int row = inside.top() / BlockSize; row <= inside.bottom() / BlockSize; ++row)
        for (int column = inside.left() / BlockSize; column <= inside.right() / BlockSize; ++column)
            drawnBlocks[std::size_t(row * blockColumns + column)] = 1;
    copiedPicture = 0;
}

void PictureBox::markAllDrawn()
{
    std::fill(drawnBlocks.begin(), drawnBlocks.end(), std::uint8_t(1));
    copiedPicture = 0;
}

void PictureBox::clear()
{
    image.fill(palette().color(QPalette::Base));
    markAllDrawn();
}

void PictureBox::writeText(QPoint topLeft, const QString& text)
{
    QPainter painter(&image);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    const QRect area(topLeft, image.size());
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop, text);
    markDrawn(area);
}

void PictureBox::copyTile(const QImage& tile, int left, int top)
{
    // Tiles are always copied whole and on the image; a row copy is all it takes.
    const std::size_t rowBytes = std::size_t(tile.width()) * BytesPerPixel;
    const qsizetype stride = image.bytesPerLine();
    uchar* target = image.bits() + top * stride + left * BytesPerPixel;
    for (int row = 0; row < tile.height(); ++row)
        std::memcpy(target + row * stride, tile.constScanLine(row), rowBytes);
    markDrawn(QRect(left, top, tile.width(), tile.height()));
}

void PictureBox::copyImage(const QImage& picture)
{
    // A storm of restarts clears an empty board again and again: the image
    // holds that picture already when nothing was drawn since it was copied.
    if (copiedPicture != 0 && copiedPicture == picture.cacheKey())
        return;
    std::memcpy(image.bits(), picture.constBits(), std::size_t(image.sizeInBytes()));
    markAllDrawn();
    copiedPicture = picture.cacheKey();
}

void PictureBox::refresh()
{
    // The changed blocks of each row of blocks, joined into runs: rectangles
    // in the order a region keeps them.
    QList<QRect> changed;
    const int blockRows = int(drawnBlocks.size()) / blockColumns;
    for (int row = 0; row < blockRows; ++row) {
        const int top = row * BlockSize;
        const int bottom = std::min(top + BlockSize, image.height()) - 1;
        int runStart = -1;
        for (int column = 0; column <= blockColumns; ++column) {
            bool differs = false;
            if (column < blockColumns) {
                std::uint8_t& drawn = drawnBlocks[std::size_t(row * blockColumns + column)];
                if (drawn) {
                    const int left = column * BlockSize;
                    const QRect block(left, top, std::min(BlockSize, image.width() - left), bottom - top + 1);
                    differs = copyArea(image, screenImage, block, true);
                }
                drawn = 0;
            }
            if (differs && runStart < 0)
                runStart = column;
            if (!differs && runStart >= 0) {
                const int right = std::min(column * BlockSize, image.width()) - 1;
                changed.append(QRect(QPoint(runStart * BlockSize, top), QPoint(right, bottom)));
                runStart = -1;
            }
        }
    }
    if (changed.isEmpty())
        return;
    QRegion area;
    area.setRects(changed.constData(), int(changed.size()));
    pendingRefresh += area;
    const int inset = hasBorder ? 1 : 0;
    update(area.translated(inset, inset));
}

bool PictureBox::paintsOnScreen(const QPainter& painter) const
{
    QBackingStore* store = backingStore();
    return store && painter.paintEngine() && painter.paintEngine()->paintDevice() == store->paintDevice();
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const int inset = hasBorder ? 1 : 0;
    if (hasBorder) {
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(0, 0, width() - 1, height() - 1);
    }
    const QRect target(QPoint(inset, inset), image.size());
    const QRegion asked = event->region().translated(-inset, -inset) & image.rect();
    if (paintsOnScreen(painter)) {
        // Only what was refreshed and not painted yet keeps its refreshed
        // picture; the rest is repainted from the backing image.
        for (const QRect& area : asked - pendingRefresh)
            copyArea(image, screenImage, area, false);
        pendingRefresh -= asked;
        painter.drawImage(target, screenImage);
    } else {
        // A picture taken of the box (grab()) shows what a repaint would, and changes nothing.
        painter.drawImage(target, image);
        painter.save();
        painter.setClipRegion(pendingRefresh.translated(inset, inset));
        painter.drawImage(target, screenImage);
        painter.restore();
    }
    if (hasFocus() && !outline.isEmpty()) {
        // Two rings, dark outside and light inside, so that the cursor shows
        // on every tile: the outer one over the neighbours' edge pixels, the
        // inner one over the cell's own.
        const QRect ring = outlineOnScreen();
        painter.setPen(FocusOuterColour);
        painter.drawRect(ring.adjusted(0, 0, -1, -1));
        painter.setPen(FocusInnerColour);
        painter.drawRect(ring.adjusted(1, 1, -2, -2));
    }
}

void PictureBox::setFocusOutline(const QRect& rect)
{
    if (rect == outline)
        return;
    if (hasFocus())
        update(outlineOnScreen());
    outline = rect;
    if (hasFocus())
        update(outlineOnScreen());
}

QRect PictureBox::outlineOnScreen() const
{
    const int inset = hasBorder ? 1 : 0;
    return outline.translated(inset, inset).adjusted(-1, -1, 1, 1);
}

// Only the outline changes with the focus; QWidget's own handlers would repaint the whole box.
void PictureBox::focusInEvent(QFocusEvent*)
{
    update(outlineOnScreen());
}

void PictureBox::focusOutEvent(QFocusEvent*)
{
    update(outlineOnScreen());
}

void PictureBox::mousePressEvent(QMouseEvent* event)
{
    const int inset = hasBorder ? 1 : 0;
    const QPoint pixel = event->position().toPoint() - QPoint(inset, inset);
    emit mouseDown(event->button(), pixel);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
