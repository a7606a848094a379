#include "text/qt_swedish.h"
#include "window/main_window.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("plintra"));
    QGuiApplication::setDesktopFileName(QStringLiteral("se.plintra.Plintra"));
    installQtSwedish(app);
    auto* window = new MainWindow();
    window->show();
    return QApplication::exec();
}
