// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <qcustomplot.h>

// Ticks for a logarithmic axis that always name their own value: every decade in the range
// is a labelled tick; a range narrower than two decades gets 1, 2, 5 (or every digit) times
// its power of ten, and anything narrower still plain steps, each label with as many digits
// as it takes to tell it from its neighbours. The digits between are unlabelled minor ticks.
class LogTicker : public QCPAxisTicker
{
protected:
    QVector<double> createTickVector(double tickStep, const QCPRange &range) override;
    QVector<double> createSubTickVector(int subTickCount, const QVector<double> &ticks) override;
    QVector<QString> createLabelVector(const QVector<double> &ticks, const QLocale &locale, QChar formatChar,
                                       int precision) override;
};

// As many major ticks on axis as leave each label room: about three label heights (or, along
// x, two label widths, labelExtent being one) apart, at any scale of the screen.
void fitTickCount(QCPAxis *axis, int labelExtent);
