// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

#include <memory>

class QWidget;

// A question box's buttons and what each answers; the asker chooses the answers' numbers.
struct BoxQuestion
{
    struct Answer
    {
        QString caption;
        int answer = 0;
        QMessageBox::ButtonRole role = QMessageBox::AcceptRole; // where the platform puts it
    };
    QString text;
    QList<Answer> answers; // in the order they are added to the box
    int defaultAnswer = 0; // the button Enter presses
    int escapeAnswer = 0;  // the button Escape presses; also what closing the box answers
};

// Whatever shows the programs' message boxes to the user. A window is given one where it is
// built, and every box of that window and of the windows it owns goes through it: a caller
// that shows the boxes some other way (a picture tool that must never wait on one) gives its
// own. Every box is titled with the application title.
class BoxPresenter
{
public:
    virtual ~BoxPresenter() = default;

    // The error box: error icon, OK.
    virtual void error(const QString &text, QWidget *parent) = 0;
    // The notice box: information icon, OK.
    virtual void information(const QString &text, QWidget *parent) = 0;
    // The question box: question icon, the answers' buttons; returns the answer given.
    virtual int ask(const BoxQuestion &question, QWidget *parent) = 0;

    // The message boxes themselves.
    static std::shared_ptr<BoxPresenter> standard();
    // Makes presenter show the boxes of window and of every widget it holds.
    static void serve(QWidget *window, std::shared_ptr<BoxPresenter> presenter);
    // The presenter given to widget's window, or to the nearest one it lies in; the standard
    // one for a widget in none (or none at all).
    static BoxPresenter &serving(const QWidget *widget);
};

// The real boxes, modal over their parent.
class MessageBoxPresenter : public BoxPresenter
{
public:
    void error(const QString &text, QWidget *parent) override;
    void information(const QString &text, QWidget *parent) override;
    int ask(const BoxQuestion &question, QWidget *parent) override;
};
