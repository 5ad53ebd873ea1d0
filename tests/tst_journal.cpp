// A recording survives the death of the program that made it: a real child process records,
// is killed with SIGKILL, and the next start offers what it had, byte for byte what the
// normal end of its recording would have written.

#include "files.h"
#include "journal.h"
#include "leftrecordings.h"
#include "mainwindow.h"
#include "pty.h"
#include "watched.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// qv274-test-recorder: records from a port into a journal folder and reports its records.
struct Recorder
{
    QProcess process;
    QByteArray output;
    QByteArray records; // the record file, were the recording to end now
    int count = 0;

    bool start(const QString &port, const QString &folder)
    {
        process.start(QV274_RECORDER, {port, folder});
        return process.waitForStarted(5000) && lineStartingWith("RECORDING ").size() > 0;
    }
    QByteArray lineStartingWith(const QByteArray &prefix)
    {
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            const qsizetype end = output.indexOf('\n');
            if (end >= 0) {
                const QByteArray line = output.left(end);
                output.remove(0, end + 1);
                if (line.startsWith(prefix))
                    return line;
                continue;
            }
            process.waitForReadyRead(50);
            output += process.readAllStandardOutput();
        }
        return {};
    }
    // Waits until the recorder has taken in `n` records.
    bool hasRecords(int n)
    {
        while (count < n) {
            const QList<QByteArray> fields = lineStartingWith("RECORDS ").split(' ');
            if (fields.size() != 3)
                return false;
            count = fields[1].toInt();
            records = QByteArray::fromHex(fields[2]);
        }
        return count == n;
    }
    bool kill()
    {
        process.kill(); // SIGKILL
        return process.waitForFinished(5000) && process.exitStatus() == QProcess::CrashExit;
    }
    ~Recorder()
    {
        if (process.state() != QProcess::NotRunning)
            kill();
    }
};

// Lines as the counter sends them, cut into chunks anywhere, several lines in some.
void sendLines(Pty &pty, int first, int n)
{
    QByteArray text;
    for (int i = first; i < first + n; ++i)
        text += QStringLiteral("F  %1 MHz\r\n").arg(10.0 + i / 1e6, 0, 'f', 6).rightJustified(18).toLatin1();
    for (qsizetype at = 0, step = 7; at < text.size(); at += step, step = step % 23 + 11) {
        pty.send(text.mid(at, step));
        ::usleep(2000);
    }
}

QStringList filesIn(const QString &folder) { return QDir(folder).entryList(QDir::Files); }

} // namespace

class TstJournal : public QObject
{
    Q_OBJECT
private slots:
    // Killed in the middle of a recording (and of a line), then the next start: every
    // record is offered, the file written is the one an uninterrupted recording writes,
    // and the journal goes once the file is written.
    void killedMidRecordingLosesNothing()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("journal");
        Pty pty;
        Recorder recorder;
        QVERIFY(recorder.start(pty.path, folder));
        const QDateTime began = QDateTime::currentDateTime().addSecs(-1);
        sendLines(pty, 0, 40);
        QVERIFY(recorder.hasRecords(40));
        pty.send("F  10.0000"); // half a line: not a reading yet
        QVERIFY(recorder.kill());

        PanelController next;
        next.setJournalFolder(folder);
        QString written;
        next.setSaveDialog([&](const QString &) { return written = dir.filePath("saved.csv"); });
        QList<LeftRecording> offered;
        next.offerLeftRecordings([&](const LeftRecording &left) { offered << left; });
        QCOMPARE(offered.size(), 1);
        QCOMPARE(offered[0].count, 40);
        QVERIFY(offered[0].started >= began && offered[0].started <= offered[0].lastWritten);
        QCOMPARE(readAll(written), recorder.records);
        QCOMPARE(filesIn(folder), QStringList());

        offered.clear(); // the start after that: nothing left, nothing asked
        next.offerLeftRecordings([&](const LeftRecording &left) { offered << left; });
        QVERIFY(offered.isEmpty());
    }

    // A record cut short or torn by a power loss at the end of the journal is left out;
    // the records before it are all offered.
    void tornLastRecordIsLeftOut_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::newRow("cut short") << QByteArray("20;12:3");
        QTest::newRow("zeros of a torn block") << QByteArray(300, '\0');
        QTest::newRow("a number out of turn") << QByteArray("7;12:0:0,0;10,5\r\n");
    }
    void tornLastRecordIsLeftOut()
    {
        QFETCH(QByteArray, tail);
        QTemporaryDir dir;
        const QString folder = dir.filePath("journal");
        Pty pty;
        Recorder recorder;
        QVERIFY(recorder.start(pty.path, folder));
        sendLines(pty, 0, 20);
        QVERIFY(recorder.hasRecords(20));
        QVERIFY(recorder.kill());
        const QStringList journals = filesIn(folder);
        QCOMPARE(journals.size(), 1);
        QFile journal(QDir(folder).filePath(journals[0]));
        QVERIFY(journal.open(QIODevice::Append));
        journal.write(tail);
        journal.close();

        PanelController next;
        next.setJournalFolder(folder);
        next.setSaveDialog([&](const QString &) { return dir.filePath("saved.csv"); });
        int count = 0;
        next.offerLeftRecordings([&](const LeftRecording &left) { count = left.count; });
        QCOMPARE(count, 20);
        QCOMPARE(readAll(dir.filePath("saved.csv")), recorder.records);
    }

    // Two programs recording at once into the same folder: the living one's journal is
    // never offered nor touched, the dead one's is offered with its own records only.
    void twoProgramsDoNotMix()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("journal");
        Pty ptyA, ptyB;
        Recorder a, b;
        QVERIFY(a.start(ptyA.path, folder));
        QVERIFY(b.start(ptyB.path, folder));
        sendLines(ptyA, 0, 10);
        sendLines(ptyB, 500, 15);
        QVERIFY(a.hasRecords(10));
        QVERIFY(b.hasRecords(15));
        QVERIFY(a.kill());

        PanelController next;
        next.setJournalFolder(folder);
        QStringList saved;
        next.setSaveDialog([&](const QString &) {
            saved << dir.filePath(QString("saved%1.csv").arg(saved.size()));
            return saved.last();
        });
        QList<int> counts;
        next.offerLeftRecordings([&](const LeftRecording &left) { counts << left.count; });
        QCOMPARE(counts, QList<int>{10});
        QCOMPARE(readAll(saved[0]), a.records);

        sendLines(ptyB, 515, 5); // B records on into its journal, untouched
        QVERIFY(b.hasRecords(20));
        QVERIFY(b.kill());
        next.offerLeftRecordings([&](const LeftRecording &left) { counts << left.count; });
        QCOMPARE(counts, (QList<int>{10, 20}));
        QCOMPARE(readAll(saved[1]), b.records);
    }

    // The full program at start-up: one box naming how many readings and when, then the
    // save dialog; a failed save shows the box and the dialog again; nothing at the next
    // start.
    void panelOffersAtStart()
    {
        const QString folder = RecordJournal::defaultFolder(); // in this test's own data folder
        QTemporaryDir dir;
        Pty pty;
        Recorder recorder;
        QVERIFY(recorder.start(pty.path, folder));
        sendLines(pty, 0, 12);
        QVERIFY(recorder.hasRecords(12));
        QVERIFY(recorder.kill());

        QStringList notices;
        LeftRecordings::setSink([&](const QString &text) { notices << text; });
        BoxCapture boxes;
        QTemporaryDir settings;
        auto form = std::make_unique<Watched<TForm1>>(nullptr, settings.filePath("settings.ini"));
        QStringList answers{dir.filePath("no-folder/saved.csv"), dir.filePath("saved.csv")};
        QStringList suggested;
        form->setSaveDialog([&](QWidget *, const QString &name) {
            suggested << name;
            return answers.isEmpty() ? QString() : answers.takeFirst();
        });
        QTRY_COMPARE(suggested.size(), 2);
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices[0].contains("12 отсчетов") && notices[0].contains(QDate::currentDate().toString("dd.MM.yyyy")),
                 qPrintable(notices[0]));
        QCOMPARE(boxes.boxes.size(), 1); // the failed save, named
        QVERIFY2(boxes.boxes[0].contains("no-folder/saved.csv"), qPrintable(boxes.boxes[0]));
        QCOMPARE(readAll(dir.filePath("saved.csv")), recorder.records);
        QCOMPARE(filesIn(folder), QStringList());

        form.reset();
        form = std::make_unique<Watched<TForm1>>(nullptr, settings.filePath("settings.ini"));
        bool turned = false; // after the offer's own turn of the event loop
        QTimer::singleShot(0, [&] { turned = true; });
        QTRY_VERIFY(turned);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(suggested.size(), 2);
        LeftRecordings::setSink({});
    }
};

QTEST_MAIN(TstJournal)
#include "tst_journal.moc"
