// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontpanel/leftrecordings.h"

#include "toolkit/boxpresenter.h"

#include <QDir>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// n with the word's form for it: one (1, 21), few (2-4, 22-24), many (5-20, 11-14, 25...).
QString counted(int n, const char *one, const char *few, const char *many)
{
    // Picks the Russian plural form from the last two digits. For n=21, ones is 1 and tens is 21,
    // so "one". For n=11, ones is 1 but tens is 11, so "many". n=23 gives "few". n=13 and n=112
    // fall to "many", as do 0 and negative n, whose remainders are never 1 to 4.
    const int tens = n % 100;
    const int ones = n % 10;
    const char *word = many;
    if (ones == 1 && tens != 11)
        word = one;
    else if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14))
        word = few;
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(word));
}

// 1 отсчет, 2 отсчета, 5 отсчетов, 11 отсчетов, 21 отсчет.
QString readings(int n) { return counted(n, "отсчет", "отсчета", "отсчетов"); }

// As the object of "прочитать": 1 строку, 2 строки, 5 строк.
QString lines(int n) { return counted(n, "строку", "строки", "строк"); }

// An invalid end, or an end earlier than the start, gives only the start. Two times on the same
// day give one date with two times, as "dd.MM.yyyy с 10:00:00 до 10:00:05". Otherwise both ends
// carry their dates.
QString span(const QDateTime &from, const QDateTime &to)
{
    const QString date = QStringLiteral("dd.MM.yyyy");
    const QString time = QStringLiteral("HH:mm:ss");
    if (!to.isValid() || to < from)
        return QStringLiteral("%1, начата в %2").arg(from.toString(date), from.toString(time));
    if (from.date() == to.date())
        return QStringLiteral("%1 с %2 до %3").arg(from.toString(date), from.toString(time), to.toString(time));
    return QStringLiteral("с %1 %2 до %3 %4")
        .arg(from.toString(date), from.toString(time), to.toString(date), to.toString(time));
}

} // namespace

// With no readings at all, the text only reports the damage and where the file was kept. Otherwise
// it names the count and the span, and adds the damage sentence only when some lines were
// unreadable. It ends without a full stop, which announce appends.
QString LeftRecordings::text(const LeftRecording &left)
{
    const QString kept = QDir::toNativeSeparators(left.keptAside);
    if (left.count == 0)
        return QStringLiteral("Осталась поврежденная запись прошлого сеанса (%1): не удалось прочитать "
                              "ни одного отсчета (непрочитанных строк: %2). Файл оставлен как \"%3\"")
            .arg(span(left.started, left.lastWritten)).arg(left.unreadableLines).arg(kept);
    QString text = QStringLiteral("Осталась несохраненная запись прошлого сеанса: %1, %2.")
                       .arg(readings(left.count), span(left.started, left.lastWritten));
    if (left.unreadableLines > 0)
        text += QStringLiteral(" Файл записи поврежден: не удалось прочитать %1; он оставлен как \"%2\", "
                               "пока прочитанные отсчеты не будут сохранены.")
                    .arg(lines(left.unreadableLines), kept);
    return text + QStringLiteral(" Укажите файл, в который ее сохранить");
}

// Ended and Closing each have their own question. LeftBehind breaks out of the switch to the last
// return, and so would any other value.
QString LeftRecordings::questionText(const LeftRecording &left)
{
    switch (left.moment) {
    case LeftRecording::Moment::Ended:
        return QStringLiteral("Запись (%1, %2) не сохранена. Вернуться к выбору файла или удалить ее?")
            .arg(readings(left.count), span(left.started, left.lastWritten));
    case LeftRecording::Moment::Closing:
        return QStringLiteral("Идет запись (%1, %2), прибор отключен. Сохранить ее в файл, оставить до "
                              "следующего запуска программы или удалить?")
            .arg(readings(left.count), span(left.started, left.lastWritten));
    case LeftRecording::Moment::LeftBehind:
        break;
    }
    return QStringLiteral("Запись прошлого сеанса (%1, %2) не сохранена. Сохранить ее в файл, оставить "
                          "до следующего запуска программы или удалить?")
        .arg(readings(left.count), span(left.started, left.lastWritten));
}

// The answers carry LeftRecordingChoice values as ints, so the int the presenter returns casts
// straight back. An ended recording gets two answers: a reject-role "back to saving" and discard.
// Every other moment gets three, with keep-for-later between them.
LeftRecordingChoice LeftRecordings::ask(const LeftRecording &left, QWidget *parent)
{
    constexpr int save = int(LeftRecordingChoice::Save);
    constexpr int keep = int(LeftRecordingChoice::KeepForLater);
    constexpr int discard = int(LeftRecordingChoice::Discard);
    BoxQuestion question;
    question.text = questionText(left);
    // Just ended, the recording is saved or discarded now: Escape goes back to the dialog.
    const bool ended = left.moment == LeftRecording::Moment::Ended;
    question.answers << BoxQuestion::Answer{ended ? QStringLiteral("Вернуться к сохранению") : QStringLiteral("Сохранить"),
                                            save, ended ? QMessageBox::RejectRole : QMessageBox::AcceptRole};
    if (!ended)
        question.answers << BoxQuestion::Answer{QStringLiteral("Оставить на потом"), keep, QMessageBox::RejectRole};
    // The discard button names how many readings go, as "Удалить 2 отсчета", except for a
    // recording from a past session.
    question.answers << BoxQuestion::Answer{left.moment == LeftRecording::Moment::LeftBehind
                                                ? QStringLiteral("Удалить")
                                                : QStringLiteral("Удалить %1").arg(readings(left.count)),
                                            discard, QMessageBox::DestructiveRole};
    question.defaultAnswer = save;
    question.escapeAnswer = ended ? save : keep; // Escape again loses nothing
    return LeftRecordingChoice(BoxPresenter::serving(parent).ask(question, parent));
}

void LeftRecordings::offerAtStart(PanelController &controller, QWidget *window)
{
    // After the window is shown, so the box and the dialog stand over it.
    QPointer<QWidget> guard(window);
    // The question callback is set at once, so it is in place before the offer runs. The QPointer
    // lets a later call see a destroyed window as null.
    controller.setLeftRecordingQuestion([guard](const LeftRecording &left) { return ask(left, guard); });
    // A zero-delay single shot runs once control is back in the event loop, and it is dropped if
    // window is gone by then. controller is captured by reference, so it has to outlive that
    // moment.
    QTimer::singleShot(0, window, [&controller, guard] {
        controller.offerLeftRecordings([guard](const LeftRecording &left) { announce(left, guard); });
    });
}

void LeftRecordings::announce(const LeftRecording &left, QWidget *parent)
{
    // Adds the full stop that text leaves off.
    BoxPresenter::serving(parent).information(text(left) + QLatin1Char('.'), parent);
}
