// SPDX-License-Identifier: GPL-3.0-or-later
// qv274: the counter from scripts and for long unattended runs. Lists ports, logs display lines
// to CSV in the record format of the programs, prints the statistics of record files and
// presses keys. English; errors on stderr; exit codes in qv274_cli.h.

#include "tools/qv274_cli.h"

#include "link/seriallink.h"
#include "toolkit/version.h"
#include "tools/portdetails.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

const char *const kIntro = "qv274 - the QV-274 frequency counter from the command line\n";

// One section of the help per command: "qv274 help log" and "qv274 log --help" print it alone.
struct CommandHelp
{
    const char *name;
    const char *text;
};

const CommandHelp kCommandHelp[] = {
    {"ports",
     "  qv274 ports [--json]\n"
     "      List the serial ports, in the order of the programs' port chooser, one a line:\n"
     "      the name, then what the system knows of it, tab-separated: description, maker,\n"
     "      USB vendor:product and serial number (\"-\" for what it does not know).\n"
     "      --json prints them as a JSON array of objects, null for what is unknown.\n"},
    {"log",
     "  qv274 log --port PORT [--out FILE.csv] [--duration TIME] [--count N] [--time iso] [--unit] [--idle-timeout TIME] [--quiet]\n"
     "      Record every display line the counter sends, in the programs' record format\n"
     "      (\"n;h:m:s,ms;value\" and CR LF), appended to FILE.csv (standard output without\n"
     "      --out), each record written out as it comes: a run that is cut off keeps every\n"
     "      record it completed, and a record that does not fit on the disk is not kept in\n"
     "      part (exit status 1). Stops after TIME (90s, 15m, 2h, 1h30m, 1d; at most 3650d)\n"
     "      or N records, on Ctrl+C, SIGTERM or SIGHUP, or when the reader of standard\n"
     "      output goes away, as \"| head -3\" does (exit status 0). A run that receives no\n"
     "      display line at all ends with exit status 1. A port that goes away is waited\n"
     "      for and opened again when it comes back; --idle-timeout TIME ends the run\n"
     "      (exit status 1) when no display line has arrived for TIME. When standard error\n"
     "      is a terminal and standard output is not, it shows the record count and the\n"
     "      running figures there.\n"
     "      --time iso writes the time as local date and time with milliseconds and the\n"
     "      offset from UTC (2026-10-25T02:59:59.500+02:00), which stays in order across\n"
     "      midnight and daylight saving changes. --unit adds a fourth field, the unit of\n"
     "      the display line (\"n;time;value;MHz\"), empty when the line holds no reading.\n"
     "      --quiet: no messages on standard error but errors.\n"
     "      -p, -o, -d, -n and -q stand for --port, --out, --duration, --count and --quiet.\n"},
    {"stats",
     "  qv274 stats [--json] [--nominal VALUE] [--ppb] [--taus GRID] [--confidence P] [--remove-drift] FILE.csv...\n"
     "      The figures of record files, per series: count, mean, standard deviation, min,\n"
     "      max, peak-to-peak and drift (per hour and per day, from 10 minutes of readings\n"
     "      or more), also as fractions of the mean (or of the nominal\n"
     "      VALUE in the unit displayed, such as 10, 10,000000 or 1e1) in ppm or ppb;\n"
     "      the reading interval and its gaps; and the Allan deviation table\n"
     "      (non-overlapping, overlapping and modified, as fractions of the same reference)\n"
     "      at tau = 1, 2, 4, ... intervals. A record without a reading, another unit or\n"
     "      (without a unit column) a number of another form, a clock set back, or\n"
     "      numbering that starts again at 0 begins a new series. A step back of a time\n"
     "      without date of up to 2 h is a clock set back, a longer one midnight passing.\n"
     "      A last line without CR LF is skipped; only regular files are read.\n"
     "      A FILE of \"-\" is standard input. A file with no record in it is an error\n"
     "      (exit status 1). --json prints the same as one JSON document.\n"
     "      --taus GRID: the averaging times of the stability table, in reading intervals:\n"
     "      octave (1, 2, 4, ...; the default), decade (1, 2, 5, 10, 20, 50, ...), all (every\n"
     "      one, while the work stays bounded) or a list such as 1,10,100. The table holds\n"
     "      ADEV, OADEV, MDEV, TDEV, HDEV, OHDEV and TOTDEV, each with its equivalent degrees\n"
     "      of freedom and confidence interval, and the noise type identified at each tau.\n"
     "      --confidence P: the intervals' probability (0.683 unless given, e.g. 0.95).\n"
     "      --remove-drift: the deviations of the readings less their straight-line drift.\n"},
    {"keys",
     "  qv274 keys --port PORT [--interval MS] LETTERS\n"
     "      Press the counter's keys, one letter each, MS milliseconds apart (default 100):\n"
     "      M menu, U up, D down, K ok, A up and down, C menu and ok. The port closes MS\n"
     "      (at least 50) milliseconds after the last key, so that it reaches the counter.\n"
     "      -p stands for --port.\n"},
};

const char *const kExitText = "Exit status: 0 done, 1 the port, the device or a file failed, 2 wrong command line.\n";

const CommandHelp *findHelp(const QString &command)
{
    for (const CommandHelp &h : kCommandHelp) {
        if (command == QLatin1String(h.name))
            return &h;
    }
    return nullptr;
}

void printUsage()
{
    std::fputs(kIntro, stdout);
    std::fputs("\nUsage:\n", stdout);
    for (const CommandHelp &h : kCommandHelp) {
        std::fputs(h.text, stdout);
        std::fputs("\n", stdout);
    }
    std::fputs("  qv274 help [COMMAND]    this help, or one command's\n"
               "  qv274 --version         the name and version\n\n",
               stdout);
    std::fputs(kExitText, stdout);
}

void printCommandUsage(const CommandHelp &h)
{
    std::fputs("Usage:\n", stdout);
    std::fputs(h.text, stdout);
    std::fputs("\n", stdout);
    std::fputs(kExitText, stdout);
}

} // namespace

namespace Cli {

bool parse(QCommandLineParser &parser, const QStringList &args, int *status)
{
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption({{"h", "help"}, "help"});
    if (!parser.parse(args)) {
        Cli::error(parser.errorText());
        *status = Cli::kUsage;
        return false;
    }
    if (parser.isSet("help")) {
        // The command stands where the parser expects the program's name.
        if (const CommandHelp *h = findHelp(args.value(0)))
            printCommandUsage(*h);
        else
            printUsage();
        *status = Cli::kOk;
        return false;
    }
    return true;
}

} // namespace Cli

namespace {

constexpr int kLastKeyMs = 50;

QString linkMessage(const LinkError &e)
{
    QString message = QString::fromUtf8(e.what());
    if (!e.detail().isEmpty())
        message += QStringLiteral(" (%1)").arg(e.detail());
    return message;
}

} // namespace

namespace Cli {

void error(const QString &message)
{
    std::fprintf(stderr, "qv274: %s\n", qPrintable(message));
    std::fflush(stderr);
}

std::optional<double> parseDuration(const QString &text)
{
    static const QRegularExpression whole(QStringLiteral("^(?:\\d+(?:\\.\\d+)?[dhms]?)+$"));
    static const QRegularExpression part(QStringLiteral("(\\d+(?:\\.\\d+)?)([dhms]?)"));
    if (!whole.match(text).hasMatch())
        return std::nullopt;
    double seconds = 0;
    auto it = part.globalMatch(text);
    int bare = 0;
    int parts = 0;
    while (it.hasNext()) {
        const auto m = it.next();
        const QString unit = m.captured(2);
        const double n = m.captured(1).toDouble();
        bare += unit.isEmpty();
        ++parts;
        seconds += n * (unit == "d" ? 86400 : unit == "h" ? 3600 : unit == "m" ? 60 : 1);
    }
    if (bare > 0 && parts > 1)
        return std::nullopt; // "1h30" is ambiguous
    if (!(seconds > 0))
        return std::nullopt;
    return seconds;
}

int ports(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addOption({"json", "json"});
    int status = kOk;
    if (!parse(parser, args, &status))
        return status;
    if (!parser.positionalArguments().isEmpty()) {
        error("ports takes no arguments");
        return kUsage;
    }
    const auto names = SerialLink::portNames();
    if (!names.ok()) {
        error(linkMessage(names.error()));
        return kFailed;
    }
    // Sorted as the chooser sorts them.
    QJsonArray list;
    for (const QString &name : *names) {
        if (parser.isSet("json"))
            list.append(PortDetails::json(name));
        else
            std::printf("%s\n", qPrintable(PortDetails::line(name)));
    }
    if (parser.isSet("json"))
        std::fputs(QJsonDocument(list).toJson(QJsonDocument::Indented).constData(), stdout);
    return kOk;
}

int keys(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addOption({{"p", "port"}, "port", "PORT"});
    parser.addOption({"interval", "interval", "MS", "100"});
    int status = kOk;
    if (!parse(parser, args, &status))
        return status;
    const QStringList letters = parser.positionalArguments();
    bool intervalOk = false;
    const int interval = parser.value("interval").toInt(&intervalOk);
    if (!parser.isSet("port") || letters.size() != 1 || !intervalOk || interval < 0) {
        error("usage: qv274 keys --port PORT [--interval MS] LETTERS");
        return kUsage;
    }
    const QByteArray presses = letters.first().toLatin1();
    static const QRegularExpression valid(QStringLiteral("^[MUDKAC]+$"));
    if (!valid.match(letters.first()).hasMatch()) {
        error(QStringLiteral("not a key: \"%1\" (keys are M, U, D, K, A and C)").arg(letters.first()));
        return kUsage;
    }
    SerialLink link;
    link.setPortName(parser.value("port"));
    const auto pressed = [&]() -> Result<void, LinkError> {
        if (auto opened = link.open(); !opened.ok())
            return opened;
        for (qsizetype i = 0; i < presses.size(); ++i) {
            if (i > 0)
                QThread::msleep(ulong(interval));
            if (auto written = link.write(presses.mid(i, 1)); !written.ok())
                return written;
        }
        // Closing discards what the line has not delivered yet: the last key is given time.
        QThread::msleep(ulong(std::max(interval, kLastKeyMs)));
        return link.close();
    }();
    if (!pressed.ok()) {
        error(QStringLiteral("%1: %2").arg(parser.value("port"), linkMessage(pressed.error())));
        return kFailed;
    }
    return kOk;
}

} // namespace Cli

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("qv274");
    const QStringList args = QCoreApplication::arguments();
    const QString command = args.value(1);
    if (command == "--version")
        return Version::print("qv274");
    if (command == "--help" || command == "-h" || (command == "help" && args.size() == 2)) {
        printUsage();
        return Cli::kOk;
    }
    if (command == "help") {
        const CommandHelp *h = findHelp(args.value(2));
        if (!h || args.size() > 3) {
            Cli::error(QStringLiteral("no such command: %1 (qv274 --help lists them)").arg(args.mid(2).join(' ')));
            return Cli::kUsage;
        }
        printCommandUsage(*h);
        return Cli::kOk;
    }
    // The command stands where the parser expects the program's name.
    const QStringList rest = args.mid(1);
    if (command == "ports")
        return Cli::ports(rest);
    if (command == "log")
        return Cli::log(rest);
    if (command == "stats")
        return Cli::stats(rest);
    if (command == "keys")
        return Cli::keys(rest);
    if (command.isEmpty())
        Cli::error("no command (qv274 --help lists them)");
    else
        Cli::error(QStringLiteral("no such command: %1 (qv274 --help lists them)").arg(command));
    return Cli::kUsage;
}
