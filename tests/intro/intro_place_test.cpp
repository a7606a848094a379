// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program finds its intro: beside itself, else in the installed
// data folder at its place relative to the program's folder.

#include "effects/intro_place.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Each row of chosenFile() builds a small installed tree in a temporary folder, puts something or
// nothing in the two places and compares the path that comes back. The result is compared as a
// string, so the expected choice can be a path where nothing lies yet.
class IntroPlaceTest : public QObject {
    Q_OBJECT
private slots:
    void dataFolderOfTheInstalledTree();
    void chosenFile_data();
    void chosenFile();
};

// From lib/plintra the way goes up two levels to the prefix, here /opt/spel, and down into
// share/games/plintra. The paths need not exist, since the test creates none.
void IntroPlaceTest::dataFolderOfTheInstalledTree()
{
    // The installed program lies in lib/plintra, its data in share/games/plintra.
    QCOMPARE(installedDataFolder(QStringLiteral("/opt/spel/lib/plintra/")),
             QStringLiteral("/opt/spel/share/games/plintra/"));
}

void IntroPlaceTest::chosenFile_data()
{
    QTest::addColumn<QString>("beside");     // what lies beside the program: "", "file", "folder", "dangling link"
    QTest::addColumn<QString>("installed");  // what lies in the data folder: "", "file", "folder"
    QTest::addColumn<bool>("fromDataFolder");

    QTest::newRow("only beside: the portable folder, the build") << "file" << "" << false;
    QTest::newRow("only in the data folder: the installed tree") << "" << "file" << true;
    QTest::newRow("both: the one beside wins") << "file" << "file" << false;
    QTest::newRow("neither: beside, to be made empty") << "" << "" << false;
    // What counts beside the program is that the name is taken, not that it can be read: the good
    // file in the data folder must not step in.
    QTest::newRow("a folder of that name beside is still what is read") << "folder" << "file" << false;
    QTest::newRow("a dangling link beside is still what is read") << "dangling link" << "file" << false;
    // The data folder is held to a stricter rule: a folder there does not count, so the path
    // beside the program comes back although nothing lies there.
    QTest::newRow("a folder in the data folder is no intro") << "" << "folder" << false;
}

void IntroPlaceTest::chosenFile()
{
    QFETCH(QString, beside);
    QFETCH(QString, installed);
    QFETCH(bool, fromDataFolder);

    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    const QString programFolder = prefix.filePath(QStringLiteral("lib/plintra/"));
    const QString dataFolder = prefix.filePath(QStringLiteral("share/games/plintra/"));
    QVERIFY(QDir().mkpath(programFolder));
    QVERIFY(QDir().mkpath(dataFolder));
    // Makes what the row names at `path` and tells whether that worked. An empty name falls
    // through to the last return, which makes nothing and counts as success.
    const auto place = [](const QString& what, const QString& path) {
        if (what == QLatin1String("file")) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write("\x01", 1) == 1;
        }
        if (what == QLatin1String("folder"))
            return QDir().mkpath(path);
        // The link's target is not created, so the link exists while a plain existence check,
        // which follows links, would say it does not.
        if (what == QLatin1String("dangling link"))
            return QFile::link(path + QStringLiteral(".nowhere"), path);
        return true;
    };
    QVERIFY(place(beside, programFolder + QStringLiteral("start.flm")));
    QVERIFY(place(installed, dataFolder + QStringLiteral("start.flm")));

    // Both folder names end in a slash, so the file name can simply be appended to the expected
    // folder.
    QCOMPARE(animationFilePath(programFolder, QStringLiteral("start.flm")),
             (fromDataFolder ? dataFolder : programFolder) + QStringLiteral("start.flm"));
}

QTEST_GUILESS_MAIN(IntroPlaceTest)
#include "intro_place_test.moc"
