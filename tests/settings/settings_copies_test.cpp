// SPDX-License-Identifier: GPL-3.0-or-later
// Copies of the game that share one folder share one config.cfg: a save
// changes its own value there and keeps the other as the file holds it, two
// copies saving at once both keep theirs, and a file of any size is read only
// as far as the program could have written it.
#include "net/net_fixture.h"
#include "settings/settings_file.h"
#include "settings/settings_merge.h"
#include "support/file_bytes.h"
#include "support/port_block.h"
#include "support/raw_partner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLockFile>
#include <QProcess>
#include <QTest>

#include <memory>

using namespace nettest;

namespace {

PortBlock ports{TestPorts::SettingsCopies};

const QByteArray Header = QByteArrayLiteral("CONFIG FIL F\xD6R PLINTRA v.0.8.4\r\n");

QByteArray settingsBytes(const QByteArray& name, const QByteArray& address)
{
    return Header + "NAMN " + name + "\r\nIP " + address + "\r\n";
}

// "/namn <name>" typed into the window's input line.
void typeName(MainWindow& window, const QString& name)
{
    QTest::keyClicks(WindowProbe(window).txtInput(), QStringLiteral("/namn ") + name);
    QTest::keyClick(WindowProbe(window).txtInput(), Qt::Key_Return);
}

} // namespace

Q_DECLARE_METATYPE(SavedValue)

class SettingsCopiesTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
    }

    void merging_data()
    {
        QTest::addColumn<QByteArray>("onDisk");
        QTest::addColumn<SavedValue>("saved");
        QTest::addColumn<QByteArray>("written");
        const QByteArray both = settingsBytes("Anna", "anna.example");
        // What this copy holds: the name "Berit", the address "berit.example".
        QTest::newRow("a name keeps the file's address") << both << SavedValue::PlayerName
                                                         << settingsBytes("Berit", "anna.example");
        QTest::newRow("an address keeps the file's name") << both << SavedValue::PeerAddress
                                                          << settingsBytes("Anna", "berit.example");
        QTest::newRow("both") << both << SavedValue::Both << settingsBytes("Berit", "berit.example");
        QTest::newRow("an empty value in the file is a value") << settingsBytes("", "") << SavedValue::PeerAddress
                                                               << settingsBytes("", "berit.example");
        QTest::newRow("what the file does not hold comes from the copy")
            << QByteArray() << SavedValue::PeerAddress << settingsBytes("Berit", "berit.example");
        QTest::newRow("read as at start-up: any case, the last line, other lines dropped")
            << QByteArray("namn Olle\r\nFARG gul\r\nNAMN Anna\r\nip x\r\n") << SavedValue::PlayerName
            << settingsBytes("Berit", "x");
    }

    void merging()
    {
        QFETCH(QByteArray, onDisk);
        QFETCH(SavedValue, saved);
        QFETCH(QByteArray, written);
        QCOMPARE(mergedSettings(onDisk, saved, QStringLiteral("Berit"), QStringLiteral("berit.example")), written);
    }

    // Window B was opened before A had a name; its connect then kept the
    // empty name it had read, over A's.
    void twoWindowsKeepEachOthersValues()
    {
        MainWindow first(testWindowOptions(folder->path(), ports.next()));
        MainWindow second(testWindowOptions(folder->path(), ports.next()));
        for (MainWindow* window : {&first, &second}) {
            window->setAttribute(Qt::WA_DeleteOnClose, false);
            WindowProbe(*window).tmrStart()->stop();
            window->show();
        }
        const QString path = folder->filePath(QStringLiteral("config.cfg"));

        typeName(first, QStringLiteral("Anna"));
        QCOMPARE(readFileBytes(path), settingsBytes("Anna", ""));
        // A connect to B's own port, where no one listens once B connects.
        answerConnectBox(second, QStringLiteral("127.0.0.1"));
        QCOMPARE(readFileBytes(path), settingsBytes("Anna", "127.0.0.1"));
        QCOMPARE(WindowProbe(second).state().playerName, QString());
        typeName(first, QStringLiteral("Berit"));
        QCOMPARE(readFileBytes(path), settingsBytes("Berit", "127.0.0.1"));
        QCOMPARE(WindowProbe(first).windowState().peerAddress, QString());
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"config.cfg"});
    }

    // Two processes, each saving its own value 150 times while the other
    // saves: no save of either is undone by the other's.
    void twoProcessesSavingAtOnce()
    {
        const QString path = folder->filePath(QStringLiteral("config.cfg"));
        QProcess names;
        QProcess addresses;
        names.start(QStringLiteral(SETTINGS_MERGER_PATH), {"name", "150", path});
        addresses.start(QStringLiteral(SETTINGS_MERGER_PATH), {"address", "150", path});
        QVERIFY(names.waitForFinished(120'000));
        QVERIFY(addresses.waitForFinished(120'000));
        QVERIFY2(names.exitCode() == 0, names.readAllStandardOutput().constData());
        QVERIFY2(addresses.exitCode() == 0, addresses.readAllStandardOutput().constData());
        QCOMPARE(readFileBytes(path), settingsBytes("name 149", "address 149"));
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"config.cfg"});
    }

    // A lock that another holds for good (a copy stopped in its save) delays
    // the save by the lock's wait, and the value is saved all the same.
    void lockNeverFreedStillSaves()
    {
        const QString path = folder->filePath(QStringLiteral("config.cfg"));
        QVERIFY(writeFileBytes(path, settingsBytes("Anna", "anna.example")));
        QLockFile held(path + QStringLiteral(".lock"));
        QVERIFY(held.lock());
        QVERIFY(saveMergedSettings(path, SavedValue::PlayerName, QStringLiteral("Berit"), QString(),
                                   std::chrono::milliseconds(50)));
        QCOMPARE(readFileBytes(path), settingsBytes("Berit", "anna.example"));
    }

    // A config.cfg of 100 MB, nearly all of it its name: the window reads
    // the start of it, its name cut to the longest a partner keeps, and a
    // game with a partner starts as with any name. Saving the address then
    // writes a file of the usual size.
    void hugeFile()
    {
        const QString path = folder->filePath(QStringLiteral("config.cfg"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray block(1024 * 1024, 'x');
            file.write(Header + "NAMN ");
            for (int i = 0; i < 100; ++i)
                QCOMPARE(file.write(block), block.size());
            file.write("\r\nIP langt.bort\r\n");
        }
        const QString cutName = QString(4095, u'x') + u'…';
        const quint16 port = ports.next();
        MainWindow window(testWindowOptions(folder->path(), port, drawHostStarts(true)));
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        QCOMPARE(WindowProbe(window).state().playerName, cutName);
        QCOMPARE(WindowProbe(window).windowState().peerAddress, QString());

        RawPartner partner(port);
        QVERIFY(partner.connectedOk);
        QByteArray received;
        QTRY_VERIFY_WITH_TIMEOUT((received += partner.readAvailable()).size() >= 1 + 4096, 10'000);
        QCOMPARE(received, "1" + QByteArray(4095, 'x') + "\x85");
        QVERIFY(partner.write("2Gast"));
        QTRY_VERIFY_WITH_TIMEOUT((received += partner.readAvailable()).endsWith("41"), 10'000);
        QVERIFY(WindowProbe(window).state().connected);
        QVERIFY(WindowProbe(window).state().myTurn);

        WindowProbe(window).windowStateForSetUp().peerAddress = QStringLiteral("nara.example");
        window.SaveSettings(SavedValue::PeerAddress);
        QCOMPARE(readFileBytes(path), Header + "NAMN " + QByteArray(4095, 'x') + "\x85\r\nIP nara.example\r\n");
    }

private:
    std::unique_ptr<QTemporaryDir> folder;
};

QTEST_MAIN(SettingsCopiesTest)
#include "settings_copies_test.moc"
