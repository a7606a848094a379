#include "window/centring.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

void CentreOnScreen(QWidget& window, const QScreen* screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize outer = window.frameGeometry().size();
    window.move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
}

void CentreAgainWhenFramed(QWidget& window, std::function<void()> centre)
{
    QTimer::singleShot(0, &window, [&window, centre = std::move(centre)] {
        if (window.frameGeometry().size() != window.size())
            centre();
    });
}
