// SPDX-License-Identifier: GPL-3.0-or-later
// What the game looks like on a player's desktop: the theme icons drawn from
// the tiles, the fonts that stand in for the ones the window was laid out
// for, and the picture boxes on a screen scaled by two.

#include "board/tiles.h"
#include "window/fonts.h"
#include "window/picture_box.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPixmap>
#include <QRandomGenerator>
#include <QTest>

#include <vector>

namespace {

// Compares what the game draws with what it should draw, pixel by pixel where that is possible.
// The installed icons are checked against a picture computed from the board's tiles, the fonts
// against what the font system really picks, and a picture box filled with random colours against
// a grab of itself. The grab relies on a device pixel ratio of two, which main sets through the
// environment before it creates the application.
struct IconCell {
    int column;
    int row;
    Tile tile;
};

// The icon's stones; every other cell is empty.
Tile iconTile(int cells, int column, int row)
{
    // The small icon is a grid of two by two cells, and any other count is taken as the large one
    // of four by four. Positions are column first, then row.
    const std::vector<IconCell> stones =
        cells == 2 ? std::vector<IconCell>{{0, 0, Tile::Own}, {1, 1, Tile::Own}, {1, 0, Tile::Opponent}}
                   : std::vector<IconCell>{{0, 2, Tile::Own}, {1, 3, Tile::Own}, {2, 1, Tile::Opponent}};
    for (const IconCell& stone : stones)
        if (stone.column == column && stone.row == row)
            return stone.tile;
    return Tile::Empty;
}

} // namespace

class DesktopLookTest : public QObject {
    Q_OBJECT
private slots:
    void themeIcons_data();
    void themeIcons();
    void fonts_data();
    void fonts();
    void pictureBoxAtScaleTwo_data();
    void pictureBoxAtScaleTwo();
};

void DesktopLookTest::themeIcons_data()
{
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("sourcePixels");

    // Each size is a whole multiple of its source, 48 being 3 times 16 and 256 being 8 times 32,
    // so every source pixel becomes an even square.
    QTest::newRow("16, the small icon") << 16 << 16;
    QTest::newRow("32, the large icon") << 32 << 32;
    QTest::newRow("48, the small one tripled") << 48 << 16;
    QTest::newRow("64, the large one doubled") << 64 << 32;
    QTest::newRow("128, the large one times four") << 128 << 32;
    QTest::newRow("256, the large one times eight") << 256 << 32;
}

void DesktopLookTest::themeIcons()
{
    QFETCH(int, pixels);
    QFETCH(int, sourcePixels);
    const QString file = QStringLiteral(PLINTRA_ICON_DIR "/%1x%1/apps/se.plintra.plintra.png").arg(pixels);
    const QImage icon(file);
    QVERIFY2(!icon.isNull(), qPrintable(file));
    QCOMPARE(icon.size(), QSize(pixels, pixels));
    QVERIFY(!icon.hasAlphaChannel());

    const int factor = pixels / sourcePixels;
    const int cells = sourcePixels / TileSize;
    for (int y = 0; y < pixels; ++y)
        for (int x = 0; x < pixels; ++x) {
            // Goes back from the icon to the tile. With 8-pixel tiles, pixel (40, 8) of the
            // 48-pixel icon comes from source pixel (13, 2), which is pixel (5, 2) of the tile in
            // column 1, row 0: the opponent's stone.
            const int sourceX = x / factor;
            const int sourceY = y / factor;
            const QRgb expected = tilePixel(iconTile(cells, sourceX / TileSize, sourceY / TileSize),
                                            sourceX % TileSize, sourceY % TileSize);
            // The top byte is alpha and is masked off, so only the colours count.
            if ((icon.pixel(x, y) & 0xffffff) != (expected & 0xffffff))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is #%3, not #%4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(icon.pixel(x, y) & 0xffffff, 6, 16, QChar(u'0'))
                                     .arg(expected & 0xffffff, 6, 16, QChar(u'0'))));
        }
}

void DesktopLookTest::fonts_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");

    // The pixel sizes are the point sizes at 96 dots an inch: 6.75 * 96 / 72 = 9 and 8.25 * 96 /
    // 72 = 11.
    QTest::newRow("window, Verdana 6.75 pt") << windowFont() << QStringLiteral("Verdana") << 9 << false;
    QTest::newRow("board frame, MS Sans Serif 8.25 pt") << boardFont() << QStringLiteral("MS Sans Serif") << 11 << false;
    QTest::newRow("About box, Verdana 8.25 pt") << aboutFont() << QStringLiteral("Verdana") << 11 << false;
    QTest::newRow("About box, bold") << aboutFont(true) << QStringLiteral("Verdana") << 11 << true;
}

void DesktopLookTest::fonts()
{
    QFETCH(QFont, font);
    QFETCH(QString, family);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);

    // Where the desktop lacks the font, DejaVu Sans (which Debian ships with
    // the game's packages) stands in, not whatever the font matcher offers.
    const QString expected = QFontDatabase::hasFamily(family) ? family : QStringLiteral("DejaVu Sans");
    QVERIFY2(QFontDatabase::hasFamily(expected), qPrintable(expected));
    // QFontInfo describes the font that was actually matched, whereas QFont would only repeat what
    // was asked for.
    const QFontInfo used(font);
    QCOMPARE(used.family(), expected);
    QCOMPARE(used.pixelSize(), pixelSize);
    QCOMPARE(used.bold(), bold);
    QVERIFY(!used.fixedPitch());
}

void DesktopLookTest::pictureBoxAtScaleTwo_data()
{
    QTest::addColumn<bool>("border");
    QTest::addColumn<QSize>("innerSize");

    QTest::newRow("the board") << false << QSize(BoardPixels, BoardPixels);
    QTest::newRow("the menu button, with its frame") << true << QSize(31, 12);
}

void DesktopLookTest::pictureBoxAtScaleTwo()
{
    QFETCH(bool, border);
    QFETCH(QSize, innerSize);
    // Makes sure that the scale set in main took effect, as the sizes and coordinates below are
    // worked out for two.
    QCOMPARE(qApp->devicePixelRatio(), 2.0);

    QWidget parent;
    PictureBox box(innerSize, border, &parent);
    // Neighbouring pixels of different colours show any smoothing or any
    // pixel dropped or repeated by the scaling.
    QRandomGenerator random(8);
    // A reference, so the colours go straight into the picture that the box paints from.
    QImage& image = box.backingImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(random.bounded(256), random.bounded(256), random.bounded(256)));
    // The tiles go over the random colours through the box's own drawing. The expected colours are
    // read from the same picture afterwards and so include them.
    for (Tile tile : {Tile::Empty, Tile::Own, Tile::Opponent})
        if (innerSize.width() >= 3 * TileSize)
            box.copyTile(makeTileImage(tile), int(tile) * TileSize, 0);

    const QImage shown = box.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int inset = border ? 1 : 0;
    // A border adds one logical pixel on each side: the button's 31 x 12 becomes 33 x 14, or 66 x
    // 28 device pixels.
    QCOMPARE(shown.size(), 2 * (innerSize + QSize(2 * inset, 2 * inset)));
    for (int y = 0; y < 2 * innerSize.height(); ++y)
        for (int x = 0; x < 2 * innerSize.width(); ++x) {
            // Halving maps each block of two by two device pixels to one picture pixel, so x = 4
            // and x = 5 both expect column 2. The shown position skips the border, which is two
            // device pixels wide.
            const QRgb expected = image.pixel(x / 2, y / 2);
            const QRgb actual = shown.pixel(2 * inset + x, 2 * inset + y);
            if (actual != expected)
                QFAIL(qPrintable(QStringLiteral("device pixel (%1, %2) is #%3, not #%4 of image pixel (%5, %6)")
                                     .arg(x)
                                     .arg(y)
                                     .arg(actual & 0xffffff, 6, 16, QChar(u'0'))
                                     .arg(expected & 0xffffff, 6, 16, QChar(u'0'))
                                     .arg(x / 2)
                                     .arg(y / 2)));
        }
}

int main(int argc, char* argv[])
{
    // The whole test runs on a screen scaled by two, as a high-DPI desktop sets it.
    qputenv("QT_SCALE_FACTOR", "2");
    // Qt reads the scale factor while the application is being constructed, so the variable must
    // be set before this line.
    QApplication app(argc, argv);
    DesktopLookTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "desktop_look_test.moc"
