// SPDX-License-Identifier: GPL-3.0-or-later
// The ports a test hands out: in its own range, one after the other, never
// one that another program holds at the moment.

#include "support/port_block.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTest>

#include <memory>
#include <vector>

class PortBlockTest : public QObject {
    Q_OBJECT

private slots:
    // Ports held by others, on any address and on the loopback alone, are
    // passed over; the free ones between them are handed out in order.
    void heldPortsArePassedOver()
    {
        const PortRange range = TestPorts::SupportPortBlock;
        std::vector<std::unique_ptr<QTcpServer>> holders;
        const auto hold = [&](quint16 port, const QHostAddress& address) {
            auto holder = std::make_unique<QTcpServer>();
            QVERIFY2(holder->listen(address, port), qPrintable(QString::number(port)));
            holders.push_back(std::move(holder));
        };
        hold(range.first, QHostAddress::Any);
        hold(range.first + 1, QHostAddress::LocalHost);
        hold(range.first + 3, QHostAddress::Any);

        PortBlock ports(range);
        const quint16 first = ports.next();
        const quint16 second = ports.next();
        QCOMPARE(first, quint16(range.first + 2));
        QCOMPARE(second, quint16(range.first + 4));

        // What was handed out can be listened on, as the game does.
        QTcpServer game;
        QVERIFY(game.listen(QHostAddress::Any, first));
    }
};

QTEST_MAIN(PortBlockTest)
#include "port_block_test.moc"
