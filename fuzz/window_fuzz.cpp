// SPDX-License-Identifier: GPL-3.0-or-later
// Any byte stream from the partner, cut into reads where the input says (see
// fuzz_reads.h), goes through a shown window's own receive path: the
// handlers with their drawing, which the receiver's own target does not
// reach. Nothing may crash; the board may hold only empty cells and the
// partner's stones; and no message may cost the board more than one
// full-board refresh, counted in the pixels that its paint events cover.
#include "fuzz_check.h"
#include "fuzz_reads.h"
#include "net/message_codec.h"
#include "window/main_window.h"
#include "window/picture_box.h"
#include "support/port_block.h"
#include "support/window_probe.h"

#include <QApplication>
#include <QPaintEvent>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr qint64 BoardArea = qint64(BoardPixels) * BoardPixels;
constexpr qint64 MaxRefreshesPerMessage = 1;

struct Harness {
    QTemporaryDir folder;
    // The window's port; a fuzzer run that finds it taken only gets the "Err" caption.
    quint16 port = PortBlock(TestPorts::WindowFuzz).next();
};

Harness* harness = nullptr;

// The board's painted pixels.
class PaintCounter : public QObject {
public:
    qint64 pixels = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            for (const QRect& rect : static_cast<QPaintEvent*>(event)->region())
                pixels += qint64(rect.width()) * rect.height();
        return false;
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static int argc = 1;
    static char name[] = "window_fuzz";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
    harness = new Harness;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<QByteArrayView> reads = cutIntoReads(data, size);
    {
        WindowOptions options;
        options.port = harness->port;
        options.programFolder = harness->folder.path();
        options.random = [] { return 0.75; };
        MainWindow window(options);
        window.show();
        QCoreApplication::sendPostedEvents();
        PaintCounter painted;
        WindowProbe(window).pctBild()->installEventFilter(&painted);

        MessageReceiver receiver;  // the same cutting as the window's, to count its messages
        for (const QByteArrayView read : reads) {
            const qint64 messages = qint64(receiver.feed(read).size());
            painted.pixels = 0;
            window.receiveBytes(read);
            QCoreApplication::sendPostedEvents();
            FUZZ_CHECK(painted.pixels <= messages * MaxRefreshesPerMessage * BoardArea);
        }
        const GameState& state = WindowProbe(window).state();
        for (const CellValue cell : state.board.cells)
            FUZZ_CHECK(cell == EmptyCell || cell == OpponentStone);
        FUZZ_CHECK(state.lastMove.x < BoardSize && state.lastMove.y < BoardSize);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
