// Any byte stream from the partner, cut into reads where the input says, goes
// through the window's own receive path. Nothing may crash, the board may hold
// only empty cells and the partner's stones, and the receiver may hold back no
// more than the start of one move.
//
// Input: the low three bits of the first byte give n, the next n bytes the
// lengths of the reads (each plus one, used in turn); the rest is the stream.
#include "fuzz_check.h"
#include "net/message_codec.h"
#include "window/main_window.h"
#include "support/window_probe.h"
#include "support/test_window.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// The replay test's window port; a fuzzer run that finds it taken only gets
// the "Err" caption.
constexpr quint16 FuzzPort = 21990;

struct Harness {
    QTemporaryDir folder;
};

Harness* harness = nullptr;

std::vector<QByteArrayView> cutIntoReads(const std::uint8_t* data, std::size_t size)
{
    std::vector<QByteArrayView> reads;
    if (size == 0)
        return reads;
    const std::size_t lengthCount = data[0] & 7u;
    if (size < 1 + lengthCount) {
        reads.emplace_back(reinterpret_cast<const char*>(data), qsizetype(size));
        return reads;
    }
    const std::uint8_t* lengths = data + 1;
    const std::uint8_t* stream = data + 1 + lengthCount;
    std::size_t left = size - 1 - lengthCount;
    for (std::size_t i = 0; left > 0; ++i) {
        const std::size_t length = lengthCount == 0 ? left : std::min<std::size_t>(left, lengths[i % lengthCount] + 1u);
        reads.emplace_back(reinterpret_cast<const char*>(stream), qsizetype(length));
        stream += length;
        left -= length;
    }
    return reads;
}

void checkMessages(const std::vector<QByteArray>& messages)
{
    for (const QByteArray& message : messages) {
        FUZZ_CHECK(!message.isEmpty());
        FUZZ_CHECK(messageTypeOf(QString::fromLatin1(message.first(1))).has_value());
        if (message[0] == char(MessageType::Move)) {
            FUZZ_CHECK(message.size() == 3);
            FUZZ_CHECK(std::uint8_t(message[1]) <= 31 && std::uint8_t(message[2]) <= 31);
        } else if (message[0] == char(MessageType::RestartRequest) || message[0] == char(MessageType::RestartReady)) {
            FUZZ_CHECK(message.size() == 1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static int argc = 1;
    static char name[] = "receiver_fuzz";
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

    MessageReceiver receiver;
    for (const QByteArrayView read : reads) {
        checkMessages(receiver.Feed(read));
        FUZZ_CHECK(receiver.heldBytes() <= 2);
    }

    {
        WindowOptions options = testWindowOptions(harness->folder.path(), FuzzPort);
        options.random = [] { return 0.75; };
        MainWindow window(options);
        for (const QByteArrayView read : reads)
            window.receiveBytes(read);
        for (const CellValue cell : WindowProbe(window).state().board.cells)
            FUZZ_CHECK(cell == EmptyCell || cell == OpponentStone);
        FUZZ_CHECK(WindowProbe(window).state().lastMove.x < BoardSize && WindowProbe(window).state().lastMove.y < BoardSize);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
