// SPDX-License-Identifier: GPL-3.0-or-later
// The intro file reader: what parseAnimation makes of the bytes of a file.

#include "effects/animation_file.h"
#include "intro_fixture.h"

#include <QTest>

#include <memory>

using namespace intro_test;

struct Probe {
    int frame;
    int x;
    int y;
    int value;
};
Q_DECLARE_METATYPE(QList<Probe>)

namespace {

// A value for every cell that tells frames and cells apart, and is never 0.
std::uint8_t distinctCell(int frame, int x, int y)
{
    return std::uint8_t(1 + (frame * 37 + x * 5 + y) % 250);
}

} // namespace

class IntroFileTests : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void staleFramesAreCleared();
};

void IntroFileTests::parse_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("lastFrame");
    QTest::addColumn<QList<Probe>>("probes");

    // No frame to show: the header alone decides, and a missing header reads as 0.
    QTest::newRow("empty file") << QByteArray() << 0 << QList<Probe>{{0, 0, 0, 0}, {1, 0, 0, 0}};
    QTest::newRow("header 0, frame 0 present")
        << introFile(0, 1, distinctCell) << 0
        << QList<Probe>{{0, 0, 0, distinctCell(0, 0, 0)}, {0, 31, 31, distinctCell(0, 31, 31)}, {1, 0, 0, 0}};
    QTest::newRow("header 0, more frames present")
        << introFile(0, 3, distinctCell) << 0 << QList<Probe>{{1, 0, 0, 0}, {2, 5, 5, 0}};

    // Frames 0 to H are read, nothing after.
    QTest::newRow("header 1")
        << introFile(1, 2, distinctCell) << 1
        << QList<Probe>{{0, 3, 4, distinctCell(0, 3, 4)}, {1, 31, 0, distinctCell(1, 31, 0)}, {2, 0, 0, 0}};
    QTest::newRow("header 3")
        << introFile(3, 4, distinctCell) << 3
        << QList<Probe>{{1, 0, 0, distinctCell(1, 0, 0)}, {3, 31, 31, distinctCell(3, 31, 31)}, {4, 0, 0, 0}};
    QTest::newRow("over-long file: frames past the header are ignored")
        << introFile(1, 4, distinctCell) + QByteArray(100, '\x01') << 1
        << QList<Probe>{{1, 9, 9, distinctCell(1, 9, 9)}, {2, 9, 9, 0}, {3, 0, 0, 0}};

    // 255 would need frame 255, which is never loaded.
    QTest::newRow("header 255 reads as 254")
        << introFile(255, 256, distinctCell) << 254
        << QList<Probe>{{254, 31, 31, distinctCell(254, 31, 31)}, {255, 0, 0, 0}, {255, 31, 31, 0}};
    QTest::newRow("header 254")
        << introFile(254, 255, distinctCell) << 254 << QList<Probe>{{254, 1, 2, distinctCell(254, 1, 2)}};

    // Whatever the file lacks stays empty.
    QTest::newRow("short file: frame 1 ends in column 15")
        << introFile(3, 1, distinctCell) + introFile(0, 1, distinctCell).mid(1, 500) << 3
        << QList<Probe>{{1, 0, 0, distinctCell(0, 0, 0)},
                        {1, 15, 19, distinctCell(0, 15, 19)},
                        {1, 15, 20, 0},
                        {1, 31, 31, 0},
                        {2, 0, 0, 0},
                        {3, 0, 0, 0}};
    QTest::newRow("header only") << QByteArray(1, '\x03') << 3 << QList<Probe>{{0, 0, 0, 0}, {3, 0, 0, 0}};

    // Bytes are kept as they are, tile or not; the file runs down each column first.
    QTest::newRow("values above 2 are kept")
        << introFile(1, 2, [](int f, int x, int y) { return std::uint8_t(f == 1 && x == 4 && y == 6 ? 3 : 200); })
        << 1 << QList<Probe>{{1, 4, 6, 3}, {1, 6, 4, 200}, {0, 0, 0, 200}};
    QByteArray columnOrder(1 + 2 * CellCount, '\0');
    columnOrder[0] = 1;
    columnOrder[1 + CellCount + 1] = 7;                 // second byte of frame 1: column 0, row 1
    columnOrder[1 + CellCount + BoardSize] = 8;         // byte 32 of frame 1: column 1, row 0
    QTest::newRow("column by column") << columnOrder << 1
                                      << QList<Probe>{{1, 0, 1, 7}, {1, 1, 0, 8}, {1, 0, 0, 0}, {1, 1, 1, 0}};
}

void IntroFileTests::parse()
{
    QFETCH(QByteArray, file);
    QFETCH(int, lastFrame);
    QFETCH(QList<Probe>, probes);

    auto frames = std::make_unique<AnimationFrames>();
    QCOMPARE(int(parseAnimation(file, *frames)), lastFrame);
    for (const Probe& probe : probes) {
        const int cell = (*frames)[std::size_t(probe.frame)][std::size_t(probe.x * BoardSize + probe.y)];
        if (cell != probe.value)
            QFAIL(qPrintable(QStringLiteral("frame %1, cell (%2, %3): %4, expected %5")
                                 .arg(probe.frame).arg(probe.x).arg(probe.y).arg(cell).arg(probe.value)));
    }
}

// A play reads into the same frames as the play before it.
void IntroFileTests::staleFramesAreCleared()
{
    auto frames = std::make_unique<AnimationFrames>();
    for (int f = 0; f < AnimationFrameSlots - 1; ++f)
        (*frames)[std::size_t(f)].fill(9);
    QCOMPARE(int(parseAnimation(introFile(2, 1), *frames)), 2);
    for (int f = 1; f < AnimationFrameSlots - 1; ++f)
        for (int cell = 0; cell < CellCount; ++cell)
            QCOMPARE(int((*frames)[std::size_t(f)][std::size_t(cell)]), 0);
}

QTEST_GUILESS_MAIN(IntroFileTests)
#include "intro_file_tests.moc"
