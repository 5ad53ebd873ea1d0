// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The command line (tools/qv274) run to its end by a test: its exit code and what it wrote.

#include <QByteArray>
#include <QProcess>
#include <QStringList>

struct Run
{
    int code = -1; // -1: it did not finish in time, or crashed
    QByteArray out;
    QByteArray err;
};

inline Run run(const QStringList &args, int timeoutMs = 10000)
{
    QProcess p;
    p.start(QV274_CLI, args);
    Run r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}
