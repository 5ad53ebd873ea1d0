#include "leftrecordings.h"

#include "identity.h"

#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

LeftRecordings::Sink &sink()
{
    static LeftRecordings::Sink s;
    return s;
}

// 1 отсчет, 2 отсчета, 5 отсчетов, 11 отсчетов, 21 отсчет.
QString readings(int n)
{
    const int tens = n % 100;
    const int ones = n % 10;
    const char *word = "отсчетов";
    if (ones == 1 && tens != 11)
        word = "отсчет";
    else if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14))
        word = "отсчета";
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(word));
}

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

QString LeftRecordings::text(const LeftRecording &left)
{
    return QStringLiteral("Осталась несохраненная запись прошлого сеанса: %1, %2. Укажите файл, "
                          "в который ее сохранить")
        .arg(readings(left.count), span(left.started, left.lastWritten));
}

void LeftRecordings::offerAtStart(PanelController &controller, QWidget *window)
{
    // After the window is shown, so the box and the dialog stand over it.
    QPointer<QWidget> guard(window);
    QTimer::singleShot(0, window, [&controller, guard] {
        controller.offerLeftRecordings([guard](const LeftRecording &left) { announce(left, guard); });
    });
}

void LeftRecordings::announce(const LeftRecording &left, QWidget *parent)
{
    const QString message = text(left) + QLatin1Char('.');
    if (sink()) {
        sink()(message);
        return;
    }
    QMessageBox box(QMessageBox::Information, Identity::kApplicationTitle, message, QMessageBox::Ok, parent);
    box.exec();
}

void LeftRecordings::setSink(Sink s) { sink() = std::move(s); }
