// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "stats/format.h"
#include "stats/stability.h"
#include "stats/statsmodel.h"

#include <QStringList>

#include <array>
#include <vector>

// The figures and the stability table as text, for every place that shows them: the
// statistics window's labels, its table and the report it copies, and qv274 stats. Each
// number is put into words here once, so the window and the command line cannot give
// different digits for the same readings.

// The figures of a summary: each value in the unit the readings were displayed in (unit is
// " MHz", with its space, or empty), each fraction of the reference with the fraction's unit
// ("+0.5105 ppm"). A dash stands for an undefined figure (the spread of one reading); the
// drifts are empty under kMinDriftSeconds of readings, the mean's offset without a nominal.
struct FiguresText
{
    QString count;
    QString seconds;
    QString mean;
    QString meanOffset;
    QString stddev;
    QString stddevFraction;
    QString min, minFraction;
    QString max, maxFraction;
    QString peakToPeak, peakToPeakFraction;
    QString driftPerHour, driftPerHourFraction;
    QString driftPerDay, driftPerDayFraction;
    // The grid the readings lie on: its interval and what it misses, in seconds.
    QString interval;
    QString gaps;
    QString missing;
    QString longestGap;
};
FiguresText figuresText(const Summary &sum, const ReadingGrid &grid, double scale, const QString &unit,
                        FractionUnit fraction);

// One row of a stability table, its deviations as fractions of the reference (TDEV, times
// tau, in seconds); a dash where a kind has no term.
struct StabilityRowText
{
    QString tau;
    std::array<QString, kDeviationKinds> deviation;
    QString terms;                // of ADEV, OADEV and MDEV: "599/597/596"
    QString noise;                // the noise type's name ("WFM"), a dash where none was found
    QString alpha;                // its exponent, with a true minus sign; empty for none
    bool noiseFromShorterTau = false;
    bool fromBlockAverages = false; // tau then carries kBlockMark before it

    const QString &operator[](Deviation k) const { return deviation[size_t(k)]; }
};
// The mark of a row computed from block averages, and the note that explains it: in English
// for qv274 stats, in Russian for the window.
inline const QString kBlockMark = QStringLiteral("\u2248");
QString blockAveragesNote();
QString blockAveragesNoteRu();
StabilityRowText stabilityRowText(const StabilityRow &row, double reference);

// The statistics window's table: its column titles, and a row's cells, the noise with its
// exponent as the handbooks give both, in brackets where it was taken over from a shorter tau.
QStringList stabilityColumns();
QStringList stabilityCells(const StabilityRowText &row);

// The display's bytes (a unit, a line without a reading) as the window shows them.
using TextDecoder = QString (*)(const QByteArray &);

// Everything the statistics window says about a model's shown readings, with the stability
// table computed for them: its labels, its figure rows, its table, and all of it as the text
// it copies.
struct StatsReport
{
    enum Figure { Count, Mean, MeanOffset, Stddev, Min, Max, PeakToPeak, Drift, DriftPerDay, Interval, Gaps, FigureCount };
    struct FigureRow
    {
        QString name;     // "Среднее"
        QString value;
        QString fraction; // of the reference, or what the value leaves unsaid; may be empty
    };

    QString source;   // where the readings come from: "с момента сброса", "файл PATH", ...
    QString file;     // the file read back and the lines it skipped; empty for the live sources
    QString unit;     // the shown series' unit, empty for none
    // The unit as the window names it beside the nominal and on the strip chart's axis: the
    // unit, or, for records that keep only the number as displayed, that none was recorded.
    // Empty before the first reading.
    QString unitName;
    QString series;   // which series is shown and why it began
    std::array<FigureRow, FigureCount> figures;
    bool nominal = false;               // the fractions are of the user's nominal, not the mean
    std::vector<QStringList> table;     // stabilityCells of each row
    bool blockAverages = false;         // some rows are from block averages (marked)

    QString text() const;
    static QString figureName(Figure figure);
};
StatsReport statsReport(const StatsModel &model, const StabilityTable &table, FractionUnit fraction,
                        TextDecoder decode);
