// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/boxpresenter.h"

#include "toolkit/identity.h"

#include <QPushButton>
#include <QWidget>

namespace {

// Kept as a child of the window it serves, so it goes with the window.
class Served : public QObject
{
public:
    // Parented to the window, so it is deleted with the window and releases its share of the
    // presenter then.
    Served(QWidget *window, std::shared_ptr<BoxPresenter> presenter)
        : QObject(window), presenter(std::move(presenter))
    {
    }
    std::shared_ptr<BoxPresenter> presenter;
};

// Looks only at the object's direct children and returns the first Served among them, or null when
// there is none.
Served *servedAt(const QObject *object)
{
    for (QObject *child : object->children())
        if (auto *served = dynamic_cast<Served *>(child))
            return served;
    return nullptr;
}

} // namespace

// One instance, made on the first call and shared by every caller afterwards.
std::shared_ptr<BoxPresenter> BoxPresenter::standard()
{
    static const std::shared_ptr<BoxPresenter> boxes = std::make_shared<MessageBoxPresenter>();
    return boxes;
}

// Reuses a window's existing Served, so serving a window twice replaces its presenter instead of
// adding a second one.
void BoxPresenter::serve(QWidget *window, std::shared_ptr<BoxPresenter> presenter)
{
    if (Served *served = servedAt(window))
        served->presenter = std::move(presenter);
    else
        new Served(window, std::move(presenter));
}

BoxPresenter &BoxPresenter::serving(const QWidget *widget)
{
    // Walks up the parent chain, so the nearest served ancestor wins; a null widget falls straight
    // through to the standard presenter.
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (const Served *served = servedAt(w))
            return *served->presenter;
    return *standard();
}

void MessageBoxPresenter::error(const QString &text, QWidget *parent)
{
    QMessageBox box(QMessageBox::Critical, Identity::kApplicationTitle, text, QMessageBox::Ok, parent);
    box.exec();
}

void MessageBoxPresenter::information(const QString &text, QWidget *parent)
{
    QMessageBox box(QMessageBox::Information, Identity::kApplicationTitle, text, QMessageBox::Ok, parent);
    box.exec();
}

int MessageBoxPresenter::ask(const BoxQuestion &question, QWidget *parent)
{
    QMessageBox box(QMessageBox::Question, Identity::kApplicationTitle, question.text, QMessageBox::NoButton,
                    parent);
    // Kept in step with question.answers index by index, so the clicked button can be mapped back
    // to its answer.
    QList<QPushButton *> buttons;
    for (const BoxQuestion::Answer &a : question.answers) {
        QPushButton *button = box.addButton(a.caption, a.role);
        buttons << button;
        if (a.answer == question.defaultAnswer)
            box.setDefaultButton(button);
        if (a.answer == question.escapeAnswer)
            box.setEscapeButton(button);
    }
    box.exec();
    for (qsizetype i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return question.answers[i].answer;
    // No listed button was clicked, for example when the box was closed, so the answer is
    // escapeAnswer.
    return question.escapeAnswer;
}
