// SPDX-License-Identifier: GPL-3.0-or-later
#include "os/files.h"
#include "os/result.h"
#include "tests/support/files.h"
#include "tests/support/hostilefiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

class TstOs : public QObject
{
    Q_OBJECT
private slots:
    // Two open files of one path (a journal reopened, two loggers on one file) each write at
    // the end as it is now: neither overwrites what the other wrote meanwhile.
    void appendsLandAtTheEnd_data()
    {
        QTest::addColumn<bool>("create");
        QTest::newRow("an existing file, for reading and appending") << false;
        QTest::newRow("a file made if missing, for appending") << true;
    }
    void appendsLandAtTheEnd()
    {
        QFETCH(bool, create);
        QTemporaryDir dir;
        const QString path = dir.filePath("log.csv");
        if (!create)
            writeBytes(path, "head\r\n");
        const auto open = create ? os::openOrCreateForAppend : os::openForAppend;
        const os::FileHandle a = open(path);
        const os::FileHandle b = open(path);
        QVERIFY(a != os::kNoFile && b != os::kNoFile);
        QVERIFY(os::writeAll(a, QByteArray("1;a\r\n")));
        QVERIFY(os::writeAll(b, QByteArray("2;b\r\n")));
        QVERIFY(os::writeAll(a, QByteArray("3;a\r\n")));
        QVERIFY(os::closeFile(a));
        QVERIFY(os::closeFile(b));
        QCOMPARE(readAll(path), QByteArray(create ? "" : "head\r\n") + "1;a\r\n2;b\r\n3;a\r\n");
    }

    // A journal is the user's data: made new, never over another's file, readable by its owner.
    void newFileIsNewAndPrivate()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("recording.journal");
        writeBytes(path, "someone's records\r\n");
        QCOMPARE(os::createNewFile(path), os::kNoFile);
        QCOMPARE(readAll(path), QByteArray("someone's records\r\n"));

        const QString fresh = dir.filePath("fresh.journal");
        const os::FileHandle file = os::createNewFile(fresh);
        QVERIFY(file != os::kNoFile);
        QVERIFY(os::closeFile(file));
#ifdef Q_OS_UNIX
        QCOMPARE(QFile::permissions(fresh) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
#endif
    }

    // A record that does not fit on a full disk is taken back even where the file was opened
    // to write at a position rather than at its end (qv274 log > file): the next record that
    // fits follows the last whole one, with no hole and no part of the lost one between.
    void recordTakenBackAtAPosition()
    {
#ifdef Q_OS_WIN
        QSKIP("no small disk can be mounted on Windows");
#else
        SmallDisk disk;
        if (!disk.mounted())
            QSKIP(qPrintable(disk.why()));
        const QString path = disk.filePath("out.csv");
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        const QByteArray first = "0;1:2:3,4;10,000001\r\n";
        QVERIFY(os::writeWhole(fd, first));
        QVERIFY(os::syncData(fd));
        QVERIFY(disk.fill(0));
        QVERIFY(!os::writeWhole(fd, "1;1:2:3,5;" + QByteArray(8192, '7') + "\r\n"));
        QCOMPARE(os::lastErrorText(), QStringLiteral("No space left on device"));
        QCOMPARE(readAll(path), first);
        QVERIFY(QFile::remove(disk.filePath("filler")));
        const QByteArray second = "1;1:2:3,6;10,000002\r\n";
        QVERIFY(os::writeWhole(fd, second));
        QVERIFY(os::closeFile(fd));
        QCOMPARE(readAll(path), first + second);
#endif
    }

    // The result type keeps a value and an error apart, and a move-only value moves through.
    void resultCarriesValueOrError()
    {
        const auto half = [](int n) -> Result<int, QString> {
            if (n % 2)
                return fail(QStringLiteral("%1 is odd").arg(n));
            return n / 2;
        };
        QVERIFY(half(8).ok());
        QCOMPARE(*half(8), 4);
        QVERIFY(!half(7).ok());
        QCOMPARE(half(7).error(), QStringLiteral("7 is odd"));

        Result<std::unique_ptr<int>, QString> owned = std::make_unique<int>(5);
        QVERIFY(owned.ok());
        const std::unique_ptr<int> taken = std::move(*owned);
        QCOMPARE(*taken, 5);

        const Result<void, int> done;
        QVERIFY(done.ok());
        const Result<void, int> failed = fail(3);
        QVERIFY(!failed.ok());
        QCOMPARE(failed.error(), 3);
    }
};

QTEST_GUILESS_MAIN(TstOs)
#include "tst_os.moc"
