// SPDX-License-Identifier: GPL-3.0-or-later
// Long runs against the simulated counter: the cable pulled and plugged in again many times
// during a recording (by panel's controller and by qv274 log), and a steady recording at 100
// lines a second. ctest runs a short version (label "soak"); scripts/soak runs the long one
// (QV274_SOAK=long, label "long").

#include "controller/panelcontroller.h"
#include "tests/support/files.h"
#include "tests/support/pty.h"
#include "tests/support/simulator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

bool longRun() { return qEnvironmentVariable("QV274_SOAK") == QLatin1String("long"); }

int openDescriptors()
{
    return int(QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

long residentKiB()
{
    long size = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &size, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// A reading of `qv274-sim --numbered`: the connection it came on and its number.
struct Reading
{
    int connection = -1;
    qint64 number = -1;
};

// The readings of a record file, its sequence numbers and time fields checked on the way.
QList<Reading> readingsOf(const QByteArray &file, QString *problem)
{
    QList<Reading> readings;
    const QRegularExpression clock("^\\d{1,2}:\\d{1,2}:\\d{1,2},\\d{1,3}$");
    QList<QByteArray> lines = file.split('\n');
    if (lines.isEmpty() || !lines.takeLast().isEmpty()) {
        *problem = "no final line end";
        return {};
    }
    for (int i = 0; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].chopped(1).split(';');
        // "C003 N0000000123" gives the value 0030000000123.
        if (!lines[i].endsWith('\r') || fields.size() != 3 || fields[0] != QByteArray::number(i)
            || !clock.match(QString::fromLatin1(fields[1])).hasMatch() || fields[2].size() != 13) {
            *problem = "bad record: " + QString::fromLatin1(lines[i]);
            return {};
        }
        readings.append({fields[2].left(3).toInt(), fields[2].mid(3).toLongLong()});
    }
    return readings;
}

// Every reading once: numbers rise throughout, and without a gap within a connection (a
// gap between connections is what the counter sent while nobody listened).
QString continuityProblem(const QList<Reading> &readings)
{
    for (int i = 1; i < readings.size(); ++i) {
        const Reading &a = readings[i - 1], &b = readings[i];
        if (b.number <= a.number)
            return QString("reading %1 again or out of order after %2").arg(b.number).arg(a.number);
        if (b.connection == a.connection && b.number != a.number + 1)
            return QString("readings %1 to %2 lost").arg(a.number + 1).arg(b.number - 1);
        if (b.connection < a.connection)
            return QString("connection %1 after %2").arg(b.connection).arg(a.connection);
    }
    return {};
}

// What `qv274-sim --cut` says it sent whole: for each connection the first and the last line
// ("LAST" only for a connection that ended).
struct Sent
{
    QMap<int, qint64> first, last;

    explicit Sent(const QByteArray &simulatorOutput)
    {
        for (const QByteArray &line : simulatorOutput.split('\n')) {
            const QList<QByteArray> f = line.trimmed().split(' ');
            if (f.size() == 3 && (f[0] == "FIRST" || f[0] == "LAST"))
                (f[0] == "FIRST" ? first : last)[f[1].toInt()] = f[2].toLongLong();
        }
    }
};

// Readings in a record file that the counter never sent whole (a malformed record, a line
// glued from two, one outside what was sent, one twice), and readings it sent whole that
// the file lacks. The last connection counts up to its last reading in the file, since the
// recording ended while it went on.
struct Tally
{
    int invented = 0;
    int lost = 0;
    int readings = 0;
    QStringList examples;

    Tally(const QByteArray &file, const Sent &sent)
    {
        QMap<int, QSet<qint64>> seen;
        for (const QByteArray &line : file.split('\n')) {
            if (line.isEmpty())
                continue;
            const QList<QByteArray> fields = line.chopped(line.endsWith('\r') ? 1 : 0).split(';');
            const QByteArray value = fields.value(2);
            const int c = value.left(3).toInt();
            const qint64 n = value.mid(3).toLongLong();
            const bool known = line.endsWith('\r') && fields.size() == 3 && value.size() == 13
                               && sent.first.contains(c) && n >= sent.first[c]
                               && (!sent.last.contains(c) || n <= sent.last[c]) && !seen[c].contains(n);
            if (!known) {
                ++invented;
                examples << QString::fromLatin1(line.trimmed());
                continue;
            }
            seen[c].insert(n);
            ++readings;
        }
        for (auto it = sent.first.cbegin(); it != sent.first.cend(); ++it) {
            const QSet<qint64> &got = seen[it.key()];
            qint64 end = sent.last.value(it.key(), -1);
            if (!sent.last.contains(it.key()))
                for (qint64 n : got)
                    end = qMax(end, n);
            for (qint64 n = it.value(); n <= end; ++n) {
                if (!got.contains(n)) {
                    ++lost;
                    examples << QString("lost C%1 N%2").arg(it.key()).arg(n);
                }
            }
        }
    }
    QString text() const
    {
        return QString("%1 readings, %2 invented, %3 lost: %4")
            .arg(readings).arg(invented).arg(lost).arg(examples.mid(0, 5).join(" | "));
    }
};

// A controller recording from the simulator through a symlink that the simulator moves to
// its new end each time it comes back.
struct Rig
{
    QTemporaryDir dir;
    Simulator sim;
    PanelController c;
    QList<Failure> failures;
    QString link = dir.filePath("qv274");

    bool start(const QStringList &extra)
    {
        c.setJournalFolder(dir.filePath("journal"));
        c.setSaveDialog([this](const QString &) { return dir.filePath("run.csv"); });
        QObject::connect(&c, &PanelController::failed, &c, [this](const Failure &f) { failures << f; });
        if (!sim.start(QStringList{"--interval", "10", "--numbered", "--link", link} + extra))
            return false;
        c.start();
        c.openPort(link);
        c.setRecording(true);
        return c.state().portOpen;
    }
    bool recordsReach(int count, int timeoutMs = 10000)
    {
        return QTest::qWaitFor([&] { return c.records().count() >= count; }, timeoutMs);
    }
    QList<Reading> finish(QString *problem)
    {
        c.setRecording(false);
        return readingsOf(readAll(dir.filePath("run.csv")), problem);
    }
};

} // namespace

class TstSoak : public QObject
{
    Q_OBJECT
private slots:
    // The cable pulled and plugged in again, over and over, during a recording: no
    // descriptor left behind, no CPU spent while the counter is away, and a record file
    // with every reading the counter gave exactly once. Cut mid-line, the cable goes after
    // a random part of a line and comes back inside one: no reading is glued from the two
    // sides, none invented from a tail, and none lost.
    void pulledAndPluggedAgain_data()
    {
        QTest::addColumn<bool>("midLine");
        QTest::newRow("between lines") << false;
        QTest::newRow("cut mid-line") << true;
    }
    void pulledAndPluggedAgain()
    {
        QFETCH(bool, midLine);
        const int cycles = longRun() ? 50 : 5;
        Rig rig;
        QVERIFY(rig.start(QStringList{"--reconnect", "--away", "400"} + (midLine ? QStringList{"--cut"} : QStringList{})));
        QVERIFY(rig.recordsReach(20));
        const int descriptors = openDescriptors();
        double worstAwayCpu = 0;
        for (int i = 0; i < cycles; ++i) {
            const int before = rig.c.records().count();
            rig.sim.hangUp();
            QVERIFY2(QTest::qWaitFor([&] { return !rig.c.state().portOpen; }, 5000), "the loss went unseen");
            const double cpu = processCpuSeconds();
            QElapsedTimer away;
            away.start();
            QVERIFY2(QTest::qWaitFor([&] { return rig.c.state().portOpen; }, 5000),
                     qPrintable(QString("cycle %1: the port did not come back; the simulator says: %2")
                                    .arg(i)
                                    .arg(QString::fromLocal8Bit(rig.sim.process.readAllStandardError().right(300)))));
            worstAwayCpu = qMax(worstAwayCpu, (processCpuSeconds() - cpu) / qMax<qint64>(1, away.elapsed()) * 1000);
            QVERIFY(rig.recordsReach(before + 10)); // the recording goes on
            QTRY_COMPARE(openDescriptors(), descriptors);
        }
        qInfo("%d cycles; CPU while away at most %.1f %% of a core", cycles, 100 * worstAwayCpu);
        QVERIFY2(worstAwayCpu < 0.2, qPrintable(QString("%1 of a core while the counter was away").arg(worstAwayCpu)));
        if (midLine) {
            rig.c.setRecording(false);
            const Tally tally(readAll(rig.dir.filePath("run.csv")), Sent(rig.sim.process.readAllStandardOutput()));
            qInfo("%s", qPrintable(tally.text()));
            QVERIFY2(tally.invented == 0 && tally.lost == 0, qPrintable(tally.text()));
            QVERIFY(tally.readings > cycles * 10);
            QVERIFY(rig.failures.isEmpty());
            return;
        }
        QString problem;
        const QList<Reading> readings = rig.finish(&problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY2(continuityProblem(readings).isEmpty(), qPrintable(continuityProblem(readings)));
        QCOMPARE(readings.first().connection, 1);
        QCOMPARE(readings.last().connection, cycles + 1);
        QVERIFY(rig.failures.isEmpty());
    }

    // The same with qv274 log writing the records.
    void loggerPulledAndPluggedAgain()
    {
        const int cycles = longRun() ? 50 : 5;
        QTemporaryDir dir;
        Simulator sim;
        const QString link = dir.filePath("qv274");
        const QString out = dir.filePath("log.csv");
        QVERIFY(sim.start({"--interval", "10", "--cut", "--reconnect", "--away", "400", "--link", link}));
        QProcess log;
        log.start(QV274_CLI, {"log", "--port", link, "--out", out});
        QVERIFY(log.waitForStarted(5000));
        QByteArray said;
        const auto says = [&](const QByteArray &what, int times) {
            return QTest::qWaitFor([&] {
                said += log.readAllStandardError();
                return said.count(what) >= times;
            }, 5000);
        };
        const auto records = [&] { return readAll(out).count('\n'); };
        QVERIFY(QTest::qWaitFor([&] { return records() >= 20; }, 10000));
        for (int i = 0; i < cycles; ++i) {
            const qsizetype before = records();
            sim.hangUp();
            QVERIFY2(says("went away", i + 1), said.constData());
            QVERIFY2(says("is back", i + 1), said.constData());
            QVERIFY(QTest::qWaitFor([&] { return records() >= before + 10; }, 10000));
        }
        log.terminate();
        QVERIFY(log.waitForFinished(5000));
        QCOMPARE(log.exitCode(), 0);
        const Tally tally(readAll(out), Sent(sim.process.readAllStandardOutput()));
        qInfo("%s", qPrintable(tally.text()));
        QVERIFY2(tally.invented == 0 && tally.lost == 0, qPrintable(tally.text()));
        QVERIFY(tally.readings > cycles * 10);
    }

    // A steady recording at 100 lines a second: every line once, the journal keeping up.
    // The memory each record costs is measured in bench/bench_record.
    void steadyRecording()
    {
        const int seconds = longRun() ? 180 : 5;
        Rig rig;
        QVERIFY(rig.start({}));
        QVERIFY(rig.recordsReach(1));
        const long startKiB = residentKiB();
        const int startCount = rig.c.records().count();
        QElapsedTimer took;
        took.start();
        QVERIFY(rig.recordsReach(startCount + seconds * 100, seconds * 3000));
        const int added = rig.c.records().count() - startCount;
        qInfo("%d records in %.1f s; resident memory grew %ld KiB", added, took.elapsed() / 1000.0,
              residentKiB() - startKiB);
        QCOMPARE(readAll(rig.c.journalPath()).count('\n'), rig.c.records().count() + 1);
        QString problem;
        const QList<Reading> readings = rig.finish(&problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY2(continuityProblem(readings).isEmpty(), qPrintable(continuityProblem(readings)));
        QCOMPARE(readings.first().connection, readings.last().connection);
        QVERIFY(rig.failures.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstSoak)
#include "tst_soak.moc"
