// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "stats/recordfile.h"
#include "stats/series.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// What the statistics window shows, without the window: the readings of one source split into
// series, the series shown, its figures against the user's nominal value, and its Allan table.
class StatsModel
{
public:
    enum class Source {
        SinceReset, // display lines as they come, from the last reset on
        Recording,  // the records of the current (or the last) recording
        File,       // a record file read back
    };

    Source source() const { return m_source; }

    // Since the reset: display lines, at times in seconds. A text that ends in CR is a line
    // whose LF is still to come; it is taken when it comes complete.
    void startLive();
    void addLine(double time, const QByteArray &line);

    // The current recording, from the record file's bytes as the recording builds them: each
    // call reads the complete records past those read before. Bytes that do not continue them
    // are a new recording, read from its start; no bytes (a recording ended and saved) leave
    // the last one shown.
    void startRecording();
    void followRecords(const QByteArray &contents);

    // A record file; why it cannot be read, if it cannot (the shown readings stay then).
    // Another file may hold another oscillator or unit: the nominal given for the readings
    // shown before is cleared.
    Result<void, RecordReadError> openFile(const QString &path);
    const RecordReader &records() const { return *m_records; }
    QString fileName() const { return m_fileName; }

    const SeriesSplitter &splitter() const;
    qint64 seriesCount() const { return qint64(splitter().series().size()); }
    // A file may hold several series; the live sources show their current one.
    void showSeries(qint64 index);
    qint64 shownIndex() const;
    const Series *shown() const;
    // Changes whenever the shown readings or the series shown change.
    quint64 revision() const { return m_revision; }
    // Changes when the readings start afresh (a reset, another source, a new recording).
    quint64 generation() const { return m_generation; }

    // The user's nominal value, in the shown series' displayed unit; none: the mean is the
    // reference.
    void setNominal(std::optional<double> displayed) { m_nominal = displayed; }
    std::optional<double> nominal() const { return m_nominal; }
    std::optional<Summary> summary() const;

private:
    void begin(Source source);
    void changed() { ++m_revision; }

    Source m_source = Source::SinceReset;
    SeriesSplitter m_live{1};          // since the reset: the current series only
    std::unique_ptr<RecordReader> m_records = std::make_unique<RecordReader>(); // recording, file
    qsizetype m_recordBytes = 0;   // bytes of the recording read so far
    QByteArray m_firstRecord;      // its first line, to tell a new recording from more of it
    QString m_fileName;
    std::optional<qint64> m_shownIndex; // a file's series chosen by the user
    std::optional<double> m_nominal;
    quint64 m_revision = 0;
    quint64 m_generation = 0;
};

// When to refresh a view whose refresh costs time: as often as every minimum interval, but
// never spending more than the budget's share of the time on it. A refresh that took 5 ms with
// a budget of 0.5 % waits a second; one that took 50 ms waits ten.
class RefreshPacer
{
public:
    RefreshPacer(qint64 minIntervalMs, double budget) : m_minMs(minIntervalMs), m_budget(budget) {}
    // The wait before the next refresh, after one that cost costNs.
    qint64 nextIntervalMs(qint64 costNs) const;

private:
    qint64 m_minMs;
    double m_budget;
};
