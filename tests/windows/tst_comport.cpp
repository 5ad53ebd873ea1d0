// SPDX-License-Identifier: GPL-3.0-or-later
// A counter on a real COM port, as Windows (or Wine) provides it: the port's name, the receive
// events the programs run on, and panel's window mirroring, recording and saving. The port
// comes from QV274_TEST_PORT (scripts/test-windows: the simulated counter behind COM5); without
// it each test skips, saying why.
#include "controller/recordjournal.h"
#include "lcd/tlcdline.h"
#include "link/seriallink.h"
#include "panel/mainwindow.h"
#include "tests/support/watched.h"
#include "toolkit/inifile.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

QString testPort() { return qEnvironmentVariable("QV274_TEST_PORT"); }

#define REQUIRE_PORT()                                                                             \
    if (testPort().isEmpty())                                                                      \
    QSKIP("no counter on a COM port: set QV274_TEST_PORT (scripts/test-windows does)")

// A display line of the counter's measuring mode, as the simulator sends it.
bool isReading(const QByteArray &line) { return line.size() == 16 && line.endsWith("Hz"); }

} // namespace

class TstComPort : public QObject
{
    Q_OBJECT
private slots:
    void portIsADevice()
    {
        REQUIRE_PORT();
        QCOMPARE(SerialLink::systemLocation(testPort()), "\\\\.\\" + testPort());
        QVERIFY(SerialLink::portExists(testPort()));
        QVERIFY(!SerialLink::portExists("COM199"));
        QVERIFY(SerialLink::portMayComeBack(testPort()));
    }

    void openFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<LinkFailure>("failure");
        QTest::newRow("no such port") << "COM199" << LinkFailure::PortMissing;
        QTest::newRow("a file, not a port") << "C:\\windows\\win.ini" << LinkFailure::NotTerminal;
    }
    void openFailures()
    {
        QFETCH(QString, name);
        QFETCH(LinkFailure, failure);
        SerialLink link;
        link.setPortName(name);
        const auto opened = link.open();
        if (opened.ok())
            QFAIL("opened");
        QCOMPARE(opened.error().code(), failure);
        QVERIFY(!link.isOpen());
    }

    // The ports the system lists (the registry's SERIALCOMM), in text order: COM10 before COM2.
    // QV274_TEST_PORT_LIST names them in that order.
    void portListIsInTextOrder()
    {
        REQUIRE_PORT();
        const QString names = SerialLink::portNames().value().join(' ');
        QVERIFY2(names.split(' ').contains(testPort()), qPrintable(names));
        if (qEnvironmentVariableIsSet("QV274_TEST_PORT_LIST"))
            QCOMPARE(names, qEnvironmentVariable("QV274_TEST_PORT_LIST"));
    }

    // The programs read only when a receive event says characters wait: line after line must
    // keep arriving that way, not only the first.
    void receiveEventsKeepComing()
    {
        REQUIRE_PORT();
        SerialLink link;
        link.setPortName(testPort());
        QVERIFY(link.open().ok());
        QByteArray received;
        int events = 0;
        connect(&link, &SerialLink::rxChar, this, [&](qint64 count) {
            ++events;
            received += link.read(count).value();
        });
        QTRY_VERIFY_WITH_TIMEOUT(received.count("\r\n") >= 4, 10000);
        QVERIFY(events >= 2);
        // Whole lines from the second on (the first may have begun before the port opened).
        const QList<QByteArray> lines = received.split('\n');
        for (qsizetype i = 1; i + 1 < lines.size(); ++i)
            QVERIFY2(isReading(lines[i].chopped(1)) && lines[i].endsWith('\r'), lines[i].constData());
        QVERIFY(link.close().ok());
    }

    // panel's window as panel.exe shows it: it opens the port, mirrors the counter, records
    // three lines into its journal in the user's data folder and saves them as a record file.
    void panelMirrorsRecordsAndSaves()
    {
        REQUIRE_PORT();
        // A journal an earlier, failed run left would be offered at the window's start.
        const QString journals = RecordJournal::defaultFolder();
        QDir(journals).removeRecursively();
        BoxCapture boxes;
        QTemporaryDir folder;
        const QString saved = folder.filePath("three.csv");
        Watched<TForm1> form(nullptr, settingsFilePath(folder.path()), boxes.services());
        form.setSaveDialog([&](QWidget *, const QString &) { return saved; });
        form.show();
        form.findChild<QComboBox *>("sComboBox1")->setEditText(testPort());
        QTest::mouseClick(form.findChild<QPushButton *>("Button1"), Qt::LeftButton);
        QVERIFY2(form.link().isOpen(), qPrintable(boxes.boxes.join('\n')));
        auto *lcd = form.findChild<TLCDLine *>("LCDLine1");
        QTRY_VERIFY_WITH_TIMEOUT(isReading(lcd->text()), 10000);

        auto *record = form.findChild<QToolButton *>("sSpeedButton4");
        QTest::mouseClick(record, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(form.records().count() >= 3, 10000);
        QVERIFY2(QDir::toNativeSeparators(journals).startsWith(qEnvironmentVariable("APPDATA"), Qt::CaseInsensitive),
                 qPrintable(journals));
        QCOMPARE(QDir(journals).entryList({"*.journal"}, QDir::Files).size(), 1);
        QTest::mouseClick(record, Qt::LeftButton);
        QVERIFY2(boxes.boxes.isEmpty(), qPrintable(boxes.boxes.join('\n')));

        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.endsWith("\r\n"));
        const QList<QByteArray> lines = text.chopped(2).split('\n');
        QVERIFY(lines.size() >= 3);
        const QRegularExpression m_form("^(\\d+);\\d{1,2}:\\d{1,2}:\\d{1,2},\\d{1,3};[0-9,]+\\r$");
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const auto match = m_form.match(QString::fromLatin1(lines[i] + (i + 1 < lines.size() ? "" : "\r")));
            QVERIFY2(match.hasMatch(), lines[i].constData());
            QCOMPARE(match.captured(1).toInt(), int(i));
        }
        // Saved: the journal went.
        QCOMPARE(QDir(journals).entryList({"*.journal"}, QDir::Files).size(), 0);
        QTest::mouseClick(form.findChild<QPushButton *>("Button2"), Qt::LeftButton);
        QVERIFY(!form.link().isOpen());
    }

    // A program killed in the middle of a recording (TerminateProcess): while it runs, its
    // journal is locked and offered to no one; after, every record it had is offered, byte
    // for byte. Windows' file locking, appending, syncing and renaming, across processes.
    void journalOfAKilledRecorderIsOffered()
    {
        REQUIRE_PORT();
        QTemporaryDir folder;
        QProcess recorder;
        recorder.start(QV274_RECORDER, {testPort(), folder.path()});
        QVERIFY(recorder.waitForStarted(5000));
        QByteArray output;
        QByteArray records;
        int count = 0;
        QDeadlineTimer deadline(15000);
        while (count < 3 && !deadline.hasExpired()) {
            recorder.waitForReadyRead(100);
            output += recorder.readAllStandardOutput();
            for (qsizetype end; (end = output.indexOf('\n')) >= 0; output.remove(0, end + 1)) {
                const QList<QByteArray> fields = output.left(end).trimmed().split(' ');
                if (fields.size() == 3 && fields[0] == "RECORDS") {
                    count = fields[1].toInt();
                    records = QByteArray::fromHex(fields[2]);
                }
            }
        }
        QVERIFY2(count >= 3, recorder.readAllStandardError().constData());
        QVERIFY(RecordJournal::takeLeftBehind(folder.path()).empty()); // held by a running program
        recorder.kill();
        QVERIFY(recorder.waitForFinished(5000));
        // Whatever it took in after its last report is in the journal too.
        const auto left = RecordJournal::takeLeftBehind(folder.path());
        QCOMPARE(left.size(), size_t(1));
        QVERIFY(left[0]->recordCount() >= count);
        QVERIFY2(left[0]->records().startsWith(records), left[0]->records().constData());
        left[0]->remove();
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
    }
};

QTEST_MAIN(TstComPort)
#include "tst_comport.moc"
