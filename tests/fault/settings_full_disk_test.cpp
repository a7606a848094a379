// SPDX-License-Identifier: GPL-3.0-or-later
// A save onto a full disk fails, and config.cfg keeps its old bytes whole.
// The disk is a small tmpfs mounted in a mount namespace of the test's own,
// which needs root.
#include "fault_fixture.h"
#include "settings/settings_file.h"
#include "support/skip_program.h"

#include <unistd.h>

class SettingsFullDiskTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (::geteuid() != 0)
            skipProgram(QStringLiteral("mounting a small file system needs root"));
    }

    void saveOntoAFullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("freeBytes");
        QTest::newRow("no byte free") << 0;
        QTest::newRow("room for a few bytes of the new file") << 16;
    }

    void saveOntoAFullDiskKeepsTheOldFile()
    {
        QFETCH(int, freeBytes);
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString disk = scratch.filePath(QStringLiteral("disk"));
        const QString kept = scratch.filePath(QStringLiteral("kept.cfg"));
        QVERIFY(QDir().mkpath(disk));
        const QByteArray old = formatSettings(QStringLiteral("Olle"), QStringLiteral("gammal.example.se"));
        const QString oldFile = scratch.filePath(QStringLiteral("old.cfg"));
        QVERIFY(writeSettingsFile(oldFile, old));

        // Inside the namespace: mount, write the old file, fill the disk up,
        // free `freeBytes` again, save once, and copy what is left out.
        const QString script = QStringLiteral(
            "mount -t tmpfs -o size=64k,mode=0755 plintra-full \"$1\" || exit 90\n"
            "cp \"$2\" \"$1/config.cfg\" || exit 91\n"
            "dd if=/dev/zero of=\"$1/fill\" bs=1 2>/dev/null\n"
            "truncate -s -\"$5\" \"$1/fill\" 2>/dev/null || true\n"
            "\"$3\" --once \"$1/config.cfg\"; saved=$?\n"
            "cp \"$1/config.cfg\" \"$4\"\n"
            "exit $saved\n");
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(QStringLiteral("unshare"),
                  {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                   QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), disk,
                   oldFile, QStringLiteral(SETTINGS_SAVER_PATH), kept,
                   QString::number(freeBytes)});
        QVERIFY(run.waitForFinished(60000));
        const QByteArray output = run.readAll();
        if (run.exitCode() >= 90)
            skipProgram(QStringLiteral("no small file system here: ") + QString::fromLocal8Bit(output));

        QFile file(kept);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
        QCOMPARE(run.exitCode(), 1);  // the save says it failed
    }
};

QTEST_MAIN(SettingsFullDiskTest)
#include "settings_full_disk_test.moc"
