// SPDX-License-Identifier: GPL-3.0-or-later
// The screenshot in the AppStream description (packaging/screenshot.png, made
// by scripts/make-screenshot.sh) still shows this program: a window of the
// game window's size, whose board is drawn from the game's own tiles, with
// stones of both players on it.
#include "board/tiles.h"
#include "support/port_block.h"
#include "support/window_probe.h"
#include "window/main_window.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <map>
#include <optional>

namespace {

// Where the board's first pixel is in the window: inside its one-pixel frame.
constexpr QPoint BoardOrigin(5, 5);

// The tile an 8 x 8 block of the picture is, if it is one.
std::optional<Tile> tileAt(const QImage& shot, int cellX, int cellY)
{
    for (const Tile tile : {Tile::Empty, Tile::Own, Tile::Opponent}) {
        bool same = true;
        for (int row = 0; row < TileSize && same; ++row)
            for (int column = 0; column < TileSize && same; ++column) {
                const QPoint pixel = BoardOrigin + QPoint(cellX * TileSize + column, cellY * TileSize + row);
                same = (shot.pixel(pixel) & 0xffffff) == (tilePixel(tile, column, row) & 0xffffff);
            }
        if (same)
            return tile;
    }
    return std::nullopt;
}

} // namespace

class ScreenshotTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheWindowAtItsSize()
    {
        const QImage shot(QStringLiteral(PLINTRA_SCREENSHOT));
        QVERIFY(!shot.isNull());
        WindowOptions options;
        options.port = PortBlock(TestPorts::DesktopScreenshot).next();
        MainWindow window(options);
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        WindowProbe(window).tmrStart()->stop();
        QCOMPARE(shot.size(), window.size());

        // Where the build names an address for it, the description gives the
        // picture's size too; without one it names no screenshot at all.
        QFile metainfo(QStringLiteral(PLINTRA_METAINFO));
        QVERIFY(metainfo.open(QIODevice::ReadOnly));
        const QString description = QString::fromUtf8(metainfo.readAll());
        if (!description.contains(QLatin1String("<screenshot"))) {
            QVERIFY(!description.contains(QLatin1String("://")));
            return;
        }
        const QRegularExpressionMatch image =
            QRegularExpression(QStringLiteral("<image type=\"source\" width=\"(\\d+)\" height=\"(\\d+)\">https://"))
                .match(description);
        QVERIFY(image.hasMatch());
        QCOMPARE(QSize(image.captured(1).toInt(), image.captured(2).toInt()), shot.size());
    }

    void boardIsAGameInProgress()
    {
        const QImage shot = QImage(QStringLiteral(PLINTRA_SCREENSHOT)).convertToFormat(QImage::Format_RGB32);
        std::map<Tile, int> count;
        for (int x = 0; x < BoardSize; ++x)
            for (int y = 0; y < BoardSize; ++y) {
                const std::optional<Tile> tile = tileAt(shot, x, y);
                QVERIFY2(tile, qPrintable(QStringLiteral("cell (%1, %2) is no tile").arg(x).arg(y)));
                ++count[*tile];
            }
        QVERIFY(count[Tile::Own] >= 3);
        QVERIFY(count[Tile::Opponent] >= 3);
    }
};

QTEST_MAIN(ScreenshotTest)
#include "screenshot_test.moc"
