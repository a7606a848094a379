// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Game windows for tests: each in a folder of its own (so that config.cfg and
// start.flm stay out of the build tree), on a port the test chooses, with the
// draw of who starts under the test's control.

#include "support/intro_file.h"
#include "support/window_probe.h"
#include "window/main_window.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <functional>

// The draw that makes the host move first (hostStarts 1) or second (0).
inline std::function<double()> drawHostStarts(bool hostStarts)
{
    return [hostStarts] { return hostStarts ? 0.75 : 0.25; };
}

// The options of a window whose program folder is `folder`, on `port`.
inline WindowOptions testWindowOptions(const QString& folder, quint16 port, std::function<double()> random = {})
{
    WindowOptions options;
    options.port = port;
    options.programFolder = folder;
    options.random = std::move(random);
    return options;
}

// A window with a folder of its own; deleted with this object unless it
// closed (and deleted) itself first.
class TestWindow {
public:
    explicit TestWindow(quint16 port, std::function<double()> random = {})
    {
        WindowOptions options = testWindowOptions(folder.path(), port, std::move(random));
        options.frameShown = [this](std::uint8_t) {
            ++introFrames;
            if (atFrame)
                atFrame(*window);
        };
        window = new MainWindow(options);
    }
    ~TestWindow()
    {
        delete window.data();
        // Sockets end with deleteLater(); let them go before the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    // Shows the window and waits until its start-up intro is over.
    void show()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(!WindowProbe(*window).tmrStart()->isActive());
        introFrames = 0;
    }

    MainWindow* operator->() const { return window; }
    MainWindow& operator*() const { return *window; }

    QString filePath(const QString& name) const { return folder.filePath(name); }

    // An intro of `lastFrame` empty frames: it shows frames 1 to lastFrame.
    void writeIntro(int lastFrame) const { QVERIFY(writeIntroFile(folder.path(), introOfFrames(lastFrame))); }

    QByteArray settingsFile() const
    {
        QFile file(filePath(QStringLiteral("config.cfg")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll();
    }

    QTemporaryDir folder;
    QPointer<MainWindow> window;
    int introFrames = 0;
    std::function<void(MainWindow&)> atFrame;  // called at every intro frame shown
};
