/*
 * Shows a port's disconnection and return as a plain label that takes no focus. The controller's
 * portNoticeChanged signal drives showNotice. For a notice with a kind, showNotice first calls
 * place, then sets the Russian text from text() and the dated tooltip from toolTipText(); for a
 * None notice it hides the label and empties it. place puts the label after the panels of a direct
 * child named sStatusBar1, or else between the LCD and the first key, so those two widgets must
 * outlive the label.
 */
#include "portnotice.h"

#include <QLayout>

namespace {

QString timeOf(const QDateTime &t) { return t.toString(QStringLiteral("HH:mm:ss")); }
QString dateTimeOf(const QDateTime &t) { return t.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")); }

} // namespace

// The label starts hidden. Plain text keeps a port name from being read as markup.
PortNoticeLine::PortNoticeLine(PanelController &controller, QWidget *client, const QWidget *lcd,
                               const QWidget *firstKey)
    : QLabel(client), m_lcd(lcd), m_firstKey(firstKey)
{
    setObjectName("PortNotice");
    setFocusPolicy(Qt::NoFocus);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    hide();
    connect(&controller, &PanelController::portNoticeChanged, this, &PortNoticeLine::showNotice);
}

// A null port means the notice's own name. showNotice passes an empty, non-null string to measure
// the words alone, then the elided path.
QString PortNoticeLine::text(const PortNotice &notice, const QString &port)
{
    const QString name = port.isNull() ? notice.port : port;
    switch (notice.kind) {
    case PortNotice::Kind::Lost:
        return (notice.awaited ? QStringLiteral("%1 Порт %2 отключился, ждем его возвращения")
                               : QStringLiteral("%1 Порт %2 отключился"))
            .arg(timeOf(notice.lostAt), name);
    case PortNotice::Kind::Back:
        return QStringLiteral("%1 Порт %2 снова открыт (отключался в %3)")
            .arg(timeOf(notice.backAt), name, timeOf(notice.lostAt));
    case PortNotice::Kind::None: break;
    }
    return {};
}

QString PortNoticeLine::toolTipText(const PortNotice &notice)
{
    switch (notice.kind) {
    case PortNotice::Kind::Lost:
        return QStringLiteral("Связь с портом %1 потеряна %2.%3")
            .arg(notice.port, dateTimeOf(notice.lostAt),
                 notice.awaited ? QStringLiteral(" Порт будет открыт снова, как только появится.") : QString());
    case PortNotice::Kind::Back:
        return QStringLiteral("Связь с портом %1 потеряна %2, порт снова открыт %3.")
            .arg(notice.port, dateTimeOf(notice.lostAt), dateTimeOf(notice.backAt));
    case PortNotice::Kind::None: break;
    }
    return {};
}

void PortNoticeLine::showNotice(const PortNotice &notice)
{
    if (notice.kind == PortNotice::Kind::None) {
        hide();
        setText({});
        setToolTip({});
        return;
    }
    // place runs first because it sets the width measured below.
    place();
    // A long port path would push the words out of sight: the middle of the path gives way.
    const int room = width() - fontMetrics().horizontalAdvance(text(notice, QString(""))) - 4;
    setText(text(notice, fontMetrics().elidedText(notice.port, Qt::ElideMiddle, qMax(room, 0))));
    setToolTip(toolTipText(notice));
    show(); // a child label: it takes no focus and raises no window
}

// The layout is activated so the panels' geometry is current. used is one past the rightmost panel
// edge: in a bar 760 wide at x 0, with panels ending at 299, the label starts at 308 and is 448
// wide.
void PortNoticeLine::place()
{
    QWidget *client = parentWidget();
    if (QWidget *bar = client->findChild<QWidget *>("sStatusBar1", Qt::FindDirectChildrenOnly)) {
        // After the status bar's own panels.
        if (bar->layout())
            bar->layout()->activate();
        int used = 0;
        for (const QWidget *panel : bar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            used = qMax(used, panel->geometry().right() + 1);
        setGeometry(bar->x() + used + 8, bar->y() + 1, bar->width() - used - 12, bar->height() - 1);
    } else {
        // Without a status bar, the label fills the strip from just below the LCD down to the top
        // of the first key.
        const int top = m_lcd->geometry().bottom() + 1;
        setGeometry(m_lcd->x(), top, m_lcd->width(), m_firstKey->y() - top);
    }
    raise();
}
