// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/portlistpoller.h"
#include "link/seriallink.h"
#include "tests/support/faultyports.h"

#include <QSignalSpy>
#include <QtTest>

// Tests of sortPortNames and PortListPoller, with FaultyPorts standing in as the source the poller
// asks for names.
class TstPortList : public QObject
{
    Q_OBJECT
private slots:
    void sortPortNames_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("sorted");
        // Names compare as text, so "COM10" comes before "COM2": at the fourth character '1' is
        // less than '2'.
        QTest::newRow("as text, not by number")
            << QStringList{"COM1", "COM2", "COM10"} << QStringList{"COM1", "COM10", "COM2"};
        // Case is ignored, so the order is decided by 1, 2, 3 after the common "com", whatever the
        // letters' case.
        QTest::newRow("letter case ignored")
            << QStringList{"com3", "COM20", "Com1"} << QStringList{"Com1", "COM20", "com3"};
        QTest::newRow("Unix names") << QStringList{"ttyUSB0", "ttyS0", "ttyACM1"}
                                    << QStringList{"ttyACM1", "ttyS0", "ttyUSB0"};
        QTest::newRow("empty") << QStringList{} << QStringList{};
    }
    void sortPortNames()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, sorted);
        QCOMPARE(::sortPortNames(names), sorted);
    }

    // A failing source is reported on the first failure of each run of failures only;
    // every success in between refreshes the list, sorted.
    void failureReportedOncePerRun()
    {
        // One entry per poll: a list of names, or an empty optional for a failure.
        const QList<std::optional<QStringList>> script{
            QStringList{"COM2", "COM10"}, {}, {}, {}, QStringList{"COM1"}, {}, {}};
        // Each poll consumes one script entry through call, so the loop below must poll exactly
        // script.size() times or at() runs past the end.
        int call = 0;
        const auto ports = FaultyPorts::make();
        ports->listing = [&]() -> Result<QStringList, LinkError> {
            const auto &step = script.at(call++);
            if (!step)
                return fail(LinkError(LinkFailure::PortList));
            return *step;
        };
        PortListPoller poller(nullptr, ports);
        QSignalSpy refreshed(&poller, &PortListPoller::refreshed);
        QSignalSpy failed(&poller, &PortListPoller::failed);

        QList<int> failedAt;
        for (int i = 0; i < script.size(); ++i) {
            const auto before = failed.size();
            poller.poll();
            if (failed.size() > before)
                failedAt << i;
        }
        // Failures at steps 1 to 3 form one run, reported only at 1. The success at 4 ends that
        // run, so step 5 is reported again and step 6 is not.
        QCOMPARE(failedAt, (QList<int>{1, 5}));
        QCOMPARE(failed.first().first().value<LinkFailure>(), LinkFailure::PortList);
        QCOMPARE(refreshed.size(), 2);
        // The source gave {"COM2", "COM10"}; the poller passes it on sorted as text.
        QCOMPARE(refreshed.at(0).first().toStringList(), (QStringList{"COM10", "COM2"}));
        QCOMPARE(refreshed.at(1).first().toStringList(), QStringList{"COM1"});
    }

    void pollsOnItsTimer()
    {
        const auto ports = FaultyPorts::make();
        int calls = 0;
        ports->listing = [&] {
            ++calls;
            return QStringList{"COM1"};
        };
        PortListPoller poller(nullptr, ports);
        poller.setInterval(10);
        QSignalSpy refreshed(&poller, &PortListPoller::refreshed);
        poller.start();
        // With a 10 ms interval, three refreshes show the timer fires repeatedly without any
        // poll() call from the test.
        QTRY_VERIFY(refreshed.size() >= 3);
        poller.stop();
        const int seen = calls;
        QTest::qWait(50);
        // No listing call happens in the 50 ms after stop(), so stopping halts the timer.
        QCOMPARE(calls, seen);
    }

    void defaultSourceListsThisMachine()
    {
        // No listing is set here; the test checks only that whatever names come back are already
        // sorted.
        const auto ports = FaultyPorts::make();
        PortListPoller poller(nullptr, ports);
        QSignalSpy refreshed(&poller, &PortListPoller::refreshed);
        poller.poll();
        QCOMPARE(refreshed.size(), 1);
        const QStringList names = refreshed.first().first().toStringList();
        QCOMPARE(names, ::sortPortNames(names));

        ports->failNext(FaultyPorts::Fault::PortList);
        QSignalSpy failed(&poller, &PortListPoller::failed);
        poller.poll();
        // failNext spoils only the next names() call: failed fires once and refreshed stays at 1,
        // so a failure does not refresh the list.
        QCOMPARE(failed.size(), 1);
        QCOMPARE(refreshed.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TstPortList)
#include "tst_portlist.moc"
