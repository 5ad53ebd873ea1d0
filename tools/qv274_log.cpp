// SPDX-License-Identifier: GPL-3.0-or-later
// qv274 log: every display line to CSV as it comes, for hours or days, in constant memory.

#include "tools/qv274_cli.h"

#include "controller/recordlog.h"
#include "link/displayfeed.h"
#include "link/portreturn.h"
#include "link/seriallink.h"
#include "os/console.h"
#include "os/files.h"
#include "stats/format.h"
#include "stats/reading.h"
#include "stats/series.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kHousekeepingMs = 500; // progress line, disk sync
// A run longer than ten years is a slip of the keyboard, and far longer ones overflow the timer.
constexpr double kLongestRunSeconds = 3650.0 * 86400;

// Local time with its date and offset from UTC, "2026-10-25T02:59:59.500+02:00": unlike the
// time of day alone, it keeps its order across midnight and across the hour that repeats when
// daylight saving time ends. "Z" is never written, so every time has the same shape.
QString isoTimeText(const QDateTime &local)
{
    const int offset = local.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"))
           + QStringLiteral("%1%2:%3")
                 .arg(offset < 0 ? '-' : '+')
                 .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                 .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// What ends the last line of an existing file, so that the first record appended starts a
// line of its own instead of continuing a record a run left torn; empty when the file is
// empty or its last line is ended. Only regular files are looked at: a FIFO would block.
QByteArray missingLineEnd(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) || file.size() == 0)
        return {};
    char last = 0;
    if (!file.seek(file.size() - 1) || !file.getChar(&last) || last == '\n')
        return {};
    return last == '\r' ? QByteArray("\n") : QByteArray("\r\n");
}

class Logger
{
public:
    struct Options
    {
        QString port;
        QString outName; // for messages
        os::FileHandle out = os::standardOutput();
        std::optional<qint64> count;
        std::optional<double> seconds;
        bool isoTime = false; // the time field as isoTimeText(), not the time of day
        bool unitColumn = false; // a fourth field: the unit the display line shows
        QByteArray lineEnd;      // written before the first record: see missingLineEnd()
        bool progress = false;
        bool quiet = false;                // no messages but errors
        std::optional<double> idleSeconds; // the run fails when no display line came for so long
        QString idleText;                  // that time as given, for the message
    };

    explicit Logger(Options o) : m_o(std::move(o)), m_splitter(1, false) {}

    int run()
    {
        m_link.setPortName(m_o.port);
        if (const auto opened = m_link.open(); !opened.ok()) {
            Cli::error(QStringLiteral("%1: %2").arg(m_o.port, QString::fromUtf8(opened.error().what())));
            return Cli::kFailed;
        }
        // Bytes left in the line from before (a logger killed on the same port) would be
        // glued to the first record.
        m_feed.discardFromBefore(m_link.inputAtOpen());
        QObject::connect(&m_link, &SerialLink::rxChar, &m_context, [this](qint64 n) { receive(n); });
        QObject::connect(&m_return, &PortReturn::lost, &m_context, [this](bool awaited) { lost(awaited); });
        QObject::connect(&m_return, &PortReturn::back, &m_context, [this] { back(); });

        if (!os::watchStopRequests(&m_context, [this] { finish(Cli::kOk); })) {
            Cli::error(QStringLiteral("cannot watch for signals: %1").arg(os::lastErrorText()));
            return Cli::kFailed;
        }

        QTimer housekeeping;
        QObject::connect(&housekeeping, &QTimer::timeout, &m_context, [this] { tick(); });
        housekeeping.start(kHousekeepingMs);
        QTimer deadline;
        if (m_o.seconds) {
            m_deadline = QDeadlineTimer(qint64(*m_o.seconds * 1000), Qt::PreciseTimer);
            deadline.setSingleShot(true);
            deadline.setTimerType(Qt::PreciseTimer);
            QObject::connect(&deadline, &QTimer::timeout, &m_context, [this, &deadline] {
                if (m_deadline.hasExpired())
                    finish(Cli::kOk);
                else // longer than a timer can wait
                    deadline.start(int(std::min<qint64>(m_deadline.remainingTime(), 1 << 30)));
            });
            deadline.start(int(std::min<qint64>(m_deadline.remainingTime(), 1 << 30)));
        }
        if (m_o.idleSeconds) {
            m_idle.setSingleShot(true);
            m_idle.setInterval(int(*m_o.idleSeconds * 1000));
            QObject::connect(&m_idle, &QTimer::timeout, &m_context, [this] {
                message(QStringLiteral("nothing arrived from %1 for %2; giving up").arg(m_o.port, m_o.idleText), true);
                finish(Cli::kFailed);
            });
            m_idle.start();
        }
        m_started.start();
        if (!m_o.quiet)
            Cli::error(QStringLiteral("logging %1 to %2").arg(m_o.port, m_o.outName));
        if (!m_done)
            QCoreApplication::exec();
        if (m_o.progress)
            std::fputs("\r\033[K", stderr);
        if (m_status == Cli::kOk)
            os::syncData(m_o.out);
        if (m_status == Cli::kOk && m_records == 0) {
            // A silent counter, a wrong port or a wrong cable: a script must not take the
            // empty run for a recording.
            Cli::error(QStringLiteral("nothing arrived from %1: no display line in %2 s")
                           .arg(m_o.port).arg(double(m_started.elapsed()) / 1000, 0, 'f', 1));
            m_status = Cli::kFailed;
        }
        if (!m_o.quiet)
            std::fprintf(stderr, "qv274: %lld records\n", static_cast<long long>(m_records));
        // Gone already when it fails: nothing to hand back.
        [[maybe_unused]] const auto closed = m_link.close();
        return m_status;
    }

private:
    void receive(qint64 n)
    {
        const auto chunk = m_link.read(n);
        if (!chunk.ok())
            return; // the link ends the feed and says so
        const DisplayFeed::Event event = m_feed.receive(*chunk, false);
        if (event.completed.isEmpty())
            return;
        // The lines of one receive event completed together: one time for all of them.
        const QString clock = m_o.isoTime ? isoTimeText(QDateTime::currentDateTime()) : clockText(localTimeNow());
        for (const QByteArray &line : event.completed) {
            if (m_done)
                return;
            record(line, clock);
        }
    }

    void record(const QByteArray &line, const QString &clock)
    {
        QByteArray text = recordLine(m_records, clock, numericPart(line));
        if (m_o.unitColumn) {
            const auto reading = parseDisplayLine(line);
            text.insert(text.size() - 2, ';' + (reading ? reading->unit.text : QByteArray()));
        }
        // A run that records nothing leaves the file as it found it.
        text.prepend(m_o.lineEnd);
        // One write per record: a kill between records never leaves half of one, and a full
        // disk leaves none of it.
        if (!os::writeWhole(m_o.out, text)) {
            if (os::lastErrorWasClosedPipe()) {
                finish(Cli::kOk); // the reader has what it wanted (| head -3)
                return;
            }
            Cli::error(QStringLiteral("cannot write %1: %2").arg(m_o.outName, os::lastErrorText()));
            finish(Cli::kFailed);
            return;
        }
        m_o.lineEnd.clear();
        ++m_records;
        if (m_idle.isActive())
            m_idle.start();
        m_unsynced = true;
        m_splitter.addLine(double(m_started.elapsed()) / 1000, line);
        if (m_o.count && m_records >= *m_o.count)
            finish(Cli::kOk);
    }

    void lost(bool awaited)
    {
        const QString dropped = m_return.lineDropped() ? QStringLiteral(" (the line it cut off is dropped)") : QString();
        if (!awaited) {
            // A pseudo-terminal's own path: a new one under that number is another program's.
            message(QStringLiteral("%1 went away at %2%3 and cannot come back under that name")
                        .arg(m_o.port, QTime::currentTime().toString("HH:mm:ss"), dropped));
            finish(Cli::kFailed);
            return;
        }
        message(QStringLiteral("%1 went away at %2%3; waiting for it to come back")
                    .arg(m_o.port, QTime::currentTime().toString("HH:mm:ss"), dropped));
        m_waiting = true;
    }

    void back()
    {
        m_waiting = false;
        m_splitter.interrupt(SeriesStart::Reason::NoReading);
        message(QStringLiteral("%1 is back at %2").arg(m_o.port, QTime::currentTime().toString("HH:mm:ss")));
    }

    void tick()
    {
        // At most half a second of records would be lost to a power failure.
        if (m_unsynced) {
            os::syncData(m_o.out);
            m_unsynced = false;
        }
        if (m_o.progress)
            showProgress();
    }

    void showProgress()
    {
        QString text = QStringLiteral("%1 records").arg(m_records);
        if (m_waiting)
            text += QStringLiteral(", waiting for %1").arg(m_o.port);
        if (const Series *s = m_splitter.current()) {
            const Summary sum = *s->summary();
            const QString unit = s->unit().text.isEmpty() ? QString() : " " + QString::fromLatin1(s->unit().text);
            const double scale = s->unit().scale;
            text += QStringLiteral("  mean %1%2  sd %3%2 (%4 ppm)")
                        .arg(formatValue(sum.mean / scale), unit, formatSpread(sum.stddev / scale),
                             formatSpread(sum.fractionalStddev * 1e6));
            if (sum.driftPerHour)
                text += QStringLiteral("  drift %1%2/h").arg(formatSpread(*sum.driftPerHour / scale), unit);
        }
        std::fprintf(stderr, "\r\033[K%s", qPrintable(text));
        std::fflush(stderr);
    }

    // A line between progress redraws; a quiet run keeps only the errors.
    void message(const QString &text, bool isError = false)
    {
        if (m_o.quiet && !isError)
            return;
        if (m_o.progress)
            std::fputs("\r\033[K", stderr);
        Cli::error(text);
    }

    void finish(int status)
    {
        if (m_done)
            return;
        m_done = true;
        m_status = status;
        QCoreApplication::exit(status);
    }

    Options m_o;
    QObject m_context; // receiver of the connections: they end with the logger
    SerialLink m_link;
    DisplayFeed m_feed;
    PortReturn m_return{m_link, m_feed}; // a lost port: closed, waited for, opened again
    SeriesSplitter m_splitter; // figures of the current series only, no readings kept
    QElapsedTimer m_started;
    QDeadlineTimer m_deadline;
    QTimer m_idle;
    qint64 m_records = 0;
    bool m_waiting = false;
    bool m_unsynced = false;
    bool m_done = false;
    int m_status = Cli::kOk;
};

} // namespace

namespace Cli {

int log(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addOption({{"p", "port"}, "port", "PORT"});
    parser.addOption({{"o", "out"}, "out", "FILE"});
    parser.addOption({{"d", "duration"}, "duration", "TIME"});
    parser.addOption({{"n", "count"}, "count", "N"});
    parser.addOption({"time", "time", "FORM"});
    parser.addOption({"unit", "unit"});
    parser.addOption({"idle-timeout", "idle-timeout", "TIME"});
    parser.addOption({{"q", "quiet"}, "quiet"});
    int status = kOk;
    if (!parse(parser, args, &status))
        return status;
    if (!parser.isSet("port") || !parser.positionalArguments().isEmpty()) {
        error("usage: qv274 log --port PORT [--out FILE.csv] [--duration TIME] [--count N] [--time iso] [--unit] [--idle-timeout TIME] [--quiet]");
        return kUsage;
    }
    Logger::Options o;
    o.port = parser.value("port");
    if (parser.isSet("duration")) {
        o.seconds = parseDuration(parser.value("duration"));
        if (!o.seconds) {
            error(QStringLiteral("not a duration: \"%1\" (say 90s, 15m, 2h, 1h30m or 1d)").arg(parser.value("duration")));
            return kUsage;
        }
        // The deadline counts whole milliseconds: less than one would end the run at once.
        if (!(*o.seconds >= 0.001 && *o.seconds <= kLongestRunSeconds)) {
            error(QStringLiteral("duration out of range: \"%1\" (from 0.001s to 3650d)").arg(parser.value("duration")));
            return kUsage;
        }
    }
    if (parser.isSet("time")) {
        const QString form = parser.value("time");
        if (form != "iso" && form != "clock") {
            error(QStringLiteral("not a time form: \"%1\" (iso, or clock for h:m:s,ms)").arg(form));
            return kUsage;
        }
        o.isoTime = form == "iso";
    }
    o.unitColumn = parser.isSet("unit");
    o.quiet = parser.isSet("quiet");
    if (parser.isSet("idle-timeout")) {
        o.idleText = parser.value("idle-timeout");
        o.idleSeconds = parseDuration(o.idleText);
        // A timer counts whole milliseconds up to about 24 days.
        if (!o.idleSeconds || !(*o.idleSeconds >= 0.001 && *o.idleSeconds <= 24 * 86400)) {
            error(QStringLiteral("not an idle timeout: \"%1\" (from 0.001s to 24d, say 90s, 15m or 2h)").arg(o.idleText));
            return kUsage;
        }
    }
    if (parser.isSet("count")) {
        bool ok = false;
        o.count = parser.value("count").toLongLong(&ok);
        if (!ok || *o.count <= 0) {
            error(QStringLiteral("not a count: \"%1\"").arg(parser.value("count")));
            return kUsage;
        }
    }
    o.outName = QStringLiteral("standard output");
    os::FileHandle file = os::kNoFile;
    if (parser.isSet("out")) {
        o.outName = parser.value("out");
        file = os::openOrCreateForAppend(o.outName);
        if (file == os::kNoFile) {
            error(QStringLiteral("cannot open %1: %2").arg(o.outName, os::lastErrorText()));
            return kFailed;
        }
        o.out = file;
        o.lineEnd = missingLineEnd(o.outName);
    }
    // The progress line is redrawn in place: never where the records go.
    o.progress = !o.quiet && os::stderrIsTerminal() && (file != os::kNoFile || !os::stdoutIsTerminal());
    const int result = Logger(o).run();
    if (file != os::kNoFile && !os::closeFile(file) && result == kOk) {
        error(QStringLiteral("cannot write %1: %2").arg(o.outName, os::lastErrorText()));
        return kFailed;
    }
    return result;
}

} // namespace Cli
