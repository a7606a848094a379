// SPDX-License-Identifier: GPL-3.0-or-later
// A process that saves the settings in a loop is killed (SIGKILL) at random
// moments, over and over. After each kill config.cfg holds one of the two
// contents whole: never a mix, never a shortened or empty file.
#include "fault_fixture.h"
#include "settings/settings_file.h"

#include <QDirIterator>

#include <random>
#include <thread>

using namespace fault;

class SettingsCrashTest : public QObject {
    Q_OBJECT

private slots:
    void killedWhileSaving()
    {
        constexpr int Kills = 200;
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("config.cfg"));
        const QByteArray first = formatSettings(QStringLiteral("Alfa"), QStringLiteral("127.0.0.1"));
        const QByteArray second = formatSettings(QStringLiteral("Beta Betasson med ett mycket längre namn"),
                                                 QStringLiteral("en.mycket.lang.vardnamn.example"));
        QVERIFY(writeSettingsFile(path, first));

        std::mt19937 random(5);
        std::uniform_int_distribution<int> microseconds(0, 3000);
        int sawFirst = 0;
        int sawSecond = 0;
        for (int kill = 0; kill < Kills; ++kill) {
            QProcess saver;
            saver.start(QStringLiteral(SETTINGS_SAVER_PATH), {path});
            QVERIFY(saver.waitForReadyRead(5000));  // "saving": the loop runs
            std::this_thread::sleep_for(std::chrono::microseconds(microseconds(random)));
            saver.kill();
            QVERIFY(saver.waitForFinished(5000));
            QCOMPARE(saver.exitStatus(), QProcess::CrashExit);

            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray content = file.readAll();
            QVERIFY2(content == first || content == second,
                     qPrintable(QStringLiteral("kill %1 left %2 bytes: %3")
                                    .arg(kill)
                                    .arg(content.size())
                                    .arg(QString::fromLatin1(content.toHex()))));
            (content == first ? sawFirst : sawSecond)++;
            const SettingsValues values = parseSettings(content);
            QVERIFY(values.playerName && values.peerAddress);
        }
        // Both contents turned up, so the kills fell at different moments.
        QVERIFY(sawFirst > 0 && sawSecond > 0);

        // A save cut short leaves its unfinished copy beside the file; the
        // program never reads it.
        int leftovers = 0;
        for (QDirIterator it(folder.path(), QDir::Files | QDir::Hidden); it.hasNext(); it.next())
            ++leftovers;
        qInfo("%d kills: %d times the first content, %d times the second; %d unfinished copies left beside it",
              Kills, sawFirst, sawSecond, leftovers - 1);
    }
};

QTEST_MAIN(SettingsCrashTest)
#include "settings_crash_test.moc"
