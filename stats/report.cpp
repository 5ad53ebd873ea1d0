// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/report.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

const char *const kFigureNames[StatsReport::FigureCount] = {
    "Отсчётов", "Среднее",      "Отклонение от номинала", "СКО",      "Минимум",  "Максимум",
    "Размах",   "Дрейф за час", "Дрейф за сутки",         "Интервал", "Пропуски",
};

const char *const kColumns[] = {"τ, с", "ADEV", "OADEV", "MDEV", "Членов A/O/M", "Шум"};

QString sourceText(const StatsModel &model)
{
    switch (model.source()) {
    case StatsModel::Source::SinceReset: return QStringLiteral("с момента сброса");
    case StatsModel::Source::Recording: return QStringLiteral("текущая запись");
    case StatsModel::Source::File: return "файл " + QDir::toNativeSeparators(model.fileName());
    }
    return QString();
}

QString fileText(const StatsModel &model)
{
    if (model.source() != StatsModel::Source::File)
        return QString();
    QString text = "Файл: " + QFileInfo(model.fileName()).fileName();
    const RecordReader &r = model.records();
    if (const qint64 skipped = r.badLines() + r.unfinishedLines()) {
        text += QStringLiteral("; пропущено строк: %1").arg(skipped);
        if (r.unfinishedLines())
            text += " (последняя не дописана)";
    }
    return text;
}

QString seriesText(const StatsModel &model, TextDecoder decode)
{
    const Series *s = model.shown();
    if (!s)
        return QStringLiteral("Отсчётов пока нет.");
    QString why;
    switch (s->start().reason) {
    case SeriesStart::Reason::First: break;
    case SeriesStart::Reason::NoReading:
        why = QStringLiteral(", начата после строки без отсчёта «%1»").arg(decode(s->start().line).trimmed());
        break;
    case SeriesStart::Reason::UnitChanged:
        why = QStringLiteral(", начата при смене единицы: %1 → %2").arg(decode(s->start().previousUnit), decode(s->unit().text));
        break;
    case SeriesStart::Reason::NewRecording: why = QStringLiteral(", начата новой записью"); break;
    case SeriesStart::Reason::ClockBack:
        why = QStringLiteral(", начата после перевода часов назад на %1 с").arg(formatSeconds(s->start().secondsBack));
        break;
    case SeriesStart::Reason::OtherForm:
        why = QStringLiteral(", начата числом другого вида «%1»").arg(decode(s->start().line));
        break;
    }
    const qint64 number = model.source() == StatsModel::Source::SinceReset ? model.splitter().begun()
                                                                            : model.shownIndex() + 1;
    return QStringLiteral("Серия %1%2.").arg(number).arg(why);
}

// The window's figure rows: the shared figures with the window's words around them.
void fillFigures(StatsReport &report, const std::optional<Summary> &sum, const ReadingGrid &grid, double scale,
                 FractionUnit fraction)
{
    using F = StatsReport;
    for (int i = 0; i < F::FigureCount; ++i)
        report.figures[size_t(i)].name = F::figureName(F::Figure(i));
    const auto set = [&report](F::Figure i, const QString &value, const QString &fraction = {}) {
        report.figures[size_t(i)].value = value;
        report.figures[size_t(i)].fraction = fraction;
    };
    if (!sum) {
        set(F::Count, QStringLiteral("0"));
        return;
    }
    const FiguresText t = figuresText(*sum, grid, scale, report.unit.isEmpty() ? QString() : " " + report.unit, fraction);
    const QString ref = sum->nominal ? QStringLiteral("номинала") : QStringLiteral("среднего");
    set(F::Count, t.count, QStringLiteral("за %1 с").arg(t.seconds));
    set(F::Mean, t.mean);
    set(F::MeanOffset, sum->meanOffset ? t.meanOffset : QStringLiteral("номинал не задан"));
    set(F::Stddev, t.stddev, QStringLiteral("%1 от %2").arg(t.stddevFraction, ref));
    set(F::Min, t.min, t.minFraction);
    set(F::Max, t.max, t.maxFraction);
    set(F::PeakToPeak, t.peakToPeak, t.peakToPeakFraction);
    // Under ten minutes of readings no drift is extrapolated to an hour or a day.
    if (sum->driftPerHour) {
        set(F::Drift, t.driftPerHour, t.driftPerHourFraction);
        set(F::DriftPerDay, t.driftPerDay, t.driftPerDayFraction);
    } else {
        set(F::Drift, QStringLiteral("\u2014"), QStringLiteral("меньше %1 мин отсчётов").arg(kMinDriftSeconds / 60));
        set(F::DriftPerDay, QStringLiteral("\u2014"));
    }
    set(F::Interval, t.interval + " с");
    set(F::Gaps, t.gaps,
        grid.gaps ? QStringLiteral("недостаёт %1 отсч., наибольший пропуск %2 с").arg(t.missing, t.longestGap) : QString());
}

} // namespace

FiguresText figuresText(const Summary &sum, const ReadingGrid &grid, double scale, const QString &unit,
                        FractionUnit fraction)
{
    const QString f = " " + QString::fromLatin1(fractionUnitName(fraction));
    FiguresText t;
    t.count = QString::number(sum.count);
    t.seconds = formatSeconds(sum.seconds);
    t.mean = formatValue(sum.mean / scale) + unit;
    if (sum.meanOffset)
        t.meanOffset = formatOffset(*sum.meanOffset, fraction) + f;
    // An undefined spread (one reading) is a dash without a unit.
    t.stddev = std::isnan(sum.stddev) ? formatSpread(sum.stddev) : formatSpread(sum.stddev / scale) + unit;
    t.stddevFraction = formatFraction(sum.fractionalStddev, fraction) + f;
    t.min = formatValue(sum.min / scale) + unit;
    t.minFraction = formatOffset(sum.fractionalMin, fraction) + f;
    t.max = formatValue(sum.max / scale) + unit;
    t.maxFraction = formatOffset(sum.fractionalMax, fraction) + f;
    t.peakToPeak = formatSpread(sum.peakToPeak / scale) + unit;
    t.peakToPeakFraction = formatFraction(sum.fractionalPeakToPeak, fraction) + f;
    if (sum.driftPerHour) {
        t.driftPerHour = formatSpread(*sum.driftPerHour / scale) + unit;
        t.driftPerHourFraction = formatOffset(*sum.fractionalDriftPerHour, fraction) + f;
        t.driftPerDay = formatSpread(*sum.driftPerDay / scale) + unit;
        t.driftPerDayFraction = formatOffset(*sum.fractionalDriftPerDay, fraction) + f;
    }
    t.interval = formatSeconds(grid.tau0);
    t.gaps = QString::number(grid.gaps);
    t.missing = QString::number(grid.missing);
    t.longestGap = formatSeconds(grid.longestGap);
    return t;
}

StabilityRowText stabilityRowText(const StabilityRow &row, double reference)
{
    const StabilityRow p = fractionOf(row, reference);
    StabilityRowText t;
    t.tau = formatSeconds(p.tau);
    for (const Deviation kind : kDeviations)
        t.deviation[size_t(kind)] = formatSpread(p[kind].value);
    t.terms = QStringLiteral("%1/%2/%3").arg(p[Deviation::Adev].terms).arg(p[Deviation::Oadev].terms).arg(p[Deviation::Mdev].terms);
    t.noise = p.noise ? QString::fromLatin1(noiseName(p.noise->alpha)) : QStringLiteral("\u2014");
    if (p.noise)
        t.alpha = p.noise->alpha < 0 ? QStringLiteral("\u2212%1").arg(-p.noise->alpha) : QString::number(p.noise->alpha);
    t.noiseFromShorterTau = p.noise && p.noiseFromShorterTau;
    t.fromBlockAverages = p.fromBlockAverages;
    if (t.fromBlockAverages)
        t.tau = kBlockMark + t.tau;
    return t;
}

QString blockAveragesNote()
{
    return QStringLiteral("%1 from averages of %2 readings (tau beyond %3 readings)")
        .arg(kBlockMark).arg(kBlockReadings).arg(StabilityOptions{}.exactUpTo);
}

QString blockAveragesNoteRu()
{
    return QStringLiteral("%1 по средним из %2 отсчётов (τ больше %3 отсчётов)")
        .arg(kBlockMark).arg(kBlockReadings).arg(StabilityOptions{}.exactUpTo);
}

QStringList stabilityColumns()
{
    QStringList columns;
    for (const char *c : kColumns)
        columns << QString::fromUtf8(c);
    return columns;
}

QStringList stabilityCells(const StabilityRowText &row)
{
    QString noise = row.alpha.isEmpty() ? row.noise : QStringLiteral("%1, α = %2").arg(row.noise, row.alpha);
    if (row.noiseFromShorterTau)
        noise = "(" + noise + ")";
    return {row.tau, row[Deviation::Adev], row[Deviation::Oadev], row[Deviation::Mdev], row.terms, noise};
}

StatsReport statsReport(const StatsModel &model, const StabilityTable &table, FractionUnit fraction,
                        TextDecoder decode)
{
    StatsReport report;
    const Series *s = model.shown();
    const std::optional<Summary> sum = model.summary();
    report.source = sourceText(model);
    report.file = fileText(model);
    report.unit = s ? decode(s->unit().text) : QString();
    // A record file without a unit column (panel's, and so the current recording) keeps the
    // numbers alone: "10,000000" may be MHz or kHz, and no unit is made up for it.
    if (s)
        report.unitName = report.unit.isEmpty() ? QStringLiteral("единица не записана") : report.unit;
    report.series = seriesText(model, decode);
    fillFigures(report, sum, table.grid, s ? s->unit().scale : 1, fraction);
    report.nominal = sum && sum->nominal;
    const double reference = sum ? sum->reference : 0;
    report.table.reserve(table.rows.size());
    for (const StabilityRow &row : table.rows) {
        report.table.push_back(stabilityCells(stabilityRowText(row, reference)));
        report.blockAverages = report.blockAverages || row.fromBlockAverages;
    }
    return report;
}

QString StatsReport::figureName(Figure figure)
{
    return QString::fromUtf8(kFigureNames[figure]);
}

QString StatsReport::text() const
{
    QString text = QStringLiteral("Статистика: %1\n%2\n").arg(source, series);
    for (const FigureRow &f : figures) {
        text += f.name + "\t" + f.value;
        if (!f.fraction.isEmpty())
            text += "\t" + f.fraction;
        text += "\n";
    }
    if (table.empty())
        return text;
    text += QStringLiteral("\nДевиация Аллана в долях %1\n").arg(nominal ? "номинала" : "среднего");
    text += stabilityColumns().join('\t') + "\n";
    for (const QStringList &row : table)
        text += row.join('\t') + "\n";
    if (blockAverages)
        text += blockAveragesNoteRu() + "\n";
    return text;
}
