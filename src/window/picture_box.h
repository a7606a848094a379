// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <vector>

// A picture box with a persistent backing image: drawing goes into the image,
// refresh() puts it on the screen, and paint events repaint from it.
// The image is in the box's own pixels; on a scaled screen each of them is
// drawn as a block of device pixels, never smoothed.
//
// refresh() takes a copy of what changed into the screen image and asks for
// a paint of just those 8 x 8 blocks; several refreshes before the next paint
// become one. The screen then shows the backing image as it was at the
// refresh, even if it was drawn on since (the last-move highlight relies on
// that). Where the window system asks for a repaint of its own, the backing
// image is shown as it is now.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    // `border` draws a one-pixel frame around an inner area of `innerSize`.
    PictureBox(QSize innerSize, bool border, QWidget* parent);

    // Whoever draws through the image itself may have drawn anywhere.
    QImage& backingImage();
    const QImage& backingImage() const { return image; }

    void clear();
    void writeText(QPoint topLeft, const QString& text);
    void copyTile(const QImage& tile, int left, int top);
    // Replaces the whole backing image with `picture`, of the same size and format.
    void copyImage(const QImage& picture);
    void refresh();

    // The keyboard cursor: an outline around `rect` (in the image's pixels),
    // drawn on the screen only while the box has the keyboard focus and never
    // into the backing image. An empty rect shows none.
    void setFocusOutline(const QRect& rect);
    QRect focusOutline() const { return outline; }

signals:
    void mouseDown(Qt::MouseButton button, QPoint pixel);
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QRect outlineOnScreen() const;
    static constexpr int BlockSize = 8;
    void markDrawn(const QRect& area);
    void markAllDrawn();
    bool paintsOnScreen(const QPainter& painter) const;

    QImage image;
    // What the screen shows, or will show once the pending paint is done.
    QImage screenImage;
    // The refreshed blocks not painted yet, in image pixels.
    QRegion pendingRefresh;
    // One flag per block of the image: drawn on since the last refresh.
    std::vector<std::uint8_t> drawnBlocks;
    int blockColumns = 0;
    // The cache key of the picture copyImage() copied last, while nothing has
    // been drawn on the image since; 0 otherwise.
    qint64 copiedPicture = 0;
    bool hasBorder;
    QRect outline;
};
