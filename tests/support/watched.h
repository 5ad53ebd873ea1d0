#pragma once

// Window test support: process control watched instead of carried out, and the error
// boxes captured.

#include "errorbox.h"

#include <QStringList>

template <typename Window> class Watched : public Window
{
public:
    using Window::Window;
    int restarts = 0;
    int exits = 0;

protected:
    void restartProgram() override { ++restarts; }
    void exitNow() override { ++exits; }
};

// Error boxes captured from before a window exists (its creation may show one).
struct BoxCapture
{
    QStringList boxes;
    BoxCapture() { ErrorBox::setSink([this](const QString &t) { boxes << t; }); }
    ~BoxCapture() { ErrorBox::setSink({}); }
    BoxCapture(const BoxCapture &) = delete;
    BoxCapture &operator=(const BoxCapture &) = delete;
};
