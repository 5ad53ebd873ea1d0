// SPDX-License-Identifier: GPL-3.0-or-later
// qv274-test-recorder: a program that records, for the tests that kill one. It opens the port
// named by its first argument, keeps its journal in the folder named by its second, starts a
// recording and prints, after each receive event that added records, the record file it would
// write if the recording ended now, as "RECORDS <count> <bytes as hex>".

#include "controller/panelcontroller.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: qv274-test-recorder PORT JOURNAL-FOLDER\n");
        return 2;
    }
    PanelController controller;
    controller.setJournalFolder(args[2]);
    QObject::connect(&controller, &PanelController::failed, &app, [](const Failure &f) {
        std::fprintf(stderr, "FAILED %d %s\n", int(f.kind), qPrintable(f.detail));
    });
    QObject::connect(&controller, &PanelController::recordCountChanged, &app, [&controller] {
        const RecordLog &records = controller.records();
        std::printf("RECORDS %d %s\n", records.count(), records.fileContents().toHex().constData());
        std::fflush(stdout);
    });
    controller.start();
    controller.openPort(args[1]);
    if (!controller.state().portOpen)
        return 1;
    controller.setRecording(true);
    std::printf("RECORDING %s\n", qPrintable(controller.journalPath()));
    std::fflush(stdout);
    return app.exec();
}
