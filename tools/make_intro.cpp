// SPDX-License-Identifier: GPL-3.0-or-later
// Writes start.flm, the intro that the game plays on its board: stones of both
// colours fly in from outside the board and gather into the word PLINTRA, a
// light runs over the letters, and a short game of five in a row is played out
// below them; its winning line flashes and stays.
//
// Usage: make_intro OUTPUT
//
// The file is a header byte (the index of the last frame) followed by frames
// 0 to that index, 1,024 bytes each, column by column: byte 32 * x + y is the
// cell in column x, row y. Frame 0 is never shown by the game, so it is left
// empty. Only integer arithmetic and a fixed-seed generator are used, so every
// build writes the same bytes.

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <vector>

namespace {

constexpr int BoardSize = 32;
constexpr std::uint8_t Empty = 0;
constexpr std::uint8_t Own = 1;
constexpr std::uint8_t Opponent = 2;
constexpr int MaxLastFrame = 254;

struct Point {
    int x = 0;
    int y = 0;
};

class Frame {
public:
    void set(int x, int y, std::uint8_t value)
    {
        if (x >= 0 && x < BoardSize && y >= 0 && y < BoardSize)
            cells[std::size_t(x * BoardSize + y)] = value;
    }
    const std::array<std::uint8_t, BoardSize * BoardSize>& bytes() const { return cells; }

private:
    std::array<std::uint8_t, BoardSize * BoardSize> cells{};
};

// A 3 x 5 pixel font, just the letters of the name.
struct Glyph {
    char letter;
    std::array<const char*, 5> rows;
};

constexpr std::array<Glyph, 7> Word{{
    {'P', {"###", "#.#", "###", "#..", "#.."}},
    {'L', {"#..", "#..", "#..", "#..", "###"}},
    {'I', {"###", ".#.", ".#.", ".#.", "###"}},
    {'N', {"#.#", "###", "###", "#.#", "#.#"}},
    {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}},
}};

constexpr int WordLeft = 2;
constexpr int WordTop = 9;
constexpr int LetterPitch = 4;   // three columns and a gap

struct Move {
    Point cell;
    std::uint8_t value;
};

// A short game below the word: the crosses build an open four on a diagonal,
// the squares can close only one end, and the last move makes five.
constexpr std::array<Move, 9> Game{{
    {{15, 19}, Own},
    {{16, 19}, Opponent},
    {{16, 20}, Own},
    {{14, 20}, Opponent},
    {{14, 18}, Own},
    {{13, 19}, Opponent},
    {{17, 21}, Own},
    {{18, 22}, Opponent},
    {{13, 17}, Own},
}};
constexpr std::array<Point, 5> WinningLine{{{13, 17}, {14, 18}, {15, 19}, {16, 20}, {17, 21}}};

// Timeline, in frames.
constexpr int FlightFrames = 20;
constexpr int LetterDelay = 6;
constexpr int WaveStart = 80;
constexpr int WaveLength = 4;    // how long the light stays on one column
constexpr int GameStart = 116;
constexpr int MovePeriod = 4;
constexpr int BlinkPeriod = 4;
constexpr int BlinkCount = 3;
constexpr int BlinkStart = GameStart + (int(Game.size()) - 1) * MovePeriod + BlinkPeriod;
constexpr int LastFrame = BlinkStart + 2 * BlinkPeriod * BlinkCount + BlinkPeriod;
static_assert(LastFrame <= MaxLastFrame, "the file holds at most 255 frames");

// Same sequence on every platform, unlike the standard distributions.
class Lcg {
public:
    explicit Lcg(std::uint32_t seed)
        : state(seed)
    {
    }
    int below(int bound)
    {
        state = state * 1664525u + 1013904223u;
        return int((state >> 16) % std::uint32_t(bound));
    }

private:
    std::uint32_t state;
};

struct Flyer {
    Point from;
    Point to;
    int start = 0;
    std::uint8_t value = Empty;
    int letter = 0;
};

// A point outside the board, on a ring a few cells beyond its edge.
Point pointOffBoard(Lcg& random)
{
    const int along = random.below(BoardSize + 16) - 8;
    const int beyond = 4 + random.below(6);
    switch (random.below(4)) {
    case 0:
        return {along, -beyond};
    case 1:
        return {along, BoardSize - 1 + beyond};
    case 2:
        return {-beyond, along};
    default:
        return {BoardSize - 1 + beyond, along};
    }
}

std::vector<Flyer> wordFlyers()
{
    Lcg random(0x5eed2026u);
    std::vector<Flyer> flyers;
    for (int letter = 0; letter < int(Word.size()); ++letter) {
        const std::uint8_t value = letter % 2 == 0 ? Own : Opponent;
        int order = 0;
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 3; ++column) {
                if (Word[std::size_t(letter)].rows[std::size_t(row)][column] != '#')
                    continue;
                Flyer flyer;
                flyer.from = pointOffBoard(random);
                flyer.to = {WordLeft + letter * LetterPitch + column, WordTop + row};
                flyer.start = 1 + letter * LetterDelay + order + random.below(4);
                flyer.value = value;
                flyer.letter = letter;
                flyers.push_back(flyer);
                ++order;
            }
    }
    return flyers;
}

// Eases out: fast from the edge, slowing down into place.
Point flightPosition(const Flyer& flyer, int frame)
{
    const int elapsed = frame - flyer.start;
    if (elapsed >= FlightFrames)
        return flyer.to;
    const int left = FlightFrames - elapsed;
    const int whole = FlightFrames * FlightFrames * FlightFrames;
    const int done = whole - left * left * left;
    auto mix = [&](int from, int to) {
        const int scaled = from * whole + (to - from) * done;
        return (2 * scaled + (scaled >= 0 ? whole : -whole)) / (2 * whole);
    };
    return {mix(flyer.from.x, flyer.to.x), mix(flyer.from.y, flyer.to.y)};
}

std::uint8_t otherColour(std::uint8_t value)
{
    return value == Own ? Opponent : Own;
}

// The game needs its diagonal to be made of its own crosses.
constexpr bool winningLineIsPlayed()
{
    for (const Point& cell : WinningLine) {
        bool found = false;
        for (const Move& move : Game)
            found = found || (move.cell.x == cell.x && move.cell.y == cell.y && move.value == Own);
        if (!found)
            return false;
    }
    return true;
}

Frame drawFrame(int frame, const std::vector<Flyer>& flyers)
{
    Frame picture;
    for (const Flyer& flyer : flyers) {
        if (frame < flyer.start)
            continue;
        std::uint8_t value = flyer.value;
        const int column = flyer.to.x - WordLeft;
        const int lit = frame - WaveStart - column;
        if (lit >= 0 && lit < WaveLength)
            value = otherColour(value);
        const Point at = flightPosition(flyer, frame);
        picture.set(at.x, at.y, value);
    }
    const int moves = frame < GameStart ? 0 : 1 + (frame - GameStart) / MovePeriod;
    for (int i = 0; i < moves && i < int(Game.size()); ++i)
        picture.set(Game[std::size_t(i)].cell.x, Game[std::size_t(i)].cell.y, Game[std::size_t(i)].value);
    const int blinkFrame = frame - BlinkStart;
    if (blinkFrame >= 0 && blinkFrame < 2 * BlinkPeriod * BlinkCount && (blinkFrame / BlinkPeriod) % 2 == 0)
        for (const Point& cell : WinningLine)
            picture.set(cell.x, cell.y, Empty);
    return picture;
}

} // namespace

int main(int argc, char* argv[])
{
    static_assert(winningLineIsPlayed());
    static_assert(GameStart >= WaveStart + int(Word.size()) * LetterPitch + WaveLength);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    const std::vector<Flyer> flyers = wordFlyers();
    for (const Flyer& flyer : flyers)
        if (flyer.start + FlightFrames > WaveStart) {
            std::fprintf(stderr, "make_intro: a stone is still flying when the light starts\n");
            return 1;
        }

    std::vector<char> file;
    file.push_back(char(LastFrame));
    for (int frame = 0; frame <= LastFrame; ++frame) {
        const Frame picture = frame == 0 ? Frame{} : drawFrame(frame, flyers);
        for (std::uint8_t cell : picture.bytes())
            file.push_back(char(cell));
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(file.data(), std::streamsize(file.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_intro: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
