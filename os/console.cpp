// SPDX-License-Identifier: GPL-3.0-or-later
#include "os/console.h"
#include "os/native.h"

#include <QMetaObject>
#include <QObject>

#ifdef Q_OS_WIN

#include <io.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace os {

namespace {

// The console calls its handler on a thread of its own: the stop is handed to the context's
// thread, and forgotten once the context is gone.
std::mutex g_stopMutex;
QObject *g_stopContext = nullptr;
std::function<void()> g_onStop;

BOOL WINAPI onConsoleStop(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    const std::lock_guard lock(g_stopMutex);
    if (g_stopContext)
        QMetaObject::invokeMethod(g_stopContext, g_onStop, Qt::QueuedConnection);
    // A closed console window ends the process as soon as this returns: what was written is
    // with the system by then, only the last sync is missed.
    return TRUE;
}

std::atomic<bool> g_simStop{false};
std::atomic<bool> g_simHangUp{false};

BOOL WINAPI onSimulatorConsoleEvent(DWORD event)
{
    if (event == CTRL_BREAK_EVENT) { // the second key a console has, as SIGUSR1 is on Linux
        g_simHangUp = true;
        return TRUE;
    }
    if (event == CTRL_C_EVENT || event == CTRL_CLOSE_EVENT) {
        g_simStop = true;
        return TRUE;
    }
    return FALSE;
}

} // namespace

bool stderrIsTerminal()
{
    if (!_isatty(_fileno(stderr)))
        return false;
    // A console understands the escape sequences only when asked to.
    const HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    return GetConsoleMode(h, &mode) && SetConsoleMode(h, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

bool stdoutIsTerminal() { return _isatty(_fileno(stdout)) != 0; }

bool watchStopRequests(QObject *context, std::function<void()> onStop)
{
    {
        const std::lock_guard lock(g_stopMutex);
        g_stopContext = context;
        g_onStop = std::move(onStop);
    }
    QObject::connect(context, &QObject::destroyed, [] {
        const std::lock_guard lock(g_stopMutex);
        g_stopContext = nullptr;
    });
    // A closed pipe makes WriteFile fail: there is no signal to turn off.
    return SetConsoleCtrlHandler(onConsoleStop, TRUE) != FALSE;
}

void catchSimulatorSignals() { SetConsoleCtrlHandler(onSimulatorConsoleEvent, TRUE); }

bool stopRequested() { return g_simStop; }

bool hangUpRequested() { return g_simHangUp; }

void clearHangUpRequest() { g_simHangUp = false; }

} // namespace os

#else // POSIX

#include <csignal>

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

namespace os {

namespace {

int g_signalPipe[2] = {-1, -1};

void onStopSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

volatile std::sig_atomic_t g_simStop = 0;
volatile std::sig_atomic_t g_simHangUp = 0;

void onSimulatorStop(int) { g_simStop = 1; }
void onSimulatorHangUp(int) { g_simHangUp = 1; }

} // namespace

bool stderrIsTerminal() { return ::isatty(STDERR_FILENO); }

bool stdoutIsTerminal() { return ::isatty(STDOUT_FILENO); }

bool watchStopRequests(QObject *context, std::function<void()> onStop)
{
    // A signal handler may only write to a pipe; the event loop reads it.
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    auto *stopSignals = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(stopSignals, &QSocketNotifier::activated, context, std::move(onStop));
    struct sigaction sa{};
    sa.sa_handler = onStopSignal;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr); // the terminal or the ssh session closed
    std::signal(SIGPIPE, SIG_IGN); // a closed pipe is a write error, reported as such
    return true;
}

void catchSimulatorSignals()
{
    struct sigaction sa{};
    sa.sa_handler = onSimulatorStop; // no SA_RESTART: poll() must wake up
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    struct sigaction hup{};
    hup.sa_handler = onSimulatorHangUp;
    ::sigaction(SIGUSR1, &hup, nullptr);
}

bool stopRequested() { return g_simStop != 0; }

bool hangUpRequested() { return g_simHangUp != 0; }

void clearHangUpRequest() { g_simHangUp = 0; }

} // namespace os

#endif
