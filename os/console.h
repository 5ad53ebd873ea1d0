// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QObject;

// What the command line tools need from the console beyond Qt: whether a stream is a
// terminal, and the requests to stop that come as signals (Linux) or console events (Windows).
// Everything that differs between Linux and Windows stays in console.cpp.
namespace os {

// Whether standard error is a terminal that can redraw a line in place (CR, ESC [K).
bool stderrIsTerminal();
bool stdoutIsTerminal();
// From now on, Ctrl+C, SIGTERM and SIGHUP (the terminal closed) call onStop on context's thread
// instead of ending it; writing to a closed pipe fails instead of ending it. False on failure.
bool watchStopRequests(QObject *context, std::function<void()> onStop);

// From now on, requests to end the simulator (SIGINT, SIGTERM, Ctrl+C) and to pull its
// cable (SIGUSR1, Ctrl+Break) only set the flags below; awaitKeys() returns soon after one.
void catchSimulatorSignals();
bool stopRequested();
bool hangUpRequested();
void clearHangUpRequest();

} // namespace os
