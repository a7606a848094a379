// SPDX-License-Identifier: GPL-3.0-or-later
#include "router/internet_play.h"

#include "router/router_worker.h"

#include <QCoreApplication>
#include <QThread>

namespace {

// The most the program waits, as it quits, for closed windows' threads to
// give their ports back: a give-back is one NAT-PMP exchange of a second, or
// UPnP calls on a router that may be gone.
constexpr unsigned long GiveBackAtQuitMs = 8000;

} // namespace

InternetPlay::InternetPlay(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<RouterResult>();
    // Quitting gives the port back even where the window is never deleted.
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &InternetPlay::stopThread);
}

void InternetPlay::stopThread()
{
    if (!thread)
        return;
    if (cancelled)
        *cancelled = true;
    QMetaObject::invokeMethod(worker, &RouterWorker::finish, Qt::QueuedConnection);
    if (thread->wait(GiveBackAtQuitMs)) {
        delete thread;
        thread = nullptr;
    } else {
        thread->setParent(nullptr);  // left to end with the process
        thread = nullptr;
    }
}

InternetPlay::~InternetPlay()
{
    if (!thread)
        return;
    if (cancelled)
        *cancelled = true;
    // The thread outlives the window: it gives the port back, then ends and
    // goes. Quitting waits for it.
    QThread* ending = thread;
    QMetaObject::invokeMethod(worker, &RouterWorker::finish, Qt::QueuedConnection);
    connect(ending, &QThread::finished, ending, &QObject::deleteLater);
    if (QCoreApplication* application = QCoreApplication::instance()) {
        ending->setParent(application);
        connect(application, &QCoreApplication::aboutToQuit, ending, [ending] {
            if (!ending->wait(GiveBackAtQuitMs))
                ending->setParent(nullptr);  // left to end with the process
        });
    }
}

void InternetPlay::open(quint16 port)
{
    wanted = true;
    if (!thread) {
        thread = new QThread(this);
        thread->setObjectName(QStringLiteral("router"));
        auto* created = new RouterWorker;
        created->moveToThread(thread);
        connect(thread, &QThread::finished, created, &QObject::deleteLater);
        connect(created, &RouterWorker::resultReady, this, &InternetPlay::resultArrived);
        worker = created;
        thread->start();
    }
    if (cancelled)
        *cancelled = true;
    cancelled = std::make_shared<std::atomic_bool>(false);
    QMetaObject::invokeMethod(worker, [w = worker.data(), port, c = cancelled] { w->open(port, c); },
                              Qt::QueuedConnection);
}

void InternetPlay::close()
{
    wanted = false;
    if (!thread)
        return;
    if (cancelled)
        *cancelled = true;
    QMetaObject::invokeMethod(worker, &RouterWorker::close, Qt::QueuedConnection);
}

void InternetPlay::resultArrived(const RouterResult& result)
{
    if (result.outcome == RouterOutcome::Opened && !wanted)
        return;
    emit lineReady(routerLogLine(result));
    if (result.outcome == RouterOutcome::Opened) {
        emit addressReady(result.detail);
    } else if (result.outcome != RouterOutcome::GivenBack && wanted) {
        wanted = false;
        emit failed();
    }
}
