// SPDX-License-Identifier: GPL-3.0-or-later
// qv274 stats: the figures and the Allan table of record files, as text or JSON.

#include "tools/qv274_cli.h"

#include "stats/format.h"
#include "stats/recordfile.h"
#include "stats/report.h"

#include <QCommandLineParser>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Gives the machine name of a series start for the JSON "start" key; the empty string after the
// switch is reached only for a value outside the listed reasons.
const char *startName(SeriesStart::Reason r)
{
    switch (r) {
    case SeriesStart::Reason::First: return "first";
    case SeriesStart::Reason::NoReading: return "no-reading";
    case SeriesStart::Reason::UnitChanged: return "unit-changed";
    case SeriesStart::Reason::NewRecording: return "new-recording";
    case SeriesStart::Reason::ClockBack: return "clock-back";
    case SeriesStart::Reason::OtherForm: return "other-form";
    }
    return "";
}

// Builds the suffix printed after "series N": empty for the first series, otherwise a parenthesis
// giving why a new series began; for a clock step the seconds come from secondsBack.
QString startText(const SeriesStart &s)
{
    switch (s.reason) {
    case SeriesStart::Reason::First: return QString();
    case SeriesStart::Reason::NoReading: return QStringLiteral(" (after a record without a reading)");
    case SeriesStart::Reason::UnitChanged: return QStringLiteral(" (the unit changed)");
    case SeriesStart::Reason::NewRecording: return QStringLiteral(" (a new recording)");
    case SeriesStart::Reason::ClockBack:
        return QStringLiteral(" (the clock went back %1 s)").arg(formatSeconds(s.secondsBack));
    case SeriesStart::Reason::OtherForm:
        return QStringLiteral(" (\"%1\" has another form than the numbers before)").arg(QString::fromLatin1(s.line));
    }
    return QString();
}

// Rounds to whole milliseconds and prints the time of day; whole days show as a suffix, e.g. 90000
// s gives 90000000 ms, printed as 01:00:00.000 (+1 d).
QString clockOf(double seconds)
{
    const qint64 ms = qint64(std::llround(seconds * 1000));
    const qint64 day = 86400000;
    QString text = QString::asprintf("%02lld:%02lld:%02lld.%03lld", (ms % day) / 3600000,
                                     (ms % 3600000) / 60000, (ms % 60000) / 1000, ms % 1000);
    if (ms >= day)
        text += QStringLiteral(" (+%1 d)").arg(ms / day);
    return text;
}

// A fraction of the reference as JSON: the plain number, null for none.
QJsonValue json(double v) { return std::isfinite(v) ? QJsonValue(v) : QJsonValue(); }
// An empty optional and a NaN or infinite value both become JSON null.
QJsonValue json(const std::optional<double> &v) { return v ? json(*v) : QJsonValue(); }

// Holds the options of one stats run, shared by every series of every file.
struct Settings
{
    std::optional<double> nominal;
    FractionUnit fraction = FractionUnit::Ppm;
    StabilityOptions stability;
};

// The nominal is given in the unit the readings were displayed in, as in the window.
Summary summaryOf(const Series &s, const Settings &set)
{
    std::optional<double> nominal;
    // Converts the nominal from the displayed unit into the stored values, e.g. 10 with a scale of
    // 1e6 becomes 1e7; with no nominal, the summary takes the mean as reference.
    if (set.nominal)
        nominal = *set.nominal * s.unit().scale;
    return *s.summary(nominal);
}

QString unitOf(const Series &s)
{
    // The leading space lets the result follow a number directly; a unit with no text gives
    // nothing at all.
    return s.unit().text.isEmpty() ? QString() : " " + QString::fromLatin1(s.unit().text);
}

void printSeries(QTextStream &out, const Series &s, int number, const Settings &set)
{
    // Each series gets its own summary, Allan table and formatted figures, computed once and
    // shared by every line below.
    const Summary sum = summaryOf(s, set);
    const double scale = s.unit().scale;
    const QString unit = unitOf(s);
    const StabilityTable t = s.stability(set.stability);
    const FiguresText f = figuresText(sum, t.grid, scale, unit, set.fraction);
    // The reference is divided back by the scale, so the nominal is shown in the unit the user
    // typed it in.
    const QString ref = sum.nominal ? QStringLiteral("nominal %1%2").arg(formatValue(sum.reference / scale), unit)
                                    : QStringLiteral("the mean");
    out << "series " << number << startText(s.start()) << ": " << f.count << " readings from "
        << clockOf(s.running().firstTime()) << " over " << f.seconds << " s\n";
    // Pads the name to 12 and the value to 20 characters; resetting the width to 0 leaves the
    // fraction column and the line end unpadded.
    const auto row = [&](const char *name, const QString &value, const QString &fraction) {
        out << "  " << qSetFieldWidth(12) << Qt::left << name << qSetFieldWidth(20) << value
            << qSetFieldWidth(0) << fraction << "\n";
    };
    // The offset column is filled only when the summary has a mean offset; otherwise it stays
    // blank.
    row("mean", f.mean, sum.meanOffset ? f.meanOffset + " from the nominal" : QString());
    row("std dev", f.stddev, QStringLiteral("%1 of %2").arg(f.stddevFraction, ref));
    row("min", f.min, f.minFraction);
    row("max", f.max, f.maxFraction);
    row("peak-peak", f.peakToPeak, f.peakToPeakFraction);
    // Under ten minutes of readings no drift is extrapolated: a dash.
    if (sum.driftPerHour) {
        row("drift", f.driftPerHour + " /h", f.driftPerHourFraction + "/h");
        // An empty name keeps the per-day figure under the per-hour one in the same columns.
        row("", f.driftPerDay + " /d", f.driftPerDayFraction + "/d");
    } else {
        row("drift", QStringLiteral("\u2014"), QStringLiteral("(under %1 s of readings)").arg(kMinDriftSeconds));
    }
    out << "  interval    " << f.interval << " s; " << f.gaps << " gaps, " << f.missing << " readings missing";
    // The longest gap is named only when the grid found at least one gap.
    if (t.grid.gaps)
        out << ", the longest " << f.longestGap << " s";
    out << "\n";
    // Without table rows the series ends after the interval line.
    if (t.rows.empty())
        return;
    // The window's columns first, the further kinds after; TDEV, a fraction of the reference
    // times tau, is in seconds.
    out << "  Allan deviation, fraction of " << ref << ":\n";
    // The header widths must match the row loop below: 12 for tau and the three window kinds, 16
    // for the terms, and 12 for the four further kinds.
    out << "  " << qSetFieldWidth(12) << "tau s" << "ADEV" << "OADEV" << "MDEV" << qSetFieldWidth(16)
        << "terms A/O/M" << qSetFieldWidth(12) << "TDEV s" << "HDEV" << "OHDEV" << "TOTDEV"
        << qSetFieldWidth(0) << "noise\n";
    for (const StabilityRow &r : t.rows) {
        // The row text is made relative to the same reference as the figures, nominal or mean.
        const StabilityRowText p = stabilityRowText(r, sum.reference);
        out << "  " << qSetFieldWidth(12) << p.tau;
        for (const Deviation kind : {Deviation::Adev, Deviation::Oadev, Deviation::Mdev})
            out << p[kind];
        out << qSetFieldWidth(16) << p.terms << qSetFieldWidth(12);
        for (const Deviation kind : {Deviation::Tdev, Deviation::Hdev, Deviation::Ohdev, Deviation::Totdev})
            out << p[kind];
        out << qSetFieldWidth(0) << p.noise << "\n";
    }
    // The note on block averages is printed once if any row used them.
    if (std::any_of(t.rows.begin(), t.rows.end(), [](const StabilityRow &r) { return r.fromBlockAverages; }))
        out << "  " << blockAveragesNote() << "\n";
    // cappedAt counts steps of tau0, so a cap of 1000 at a tau0 of 0.5 s prints 500 s.
    if (t.cappedAt)
        out << "  every tau up to " << formatSeconds(double(t.cappedAt) * t.grid.tau0)
            << " s, octaves beyond (the work for every one would be too long)\n";
}

// Values in the unit they were displayed in, named by "unit" (null: the file keeps none).
QJsonObject seriesJson(const Series &s, const Settings &set)
{
    // Uses the same summary and table as the text output, so both forms give the same numbers.
    const Summary sum = summaryOf(s, set);
    const StabilityTable t = s.stability(set.stability);
    const double scale = s.unit().scale;
    // Absolute values are divided by the scale into the displayed unit; a non-finite result
    // becomes null.
    const auto shown = [scale](double v) { return json(v / scale); };
    QJsonObject o;
    o["start"] = startName(s.start().reason);
    // The step size is written only for a clock that went back; other starts carry no extra key.
    if (s.start().reason == SeriesStart::Reason::ClockBack)
        o["secondsBack"] = s.start().secondsBack;
    o["unit"] = s.unit().text.isEmpty() ? QJsonValue() : QJsonValue(QString::fromLatin1(s.unit().text));
    o["readings"] = sum.count;
    o["firstTime"] = s.running().firstTime();
    o["seconds"] = sum.seconds;
    o["mean"] = shown(sum.mean);
    o["stddev"] = shown(sum.stddev);
    o["min"] = shown(sum.min);
    o["max"] = shown(sum.max);
    o["peakToPeak"] = shown(sum.peakToPeak);
    // Drift is null when the summary gives none, as the dash in the text output.
    o["driftPerHour"] = sum.driftPerHour ? shown(*sum.driftPerHour) : QJsonValue();
    o["driftPerDay"] = sum.driftPerDay ? shown(*sum.driftPerDay) : QJsonValue();
    o["reference"] = shown(sum.reference);
    o["referenceIsNominal"] = sum.nominal;
    // Fractions are not divided by the scale; they are ratios to the reference.
    o["fractional"] = QJsonObject{{"meanOffset", json(sum.meanOffset)},
                                  {"stddev", json(sum.fractionalStddev)},
                                  {"min", json(sum.fractionalMin)},
                                  {"max", json(sum.fractionalMax)},
                                  {"peakToPeak", json(sum.fractionalPeakToPeak)},
                                  {"driftPerHour", json(sum.fractionalDriftPerHour)},
                                  {"driftPerDay", json(sum.fractionalDriftPerDay)}};
    o["tau0"] = t.grid.tau0;
    o["gaps"] = t.grid.gaps;
    o["missing"] = t.grid.missing;
    o["longestGap"] = t.grid.longestGap;
    o["confidence"] = set.stability.confidence;
    o["driftRemoved"] = set.stability.removeDrift;
    // The cap is given in seconds, not in steps of tau0; null means no cap.
    o["tauCappedAt"] = t.cappedAt ? QJsonValue(double(t.cappedAt) * t.grid.tau0) : QJsonValue();
    QJsonArray allan;
    for (const StabilityRow &row : t.rows) {
        // Each row is turned into fractions of the reference before its numbers are written.
        const StabilityRow p = fractionOf(row, sum.reference);
        QJsonObject r{{"m", p.m}, {"tau", p.tau}};
        // Every deviation kind gets five keys under its own name: the value, plus Terms, Edf, Low
        // and High.
        for (const Deviation kind : kDeviations) {
            const QString k = QString::fromLatin1(deviationKey(kind));
            const DeviationEstimate &e = p[kind];
            r[k] = json(e.value);
            r[k + "Terms"] = e.terms;
            r[k + "Edf"] = json(e.edf);
            r[k + "Low"] = json(e.low);
            r[k + "High"] = json(e.high);
        }
        r["alpha"] = p.noise ? QJsonValue(p.noise->alpha) : QJsonValue();
        r["noise"] = p.noise ? QJsonValue(QString::fromLatin1(noiseName(p.noise->alpha))) : QJsonValue();
        // The method is null without a noise estimate, "shorter tau" when the estimate was carried
        // over from a shorter tau, and otherwise names the estimator.
        r["noiseMethod"] = !p.noise ? QJsonValue()
                           : p.noiseFromShorterTau ? QJsonValue("shorter tau")
                           : QJsonValue(p.noise->method == NoiseType::Method::Lag1 ? "lag1" : "b1");
        r["fromBlockAverages"] = p.fromBlockAverages;
        allan.append(r);
    }
    o["allan"] = allan;
    return o;
}

} // namespace

namespace Cli {

// Runs the stats command over each file named and returns kOk, kUsage, or kFailed when any file
// could not be read or held no records.
int stats(const QStringList &args)
{
    QCommandLineParser parser;
    parser.addOption({"json", "json"});
    parser.addOption({"ppb", "ppb"});
    parser.addOption({"nominal", "nominal", "VALUE"});
    parser.addOption({"taus", "taus", "GRID"});
    parser.addOption({"confidence", "confidence", "P"});
    parser.addOption({"remove-drift", "remove-drift"});
    int status = kOk;
    // parse may end the command itself, with the status it has set.
    if (!parse(parser, args, &status))
        return status;
    const QStringList files = parser.positionalArguments();
    // Every option is checked before any file is read, so a bad option fails with kUsage and no
    // output.
    Settings set;
    if (parser.isSet("nominal")) {
        set.nominal = parseNominal(parser.value("nominal"));
        if (!set.nominal) {
            error(QStringLiteral("not a nominal value: \"%1\" (a decimal number above 0 in the unit "
                                 "displayed, such as 10, 10,000000 or 1e1)").arg(parser.value("nominal")));
            return kUsage;
        }
    }
    if (parser.isSet("taus")) {
        const auto taus = parseTauChoice(parser.value("taus"));
        if (!taus.ok()) {
            error(taus.error());
            return kUsage;
        }
        set.stability.taus = *taus;
    }
    if (parser.isSet("confidence")) {
        bool ok = false;
        const double p = parser.value("confidence").toDouble(&ok);
        // The negated range test also rejects NaN, which fails both comparisons.
        if (!ok || !(p > 0 && p < 1)) {
            error(QStringLiteral("not a confidence: \"%1\" (a probability between 0 and 1, such as "
                                 "0.683 or 0.95)").arg(parser.value("confidence")));
            return kUsage;
        }
        set.stability.confidence = p;
    }
    set.stability.removeDrift = parser.isSet("remove-drift");
    if (parser.isSet("ppb"))
        set.fraction = FractionUnit::Ppb;
    // Options are checked before the file list, so an option error is reported even when no file
    // is given.
    if (files.isEmpty()) {
        error("usage: qv274 stats [--json] [--nominal VALUE] [--ppb] [--taus GRID] [--confidence P] [--remove-drift] FILE.csv...");
        return kUsage;
    }

    QTextStream out(stdout);
    QJsonArray documents;
    // A failing file sets kFailed but does not stop the loop; the remaining files are still read.
    for (const QString &path : files) {
        // "-" is standard input, as for the shell's own tools.
        const bool standardInput = path == QLatin1String("-");
        const QString name = standardInput ? QStringLiteral("standard input") : path;
        // The lambda runs at once, giving one result type for a path and for standard input.
        const auto file = [&]() -> Result<RecordReader, RecordReadError> {
            if (!standardInput)
                return readRecordFile(path);
            QFile in;
            // Opens file descriptor 0 for reading.
            if (!in.open(0, QIODevice::ReadOnly))
                return fail(RecordReadError{in.errorString()});
            return readRecordFile(in);
        }();
        if (!file.ok()) {
            error(QStringLiteral("cannot read %1: %2").arg(name, file.error().message));
            status = kFailed;
            continue;
        }
        const RecordReader &r = *file;
        // No figures to give: a script must not take the file for an empty recording.
        if (r.records() == 0) {
            error(QStringLiteral("%1: no records").arg(name));
            status = kFailed;
            continue;
        }
        // For JSON each file is collected into one array, written only after the last file.
        if (parser.isSet("json")) {
            QJsonArray series;
            for (const Series &s : r.splitter().series())
                series.append(seriesJson(s, set));
            // The "file" key keeps the path as given, so standard input appears as "-", not as the
            // text name.
            documents.append(QJsonObject{{"file", path},
                                         {"records", r.records()},
                                         {"badLines", r.badLines()},
                                         {"unfinishedLines", r.unfinishedLines()},
                                         {"series", series}});
            continue;
        }
        out << name << ": " << r.records() << " records in " << r.splitter().series().size() << " series";
        if (r.badLines())
            out << ", " << r.badLines() << " lines that are no records";
        if (r.unfinishedLines())
            out << ", the last line unfinished (no line end): skipped";
        out << "\n";
        int number = 0;
        for (const Series &s : r.splitter().series())
            printSeries(out, s, ++number, set);
        // Each file's text is flushed before the next file is read.
        out.flush();
    }
    // The array is written even when every file failed, then holding no entries.
    if (parser.isSet("json"))
        out << QJsonDocument(documents).toJson(QJsonDocument::Indented);
    return status;
}

} // namespace Cli
