// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Window test support: process control watched instead of carried out, and the error
// boxes captured.

#include "controller/panelcontroller.h"
#include "frontpanel/frontpanel.h"
#include "toolkit/boxpresenter.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// The user's data folder of a window test is a folder of its own, gone when the test ends:
// a recording a test leaves behind (its window closed mid-recording) is never offered to
// the user, nor to the next run of the test.
inline const QTemporaryDir &testDataHome()
{
    static const QTemporaryDir home;
    return home;
}
inline const bool kTestDataHomeSet = qputenv("XDG_DATA_HOME", testDataHome().path().toLocal8Bit());
// The same for what a program remembers between runs (the last port, the dialogs' folders).
inline const bool kTestStateHomeSet = qputenv("XDG_STATE_HOME", (testDataHome().path() + "/state").toLocal8Bit());

template <typename Window> class Watched : public Window
{
public:
    using Window::Window;
    int restarts = 0;
    int exits = 0;

protected:
    Result<void, RestartError> restartProgram() override
    {
        ++restarts;
        return {};
    }
    void exitNow() override { ++exits; }
};

// The boxes a test sees instead of the user: each error box's text is kept; notices and
// questions go to the test's functions where it set them, else to the real boxes (which a
// test may answer as a user would).
class CapturedBoxes : public BoxPresenter
{
public:
    explicit CapturedBoxes(QStringList &errors) : m_errors(errors) {}
    std::function<void(const QString &text)> notice;
    std::function<int(const QString &text)> answer; // the answer's number, as the asker gave it

    void error(const QString &text, QWidget *) override { m_errors << text; }
    void information(const QString &text, QWidget *parent) override
    {
        notice ? notice(text) : standard()->information(text, parent);
    }
    int ask(const BoxQuestion &question, QWidget *parent) override
    {
        return answer ? answer(question.text) : standard()->ask(question, parent);
    }

private:
    QStringList &m_errors;
};

// Error boxes captured from before a window exists (its creation may show one): a window
// built with services() shows its boxes here.
struct BoxCapture
{
    QStringList boxes;
    std::shared_ptr<CapturedBoxes> presenter = std::make_shared<CapturedBoxes>(boxes);
    BoxCapture() = default;
    BoxCapture(const BoxCapture &) = delete;
    BoxCapture &operator=(const BoxCapture &) = delete;
    WindowServices services(std::shared_ptr<SerialPorts> ports = SystemSerialPorts::instance()) const
    {
        return {std::move(ports), presenter};
    }
};
