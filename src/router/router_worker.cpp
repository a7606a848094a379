// SPDX-License-Identifier: GPL-3.0-or-later
#include "router/router_worker.h"

#include <QThread>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

// How soon a renewal the router did not answer is tried again.
constexpr auto RenewalRetry = 5s;

} // namespace

RouterWorker::RouterWorker()
    : renewal(new QTimer(this))
{
    renewal->setSingleShot(true);
    connect(renewal, &QTimer::timeout, this, &RouterWorker::renew);
}

RouterWorker::~RouterWorker() = default;

void RouterWorker::open(quint16 port, std::shared_ptr<std::atomic_bool> cancelled)
{
    // The session outlives this call only when a forward was opened, so a second open() before
    // close() is dropped without a resultReady.
    if (session)
        return;
    session = std::make_unique<RouterSession>();
    const RouterResult result = session->open(port, *cancelled);
    if (*cancelled) {
        // Given up while it was under way: nothing is reported but the close.
        if (session->giveBack())
            emit resultReady({RouterOutcome::GivenBack, {}});
        session.reset();
        return;
    }
    if (result.outcome != RouterOutcome::Opened) {
        session->giveBack();
        // With no session left, a later open() can ask the router afresh.
        session.reset();
    } else if (const auto delay = renewalDelay(session->granted()); delay > 0ms) {
        renewal->start(delay);
    }
    emit resultReady(result);
}

void RouterWorker::renew()
{
    if (!session || !session->isOpen())
        return;
    const auto granted = session->renew();
    if (!granted) {
        // A failed renewal is not reported; the session still counts as open, so this repeats
        // every five seconds until one succeeds or the session is closed.
        renewal->start(RenewalRetry);
        return;
    }
    // The timer is single-shot, so each renewal arms the next from the newly granted time: 3600 s
    // gives 1800 s.
    if (const auto delay = renewalDelay(*granted); delay > 0ms)
        renewal->start(delay);
}

void RouterWorker::close()
{
    renewal->stop();
    if (session && session->giveBack())
        emit resultReady({RouterOutcome::GivenBack, {}});
    session.reset();
}

void RouterWorker::finish()
{
    renewal->stop();
    if (session)
        session->giveBack();
    session.reset();
    // Ends the event loop of the calling thread, so this must run on the worker's own.
    QThread::currentThread()->quit();
}
