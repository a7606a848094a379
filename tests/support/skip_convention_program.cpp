// SPDX-License-Identifier: GPL-3.0-or-later
// Programs for the test of the skip convention, one per argument:
//   skipped-and-failed   one case skipped, one failed
//   skipped-and-passed   one case skipped, one passed
//   whole-program        cannot run here at all

#include "support/skip_program.h"

#include <QCoreApplication>
#include <QTest>

class SkippedAndFailed : public QObject {
    Q_OBJECT
private slots:
    void skipped() { QSKIP("not here"); }
    void failed() { QVERIFY(false); }
};

class SkippedAndPassed : public QObject {
    Q_OBJECT
private slots:
    void skipped() { QSKIP("not here"); }
    void passed() { QVERIFY(true); }
};

class WholeProgram : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { skipProgram(QStringLiteral("nothing of it can run here")); }
    void failed() { QVERIFY(false); }
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QByteArray kind = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    char* arguments[] = {argv[0], nullptr};
    if (kind == "skipped-and-failed") {
        SkippedAndFailed test;
        return QTest::qExec(&test, 1, arguments);
    }
    if (kind == "skipped-and-passed") {
        SkippedAndPassed test;
        return QTest::qExec(&test, 1, arguments);
    }
    if (kind == "whole-program") {
        WholeProgram test;
        return QTest::qExec(&test, 1, arguments);
    }
    return 2;
}

#include "skip_convention_program.moc"
