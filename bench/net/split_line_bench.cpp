// SPDX-License-Identifier: GPL-3.0-or-later
// How many of an honest partner's messages each rule for split text loses.
//
// An honest game is written one message per send: hellos, StartInfo, moves,
// restarts, and chat lines of 1 byte to 64 KiB with digits in them. TCP cuts
// the stream into segments of one size (Ethernet, the IPv6 minimum MTU,
// loopback); on a connection that keeps up, as in a game, each send starts a
// segment of its own, and the receiver reads one or more whole segments of
// one send at a time. Every message sent that does not come out whole and in
// order is lost; every message that comes out but was never sent is
// invented. (Sends that arrive together in one read are lost to every rule
// alike: the text before them takes them.)
//
//   net_split_line_rules [GAMES]     (default 200 games per case)
#include "net/message_codec.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstdio>
#include <random>
#include <vector>

namespace {

struct Rule {
    const char* name;
    unsigned signs;
};

constexpr Rule Rules[] = {
    {"type digit only (before)", 0},
    {"not whole messages", MessageReceiver::NotWholeMessages},
    {"segment size", MessageReceiver::SegmentSize},
    {"hello not due", MessageReceiver::HelloNotDue},
    {"not whole + segment", MessageReceiver::NotWholeMessages | MessageReceiver::SegmentSize},
    {"not whole + hello", MessageReceiver::NotWholeMessages | MessageReceiver::HelloNotDue},
    {"all three (the program)", MessageReceiver::AllSigns},
};

struct Network {
    const char* name;
    qsizetype segment;
};

constexpr Network Networks[] = {
    {"Ethernet, timestamps (1448)", 1448},
    {"Ethernet, no timestamps (1460)", 1460},
    {"MTU 1280 IPv6, timestamps (1208)", 1208},
    {"MTU 1280 IPv6 (1220)", 1220},
    {"loopback (65483)", 65483},
};

using Game = std::vector<Message>;

QString chatText(std::mt19937& random)
{
    // Lengths spread evenly over the powers of two from 1 byte to 64 KiB.
    const int power = std::uniform_int_distribution<int>(0, 16)(random);
    const qsizetype length = std::uniform_int_distribution<qsizetype>(1, qsizetype(1) << power)(random);
    static const char letters[] = "abcdefghij klmnopqrst uvwxyz åäö 0123456789 .,!?";
    QString text;
    text.reserve(length);
    std::uniform_int_distribution<int> pick(0, int(sizeof letters) - 2);
    for (qsizetype i = 0; i < length; ++i)
        text.append(QChar::fromLatin1(letters[pick(random)]));
    return QStringLiteral("Kalle> ") + text;
}

// What the host's partner, the guest, sends in one game of a connection, and
// what the guest's partner, the host, sends.
Game honestGame(std::mt19937& random, bool partnerIsHost, bool first)
{
    Game game;
    std::bernoulli_distribution chat(0.3);
    if (partnerIsHost) {
        game.push_back(HostHello{QStringLiteral("Kalle")});
        game.push_back(StartInfo{std::uint8_t(random() % 2)});
    } else {
        if (!first)
            game.push_back(RestartReady{});
        game.push_back(GuestHello{QStringLiteral("Nisse")});
    }
    const int moves = std::uniform_int_distribution<int>(5, 40)(random);
    for (int i = 0; i < moves; ++i) {
        if (chat(random))
            game.push_back(Chat{chatText(random)});
        game.push_back(Move{std::uint8_t(random() % 32), std::uint8_t(random() % 32)});
    }
    if (chat(random))
        game.push_back(Chat{chatText(random)});
    if (partnerIsHost)
        game.push_back(RestartRequest{});
    return game;
}

// The reads: each send in segments of its own, a read taking one or more of them.
std::vector<QByteArray> reads(const Game& game, qsizetype segment, std::mt19937& random)
{
    std::vector<QByteArray> out;
    std::geometric_distribution<int> more(0.5);
    for (const Message& message : game) {
        const QByteArray bytes = EncodeMessage(message);
        for (qsizetype at = 0; at < bytes.size();) {
            const qsizetype length = segment * (1 + more(random));
            out.push_back(bytes.mid(at, length));
            at += length;
        }
    }
    return out;
}

bool isRest(const Message& message)
{
    if (const auto* m = std::get_if<Chat>(&message))
        return m->rest;
    if (const auto* m = std::get_if<HostHello>(&message))
        return m->rest;
    if (const auto* m = std::get_if<GuestHello>(&message))
        return m->rest;
    return false;
}

std::vector<QByteArray> received(const std::vector<QByteArray>& reads, unsigned signs)
{
    MessageReceiver receiver(signs);
    std::vector<QByteArray> out;
    for (const QByteArray& read : reads)
        for (const Message& message : receiver.feed(read)) {
            const QByteArray bytes = EncodeMessage(message);
            if (isRest(message) && !out.empty())
                out.back() += bytes.sliced(1);
            else
                out.push_back(bytes);
        }
    return out;
}

struct Count {
    long sent = 0;
    long lost = 0;
    long invented = 0;
};

// Messages matched in order; what is left over on either side.
void compare(const Game& game, const std::vector<QByteArray>& got, Count& count)
{
    std::size_t at = 0;
    long matched = 0;
    for (const Message& message : game) {
        const QByteArray bytes = EncodeMessage(message);
        for (std::size_t look = at; look < got.size() && look < at + 4; ++look)
            if (got[look] == bytes) {
                at = look + 1;
                ++matched;
                break;
            }
    }
    count.sent += long(game.size());
    count.lost += long(game.size()) - matched;
    count.invented += long(got.size()) - matched;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int games = argc > 1 ? std::atoi(argv[1]) : 200;
    std::printf("%d honest games per case, chat lines of 1 B to 64 KiB; lost / invented messages\n", games);
    for (const Network& network : Networks) {
        std::printf("\n%s\n", network.name);
        for (const Rule& rule : Rules) {
            std::mt19937 random(1448);
            Count count;
            for (int g = 0; g < games; ++g) {
                const bool partnerIsHost = g % 2 == 0;
                const Game game = honestGame(random, partnerIsHost, g % 10 == 0);
                compare(game, received(reads(game, network.segment, random), rule.signs), count);
            }
            std::printf("  %-28s %7ld sent  %6ld lost  %6ld invented\n", rule.name, count.sent, count.lost,
                        count.invented);
        }
    }
    return 0;
}
