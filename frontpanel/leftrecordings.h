// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controller/panelcontroller.h"

#include <QString>

class QWidget;

// At start-up, the recordings that a program left behind unsaved (it crashed, was killed or
// its window was closed during a recording) are offered for saving: one box says how many
// readings and when they were taken, then the save dialog asks for the file.
namespace LeftRecordings {

// The box's words.
QString text(const LeftRecording &left);

// Once the window is up, offers what was left behind; nothing when nothing was.
void offerAtStart(PanelController &controller, QWidget *window);

// The question after a cancelled save dialog: save after all, keep it for the next start, or
// discard it. Escape keeps it. Asked through the presenter that serves parent's window; its
// answers are LeftRecordingChoice values.
QString questionText(const LeftRecording &left);
LeftRecordingChoice ask(const LeftRecording &left, QWidget *parent);

// The box: information icon, OK, titled with the application title, through the presenter
// that serves parent's window.
void announce(const LeftRecording &left, QWidget *parent);

} // namespace LeftRecordings
