#include "window/picture_box.h"

#include <QMouseEvent>
#include <QPainter>

#include <cstring>

namespace {

const QColor FocusOuterColour(0, 0, 160);
const QColor FocusInnerColour(255, 255, 0);

} // namespace

PictureBox::PictureBox(QSize innerSize, bool border, QWidget* parent)
    : QWidget(parent)
    , image(innerSize, QImage::Format_RGB32)
    , hasBorder(border)
{
    const int frame = border ? 2 : 0;
    setFixedSize(innerSize.width() + frame, innerSize.height() + frame);
    setAttribute(Qt::WA_OpaquePaintEvent);
    clear();
}

void PictureBox::clear()
{
    image.fill(palette().color(QPalette::Base));
}

void PictureBox::writeText(QPoint topLeft, const QString& text)
{
    QPainter painter(&image);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(QRect(topLeft, image.size()), Qt::AlignLeft | Qt::AlignTop, text);
}

void PictureBox::copyTile(const QImage& tile, int left, int top)
{
    // Tiles are always copied whole and on the image; a row copy is all it takes.
    const int bytesPerRow = tile.width() * 4;
    for (int row = 0; row < tile.height(); ++row)
        std::memcpy(image.scanLine(top + row) + left * 4, tile.constScanLine(row), std::size_t(bytesPerRow));
}

void PictureBox::refresh()
{
    repaint();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const int inset = hasBorder ? 1 : 0;
    if (hasBorder) {
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(0, 0, width() - 1, height() - 1);
    }
    painter.drawImage(QRect(QPoint(inset, inset), image.size()), image);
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
