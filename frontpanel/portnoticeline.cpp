// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontpanel/portnoticeline.h"

#include <QLayout>

namespace {

// Each language has one set of texts, with the same placeholders in the same order, so text and
// toolTipText fill either set alike. dateTime is the tooltip's QDateTime format.
struct Words
{
    const char *lostAwaited, *lost, *back, *lostTip, *awaitedTip, *backTip, *droppedTip, *dateTime;
};

const Words kRussian{
    "%1 Порт %2 отключился, ждем его возвращения",
    "%1 Порт %2 отключился",
    "%1 Порт %2 снова открыт (отключался в %3)",
    "Связь с портом %1 потеряна %2.",
    " Порт будет открыт снова, как только появится.",
    "Связь с портом %1 потеряна %2, порт снова открыт %3.",
    " Строка, которую прервало отключение, отброшена.",
    "dd.MM.yyyy HH:mm:ss",
};

const Words kEnglish{
    "%1 Port %2 disconnected, waiting for it to come back",
    "%1 Port %2 disconnected",
    "%1 Port %2 open again (disconnected at %3)",
    "Connection to port %1 lost on %2.",
    " The port will be opened again as soon as it appears.",
    "Connection to port %1 lost on %2, port open again on %3.",
    " The line the disconnection cut off was dropped.",
    "yyyy-MM-dd HH:mm:ss",
};

// Gives the English words only for English, and the Russian words for any other value.
const Words &wordsOf(NoticeLanguage language) { return language == NoticeLanguage::English ? kEnglish : kRussian; }

QString timeOf(const QDateTime &t) { return t.toString(QStringLiteral("HH:mm:ss")); }

} // namespace

// The label starts hidden and shows plain text, so a port name is never read as markup. The
// language fixed here picks the words of every notice.
PortNoticeLine::PortNoticeLine(PanelController &controller, QWidget *client, const QWidget *lcd,
                               const QWidget *firstKey, NoticeLanguage language)
    : QLabel(client), m_lcd(lcd), m_firstKey(firstKey), m_language(language)
{
    setObjectName("PortNotice");
    setFocusPolicy(Qt::NoFocus);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    hide();
    connect(&controller, &PanelController::portNoticeChanged, this, &PortNoticeLine::showNotice);
}

// A null port means the notice's own name; an empty, non-null one, as showNotice passes for
// measuring, leaves the name out. The text gives times of day only; the dates are in the tooltip.
QString PortNoticeLine::text(const PortNotice &notice, NoticeLanguage language, const QString &port)
{
    const Words &w = wordsOf(language);
    const QString name = port.isNull() ? notice.port : port;
    switch (notice.kind) {
    case PortNotice::Kind::Lost:
        return QString::fromUtf8(notice.awaited ? w.lostAwaited : w.lost).arg(timeOf(notice.lostAt), name);
    case PortNotice::Kind::Back:
        return QString::fromUtf8(w.back).arg(timeOf(notice.backAt), name, timeOf(notice.lostAt));
    case PortNotice::Kind::None: break;
    }
    return {};
}

// The tooltip is built in steps. Lost may add the waiting sentence, and both Lost and Back add the
// dropped-line sentence when lineDropped is set. None returns empty before that.
QString PortNoticeLine::toolTipText(const PortNotice &notice, NoticeLanguage language)
{
    const Words &w = wordsOf(language);
    const QString format = QString::fromLatin1(w.dateTime);
    QString tip;
    switch (notice.kind) {
    case PortNotice::Kind::Lost:
        tip = QString::fromUtf8(w.lostTip).arg(notice.port, notice.lostAt.toString(format));
        if (notice.awaited)
            tip += QString::fromUtf8(w.awaitedTip);
        break;
    case PortNotice::Kind::Back:
        tip = QString::fromUtf8(w.backTip)
                  .arg(notice.port, notice.lostAt.toString(format), notice.backAt.toString(format));
        break;
    case PortNotice::Kind::None: return {};
    }
    if (notice.lineDropped)
        tip += QString::fromUtf8(w.droppedTip);
    return tip;
}

void PortNoticeLine::showNotice(const PortNotice &notice)
{
    if (notice.kind == PortNotice::Kind::None) {
        hide();
        setText({});
        setToolTip({});
        return;
    }
    place();
    // A long port path would push the words out of sight: the middle of the path gives way.
    const int room = width() - fontMetrics().horizontalAdvance(text(notice, m_language, QString(""))) - 4;
    setText(text(notice, m_language, fontMetrics().elidedText(notice.port, Qt::ElideMiddle, qMax(room, 0))));
    setToolTip(toolTipText(notice, m_language));
    show(); // a child label: it takes no focus and raises no window
}

// In a status bar, the layout is activated first so the panels' geometry is current. The label
// then starts 8 pixels past the panels' rightmost edge, stops 4 pixels before the bar's end and
// sits one pixel below the bar's top.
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
        const int top = m_lcd->geometry().bottom() + 1;
        setGeometry(m_lcd->x(), top, m_lcd->width(), m_firstKey->y() - top);
    }
    // Raised above its siblings so that the status bar, also a child of the client, does not cover
    // it.
    raise();
}
