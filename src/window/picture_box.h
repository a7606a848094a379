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

    QImage image;
    bool hasBorder;
    QRect outline;
};
