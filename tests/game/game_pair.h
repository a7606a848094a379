// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Two games back to back, without a window or a socket: what one sends is
// what the other reads, cut into reads as a test says.

#include "game/game.h"
#include "support/game_probe.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <functional>

// A game's view that notes, in order, everything its game asks of it, and
// keeps the picture the drawing would make.
class RecordingView : public GameView {
public:
    QStringList events;
    QList<QByteArray> outbox;  // sends not yet read by the other side, one entry a send
    bool linked = true;        // whether a send finds a connection
    std::function<void()> pendingEvents;  // what runs inside the host's game start
    QString status;
    QStringList log;
    Board picture{};  // the cells as drawn since the last clear
    bool blinking = false;
    bool highlighting = false;
    bool introStopRequested = false;
    int savedSettings = 0;

    bool send(const QByteArray& bytes) override
    {
        events << QStringLiteral("send ") + QString::fromLatin1(bytes.toPercentEncoding());
        if (linked)
            outbox << bytes;
        return linked;
    }
    void statusChanged(const QString& text) override
    {
        events << QStringLiteral("status ") + text;
        status = text;
    }
    void logLine(const QString& text) override
    {
        events << QStringLiteral("log ") + text;
        log << text;
    }
    void boardCleared() override
    {
        events << QStringLiteral("clear");
        picture = Board{};
    }
    void cellDrawn(Cell cell, CellValue value) override
    {
        events << QStringLiteral("draw %1 %2 %3").arg(cell.x).arg(cell.y).arg(value);
        picture(cell.x, cell.y) = value;
    }
    void boardRefreshed() override { events << QStringLiteral("refresh"); }
    void partnerMoved(Cell cell) override { events << QStringLiteral("partner %1 %2").arg(cell.x).arg(cell.y); }
    void blinkStarted() override
    {
        events << QStringLiteral("blink on");
        blinking = true;
    }
    void blinkStopped() override
    {
        events << QStringLiteral("blink off");
        blinking = false;
    }
    void highlightStarted() override
    {
        events << QStringLiteral("highlight on");
        highlighting = true;
    }
    void highlightStopped() override
    {
        events << QStringLiteral("highlight off");
        highlighting = false;
    }
    void introStopped() override
    {
        events << QStringLiteral("intro off");
        introStopRequested = true;
    }
    void nameChanged(const QString& name) override { events << QStringLiteral("name ") + name; }
    void settingsChanged() override
    {
        events << QStringLiteral("save");
        ++savedSettings;
    }
    void processPendingEvents() override
    {
        events << QStringLiteral("pending events");
        if (pendingEvents)
            pendingEvents();
    }
};

// How the bytes of one side reach the other: each send as a read of its own,
// everything waiting as one read, or reads of a fixed size.
struct Reads {
    enum Kind { PerSend, Merged, Sized } kind = PerSend;
    qsizetype size = 0;
};

class GamePair {
public:
    // draw: what the host's random draw gives, [0, 0.5) for the guest to
    // start the first game, [0.5, 1) for the host.
    explicit GamePair(double draw = 0.75, QString hostName = QStringLiteral("Värd"),
                      QString guestName = QStringLiteral("Gäst"))
        : draw(draw)
    {
        host.setPlayerName(hostName);
        guest.setPlayerName(guestName);
    }

    double draw;
    RecordingView hostView;
    RecordingView guestView;
    Game host{hostView, [this] { return draw; }};
    Game guest{guestView, [] { return 0.0; }};

    // The guest connects out, the host accepts, and the start is read on both sides.
    void connect(Reads reads = {})
    {
        guest.connecting();
        guest.connectedAsGuest();
        host.connectedAsHost();
        deliver(reads);
    }

    // Whatever each side has sent is read by the other, until neither sends more.
    void deliver(Reads reads = {})
    {
        while (!hostView.outbox.isEmpty() || !guestView.outbox.isEmpty()) {
            pass(hostView, guest, reads);
            pass(guestView, host, reads);
        }
    }

    // A click on a cell, and the other side's reading of what it sent.
    void play(Game& side, int x, int y, Reads reads = {})
    {
        side.cellClicked(std::uint8_t(x), std::uint8_t(y));
        deliver(reads);
    }

    Game& other(Game& side) { return &side == &host ? guest : host; }
    RecordingView& viewOf(Game& side) { return &side == &host ? hostView : guestView; }

    // Both views forget what they were asked so far.
    void forget()
    {
        hostView.events.clear();
        guestView.events.clear();
    }

private:
    static void pass(RecordingView& from, Game& to, Reads reads)
    {
        const QList<QByteArray> sends = std::exchange(from.outbox, {});
        switch (reads.kind) {
        case Reads::PerSend:
            for (const QByteArray& bytes : sends)
                to.receiveBytes(bytes);
            break;
        case Reads::Merged:
            to.receiveBytes(sends.join());
            break;
        case Reads::Sized: {
            const QByteArray bytes = sends.join();
            for (qsizetype at = 0; at < bytes.size(); at += reads.size)
                to.receiveBytes(QByteArrayView(bytes).sliced(at, std::min(reads.size, bytes.size() - at)));
            break;
        }
        }
    }
};
