// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/five_in_row.h"

#include <QList>
#include <QTest>

#include <random>

namespace {

enum class Dir { Right, Down, DownRight, DownLeft };

// `length` stones of `value` from (x, y) in one direction; later runs
// overwrite earlier ones, so a run can also punch a stone into another.
struct Run {
    int x = 0;
    int y = 0;
    Dir dir = Dir::Right;
    int length = 5;
    CellValue value = OwnStone;
};

using Stones = QList<Run>;

QPoint step(Dir dir)
{
    switch (dir) {
    case Dir::Right: return {1, 0};
    case Dir::Down: return {0, 1};
    case Dir::DownRight: return {1, 1};
    case Dir::DownLeft: return {-1, 1};
    }
    return {};
}

Board boardOf(const Stones& stones)
{
    Board board;
    for (const Run& run : stones)
        for (int i = 0; i < run.length; ++i) {
            const QPoint d = step(run.dir);
            board(run.x + i * d.x(), run.y + i * d.y()) = run.value;
        }
    return board;
}

WinLine lineOf(const Run& run)
{
    WinLine line;
    for (int i = 0; i < 5; ++i) {
        const QPoint d = step(run.dir);
        line[std::size_t(i)] = Cell{std::uint8_t(run.x + i * d.x()), std::uint8_t(run.y + i * d.y())};
    }
    return line;
}

// What the result fields hold before a call, so that a test can tell that a
// call left them alone.
constexpr Cell UntouchedCell{99, 99};
constexpr CellValue UntouchedValue = 77;
constexpr WinLine UntouchedLine{UntouchedCell, UntouchedCell, UntouchedCell, UntouchedCell, UntouchedCell};

QString describe(const WinLine& line)
{
    QStringList cells;
    for (const Cell& c : line)
        cells << QStringLiteral("(%1,%2)").arg(c.x).arg(c.y);
    return cells.join(u' ');
}

// How a row expects the result fields to end up.
enum class Fields {
    Line,          // true; winLine is `line`, winValue is the tested value
    ValueOnly,     // false; winValue is the tested value, winLine carries no meaning
    ValueNoLine,   // false; winValue is the tested value, no direction was examined
    Untouched,     // false; no cell was examined, both fields as they were
};

} // namespace

Q_DECLARE_METATYPE(Run)
Q_DECLARE_METATYPE(Fields)

class FiveInRowTest : public QObject {
    Q_OBJECT
private slots:
    void findFive_data();
    void findFive();
    void checkFiveAtExaminesNoDirectionInTheCorner_data();
    void checkFiveAtExaminesNoDirectionInTheCorner();
    void findFiveIsTheScanOfEveryCell_data();
    void findFiveIsTheScanOfEveryCell();
};

void FiveInRowTest::findFive_data()
{
    QTest::addColumn<Stones>("stones");
    QTest::addColumn<int>("value");
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<Run>("line");

    const auto found = [](const char* name, const Stones& stones, const Run& line, int value = OwnStone) {
        QTest::newRow(name) << stones << value << Fields::Line << line;
    };
    const auto notFound = [](const char* name, const Stones& stones, Fields fields, int value = OwnStone) {
        QTest::newRow(name) << stones << value << fields << Run{};
    };
    using D = Dir;

    // Every line is found from its first cell in the scan, along all four edges too.
    found("top edge, from the left end", {{0, 0, D::Right}}, {0, 0, D::Right});
    found("bottom edge", {{27, 31, D::Right}}, {27, 31, D::Right});
    found("left edge, from the top", {{0, 27, D::Down}}, {0, 27, D::Down});
    found("right edge, from (31, 27)", {{31, 27, D::Down}}, {31, 27, D::Down});
    found("down-left from (4, 0) to (0, 4)", {{4, 0, D::DownLeft}}, {4, 0, D::DownLeft});
    found("down-left from the top right corner", {{31, 0, D::DownLeft}}, {31, 0, D::DownLeft});
    found("down-left into the bottom left corner", {{4, 27, D::DownLeft}}, {4, 27, D::DownLeft});
    found("down-right into the bottom right corner", {{27, 27, D::DownRight}}, {27, 27, D::DownRight});
    found("right, ending in the corner block", {{27, 29, D::Right}}, {27, 29, D::Right});
    found("down, ending in the corner block", {{29, 27, D::Down}}, {29, 27, D::Down});
    notFound("the corner block x >= 28, y >= 28 starts no line",
             {{28, 28, D::Right, 4}, {28, 29, D::Right, 4}, {28, 30, D::Right, 4}, {28, 31, D::Right, 4}},
             Fields::ValueNoLine);

    // Lines never wrap from one row into the next, though the rows lie
    // one after another in memory.
    notFound("right does not wrap past the right edge", {{29, 3, D::Right, 3}, {0, 4, D::Right, 2}},
             Fields::ValueOnly);
    notFound("down-left does not wrap past the left edge",
             {{1, 0, D::DownLeft, 2}, {31, 1, D::DownLeft, 3}}, Fields::ValueOnly);
    notFound("down-right does not wrap past the right edge",
             {{29, 0, D::DownRight, 3}, {0, 4, D::DownRight, 2}}, Fields::ValueOnly);

    // Which of several lines is reported.
    found("six in a row reports its first five", {{10, 5, D::Right, 6}}, {10, 5, D::Right});
    found("seven down reports the first five", {{3, 3, D::Down, 7}}, {3, 3, D::Down});
    found("scan order: the vertical line starts first",
          {{3, 9, D::Right}, {5, 5, D::Down}}, {5, 5, D::Down});
    found("scan order: an earlier row before an earlier column",
          {{0, 20, D::Right}, {25, 3, D::DownLeft}}, {25, 3, D::DownLeft});
    found("scan order: the left line of one row", {{20, 10, D::Right}, {2, 10, D::Right}}, {2, 10, D::Right});
    found("same start: right before down-right", {{10, 10, D::Right}, {10, 10, D::DownRight}},
          {10, 10, D::Right});
    found("same start: down before down-right", {{10, 10, D::DownRight}, {10, 10, D::Down}},
          {10, 10, D::Down});
    found("same start: down-right before down-left", {{10, 10, D::DownLeft}, {10, 10, D::DownRight}},
          {10, 10, D::DownRight});
    found("same start: right first of all four",
          {{10, 10, D::DownLeft}, {10, 10, D::DownRight}, {10, 10, D::Down}, {10, 10, D::Right}},
          {10, 10, D::Right});

    // Only unbroken lines of the tested value count.
    notFound("four, the fifth cell empty", {{0, 0, D::Right, 4}}, Fields::ValueOnly);
    notFound("four, the fifth cell the other value", {{0, 0, D::Right, 4}, {4, 0, D::Right, 1, OpponentStone}},
             Fields::ValueOnly);
    notFound("the other value inside a run of six", {{10, 5, D::Right, 6}, {12, 5, D::Right, 1, OpponentStone}},
             Fields::ValueOnly);
    notFound("a value above 2 breaks a diagonal", {{6, 6, D::DownRight}, {8, 8, D::Right, 1, 3}},
             Fields::ValueOnly);
    notFound("FindFive(1) ignores five opponent stones beside own ones",
             {{0, 0, D::Right, 5, OpponentStone}, {0, 1, D::Right, 4}}, Fields::ValueOnly);
    notFound("FindFive(2) ignores five own stones beside opponent ones",
             {{0, 0, D::Down}, {1, 0, D::Down, 4, OpponentStone}}, Fields::ValueOnly, OpponentStone);
    found("FindFive(2) finds the opponent's line, not the earlier own one",
          {{0, 0, D::Right}, {3, 8, D::DownRight, 5, OpponentStone}}, {3, 8, D::DownRight, 5, OpponentStone},
          OpponentStone);

    // No cell holds the value, so nothing is examined.
    notFound("empty board", {}, Fields::Untouched);
    notFound("FindFive(1) on five opponent stones only", {{0, 0, D::Right, 5, OpponentStone}},
             Fields::Untouched);
    notFound("FindFive(2) on five own stones only", {{0, 0, D::Right}}, Fields::Untouched, OpponentStone);
    notFound("one stone in the corner block examines no direction", {{30, 30, D::Right, 1}},
             Fields::ValueNoLine);
}

void FiveInRowTest::findFive()
{
    QFETCH(Stones, stones);
    QFETCH(int, value);
    QFETCH(Fields, fields);
    QFETCH(Run, line);

    const Board board = boardOf(stones);
    WinLine winLine = UntouchedLine;
    CellValue winValue = UntouchedValue;
    const bool result = FindFive(board, CellValue(value), winLine, winValue);

    QCOMPARE(result, fields == Fields::Line);
    switch (fields) {
    case Fields::Line:
        QCOMPARE(describe(winLine), describe(lineOf(line)));
        QCOMPARE(int(winValue), value);
        break;
    case Fields::ValueOnly:
        QCOMPARE(int(winValue), value);
        break;
    case Fields::ValueNoLine:
        QCOMPARE(int(winValue), value);
        QCOMPARE(describe(winLine), describe(UntouchedLine));
        break;
    case Fields::Untouched:
        QCOMPARE(int(winValue), int(UntouchedValue));
        QCOMPARE(describe(winLine), describe(UntouchedLine));
        break;
    }
}

void FiveInRowTest::checkFiveAtExaminesNoDirectionInTheCorner_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::newRow("(28, 28)") << 28 << 28;
    QTest::newRow("(31, 28)") << 31 << 28;
    QTest::newRow("(28, 31)") << 28 << 31;
    QTest::newRow("(31, 31)") << 31 << 31;
}

void FiveInRowTest::checkFiveAtExaminesNoDirectionInTheCorner()
{
    QFETCH(int, x);
    QFETCH(int, y);
    // A full board: any direction that were examined would match.
    Board board;
    board.cells.fill(OpponentStone);
    WinLine winLine = UntouchedLine;
    CellValue winValue = UntouchedValue;

    QVERIFY(!CheckFiveAt(board, std::int16_t(x), std::int16_t(y), OpponentStone, winLine, winValue));
    QCOMPARE(int(winValue), int(OpponentStone));
    QCOMPARE(describe(winLine), describe(UntouchedLine));
}

// FindFive as its definition reads: CheckFiveAt on every cell that holds the
// value, row by row, up to the first line.
bool scanEveryCell(const Board& board, CellValue value, WinLine& winLine, CellValue& winValue)
{
    for (std::int16_t y = 0; y < BoardSize; ++y)
        for (std::int16_t x = 0; x < BoardSize; ++x)
            if (board(x, y) == value && CheckFiveAt(board, x, y, value, winLine, winValue))
                return true;
    return false;
}

void FiveInRowTest::findFiveIsTheScanOfEveryCell_data()
{
    QTest::addColumn<int>("percentFull");
    QTest::addColumn<int>("values");
    // Sparse boards end mostly without a five, so that what the last cell
    // examined leaves in winLine is compared too; full ones hold several
    // lines; values past 2 are what an intro frame leaves.
    QTest::newRow("a few stones of both") << 2 << 2;
    QTest::newRow("a third full, both") << 33 << 2;
    QTest::newRow("two thirds full, both") << 66 << 2;
    QTest::newRow("own stones only, half full") << 50 << 1;
    QTest::newRow("every value, half full") << 50 << 255;
}

void FiveInRowTest::findFiveIsTheScanOfEveryCell()
{
    QFETCH(int, percentFull);
    QFETCH(int, values);
    std::mt19937 random(std::uint32_t(percentFull * 1000 + values));
    for (int round = 0; round < 2000; ++round) {
        Board board;
        for (CellValue& cell : board.cells)
            if (int(random() % 100) < percentFull)
                cell = CellValue(1 + random() % std::uint32_t(values));
        for (const CellValue value : {EmptyCell, OwnStone, OpponentStone, CellValue(3)}) {
            WinLine expectedLine = UntouchedLine;
            CellValue expectedValue = UntouchedValue;
            const bool expected = scanEveryCell(board, value, expectedLine, expectedValue);
            WinLine winLine = UntouchedLine;
            CellValue winValue = UntouchedValue;
            const bool result = FindFive(board, value, winLine, winValue);
            if (result != expected || winLine != expectedLine || winValue != expectedValue)
                QFAIL(qPrintable(QStringLiteral("round %1, value %2: %3 %4 (%5), the scan gives %6 %7 (%8)")
                                     .arg(round).arg(value).arg(result).arg(describe(winLine)).arg(winValue)
                                     .arg(expected).arg(describe(expectedLine)).arg(expectedValue)));
        }
    }
}

QTEST_APPLESS_MAIN(FiveInRowTest)
#include "five_in_row_test.moc"
