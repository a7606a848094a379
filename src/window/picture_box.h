#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

// A picture box with a persistent backing image: drawing goes into the image,
// refresh() puts it on the screen at once, and paint events repaint from it.
// The image is in the box's own pixels; on a scaled screen each of them is
// drawn as a block of device pixels, never smoothed.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    // `border` draws a one-pixel frame around an inner area of `innerSize`.
    PictureBox(QSize innerSize, bool border, QWidget* parent);

    QImage& backingImage() { return image; }
    const QImage& backingImage() const { return image; }

    void clear();
    void writeText(QPoint topLeft, const QString& text);
    void copyTile(const QImage& tile, int left, int top);
    void refresh();

signals:
    void mouseDown(Qt::MouseButton button, QPoint pixel);
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage image;
    bool hasBorder;
};
