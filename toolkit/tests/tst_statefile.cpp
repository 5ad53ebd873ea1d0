// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/statefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TstStateFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_n = 0;
    QString freshPath() { return m_dir.filePath(QString("case%1/state.ini").arg(++m_n)); }

private slots:
    // Whatever a value holds comes back as it was, in a new reader, and the folder is made.
    void roundTrip()
    {
        const QString path = freshPath();
        const QString awkward = " C:\\Users\\Пётр\\a=b;c\n[Port]\r\\n";
        {
            StateFile state(path);
            QVERIFY(state.setValue("Port", "Last", "/dev/ttyUSB0"));
            QVERIFY(state.setValue("Folders", "Records", awkward));
            QVERIFY(state.setValue("Port", "Last", "/dev/ttyACM1"));
        }
        const StateFile again(path);
        QCOMPARE(again.value("Port", "Last"), QString("/dev/ttyACM1"));
        QCOMPARE(again.value("Folders", "Records"), awkward);
        QCOMPARE(again.value("Folders", "Statistics", "none"), QString("none"));
        // Written whole through a new file: nothing else is left beside it.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"state.ini"});
    }

    // A file that is missing, not ours or damaged gives the defaults; a damaged line costs
    // only itself.
    void leniently_data()
    {
        QTest::addColumn<QByteArray>("contents"); // "<dir>": a folder where the file should be
        QTest::addColumn<QString>("port");
        QTest::newRow("missing") << QByteArray() << "default";
        QTest::newRow("empty") << QByteArray("") << "default";
        QTest::newRow("binary") << QByteArray("\x7f" "ELF\x02\x01\x00\x00[Port]\nLast=COM3\n", 23) << "default";
        QTest::newRow("not UTF-8") << QByteArray("[Port]\nLast=COM\xff\xfe\n") << "default";
        QTest::newRow("too long") << QByteArray("[Port]\nLast=COM3\n") + QByteArray(70 * 1024, ';') << "default";
        QTest::newRow("a folder in its place") << QByteArray("<dir>") << "default";
        QTest::newRow("line without a key") << QByteArray("[Port]\nnonsense\n=x\nLast=COM3\n") << "COM3";
        QTest::newRow("key before any section") << QByteArray("Last=COM9\n[Port]\n") << "default";
        QTest::newRow("unclosed section") << QByteArray("[Port\nLast=COM3\n") << "default";
        QTest::newRow("CR LF lines, blanks") << QByteArray(" [ Port ] \r\n Last = COM3\r\n") << " COM3";
        QTest::newRow("cut short") << QByteArray("[Folders]\nRecords=/tmp\n[Port]\nLast=COM3") << "COM3";
        QTest::newRow("comments") << QByteArray("; note\n# note\n[Port]\nLast=COM3\n") << "COM3";
    }
    void leniently()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, port);
        const QString path = freshPath();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        if (contents == "<dir>") {
            QVERIFY(QDir().mkpath(path));
        } else if (!contents.isNull()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(contents);
        }
        StateFile state(path);
        QCOMPARE(state.value("Port", "Last", "default"), port);
        // A damaged file is replaced whole by the next write, which reads back.
        if (contents != "<dir>") {
            QVERIFY(state.setValue("Port", "Last", "COM5"));
            QCOMPARE(StateFile(path).value("Port", "Last"), QString("COM5"));
        }
    }

    // A write that cannot be made is reported, and memory keeps what the disk has.
    void unwritable()
    {
        const QString blocker = m_dir.filePath("blocker");
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        StateFile state(blocker + "/qv274/state.ini"); // its folder would be inside a file
        QVERIFY(!state.setValue("Port", "Last", "COM1"));
        QCOMPARE(state.value("Port", "Last", "default"), QString("default"));
    }

    void defaultPath_data()
    {
        QTest::addColumn<QByteArray>("stateHome");
        QTest::addColumn<QString>("path");
        QTest::newRow("set") << QByteArray("/var/tmp/st") << "/var/tmp/st/qv274/state.ini";
        QTest::newRow("unset") << QByteArray() << QDir::homePath() + "/.local/state/qv274/state.ini";
        QTest::newRow("relative: ignored") << QByteArray("st") << QDir::homePath() + "/.local/state/qv274/state.ini";
    }
    void defaultPath()
    {
        QFETCH(QByteArray, stateHome);
        QFETCH(QString, path);
        const QByteArray saved = qgetenv("XDG_STATE_HOME");
        stateHome.isNull() ? qunsetenv("XDG_STATE_HOME") : qputenv("XDG_STATE_HOME", stateHome);
        const QString actual = StateFile::defaultPath();
        saved.isNull() ? qunsetenv("XDG_STATE_HOME") : qputenv("XDG_STATE_HOME", saved);
        QCOMPARE(actual, path);
    }
};

QTEST_GUILESS_MAIN(TstStateFile)
#include "tst_statefile.moc"
