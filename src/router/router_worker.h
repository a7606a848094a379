// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "router/router_session.h"

#include <QObject>

#include <atomic>
#include <memory>

class QTimer;

// The thread's side of InternetPlay: one RouterSession at a time, its lease
// renewed at half of what the router granted.
class RouterWorker : public QObject {
    Q_OBJECT
public:
    RouterWorker();
    ~RouterWorker() override;

    void open(quint16 port, std::shared_ptr<std::atomic_bool> cancelled);
    void close();
    // Gives the port back and ends the thread.
    void finish();

signals:
    void resultReady(const RouterResult& result);

private:
    void renew();

    std::unique_ptr<RouterSession> session;
    QTimer* renewal = nullptr;
};
