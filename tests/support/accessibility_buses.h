// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A private D-Bus session bus and, on it, the AT-SPI bus that a screen reader
// and the program meet on.

#include "support/x_session.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace desktop {

// Starts `busDaemon` as the session bus and `launcher` as the AT-SPI bus with
// `environment`, which gains the session bus's address. Returns why a bus did
// not start, or nothing when both are up.
inline QString startAccessibilityBuses(QProcess& sessionBus, QProcess& accessibilityBus,
                                       QProcessEnvironment& environment, const QString& busDaemon,
                                       const QString& launcher, int timeoutMs)
{
    dieWithParent(sessionBus);
    sessionBus.setProcessEnvironment(environment);
    sessionBus.start(busDaemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                 QStringLiteral("--print-address=1")});
    QByteArray address;
    while (!address.contains('\n') && sessionBus.waitForReadyRead(timeoutMs))
        address += sessionBus.readAllStandardOutput();
    if (address.trimmed().isEmpty())
        return QStringLiteral("the D-Bus session bus did not start: ")
            + QString::fromLocal8Bit(sessionBus.readAllStandardError());
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(address.trimmed()));

    dieWithParent(accessibilityBus);
    accessibilityBus.setProcessEnvironment(environment);
    accessibilityBus.setProcessChannelMode(QProcess::MergedChannels);
    accessibilityBus.start(launcher, {QStringLiteral("--launch-immediately")});
    if (!accessibilityBus.waitForStarted(timeoutMs) || accessibilityBus.waitForFinished(1000))
        return QStringLiteral("at-spi-bus-launcher did not stay up: ")
            + QString::fromLocal8Bit(accessibilityBus.readAll());
    return QString();
}

} // namespace desktop
