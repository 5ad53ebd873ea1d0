// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller/recordlog.h"
#include "tests/support/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace {

// A record file larger than a small write limit, with lines like a real recording's.
QByteArray manyRecords(int n)
{
    // Builds the contents through RecordLog itself, so the lines have the real format: with
    // "14:3:9,5" and "10,000000", each line is 21 bytes plus its sequence number. For example, 400
    // records come to about 9,490 bytes.
    RecordLog log;
    for (int i = 0; i < n; ++i)
        log.add(QStringLiteral("14:3:9,5"), "10.000000");
    return log.fileContents();
}

} // namespace

// Checks how RecordLog numbers and formats records, and how writeRecordFile replaces a file or
// fails without touching it. On Unix it also checks which paths systemFolderOf maps to a system
// folder.
class TstRecording : public QObject
{
    Q_OBJECT
private slots:
    // clockText writes hours, minutes, seconds and milliseconds with no zero padding, so
    // 14:03:09.005 becomes "14:3:9,5". Only leading zeros vanish; zeros inside or after a number
    // stay. An invalid QTime gives an empty string.
    void clock_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("midnight") << QTime(0, 0, 0, 0) << "0:0:0,0";
        QTest::newRow("last millisecond of the day") << QTime(23, 59, 59, 999) << "23:59:59,999";
        QTest::newRow("leading zeros dropped") << QTime(9, 5, 7, 42) << "9:5:7,42";
        QTest::newRow("trailing zeros kept") << QTime(14, 30, 0, 500) << "14:30:0,500";
        QTest::newRow("millisecond below ten") << QTime(14, 3, 9, 5) << "14:3:9,5";
        QTest::newRow("ten milliseconds") << QTime(12, 0, 0, 10) << "12:0:0,10";
        QTest::newRow("zero inside the milliseconds") << QTime(8, 10, 20, 105) << "8:10:20,105";
        QTest::newRow("invalid time") << QTime() << "";
    }
    void clock()
    {
        QFETCH(QTime, time);
        QFETCH(QString, text);
        QCOMPARE(clockText(time), text);
    }

    // "before" is the number of records already in the log. A line is the index, the clock text
    // and the numeric part, joined by ';', with every '.' turned into ','. For example, "1.234,5"
    // becomes "1,234,5". An empty numeric part leaves the line ending in ';'.
    void recordLine_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QByteArray>("numericPart");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("first record, «F  10.000000 MHz»") << 0 << "14:3:9,5" << QByteArray("10.000000")
                                                          << QByteArray("0;14:3:9,5;10,000000");
        QTest::newRow("line without digits") << 3 << "10:0:1,250" << QByteArray() << QByteArray("3;10:0:1,250;");
        QTest::newRow("stop and comma") << 1 << "0:0:0,0" << QByteArray("1.234,5") << QByteArray("1;0:0:0,0;1,234,5");
        QTest::newRow("every stop replaced") << 0 << "1:2:3,4" << QByteArray("1.2.3.") << QByteArray("0;1:2:3,4;1,2,3,");
        QTest::newRow("offline text digits") << 0 << "1:2:3,4" << QByteArray("274") << QByteArray("0;1:2:3,4;274");
        QTest::newRow("two-digit sequence number") << 10 << "23:59:59,999" << QByteArray("5") << QByteArray("10;23:59:59,999;5");
    }
    void recordLine()
    {
        QFETCH(int, before);
        QFETCH(QString, clock);
        QFETCH(QByteArray, numericPart);
        QFETCH(QByteArray, line);
        RecordLog log;
        log.start();
        // Filler records use a different clock and value, so only the last line can match the
        // expected one.
        for (int i = 0; i < before; ++i)
            log.add(QStringLiteral("9:0:0,0"), "1");
        // add returns the index it gave the new record, which equals the count before it. With
        // before = 10, the new line starts "10;".
        QCOMPARE(log.add(clock, numericPart), before);
        QCOMPARE(log.count(), before + 1);
        // Lines are held without CR LF; the line end is added only when the file contents are
        // built.
        QCOMPARE(log.lines().constLast(), line);
    }

    // Each recording numbers from 0 and holds none of the previous recording's records.
    void startBeginsAnew()
    {
        RecordLog log;
        log.start();
        log.add(QStringLiteral("1:0:0,0"), "1.5");
        log.add(QStringLiteral("1:0:0,1"), "2.5");
        // A second start drops both earlier records and resets numbering, so the next add gets
        // index 0 again.
        log.start();
        QCOMPARE(log.count(), 0);
        QCOMPARE(log.add(QStringLiteral("2:0:0,0"), "3.5"), 0);
        QCOMPARE(log.lines(), QList<QByteArray>{"0;2:0:0,0;3,5"});

        // After clear, the file form is a truly empty array, not a lone line end.
        log.clear();
        QCOMPARE(log.count(), 0);
        QCOMPARE(log.fileContents(), QByteArray());
    }

    // Every line, the last one included, ends in CR LF. A record with an empty value still gives a
    // line, and no records give no bytes at all.
    void fileContents_data()
    {
        QTest::addColumn<QByteArrayList>("values");
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("no records, empty file") << QByteArrayList() << QByteArray();
        QTest::newRow("one record") << QByteArrayList{"10.000000"} << QByteArray("0;8:0:0,0;10,000000\r\n");
        QTest::newRow("CR LF after every line, the last too")
            << QByteArrayList{"1", "", "2.5"} << QByteArray("0;8:0:0,0;1\r\n1;8:0:0,0;\r\n2;8:0:0,0;2,5\r\n");
    }
    void fileContents()
    {
        QFETCH(QByteArrayList, values);
        QFETCH(QByteArray, contents);
        RecordLog log;
        log.start();
        for (const QByteArray &v : values)
            log.add(QStringLiteral("8:0:0,0"), v);
        QCOMPARE(log.fileContents(), contents);
    }

    void writeSucceeds_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("old");
        QTest::addColumn<QByteArray>("contents");
        // 50 lines of 20 bytes make 1000 bytes of old data. The much shorter new contents must
        // truncate it, not overwrite its start and leave a tail.
        const QByteArray longOld = QByteArray("0;1:1:1,1;99999999\r\n").repeated(50);
        QTest::newRow("creates a new file") << false << QByteArray() << QByteArray("0;8:0:0,0;1\r\n");
        QTest::newRow("replaces a longer file whole") << true << longOld << QByteArray("0;8:0:0,0;1\r\n");
        QTest::newRow("empty recording empties the file") << true << longOld << QByteArray();
        QTest::newRow("empty recording, new file") << false << QByteArray() << QByteArray();
    }
    void writeSucceeds()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, old);
        QFETCH(QByteArray, contents);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The name contains a space, so the path is not a single bare word.
        const QString path = dir.filePath(QStringLiteral("QV_274 LogFile.csv"));
        if (exists)
            writeBytes(path, old);

        QVERIFY(writeRecordFile(path, contents).ok());
        QVERIFY(QFile::exists(path));
        QCOMPARE(readAll(path), contents);
        // Hidden entries are listed too, so any temporary or backup file left beside the target
        // would show up here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("QV_274 LogFile.csv")});
    }

    // Each way of failing must leave what was there untouched, leave no stray files
    // beside it, and give the system's reason.
    void writeFails_data()
    {
        // "how" picks which failure to set up; "records" sizes the contents that the write tries
        // to store.
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("records");
        QTest::newRow("folder is a regular file") << "parentIsFile" << 2000;
        QTest::newRow("target is a folder") << "targetIsDir" << 2000;
#ifdef Q_OS_UNIX // Windows has no FIFOs in its file system, nor a file size limit
        QTest::newRow("target is a FIFO: refused, not replaced") << "fifo" << 2000;
        // The file size limit stops a write half way even for root, like a full disk.
        QTest::newRow("write stops half way") << "sizeLimit" << 2000;
        // Small enough to sit in QSaveFile's buffer until its commit, whose own flush
        // failing Qt 6.4 does not stop from renaming the cut file over the old one.
        QTest::newRow("write stops half way, inside the buffer") << "sizeLimit" << 400;
#endif
    }
    void writeFails()
    {
        QFETCH(QString, how);
        QFETCH(int, records);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray old = "0;1:1:1,1;1\r\n";
        const QByteArray contents = manyRecords(records);
        QString path;
        QString kept; // the file whose bytes must survive
        // A regular file named "logs" stands where the parent folder should be, so the target
        // below it cannot be created, and that file's bytes must survive.
        if (how == "parentIsFile") {
            kept = dir.filePath(QStringLiteral("logs"));
            writeBytes(kept, old);
            path = kept + QStringLiteral("/record.csv");
        } else if (how == "targetIsDir") {
            path = dir.filePath(QStringLiteral("record.csv"));
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("record.csv")));
            kept = path + QStringLiteral("/inside.csv");
            writeBytes(kept, old);
#ifdef Q_OS_UNIX
        } else if (how == "fifo") {
            // "kept" stays empty here; the FIFO case checks the FIFO itself instead of any bytes.
            path = dir.filePath(QStringLiteral("record.csv"));
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
        } else {
            // The sizeLimit case: an existing record file holds the old bytes that must survive
            // the cut write.
            path = dir.filePath(QStringLiteral("record.csv"));
            kept = path;
            writeBytes(kept, old);
        }
        // Taken before the write and compared after it, so the write may neither add nor remove
        // entries.
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

        Result<void, RecordFileError> written;
#ifdef Q_OS_UNIX
        if (how == "sizeLimit") {
            // The contents must pass this size, well beyond the 4096-byte limit set below, so the
            // write is cut off part way through.
            QVERIFY(contents.size() > 8192);
            rlimit saved{};
            QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
            rlimit small = saved;
            small.rlim_cur = 4096;
            // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing
            // the test process.
            const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
            written = writeRecordFile(path, contents);
            // The limit and the handler are restored right after the write and before any check,
            // because a failing QCOMPARE returns early and would otherwise leave them set for
            // later tests.
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, oldHandler);
        } else
#endif
        {
            written = writeRecordFile(path, contents);
        }

        QVERIFY(!written.ok());
        const RecordFileError *error = &written.error();
#ifdef Q_OS_UNIX
        if (how == "fifo") {
            // A FIFO is refused as not a regular file, and it must still exist as a FIFO rather
            // than being renamed over by a regular file.
            QCOMPARE(error->kind, RecordFileError::Kind::NotRegularFile);
            struct stat st{};
            QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
        } else
#endif
        {
            QCOMPARE(error->kind, RecordFileError::Kind::CannotCreate);
            // The reason must carry the system's message, not an empty string or the generic
            // "Unknown error". It is printed if the check fails.
            QVERIFY2(!error->reason.isEmpty() && error->reason != QStringLiteral("Unknown error"),
                     qPrintable(error->reason));
            QCOMPARE(readAll(kept), old);
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
        if (how == "targetIsDir")
            QVERIFY(QFileInfo(path).isDir());
    }

#ifdef Q_OS_UNIX
    // Names among the system's devices and state are refused, however they are spelled;
    // names that only begin like those folders are not.
    void systemFolders_data()
    {
        // Before the lookup, "@" is replaced with the path of this row's temporary folder.
        QTest::addColumn<QString>("path"); // "@" stands for a temporary folder
        QTest::addColumn<QString>("folder");
        QTest::newRow("/dev/null as the dialog completes it") << "/dev/null.csv" << "/dev";
        QTest::newRow("a device itself") << "/dev/null" << "/dev";
        QTest::newRow("under /proc") << "/proc/self/run.csv" << "/proc";
        QTest::newRow("under /sys") << "/sys/run.csv" << "/sys";
        QTest::newRow("reached through ..") << "@/../../dev/run.csv" << "/dev";
        QTest::newRow("through a link to /dev") << "@/devlink/run.csv" << "/dev";
        QTest::newRow("a link that points into /proc") << "@/proclink.csv" << "/proc";
        // Matching must cover whole path components: "/devices.csv" only shares its first letters
        // with "/dev".
        QTest::newRow("a name that only begins like /dev") << "/devices.csv" << "";
        QTest::newRow("a folder named dev elsewhere") << "@/dev/run.csv" << "";
        QTest::newRow("an ordinary folder") << "@/run.csv" << "";
    }
    void systemFolders()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QTemporaryDir dir;
        // Each row gets a link to /dev, a link to a file under /proc that need not exist, and a
        // real folder named "dev". Rows can then tell link resolution apart from a plain name
        // match.
        QVERIFY(QFile::link("/dev", dir.filePath("devlink")));
        QVERIFY(QFile::link("/proc/self/run.csv", dir.filePath("proclink.csv")));
        QVERIFY(QDir(dir.path()).mkdir("dev"));
        path.replace('@', dir.path());
        // An empty result means the path lies under no system folder.
        QCOMPARE(systemFolderOf(path), folder);
    }
#endif
};

// The tests run under a QCoreApplication, since none of them needs a GUI.
QTEST_GUILESS_MAIN(TstRecording)
#include "tst_recording.moc"
