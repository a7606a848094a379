// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A window's game port opened on the home router while the player wants it.
//
// The router is asked from a thread of this object's own: miniupnpc's calls
// block (discovery, then HTTP to the router), so they cannot run on the GUI
// thread, and NAT-PMP's exchange runs on the same thread with select() and a
// deadline so that the steps keep their order (NAT-PMP, UPnP, pinhole,
// renewals, giving back) in one place. Every step is bounded; the results
// come back to the window by queued signal.
//
// When the object goes (its window closed), the thread gives the port back
// on its own and then ends; the program waits for it, bounded, as it quits.

#include "router/internet_text.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <memory>

class QThread;
class RouterWorker;

class InternetPlay : public QObject {
    Q_OBJECT
public:
    explicit InternetPlay(QObject* parent);
    ~InternetPlay() override;

    // Opens TCP `port` on the router (the line comes by lineReady()).
    void open(quint16 port);
    // Gives the port back, or gives up an attempt under way.
    void close();
    bool isWanted() const { return wanted; }

signals:
    // A line for the log, and the address to give a friend after a success.
    void lineReady(const QString& line);
    void addressReady(const QString& address);
    // The attempt failed: the port is not open, and not wanted any more.
    void failed();

private:
    void resultArrived(const RouterResult& result);
    void stopThread();

    QThread* thread = nullptr;
    QPointer<RouterWorker> worker;
    std::shared_ptr<std::atomic_bool> cancelled;
    bool wanted = false;
};
