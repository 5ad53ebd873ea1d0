// SPDX-License-Identifier: GPL-3.0-or-later
// The command line qv274 as scripts use it: exit codes, the record files it writes while the
// counter talks, what a kill leaves on disk, and the statistics of a file written by panel.

#include "controller/recordlog.h"
#include "link/displayfeed.h"
#include "link/portlistpoller.h"
#include "link/seriallink.h"
#include "stats/format.h"
#include "stats/recordfile.h"
#include "tests/support/cli.h"
#include "tests/support/files.h"
#include "tests/support/hostilefiles.h"
#include "tests/support/pty.h"
#include "tests/support/simulator.h"
#include "tools/portdetails.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>

#include <sys/stat.h>

namespace {

// A logger running on the pseudo-terminal.
struct Logger
{
    QProcess process;
    QByteArray err;
    // Started, and listening once it says so.
    bool start(const Pty &pty, const QString &out, const QStringList &more = {}, const QString &tz = {})
    {
        if (!tz.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("TZ", tz);
            process.setProcessEnvironment(env);
        }
        process.start(QV274_CLI, QStringList{"log", "--port", pty.path, "--out", out} + more);
        return process.waitForStarted(5000) && QTest::qWaitFor([&] {
            err += process.readAllStandardError();
            return err.contains("qv274: logging " + QFile::encodeName(pty.path));
        }, 5000);
    }
    ~Logger()
    {
        process.kill();
        process.waitForFinished(3000);
    }
};

const QRegularExpression kRecord(QStringLiteral("^(\\d+);(\\d{1,2}:\\d{1,2}:\\d{1,2},\\d{1,3});([0-9,]*)$"));

// The records in bytes, each checked to be a whole record line ended by CR LF.
QList<QStringList> parseRecords(const QByteArray &bytes)
{
    QList<QStringList> out;
    if (!bytes.isEmpty() && !bytes.endsWith("\r\n"))
        return {{"not ended by CR LF"}};
    for (const QByteArray &line : bytes.split('\n')) {
        if (line.isEmpty())
            continue;
        const auto m = kRecord.match(QString::fromLatin1(line.chopped(1)));
        if (!line.endsWith('\r') || !m.hasMatch())
            return {{"not a record: " + QString::fromLatin1(line)}};
        out << QStringList{m.captured(1), m.captured(2), m.captured(3)};
    }
    return out;
}

QList<QStringList> records(const QString &path) { return parseRecords(readAll(path)); }

// The lines of a file written with --time iso or --unit, split into fields, CR LF checked.
QList<QByteArrayList> fields(const QString &path)
{
    QList<QByteArrayList> out;
    const QByteArray bytes = readAll(path);
    if (!bytes.isEmpty() && !bytes.endsWith("\r\n"))
        return {{"not ended by CR LF"}};
    for (QByteArray line : bytes.split('\n')) {
        if (line.isEmpty())
            continue;
        if (!line.endsWith('\r'))
            return {{"no CR before LF: " + line}};
        line.chop(1);
        out << line.split(';');
    }
    return out;
}

const QRegularExpression kIsoTime(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d$"));

QStringList values(const QList<QStringList> &recs)
{
    QStringList v;
    for (const QStringList &r : recs)
        v << r.value(0) + ";" + r.value(2);
    return v;
}

} // namespace

class TstCli : public QObject
{
    Q_OBJECT
private slots:
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says"); // on stderr, or on stdout for help
        QTest::newRow("no command") << QStringList{} << 2 << "no command";
        QTest::newRow("help") << QStringList{"--help"} << 0 << "qv274 log --port PORT";
        QTest::newRow("help of a command") << QStringList{"stats", "--help"} << 0 << "qv274 stats";
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << "no such command: frobnicate";
        QTest::newRow("log without port") << QStringList{"log"} << 2 << "usage: qv274 log";
        QTest::newRow("unknown option") << QStringList{"log", "--port", "x", "--colour"} << 2 << "colour";
        QTest::newRow("bad duration") << QStringList{"log", "--port", "x", "--duration", "1h30"} << 2 << "not a duration";
        QTest::newRow("bad count") << QStringList{"log", "--port", "x", "--count", "0"} << 2 << "not a count";
        // These used to end the run at once with status 0: the deadline overflowed, or was 0 ms.
        QTest::newRow("duration overflows") << QStringList{"log", "--port", "x", "--duration", "99999999999999999999d"} << 2 << "duration out of range";
        QTest::newRow("duration over ten years") << QStringList{"log", "--port", "x", "--duration", "3651d"} << 2 << "duration out of range";
        QTest::newRow("duration under 1 ms") << QStringList{"log", "--port", "x", "--duration", "0.0004s"} << 2 << "duration out of range";
        QTest::newRow("unknown time form") << QStringList{"log", "--port", "x", "--time", "utc"} << 2 << "not a time form: \"utc\"";
        QTest::newRow("no such port") << QStringList{"log", "--port", "/nonexistent/tty0"} << 1 << "/nonexistent/tty0: no such port";
        QTest::newRow("unwritable out") << QStringList{"log", "--port", "x", "--out", "/nonexistent/dir/a.csv"} << 1 << "cannot open /nonexistent/dir/a.csv";
        QTest::newRow("not a key") << QStringList{"keys", "--port", "x", "MX"} << 2 << "not a key: \"MX\"";
        QTest::newRow("keys without port") << QStringList{"keys", "M"} << 2 << "usage: qv274 keys";
        QTest::newRow("keys, no such port") << QStringList{"keys", "--port", "/nonexistent/tty0", "M"} << 1 << "no such port";
        QTest::newRow("stats without files") << QStringList{"stats"} << 2 << "usage: qv274 stats";
        QTest::newRow("stats, missing file") << QStringList{"stats", "/nonexistent/a.csv"} << 1 << "cannot read /nonexistent/a.csv";
        QTest::newRow("stats, bad nominal") << QStringList{"stats", "--nominal", "-3", "a.csv"} << 2 << "not a nominal value";
        // The window's parser: finite decimals above 0, an exponent only with its digits.
        QTest::newRow("stats, nominal inf") << QStringList{"stats", "--nominal", "inf", "a.csv"} << 2 << "not a nominal value";
        QTest::newRow("stats, nominal nan") << QStringList{"stats", "--nominal", "nan", "a.csv"} << 2 << "not a nominal value";
        QTest::newRow("stats, nominal exponent") << QStringList{"stats", "--nominal", "1,5e", "a.csv"} << 2 << "not a nominal value";
        QTest::newRow("stats, tau zero") << QStringList{"stats", "--taus", "0,10", "a.csv"} << 2 << "not a tau: \"0\"";
        QTest::newRow("stats, tau grid unknown") << QStringList{"stats", "--taus", "octaves", "a.csv"} << 2 << "not a tau: \"octaves\"";
        QTest::newRow("stats, confidence 1") << QStringList{"stats", "--confidence", "1", "a.csv"} << 2 << "not a confidence: \"1\"";
        QTest::newRow("stats, confidence in percent") << QStringList{"stats", "--confidence", "95", "a.csv"} << 2 << "not a confidence";
        QTest::newRow("ports with an argument") << QStringList{"ports", "x"} << 2 << "ports takes no arguments";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "qv274 " QV_PROJECT_VERSION "\n";
        QTest::newRow("help of no such command") << QStringList{"help", "frobnicate"} << 2 << "no such command: frobnicate";
        // The short options are the long ones: each reaches the check of its value.
        QTest::newRow("-p") << QStringList{"log", "-p", "/nonexistent/tty0"} << 1 << "/nonexistent/tty0: no such port";
        QTest::newRow("-o") << QStringList{"log", "-p", "x", "-o", "/nonexistent/dir/a.csv"} << 1 << "cannot open /nonexistent/dir/a.csv";
        QTest::newRow("-d") << QStringList{"log", "-p", "x", "-d", "1h30"} << 2 << "not a duration";
        QTest::newRow("-n") << QStringList{"log", "-p", "x", "-n", "0"} << 2 << "not a count";
        QTest::newRow("keys -p") << QStringList{"keys", "-p", "/nonexistent/tty0", "M"} << 1 << "no such port";
        QTest::newRow("bad idle timeout") << QStringList{"log", "-p", "x", "--idle-timeout", "soon"} << 2 << "not an idle timeout: \"soon\"";
        QTest::newRow("idle timeout beyond a timer") << QStringList{"log", "-p", "x", "--idle-timeout", "25d"} << 2 << "not an idle timeout";
        QTest::newRow("stats, no records") << QStringList{"stats", "EMPTY"} << 1 << "empty.csv: no records";
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, says);
        // A regular file with nothing in it (a device such as /dev/null is refused unread).
        QTemporaryDir dir;
        for (QString &a : args) {
            if (a == "EMPTY") {
                a = dir.filePath("empty.csv");
                QFile(a).open(QIODevice::WriteOnly);
            }
        }
        const Run r = run(args);
        QCOMPARE(r.code, code);
        const QByteArray text = code == 0 ? r.out : r.err;
        QVERIFY2(text.contains(says.toUtf8()), text.constData());
        if (code != 0)
            QVERIFY(r.err.startsWith("qv274: "));
    }

    // One command's help alone, however it is asked for.
    void helpOfOneCommand_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("command");
        QTest::newRow("help log") << QStringList{"help", "log"} << "log";
        QTest::newRow("log --help") << QStringList{"log", "--help"} << "log";
        QTest::newRow("log -h") << QStringList{"log", "-h"} << "log";
        QTest::newRow("help stats") << QStringList{"help", "stats"} << "stats";
        QTest::newRow("keys --help") << QStringList{"keys", "--help"} << "keys";
        QTest::newRow("ports --help") << QStringList{"ports", "--help"} << "ports";
    }
    void helpOfOneCommand()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, command);
        const Run r = run(args);
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.contains("  qv274 " + command.toUtf8() + " "), r.out.constData());
        for (const char *other : {"ports", "log", "stats", "keys"}) {
            if (command != QLatin1String(other))
                QVERIFY2(!r.out.contains(QByteArray("qv274 ") + other + " "), r.out.constData());
        }
        QVERIFY(r.out.contains("Exit status"));
        QVERIFY(r.err.isEmpty());
    }

    // The ports in the order of the programs' chooser, each with what the system knows of it;
    // the name stays the first field.
    void ports()
    {
        const QStringList expected = SerialLink::portNames().value();
        QCOMPARE(sortPortNames(expected), expected);
        const Run r = run({"ports"});
        QCOMPARE(r.code, 0);
        QStringList names;
        for (const QString &line : QString::fromLocal8Bit(r.out).split('\n', Qt::SkipEmptyParts)) {
            QCOMPARE(line.count('\t'), 4);
            names << line.section('\t', 0, 0);
        }
        QCOMPARE(names, expected);

        const Run json = run({"ports", "--json"});
        QCOMPARE(json.code, 0);
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(json.out, &error);
        QVERIFY2(error.error == QJsonParseError::NoError && doc.isArray(), json.out.constData());
        QStringList jsonNames;
        for (const QJsonValue &port : doc.array())
            jsonNames << port.toObject()["name"].toString();
        QCOMPARE(jsonNames, expected);
    }

    // A port the system does not list (a pseudo-terminal): its name and path all the same,
    // every other field there and null, and the text line keeps its five fields.
    void portDetailsOfAPseudoTerminal()
    {
        Pty pty;
        const QJsonObject o = PortDetails::json(pty.path);
        QCOMPARE(o.keys(), (QStringList{"description", "manufacturer", "name", "path", "productId",
                                        "serialNumber", "vendorId"}));
        QCOMPARE(o["path"].toString(), pty.path);
        QVERIFY(!o["name"].toString().isEmpty() && pty.path.endsWith(o["name"].toString()));
        for (const char *unknown : {"description", "manufacturer", "vendorId", "productId", "serialNumber"})
            QVERIFY2(o[unknown].isNull(), unknown);
        QCOMPARE(PortDetails::line(pty.path), o["name"].toString() + "\t-\t-\t-\t-");
    }

    // Every display line once, however the chunks cut it; short lines are no display lines.
    void logsEveryDisplayLineOnce()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath("log.csv");
        Pty pty;
        Logger log;
        QVERIFY(log.start(pty, out, {"--count", "5"}));
        QVERIFY(pty.send("F  10.000001 MHz\r\nF  10.00"));
        QVERIFY(pty.send("0002 MHz\r"));
        QVERIFY(pty.send("\nF  10.000003 MHz\r\nF  10.000003 MHz\r\nshort\r\n"));
        QVERIFY(pty.send("MENU            \r\nF  10.000004 MHz\r\nF  10.000005 MHz\r\n"));
        QVERIFY(log.process.waitForFinished(5000));
        QCOMPARE(log.process.exitCode(), 0);
        const auto recs = records(out);
        QCOMPARE(values(recs), (QStringList{"0;10,000001", "1;10,000002", "2;10,000003", "3;10,000003", "4;"}));
        // Exactly the programs' record line.
        QCOMPARE(readAll(out).split('\n').value(1) + '\n', recordLine(1, recs[1][1], numericPart("F  10.000002 MHz")));
    }

    // Appending: a second run adds its records after the first run's, numbered from 0.
    void appends()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath("log.csv");
        for (int i = 0; i < 2; ++i) {
            Pty pty;
            Logger log;
            QVERIFY(log.start(pty, out, {"--count", "1"}));
            QVERIFY(pty.send("F  10.00000" + QByteArray::number(i) + " MHz\r\n"));
            QVERIFY(log.process.waitForFinished(5000));
        }
        QCOMPARE(values(records(out)), (QStringList{"0;10,000000", "0;10,000001"}));
    }

    // A file whose last line was left unended (a run cut off mid-record, a full disk, another
    // program) gets its line ended first: the next record never continues it.
    void appendsOnALineOfItsOwn_data()
    {
        QTest::addColumn<QByteArray>("earlier");
        QTest::addColumn<QByteArray>("kept"); // what the file begins with afterwards
        QTest::newRow("torn record") << QByteArray("141;21:13:32,208;000") << QByteArray("141;21:13:32,208;000\r\n");
        QTest::newRow("cut between CR and LF") << QByteArray("7;1:2:3,4;10,000001\r") << QByteArray("7;1:2:3,4;10,000001\r\n");
        QTest::newRow("ended by LF alone") << QByteArray("7;1:2:3,4;10,000001\n") << QByteArray("7;1:2:3,4;10,000001\n");
    }
    void appendsOnALineOfItsOwn()
    {
        QFETCH(QByteArray, earlier);
        QFETCH(QByteArray, kept);
        QTemporaryDir dir;
        const QString out = dir.filePath("log.csv");
        writeBytes(out, earlier);
        Pty pty;
        Logger log;
        QVERIFY(log.start(pty, out, {"--count", "1"}));
        QVERIFY(pty.send("F  10.000000 MHz\r\n"));
        QVERIFY(log.process.waitForFinished(5000));
        QCOMPARE(log.process.exitCode(), 0);
        const QByteArray bytes = readAll(out);
        QVERIFY2(bytes.startsWith(kept), bytes.constData());
        QCOMPARE(values(parseRecords(bytes.mid(kept.size()))), QStringList{"0;10,000000"});
    }

    // A disk that fills keeps the records written before, each whole, and never part of the
    // one that did not fit; the run says so and fails.
    void fullDiskKeepsOnlyWholeRecords_data()
    {
        QTest::addColumn<int>("room"); // bytes left on the disk
        QTest::newRow("no room for a record") << 10;
        QTest::newRow("room for a few") << 150;
    }
    void fullDiskKeepsOnlyWholeRecords()
    {
        QFETCH(int, room);
        SmallDisk disk;
        if (!disk.mounted())
            QSKIP(qPrintable(disk.why()));
        const QString out = disk.filePath("log.csv");
        const QByteArray earlier = "0;1:2:3,4;" + QByteArray(4096 - room - 12, '1') + "\r\n";
        writeBytes(out, earlier);
        QVERIFY(disk.fill(0));
        Pty pty;
        Logger log;
        QVERIFY(log.start(pty, out));
        for (int i = 0; i < 20; ++i)
            QVERIFY(pty.send("F  10.0000" + QByteArray::number(10 + i) + " MHz\r\n"));
        QVERIFY(log.process.waitForFinished(5000));
        QCOMPARE(log.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(log.process.exitCode(), 1);
        const QByteArray err = log.err + log.process.readAllStandardError();
        QVERIFY2(err.contains("cannot write " + QFile::encodeName(out) + ": No space left on device"), err.constData());

        const QByteArray bytes = readAll(out);
        QVERIFY(bytes.startsWith(earlier));
        const auto recs = parseRecords(bytes.mid(earlier.size()));
        QVERIFY2(recs.value(0).size() != 1, qPrintable(recs.value(0).value(0))); // all whole
        QVERIFY2(err.contains("qv274: " + QByteArray::number(recs.size()) + " records"), err.constData());
        QCOMPARE(recs.isEmpty(), room < 26); // a record is 26 bytes here
    }

    // --time iso: the date, the time to the millisecond and the offset from UTC, the instant
    // it names being the time of the record; "+00:00", never "Z".
    void isoTime_data()
    {
        QTest::addColumn<QString>("tz");
        QTest::addColumn<QString>("offset");
        QTest::newRow("UTC") << "UTC0" << "+00:00";
        QTest::newRow("east, half hour") << "IST-5:30" << "+05:30";
        QTest::newRow("west, half hour") << "NST+3:30" << "-03:30";
    }
    void isoTime()
    {
        QFETCH(QString, tz);
        QFETCH(QString, offset);
        QTemporaryDir dir;
        const QString out = dir.filePath("log.csv");
        Pty pty;
        Logger log;
        const qint64 from = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(log.start(pty, out, {"--count", "2", "--time", "iso"}, tz));
        QVERIFY(pty.send("F  10.000001 MHz\r\nF  10.000002 MHz\r\n"));
        QVERIFY(log.process.waitForFinished(5000));
        QCOMPARE(log.process.exitCode(), 0);
        const qint64 to = QDateTime::currentMSecsSinceEpoch();
        const auto lines = fields(out);
        QCOMPARE(lines.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const QByteArrayList &f = lines[i];
            QCOMPARE(f.size(), 3);
            QCOMPARE(f[0], QByteArray::number(i));
            QCOMPARE(f[2], "10,00000" + QByteArray::number(i + 1));
            const QString time = QString::fromLatin1(f[1]);
            QVERIFY2(kIsoTime.match(time).hasMatch() && time.endsWith(offset), qPrintable(time));
            const qint64 at = QDateTime::fromString(time, Qt::ISODateWithMs).toMSecsSinceEpoch();
            QVERIFY2(at >= from && at <= to, qPrintable(time));
        }
    }

    // The hour that repeats when daylight saving time ends: the local time steps back, the
    // offset changes with it, and the instants the records name still run forward.
    void isoTimeAcrossDaylightSavingEnd()
    {
        // A zone on UTC+3 in summer and UTC+2 in winter whose summer ends two seconds from now;
        // the end is given in summer time, as day of the year (from 0) and time of day.
        const QDateTime end = QDateTime::currentDateTimeUtc().addSecs(2 + 3 * 3600);
        const QString tz = QStringLiteral("AAA-2BBB-3,0/0,%1/%2")
                               .arg(end.date().dayOfYear() - 1)
                               .arg(end.time().toString("HH:mm:ss"));
        QTemporaryDir dir;
        const QString out = dir.filePath("log.csv");
        Pty pty;
        Logger log;
        QVERIFY(log.start(pty, out, {"--time", "iso"}, tz));
        QDeadlineTimer deadline(8000);
        int sent = 0;
        bool wrapped = false;
        while (!wrapped && !deadline.hasExpired()) {
            QVERIFY(pty.send("F  10.000001 MHz\r\n"));
            ++sent;
            QVERIFY(QTest::qWaitFor([&] { return fields(out).size() == sent; }, 5000));
            wrapped = fields(out).constLast().value(1).endsWith("+02:00");
        }
        QVERIFY2(wrapped, qPrintable(tz));
        QByteArray previousLocal;
        qint64 previousAt = 0;
        QByteArrayList offsets;
        for (const QByteArrayList &f : fields(out)) {
            const QString time = QString::fromLatin1(f.value(1));
            QVERIFY2(kIsoTime.match(time).hasMatch(), qPrintable(time));
            const qint64 at = QDateTime::fromString(time, Qt::ISODateWithMs).toMSecsSinceEpoch();
            QVERIFY2(at >= previousAt, qPrintable(time));
            const QByteArray offset = f[1].right(6);
            if (offsets.isEmpty() || offsets.constLast() != offset) {
                if (!offsets.isEmpty()) // the wall clock went back about an hour
                    QVERIFY2(f[1].left(23) < previousLocal, f[1].constData());
                offsets << offset;
            }
            previousAt = at;
            previousLocal = f[1].left(23);
        }
        QCOMPARE(offsets, (QByteArrayList{"+03:00", "+02:00"}));
    }

    // --unit: the unit of the display line as a fourth field, empty for a line with no reading
    // (the counter's menu), the value field as without it.
    void unitColumn()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath("log.csv");
        Pty pty;
        Logger log;
        QVERIFY(log.start(pty, out, {"--count", "4", "--unit"}));
        QVERIFY(pty.send("F  10.000001 MHz\r\n"
                         "\xDF\xF0\xEA\xEE\xF1\xF2\xFC 1       \r\n" // the menu's brightness, code page 1251
                         "P   100.00000 ns\r\n"
                         "P     1.000000 \xB5s\r\n"));
        QVERIFY(log.process.waitForFinished(5000));
        QCOMPARE(log.process.exitCode(), 0);
        QByteArrayList got;
        for (const QByteArrayList &f : fields(out)) {
            QVERIFY2(f.size() == 4, f.join(';').constData());
            got << f[0] + ';' + f[2] + ';' + f[3];
        }
        QCOMPARE(got, (QByteArrayList{"0;10,000001;MHz", "1;1;", "2;100,00000;ns", "3;1,000000;\xB5s"}));
    }

    // Killed outright, it leaves every record it completed, and no piece of another.
    void killKeepsCompletedRecords()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath("log.csv");
        Pty pty;
        Logger log;
        QVERIFY(log.start(pty, out));
        for (int i = 0; i < 50; ++i)
            QVERIFY(pty.send("F  10.0000" + QByteArray::number(10 + i) + " MHz\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(records(out).size(), 50, 5000);
        QVERIFY(pty.send("F  10.0000")); // a line still arriving
        log.process.kill(); // SIGKILL
        QVERIFY(log.process.waitForFinished(5000));
        QCOMPARE(log.process.exitStatus(), QProcess::CrashExit);
        const auto recs = records(out);
        QCOMPARE(recs.size(), 50);
        QCOMPARE(recs.last(), (QStringList{"49", recs.last()[1], "10,000059"}));
    }

    // Ctrl+C and SIGTERM end a run cleanly.
    void signalsEndCleanly_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP); // the terminal or the ssh session closed
    }
    void signalsEndCleanly()
    {
        QFETCH(int, signal);
        QTemporaryDir dir;
        const QString out = dir.filePath("log.csv");
        Pty pty;
        Logger log;
        QVERIFY(log.start(pty, out));
        QVERIFY(pty.send("F  10.000001 MHz\r\nF  10.000002 MHz\r\n"));
        QTRY_COMPARE(records(out).size(), 2);
        ::kill(pid_t(log.process.processId()), signal);
        QVERIFY(log.process.waitForFinished(5000));
        QCOMPARE(log.process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(log.process.exitCode(), 0);
        QVERIFY(log.process.readAllStandardError().contains("qv274: 2 records"));
    }

    void durationEndsTheRun()
    {
        QTemporaryDir dir;
        Pty pty;
        Logger log;
        QElapsedTimer t;
        t.start();
        QVERIFY(log.start(pty, dir.filePath("log.csv"), {"--duration", "1s"}));
        QVERIFY(pty.send("F  10.000001 MHz\r\n")); // a run that records nothing fails
        QVERIFY(log.process.waitForFinished(5000));
        QCOMPARE(log.process.exitCode(), 0);
        QVERIFY(t.elapsed() >= 1000);
    }

    // How a run ends when the counter says nothing, or stops: never status 0 for an empty
    // recording, and an idle timeout counted from the last display line, not from the start.
    void silenceEndsTheRun_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("lines");   // display lines sent, pauseMs apart
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<int>("signal");  // sent once the lines are recorded; 0 for none
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        QTest::newRow("nothing by the end of the duration") << QStringList{"--duration", "1s"} << 0 << 0 << 0 << 1 << "nothing arrived from";
        QTest::newRow("nothing before SIGTERM") << QStringList{} << 0 << 0 << int(SIGTERM) << 1 << "nothing arrived from";
        QTest::newRow("idle from the start") << QStringList{"--idle-timeout", "1s"} << 0 << 0 << 0 << 1 << "for 1s; giving up";
        QTest::newRow("idle after lines") << QStringList{"--idle-timeout", "1s"} << 4 << 600 << 0 << 1 << "for 1s; giving up";
        QTest::newRow("lines keep it going") << QStringList{"--idle-timeout", "1s", "--count", "4"} << 4 << 600 << 0 << 0 << "4 records";
    }
    void silenceEndsTheRun()
    {
        QFETCH(QStringList, args);
        QFETCH(int, lines);
        QFETCH(int, pauseMs);
        QFETCH(int, signal);
        QFETCH(int, code);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString out = dir.filePath("log.csv");
        Pty pty;
        Logger log;
        QVERIFY(log.start(pty, out, args));
        for (int i = 0; i < lines; ++i) {
            if (i > 0)
                QTest::qWait(pauseMs); // the pause is what the test is about
            QVERIFY(pty.send("F  10.00000" + QByteArray::number(i) + " MHz\r\n"));
        }
        QTRY_COMPARE(records(out).size(), lines);
        if (signal)
            ::kill(pid_t(log.process.processId()), signal);
        // A run that ended on its count may have been reaped while the records were awaited.
        QVERIFY(log.process.state() == QProcess::NotRunning || log.process.waitForFinished(5000));
        QCOMPARE(log.process.exitStatus(), QProcess::NormalExit);
        const QByteArray err = log.err + log.process.readAllStandardError();
        QCOMPARE(log.process.exitCode(), code);
        QVERIFY2(err.contains(says.toUtf8()), err.constData());
        QCOMPARE(records(out).size(), lines); // every line that came is kept
    }

    // qv274 log | head -3: the reader leaves, the run ends at its next record, quietly, with
    // status 0 (a shell with pipefail sees no failure).
    void closedPipeEndsQuietly()
    {
        Pty pty;
        QProcess shell;
        shell.start("bash", {"-c", "set -o pipefail; \"$0\" log --port \"$1\" | head -3", QV274_CLI, pty.path});
        QVERIFY(shell.waitForStarted(5000));
        QDeadlineTimer deadline(10000);
        while (shell.state() == QProcess::Running && !deadline.hasExpired()) {
            QVERIFY(pty.send("F  10.000001 MHz\r\n"));
            shell.waitForFinished(50);
        }
        QCOMPARE(shell.state(), QProcess::NotRunning);
        const QByteArray err = shell.readAllStandardError();
        QCOMPARE(shell.exitCode(), 0);
        QCOMPARE(parseRecords(shell.readAllStandardOutput()).size(), 3);
        QVERIFY2(!err.contains("cannot write"), err.constData());
    }

    // The progress line goes to a terminal on standard error only when the records do not go
    // to that terminal too: it would be mixed into them.
    void progressNeverAmongTheRecords_data()
    {
        QTest::addColumn<bool>("recordsToTerminal");
        QTest::addColumn<bool>("progress");
        QTest::newRow("records on the terminal") << true << false;
        QTest::newRow("records to a file") << false << true;
    }
    void progressNeverAmongTheRecords()
    {
        QFETCH(bool, recordsToTerminal);
        QFETCH(bool, progress);
        QTemporaryDir dir;
        Pty port;
        Pty terminal;
        QProcess log;
        log.setStandardErrorFile(terminal.path);
        log.setStandardOutputFile(recordsToTerminal ? terminal.path : dir.filePath("out.csv"));
        log.start(QV274_CLI, {"log", "--port", port.path, "--count", "3"});
        QVERIFY(log.waitForStarted(5000));
        QByteArray seen;
        QVERIFY(QTest::qWaitFor([&] { return (seen += terminal.drain()).contains("qv274: logging"); }, 5000));
        QVERIFY(port.send("F  10.000001 MHz\r\n"));
        // The progress line is drawn twice a second: a second and a half shows it.
        QTest::qWait(1500);
        QVERIFY(port.send("F  10.000002 MHz\r\nF  10.000003 MHz\r\n"));
        QVERIFY(log.waitForFinished(5000));
        QCOMPARE(log.exitCode(), 0);
        seen += terminal.drain();
        QCOMPARE(seen.contains("\033[K"), progress);
        QVERIFY2(seen.contains("qv274: 3 records"), seen.constData());
    }

    // -q: the records and nothing else; errors still said.
    void quietSaysOnlyErrors()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath("log.csv");
        Pty pty;
        QProcess log;
        log.start(QV274_CLI, {"log", "-q", "-p", pty.path, "-o", out, "-n", "2"});
        QVERIFY(log.waitForStarted(5000));
        // No message says when it listens: lines go until two are recorded.
        QDeadlineTimer deadline(10000);
        while (log.state() == QProcess::Running && !deadline.hasExpired()) {
            QVERIFY(pty.send("F  10.000001 MHz\r\n"));
            log.waitForFinished(100);
        }
        QCOMPARE(log.state(), QProcess::NotRunning);
        QCOMPARE(log.exitCode(), 0);
        QCOMPARE(log.readAllStandardError(), QByteArray());
        QCOMPARE(records(out).size(), 2);

        const Run failed = run({"log", "-q", "-p", "/nonexistent/tty0"});
        QCOMPARE(failed.code, 1);
        QVERIFY(failed.err.contains("no such port"));
    }

    // The counter's cable pulled and plugged in again: the run waits and goes on, and no line
    // cut by the loss is glued to the next.
    void survivesTheDeviceComingBack()
    {
        QTemporaryDir dir;
        const QString link = dir.filePath("qv274");
        const QString out = dir.filePath("log.csv");
        Simulator sim;
        QVERIFY(sim.start({"--interval", "20", "--link", link, "--hangup-after", "1", "--reconnect"}));
        QProcess log;
        log.start(QV274_CLI, {"log", "--port", link, "--out", out, "--duration", "3s"});
        QVERIFY(log.waitForFinished(10000));
        QCOMPARE(log.exitCode(), 0);
        const QByteArray err = log.readAllStandardError();
        QVERIFY2(err.contains("went away") && err.contains("is back"), err.constData());
        const auto recs = records(out);
        QVERIFY2(recs.size() > 40, qPrintable(QString::number(recs.size())));
        static const QRegularExpression reading(QStringLiteral("^\\d+,\\d{6}$")); // 10,000003
        for (const QStringList &r : recs)
            QVERIFY2(r.size() == 3 && reading.match(r[2]).hasMatch(), qPrintable(r.join(';')));
        // Records from both sides of the loss.
        const auto file = readRecordFile(out);
        QVERIFY(file.ok());
        const Series *s = file->splitter().current();
        QVERIFY(s && s->running().lastTime() - s->running().firstTime() > 2.0);
    }

    // Nothing in the record joins bytes of two openings or takes the tail of a line for a
    // reading: bytes left in the line before the logger started, and a counter with
    // 20-character lines that comes back inside one.
    void logNeverGluesOrTakesATail_data()
    {
        QTest::addColumn<QByteArray>("leftover"); // in the line before the logger opens it
        QTest::addColumn<QByteArrayList>("before"); // chunks while it runs
        QTest::addColumn<QByteArrayList>("after");  // chunks after the port came back
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a half line left from before")
            << QByteArray("F  10.00") << QByteArrayList{"0001 MHz\r\nF  10.000002 MHz\r\n"} << QByteArrayList{}
            << QStringList{"0;10,000002"};
        QTest::newRow("whole lines left from before, then half a line: none stamped now")
            << QByteArray("00 MHz\r\nF  10.000000 MHz\r\nF  10.0")
            << QByteArrayList{"00001 MHz\r\n", "F  10.000002 MHz\r\n"} << QByteArrayList{}
            << QStringList{"0;10,000002"};
        QTest::newRow("a whole line left from before: the next one counts")
            << QByteArray("F  10.000000 MHz\r\n") << QByteArrayList{"F  10.000001 MHz\r\n"}
            << QByteArrayList{} << QStringList{"0;10,000001"};
        QTest::newRow("back inside a long line")
            << QByteArray() << QByteArrayList{"F  10.0000000000 MHz\r\n", "F  10.0000"}
            << QByteArrayList{"0.0000000002 MHz\r\n", "F  10.0000000003 MHz\r\n"}
            << QStringList{"0;10,0000000000", "1;10,0000000003"};
    }
    void logNeverGluesOrTakesATail()
    {
        QFETCH(QByteArray, leftover);
        QFETCH(QByteArrayList, before);
        QFETCH(QByteArrayList, after);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString out = dir.filePath("log.csv");
        ReturningPty device(dir.filePath("counter"));
        QVERIFY(leftover.isEmpty() || (device.pty->makeRaw() && device.pty->send(leftover)));
        QProcess log;
        log.start(QV274_CLI, {"log", "--port", device.name, "--out", out});
        QByteArray said;
        const auto says = [&](const QByteArray &what) {
            return QTest::qWaitFor([&] {
                said += log.readAllStandardError();
                return said.contains(what);
            }, 5000);
        };
        QVERIFY2(says("qv274: logging"), said.constData());
        const auto sendAll = [&](const QByteArrayList &chunks) {
            for (const QByteArray &chunk : chunks)
                if (!device.pty->send(chunk))
                    return false;
            return true;
        };
        QVERIFY(sendAll(before));
        if (!after.isEmpty()) {
            QTRY_VERIFY(!records(out).isEmpty()); // the whole line before the loss is in
            device.pull();
            QVERIFY2(says("went away"), said.constData());
            QVERIFY(device.plugIn());
            QVERIFY2(says("is back"), said.constData());
            QVERIFY(sendAll(after));
        }
        // The last line sent is the last reading: once it is in, so is everything before it.
        QTRY_COMPARE(values(records(out)).value(values(records(out)).size() - 1), expected.last());
        log.terminate();
        QVERIFY(log.waitForFinished(5000));
        QCOMPARE(values(records(out)), expected);
    }

    // A pseudo-terminal named by its own path never comes back (a new one under its number is
    // another program's): the run ends and says why, rather than wait for ever.
    void bareTerminalGoneEndsTheRun()
    {
        QTemporaryDir dir;
        Pty pty;
        Logger log;
        QVERIFY(log.start(pty, dir.filePath("log.csv"), {"--duration", "1h"}));
        QVERIFY(pty.send("F  10.000000 MHz\r\nF  10.00"));
        QTRY_COMPARE(records(dir.filePath("log.csv")).size(), 1);
        pty.hangUp();
        QVERIFY(log.process.waitForFinished(5000));
        QCOMPARE(log.process.exitCode(), 1);
        log.err += log.process.readAllStandardError();
        QVERIFY2(log.err.contains("cannot come back under that name"), log.err.constData());
        QCOMPARE(records(dir.filePath("log.csv")).size(), 1);
    }

    void pressesKeys()
    {
        Pty pty;
        QProcess keys;
        keys.start(QV274_CLI, {"keys", "--port", pty.path, "--interval", "0", "MUDKAC"});
        QCOMPARE(pty.receive(6, 5000), QByteArray("MUDKAC")); // read as the counter would
        QVERIFY(keys.waitForFinished(5000));
        QCOMPARE(keys.exitCode(), 0);
    }

    // What is no regular file is refused at once: a FIFO would wait for a writer for ever, a
    // device would feed the reader without end.
    void statsRefusesWhatIsNoFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("folder") << "folder";
        QTest::newRow("endless device") << "device";
    }
    void statsRefusesWhatIsNoFile()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString path = dir.filePath("x.csv");
        if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == "folder")
            QVERIFY(QDir(dir.path()).mkdir("x.csv"));
        else
            path = "/dev/zero";
        const Run r = run({"stats", path}, 5000);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("cannot read " + QFile::encodeName(path) + ": not a regular file"), r.err.constData());
    }

    // What qv274 stats says of the files it reads: lines skipped, why a series began, a gap,
    // a spread it cannot give, the unit the records name.
    void statsSaysWhatItRead_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("says");
        QTest::newRow("torn last line")
            << QByteArray("0;21:13:32,0;10,000000\r\n1;21:13:32,100;10,000001\r\n2;21:13:32,208;000")
            << QStringList{"2 records in 1 series, the last line unfinished (no line end): skipped", "2 readings"};
        QTest::newRow("one reading")
            << QByteArray("0;12:0:0,0;10,000000\r\n")
            << QStringList{"std dev     \u2014 ", "\u2014 ppm of the mean"};
        QTest::newRow("clock set back an hour")
            << QByteArray("0;2:59:59,0;10,000000\r\n1;2:59:59,500;10,000001\r\n2;2:0:0,0;10,000002\r\n")
            << QStringList{"series 2 (the clock went back 3599.5 s): 1 readings from 02:00:00.000"};
        QTest::newRow("13 h away across midnight")
            << QByteArray("0;23:0:0,0;10,000000\r\n1;23:0:1,0;10,000001\r\n2;12:10:2,0;10,000002\r\n3;12:10:3,0;10,000003\r\n")
            << QStringList{"1 series", "over 47403 s", "1 gaps"};
        QTest::newRow("menu line")
            << QByteArray("0;10:0:0,0;10,000001\r\n1;10:0:1,0;10,000002\r\n2;10:0:2,0;1\r\n")
            << QStringList{"series 2 (\"1\" has another form than the numbers before): 1 readings", "mean        10.0000015 "};
        QTest::newRow("unit column")
            << QByteArray("0;10:0:0,0;10,000001;MHz\r\n1;10:0:1,0;10,000003;MHz\r\n2;10:0:2,0;1;\r\n")
            << QStringList{"1 series", "mean        10.000002 MHz", "min         10.000001 MHz"};
    }
    void statsSaysWhatItRead()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, says);
        QTemporaryDir dir;
        const QString path = dir.filePath("run.csv");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        const Run r = run({"stats", path});
        QCOMPARE(r.code, 0);
        const QString out = QString::fromUtf8(r.out);
        for (const QString &s : says)
            QVERIFY2(out.contains(s), qPrintable(s + "\n" + out));
    }

    // In JSON: the skipped line counted, an undefined spread null, the values in the unit shown.
    void statsJsonOfATornFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("run.csv");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("0;10:0:0,0;10,000001;MHz\r\n1;10:0:0,100;10,0");
        f.close();
        const Run r = run({"stats", "--json", "--nominal", "10", path});
        QCOMPARE(r.code, 0);
        const QJsonObject file = QJsonDocument::fromJson(r.out).array()[0].toObject();
        QCOMPARE(file["records"].toInt(), 1);
        QCOMPARE(file["unfinishedLines"].toInt(), 1);
        const QJsonObject s = file["series"].toArray()[0].toObject();
        QCOMPARE(s["unit"].toString(), QString("MHz"));
        QCOMPARE(s["mean"].toDouble(), 10.000001);
        QVERIFY(s["stddev"].isNull());
        QVERIFY(s["fractional"].toObject()["stddev"].isNull());
        QCOMPARE(s["reference"].toDouble(), 10.0); // the nominal, in MHz as the values
        QVERIFY(std::abs(s["fractional"].toObject()["meanOffset"].toDouble() - 1e-7) < 1e-15);
    }

    // The drift per hour and per day from ten minutes of readings; null below that.
    void statsDriftPerDay_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("shown");
        QTest::newRow("nine minutes") << 9 << false;
        QTest::newRow("ten minutes") << 10 << true;
    }
    void statsDriftPerDay()
    {
        QFETCH(int, minutes);
        QFETCH(bool, shown);
        QTemporaryDir dir;
        const QString path = dir.filePath("drift.csv");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        for (int i = 0; i <= minutes; ++i) // 1 Hz more each minute
            f.write(QStringLiteral("%1;10:%2:0,0;10,%3;MHz\r\n").arg(i).arg(i).arg(i, 6, 10, QChar('0')).toLatin1());
        f.close();
        const Run r = run({"stats", "--json", "--nominal", "10", path});
        QCOMPARE(r.code, 0);
        const QJsonObject s = QJsonDocument::fromJson(r.out).array()[0].toObject()["series"].toArray()[0].toObject();
        const QJsonObject fractional = s["fractional"].toObject();
        if (!shown) {
            QVERIFY(s["driftPerHour"].isNull() && s["driftPerDay"].isNull());
            QVERIFY(fractional["driftPerDay"].isNull());
            QVERIFY(run({"stats", path}).out.contains("drift       \xe2\x80\x94"));
            return;
        }
        QVERIFY(std::abs(s["driftPerHour"].toDouble() - 60e-6) < 1e-9);
        QVERIFY(std::abs(s["driftPerDay"].toDouble() - 1440e-6) < 1e-8);
        QVERIFY(std::abs(fractional["driftPerDay"].toDouble() - 1.44e-4) < 1e-9);
    }

    // "-" reads standard input; input with no record in it is a failure, not empty figures.
    void statsOfStandardInput_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says"); // on stdout for 0, else on stderr
        QTest::newRow("records") << QByteArray("0;1:0:0,0;10,000001\r\n1;1:0:0,100;10,000003\r\n") << 0
                                 << "standard input: 2 records in 1 series";
        QTest::newRow("nothing") << QByteArray() << 1 << "standard input: no records";
        QTest::newRow("no record lines") << QByteArray("MENU\r\nhello\r\n") << 1 << "standard input: no records";
    }
    void statsOfStandardInput()
    {
        QFETCH(QByteArray, input);
        QFETCH(int, code);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString path = dir.filePath("in.csv");
        writeBytes(path, input);
        QProcess p;
        p.setStandardInputFile(path);
        p.start(QV274_CLI, {"stats", "-"});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), code);
        const QByteArray text = code == 0 ? p.readAllStandardOutput() : p.readAllStandardError();
        QVERIFY2(text.contains(says.toUtf8()), text.constData());
        if (code == 0) { // the same figures as from the file itself
            const QByteArray fromFile = run({"stats", path}).out;
            QCOMPARE(text.mid(text.indexOf('\n')), fromFile.mid(fromFile.indexOf('\n')));
        }
    }

    // A file as panel writes it: its figures, and the time running on past midnight.
    void statsOfAPanelFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("QV_274 LogFile.csv");
        RecordLog log;
        log.start();
        QTime t(23, 59, 58);
        for (int i = 0; i < 40; ++i) {
            const double v = 10 + ((i * 7) % 5) * 1e-6;
            const QByteArray line = "F  " + QByteArray::number(v, 'f', 6) + " MHz";
            log.add(clockText(t), numericPart(line));
            t = t.addMSecs(100);
        }
        // By hand: i * 7 mod 5 runs 0, 2, 4, 1, 3 eight times over, so each of 10.000000 to
        // 10.000004 MHz comes 8 times. Mean 10.000002; the deviations -2..2 (1e-6 MHz) square
        // to 4 + 1 + 0 + 1 + 4 = 10 per round, 80 in all, over n - 1 = 39.
        const double mean = 10.000002, stddev = std::sqrt(80.0 / 39) * 1e-6;
        const auto near = [](double got, double want) { return std::abs(got - want) <= 1e-9 * std::abs(want); };
        QVERIFY(writeRecordFile(path, log.fileContents()).ok());

        const Run text = run({"stats", path});
        QCOMPARE(text.code, 0);
        QVERIFY2(text.out.contains("40 records in 1 series"), text.out.constData());
        QVERIFY2(QString::fromUtf8(text.out).contains(QRegularExpression("\\bmean +10\\.000002\\s")), text.out.constData());

        const Run json = run({"stats", "--json", "--nominal", "10", path});
        QCOMPARE(json.code, 0);
        const QJsonArray files = QJsonDocument::fromJson(json.out).array();
        QCOMPARE(files.size(), 1);
        const QJsonObject file = files[0].toObject();
        QCOMPARE(file["records"].toInt(), 40);
        const QJsonObject s = file["series"].toArray()[0].toObject();
        QCOMPARE(s["readings"].toInt(), 40);
        QVERIFY2(near(s["mean"].toDouble(), mean), qPrintable(QString::number(s["mean"].toDouble(), 'g', 17)));
        QVERIFY2(near(s["stddev"].toDouble(), stddev), qPrintable(QString::number(s["stddev"].toDouble(), 'g', 17)));
        const double offset = s["fractional"].toObject()["meanOffset"].toDouble();
        QVERIFY2(std::abs(offset - 2e-7) < 1e-15, qPrintable(QString::number(offset, 'g', 17)));
        QVERIFY(std::abs(s["seconds"].toDouble() - 3.9) < 1e-6); // across midnight, not -86396
        QVERIFY(std::abs(s["tau0"].toDouble() - 0.1) < 1e-9);
        QCOMPARE(s["gaps"].toInt(), 0);
        const QJsonArray allan = s["allan"].toArray();
        QCOMPARE(allan.size(), 5); // tau0 to 16 tau0
        QCOMPARE(allan[0].toObject()["oadevTerms"].toInt(), 39);
    }

    // The listed taus, each row with every kind's keys; null where the readings cannot give
    // the figure (tau beyond them); the decade grid reaches 10 and 100 intervals.
    void statsTauRows()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("run.csv");
        QByteArray text;
        for (int i = 0; i < 250; ++i) {
            const int ms = i * 100;
            text += QByteArray::number(i) + ";10:" + QByteArray::number(ms / 60000) + ":"
                + QByteArray::number(ms / 1000 % 60) + "," + QByteArray::number(ms % 1000) + ";10,0000"
                + QByteArray::number(10 + (i * 37) % 17 + i / 25) + "\r\n";
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        const auto rows = [&](const QStringList &extra) {
            const Run r = run(QStringList{"stats", "--json"} + extra + QStringList{path});
            return QJsonDocument::fromJson(r.out).array()[0].toObject()["series"].toArray()[0].toObject()["allan"].toArray();
        };
        const QJsonArray listed = rows({"--taus", "100,1,10,1000"});
        QCOMPARE(listed.size(), 4);
        const QList<int> ms{1, 10, 100, 1000};
        for (int i = 0; i < 4; ++i) {
            const QJsonObject row = listed[i].toObject();
            QCOMPARE(row["m"].toInt(), ms[i]);
            QVERIFY(std::abs(row["tau"].toDouble() - 0.1 * ms[i]) < 1e-9);
            for (const char *k : {"adev", "oadev", "mdev", "tdev", "hdev", "ohdev", "totdev"}) {
                const QString key = QString::fromLatin1(k);
                for (const QString &field : {key, key + "Terms", key + "Edf", key + "Low", key + "High"})
                    QVERIFY2(row.contains(field), qPrintable(field));
                // 250 readings hold pairs of 100 but no triples.
                const bool threeBlocks = key == "mdev" || key == "tdev" || key == "hdev" || key == "ohdev";
                const bool undefined = ms[i] == 1000 || (ms[i] == 100 && threeBlocks);
                QVERIFY2(row[key].isNull() == undefined, qPrintable(key));
                QCOMPARE(row[key + "Terms"].toInt() == 0, undefined);
            }
        }
        QCOMPARE(listed[1].toObject()["oadevTerms"].toInt(), 250 - 2 * 10 + 1);
        // A noise type, and from it degrees of freedom and an interval around each figure.
        const QJsonObject first = listed[0].toObject();
        QVERIFY(QStringList({"WPM", "FPM", "WFM", "FFM", "RWFM"}).contains(first["noise"].toString()));
        QVERIFY(first["alpha"].isDouble());
        QVERIFY(first["oadevEdf"].toDouble() > 100);
        QVERIFY(first["oadevLow"].toDouble() < first["oadev"].toDouble());
        QVERIFY(first["oadevHigh"].toDouble() > first["oadev"].toDouble());
        QVERIFY(listed[3].toObject()["oadevEdf"].isNull());
        // The readings climb 1 Hz in 25 s: taken off, the drift no longer lifts the long taus.
        const double kept = rows({"--taus", "100"})[0].toObject()["oadev"].toDouble();
        const double removed = rows({"--taus", "100", "--remove-drift"})[0].toObject()["oadev"].toDouble();
        QVERIFY2(removed < 0.8 * kept, qPrintable(QStringLiteral("%1 %2").arg(kept).arg(removed)));
        QList<int> decade;
        for (const QJsonValue &row : rows({"--taus", "decade"}))
            decade.append(row.toObject()["m"].toInt());
        QCOMPARE(decade, (QList<int>{1, 2, 5, 10, 20, 50, 100}));
    }
};

QTEST_MAIN(TstCli)
#include "tst_cli.moc"
