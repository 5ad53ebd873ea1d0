// SPDX-License-Identifier: GPL-3.0-or-later
// A recording survives the death of the program that made it: a real child process records,
// is killed with SIGKILL, and the next start offers what it had, byte for byte what the
// normal end of its recording would have written.

#include "controller/recordjournal.h"
#include "frontpanel/leftrecordings.h"
#include "panel/mainwindow.h"
#include "tests/support/files.h"
#include "tests/support/pty.h"
#include "tests/support/questionbox.h"
#include "tests/support/watched.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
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

// A journal as a program that died left it: ten records, 0 to 9, taken from 10:00 on.
const QDateTime kStarted(QDate(2026, 12, 12), QTime(10, 0));
const QByteArray kHeaderLine = "QV-274 journal 1 2026-12-12T10:00:00.000\r\n";
QByteArray recordAt(int i)
{
    const QByteArray n = QByteArray::number(i);
    return n + ";10:0:" + n + ",0;10,00000" + n + "\r\n";
}
QByteArray records(int from, int to)
{
    QByteArray text;
    for (int i = from; i < to; ++i)
        text += recordAt(i);
    return text;
}
// Its name, as the program that made it chose it: the start is in it too.
QString writeJournal(const QString &folder, const QByteArray &bytes)
{
    QDir().mkpath(folder);
    const QString path =
        QDir(folder).filePath(QStringLiteral("recording-4242-%1-0.journal").arg(kStarted.toMSecsSinceEpoch()));
    writeBytes(path, bytes);
    return path;
}

} // namespace

Q_DECLARE_METATYPE(LeftRecordingChoice)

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

    // A damaged journal gives every record that can still be read, says how many lines
    // could not be, and stays aside under its own name until those records are saved.
    void damagedJournalIsRecovered_data()
    {
        QTest::addColumn<QByteArray>("journal");
        QTest::addColumn<QByteArray>("recovered");
        QTest::addColumn<int>("unreadable");
        const QByteArray all = records(0, 10);
        const QByteArray but4 = records(0, 4) + records(5, 10);
        QByteArray flipped = kHeaderLine;
        flipped[7] = char(flipped[7] ^ 0x20); // "journal" -> "Journal"
        QTest::newRow("a flipped header byte") << flipped + all << all << 1;
        QTest::newRow("a bad date") << QByteArray("QV-274 journal 1 2026-13-45T10:00:00.000\r\n") + all << all << 1;
        QTest::newRow("a bad record") << kHeaderLine + records(0, 4) + "4;10:0:4,0;10,0x0004\r\n" + records(5, 10)
                                      << but4 << 1;
        QTest::newRow("a truncated record") << kHeaderLine + records(0, 4) + "4;10:0:4\r\n" + records(5, 10) << but4 << 1;
        QTest::newRow("a record cut at the end") << kHeaderLine + all + "10;10:0:1" << all << 1;
        // Neither half of the cut line passes for a reading: "10,00" was never measured.
        QTest::newRow("a bare LF inside a record")
            << kHeaderLine + records(0, 4) + "4;10:0:4,0;10,00\n0004\r\n" + records(5, 10) << but4 << 2;
        QTest::newRow("a CR lost") << kHeaderLine + records(0, 4) + "4;10:0:4,0;10,000004\n" + records(5, 10) << but4 << 1;
        QTest::newRow("a NUL in a record")
            << kHeaderLine + records(0, 4) + QByteArray("4;10:0:4,0;10,0\0" "0004\r\n", 22) + records(5, 10) << but4 << 1;
        QTest::newRow("two records lost, the rest in turn")
            << kHeaderLine + records(0, 3) + QByteArray(40, '\0') + "\r\n" + records(5, 10)
            << records(0, 3) + records(5, 10) << 1;
    }
    void damagedJournalIsRecovered()
    {
        QFETCH(QByteArray, journal);
        QFETCH(QByteArray, recovered);
        QFETCH(int, unreadable);
        QTemporaryDir dir;
        const QString folder = dir.filePath("journal");
        const QString path = writeJournal(folder, journal);
        PanelController next;
        next.setJournalFolder(folder);
        QStringList heldAtSave; // the journal folder while the dialog is up
        next.setSaveDialog([&](const QString &) {
            heldAtSave = filesIn(folder);
            return dir.filePath("saved.csv");
        });
        QList<LeftRecording> offered;
        next.offerLeftRecordings([&](const LeftRecording &left) { offered << left; });
        QCOMPARE(offered.size(), 1);
        QCOMPARE(offered[0].count, recovered.count('\n'));
        QCOMPARE(offered[0].unreadableLines, unreadable);
        QCOMPARE(offered[0].started, kStarted);
        QCOMPARE(offered[0].keptAside, path + RecordJournal::damagedSuffix);
        const QString told = LeftRecordings::text(offered[0]);
        QVERIFY2(told.contains(offered[0].keptAside) && told.contains(QString("прочитать %1 строк").arg(unreadable)),
                 qPrintable(told));
        QCOMPARE(heldAtSave, QStringList{QFileInfo(offered[0].keptAside).fileName()});
        QCOMPARE(readAll(dir.filePath("saved.csv")), recovered);
        QCOMPARE(filesIn(folder), QStringList()); // saved: the damaged file goes too
    }

    // A journal of which nothing can be read is told of once and stays aside for the user.
    void unreadableJournalIsKeptAside()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("journal");
        const QString path = writeJournal(folder, kHeaderLine + QByteArray(300, '\0'));
        PanelController next;
        next.setJournalFolder(folder);
        int dialogs = 0;
        next.setSaveDialog([&](const QString &) { ++dialogs; return QString(); });
        QList<LeftRecording> offered;
        next.offerLeftRecordings([&](const LeftRecording &left) { offered << left; });
        QCOMPARE(offered.size(), 1);
        QCOMPARE(offered[0].count, 0);
        QCOMPARE(offered[0].unreadableLines, 1);
        QVERIFY(LeftRecordings::text(offered[0]).contains(offered[0].keptAside));
        QCOMPARE(dialogs, 0); // nothing to save
        QCOMPARE(readAll(path + RecordJournal::damagedSuffix), kHeaderLine + QByteArray(300, '\0'));

        next.offerLeftRecordings([&](const LeftRecording &left) { offered << left; }); // the next start
        QCOMPARE(offered.size(), 1);
        QCOMPARE(filesIn(folder), QStringList{QFileInfo(path).fileName() + RecordJournal::damagedSuffix});
    }

    // Escape in the save dialog of a left recording asks once more; kept for later, it is
    // offered again at the next start, damaged file and all.
    void escapeAfterARecoveryOffer_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<QStringList>("dialog"); // each answer; "" is Escape
        QTest::addColumn<QList<LeftRecordingChoice>>("choices");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("kept");
        using C = LeftRecordingChoice;
        QTest::newRow("keep for later") << false << QStringList{""} << QList<C>{C::KeepForLater} << false << true;
        QTest::newRow("discard") << false << QStringList{""} << QList<C>{C::Discard} << false << false;
        QTest::newRow("save after all") << false << QStringList{"", "saved.csv"} << QList<C>{C::Save} << true << false;
        QTest::newRow("Escape twice, then keep")
            << false << QStringList{"", ""} << QList<C>{C::Save, C::KeepForLater} << false << true;
        QTest::newRow("a damaged one, kept for later") << true << QStringList{""} << QList<C>{C::KeepForLater} << false
                                                       << true;
    }
    void escapeAfterARecoveryOffer()
    {
        QFETCH(bool, damaged);
        QFETCH(QStringList, dialog);
        QFETCH(QList<LeftRecordingChoice>, choices);
        QFETCH(bool, saved);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        const QString folder = dir.filePath("journal");
        writeJournal(folder, kHeaderLine + records(0, 10) + (damaged ? "10;1" : ""));
        PanelController first;
        first.setJournalFolder(folder);
        first.setSaveDialog([&](const QString &) {
            const QString answer = dialog.isEmpty() ? QString() : dialog.takeFirst();
            return answer.isEmpty() ? answer : dir.filePath(answer);
        });
        int asked = 0;
        first.setLeftRecordingQuestion([&](const LeftRecording &left) {
            ++asked;
            return left.count == 10 && !choices.isEmpty() ? choices.takeFirst() : LeftRecordingChoice::Discard;
        });
        first.offerLeftRecordings([](const LeftRecording &) {});
        QVERIFY(dialog.isEmpty() && choices.isEmpty());
        QCOMPARE(readAll(dir.filePath("saved.csv")), saved ? records(0, 10) : QByteArray("<unreadable>"));
        QCOMPARE(filesIn(folder).size(), kept ? 1 : 0);

        PanelController second; // the next start
        second.setJournalFolder(folder);
        second.setSaveDialog([&](const QString &) { return dir.filePath("later.csv"); });
        QList<LeftRecording> offered;
        second.offerLeftRecordings([&](const LeftRecording &left) { offered << left; });
        QCOMPARE(offered.size(), kept ? 1 : 0);
        if (kept) {
            QCOMPARE(offered[0].count, 10);
            QCOMPARE(offered[0].unreadableLines, damaged ? 1 : 0);
            QCOMPARE(readAll(dir.filePath("later.csv")), records(0, 10));
        }
        QCOMPARE(filesIn(folder), QStringList());
    }

    // The question box itself: Escape once more loses nothing.
    void questionBoxAnswers_data()
    {
        QTest::addColumn<QString>("press"); // a button's text, or "Escape"
        QTest::addColumn<LeftRecordingChoice>("choice");
        QTest::newRow("Escape keeps it for later") << "Escape" << LeftRecordingChoice::KeepForLater;
        QTest::newRow("Enter saves") << "Enter" << LeftRecordingChoice::Save;
        QTest::newRow("discard") << "Удалить" << LeftRecordingChoice::Discard;
        QTest::newRow("keep for later") << "Оставить на потом" << LeftRecordingChoice::KeepForLater;
    }
    void questionBoxAnswers()
    {
        QFETCH(QString, press);
        QFETCH(LeftRecordingChoice, choice);
        QuestionBoxSeen seen;
        answerNextQuestionBox(press, seen);
        const LeftRecording left{10, kStarted, kStarted.addSecs(60), 0, {}};
        QCOMPARE(LeftRecordings::ask(left, nullptr), choice);
        QVERIFY2(seen.text.contains("10 отсчетов"), qPrintable(seen.text));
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
        BoxCapture boxes;
        boxes.presenter->notice = [&](const QString &text) { notices << text; };
        QTemporaryDir settings;
        auto form = std::make_unique<Watched<TForm1>>(nullptr, settings.filePath("settings.ini"), boxes.services());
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
        form = std::make_unique<Watched<TForm1>>(nullptr, settings.filePath("settings.ini"), boxes.services());
        bool turned = false; // after the offer's own turn of the event loop
        QTimer::singleShot(0, [&] { turned = true; });
        QTRY_VERIFY(turned);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(suggested.size(), 2);
    }
};

QTEST_MAIN(TstJournal)
#include "tst_journal.moc"
