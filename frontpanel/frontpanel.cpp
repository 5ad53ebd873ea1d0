// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontpanel/frontpanel.h"

#include "frontpanel/displaylabel.h"
#include "frontpanel/exchangeindicator.h"
#include "frontpanel/failuretext.h"
#include "frontpanel/framepacer.h"
#include "frontpanel/leftrecordings.h"
#include "frontpanel/portnoticeline.h"
#include "lcd/tlcdline.h"
#include "toolkit/colour.h"
#include "toolkit/cp1251.h"
#include "toolkit/errorbox.h"
#include "toolkit/glyphs.h"
#include "toolkit/skins.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

QFont displayFont()
{
    QFont f("Trebuchet MS");
    f.setPixelSize(60);
    f.setBold(true);
    return f;
}

} // namespace

QString FrontPanelKeys::withKey(const QString &hint, const QKeySequence &key)
{
    return QStringLiteral("%1 (%2)").arg(hint, key.toString(QKeySequence::NativeText));
}

FrontPanel::FrontPanel(PanelController &controller, QWidget *client, const FrontPanelLook &look)
    : QObject(client), m_controller(controller), m_window(client->window())
{
    build(client, look);
    bind();
    applyState();
}

void FrontPanel::build(QWidget *client, const FrontPanelLook &look)
{
    const Qt::CursorShape cursor = look.handCursor ? Qt::PointingHandCursor : Qt::ArrowCursor;
    auto button = [&](const char *name, const QString &caption, QRect geometry) {
        auto *b = new QPushButton(caption, client);
        b->setObjectName(name);
        b->setGeometry(geometry);
        if (look.handCursor)
            b->setCursor(cursor);
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    auto tool = [&](const char *name, const QString &hint, const QIcon &icon, int left, bool checkable,
                    const QKeySequence &key = {}) {
        auto *b = new QToolButton(client);
        b->setObjectName(name);
        b->setToolTip(key.isEmpty() ? hint : FrontPanelKeys::withKey(hint, key));
        b->setShortcut(key);
        b->setIcon(icon);
        b->setIconSize(QSize(16, 16));
        b->setGeometry(left, 88, 33, 33);
        b->setCheckable(checkable);
        if (look.handCursor)
            b->setCursor(cursor);
        return b;
    };

    openButton = button("Button1", look.openCaption, QRect(632, 8, 110, 25));
    closeButton = button("Button2", look.closeCaption, QRect(632, 8, 110, 25));

    portChooser = new QComboBox(client);
    portChooser->setObjectName("sComboBox1");
    portChooser->setEditable(true);
    portChooser->setInsertPolicy(QComboBox::NoInsert);
    portChooser->setToolTip("Выбор порта");
    portChooser->setGeometry(632, 40, look.chooserWidth, 21);
    portChooser->setEditText("COM1");

    baudRate = new QComboBox(client);
    baudRate->setObjectName("cbBaudRate");
    for (qint32 rate : SerialLink::kBaudRates)
        baudRate->addItem(QString::number(rate));
    baudRate->hide();

    exchangeIndicator = new ExchangeIndicator(client);
    exchangeIndicator->setObjectName("sProgressBar1");
    exchangeIndicator->setRange(0, 10);
    exchangeIndicator->setValue(0);
    exchangeIndicator->setToolTip("Индикатор обмена данными");
    exchangeIndicator->setGeometry(632, 66, 111, 17);

    // The display area, stacked: live label, held label, live LCD, held LCD (last on top).
    if (look.labels) {
        auto label = [&](const char *name) {
            auto *l = new DisplayLabel(client);
            l->setObjectName(name);
            l->setGeometry(16, 8, 601, 76);
            l->setFixedSize(l->size()); // a new text then asks no layout of the window
            // Top-aligned: the 11 pixels the LCD leaves uncovered below it stay clear.
            l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            l->setFont(displayFont());
            l->setProperty(Skins::kExemptProperty, true); // its colour is its own, not the skin's
            QPalette pal = l->palette();
            pal.setColor(QPalette::WindowText, toQColor(clGradientActiveCaption));
            l->setPalette(pal);
            return l;
        };
        liveLabel = label("sLabel1");
        heldLabel = label("sLabel2");
    }
    auto lcd = [&](const char *name, const Lcd::Props &props) {
        auto *l = new TLCDLine(client);
        l->setObjectName(name);
        l->setGeometry(LcdLook::kGeometry);
        LcdLook::apply(l, props);
        return l;
    };
    liveLcd = lcd("LCDLine1", LcdLook::live());
    heldLcd = lcd("LCDLine2", LcdLook::held(look.heldLcd));

    QFont keyFont = client->font();
    keyFont.setBold(look.boldKeys);
    for (size_t i = 0; i < look.keys.size(); ++i) {
        const FrontPanelLook::Key &k = look.keys[i];
        QPushButton *b = button(k.name, k.caption, QRect(look.firstKeyLeft + 96 * int(i), 88, 89, 33));
        if (look.boldKeys)
            b->setFont(keyFont);
        if (!k.icon.isNull()) {
            b->setIcon(k.icon);
            b->setIconSize(k.icon.availableSizes().value(0, QSize(16, 16)));
        }
        b->setShortcut(FrontPanelKeys::kKeys[i]);
        b->setToolTip(FrontPanelKeys::withKey(k.hint.isEmpty() ? k.caption : k.hint, FrontPanelKeys::kKeys[i]));
        keyButtons << b;
    }

    if (look.recordButton)
        recordButton = tool("sSpeedButton4", "Запись в файл вкл/выкл", Glyphs::redDot(), 592, true);
    holdButton = tool("sSpeedButton1", "Режим удержания вкл/выкл", Glyphs::snowflake(), 632, true,
                      FrontPanelKeys::kHold);
    copyLineButton = tool("sSpeedButton2", "Копировать строку в буфер", Glyphs::twoPages(), 671, false,
                          FrontPanelKeys::kCopyLine);
    copyNumberButton = tool("sSpeedButton3", "Копировать в буфер только числовое значение",
                            Glyphs::twoPagesNumber(), 711, false, FrontPanelKeys::kCopyNumber);
    new PortNoticeLine(m_controller, client, liveLcd, keyButtons.first(), look.language);
}

void FrontPanel::bind()
{
    PanelController *c = &m_controller;
    connect(openButton, &QPushButton::clicked, c, [this] { m_controller.openPort(portChooser->currentText()); });
    // The user's own edits only: a refresh of the list sets the text too, and must not count.
    connect(portChooser->lineEdit(), &QLineEdit::textEdited, c, &PanelController::portNameEdited);
    connect(portChooser, &QComboBox::textActivated, c, &PanelController::portNameEdited);
    // Enter in the chooser does what the open button would: type the name, press Enter.
    connect(portChooser->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (openButton->isVisible() && openButton->isEnabled())
            openButton->click();
    });
    guardArrowKeys();
    connect(closeButton, &QPushButton::clicked, c, &PanelController::closePort);
    for (int i = 0; i < keyButtons.size(); ++i) {
        const char letter = kKeyLetters[size_t(i)];
        connect(keyButtons[i], &QPushButton::clicked, c, [c, letter] { c->sendKey(letter); });
    }
    // clicked() comes from the user only, never from setChecked(): the controller's release
    // of the other button of the group runs no action.
    connect(holdButton, &QToolButton::clicked, c, &PanelController::setHold);
    if (recordButton)
        connect(recordButton, &QToolButton::clicked, c, &PanelController::setRecording);
    connect(copyLineButton, &QToolButton::clicked, this, &FrontPanel::copyLine);
    connect(copyNumberButton, &QToolButton::clicked, this, &FrontPanel::copyNumber);

    connect(c, &PanelController::stateChanged, this, &FrontPanel::applyState);
    connect(c, &PanelController::liveTextChanged, this, &FrontPanel::showLiveText);
    connect(c, &PanelController::indicatorChanged, exchangeIndicator, &ExchangeIndicator::setValue);
    connect(c, &PanelController::portsChanged, this, &FrontPanel::fillPorts);
    connect(c, &PanelController::failed, this,
            [this](const Failure &f) { ErrorBox::show(failureText(f), m_window); });
}

QList<QAbstractButton *> FrontPanel::buttons() const
{
    QList<QAbstractButton *> all{openButton, closeButton};
    for (QPushButton *b : keyButtons)
        all << b;
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(recordButton), static_cast<QAbstractButton *>(holdButton),
                               static_cast<QAbstractButton *>(copyLineButton),
                               static_cast<QAbstractButton *>(copyNumberButton)})
        if (b)
            all << b;
    return all;
}

void FrontPanel::guardArrowKeys()
{
    // A button hands an arrow key to the next widget in the window, which can be the chooser,
    // where the next arrow picks another port: the arrows move only along the buttons, and
    // in the chooser they never replace the name the user typed or picked.
    for (QAbstractButton *b : buttons())
        b->installEventFilter(this);
    portChooser->installEventFilter(this);
    portChooser->lineEdit()->installEventFilter(this);
}

bool FrontPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const bool alt = key->modifiers() & Qt::AltModifier;
    if (watched == portChooser || watched == portChooser->lineEdit()) {
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return !alt; // Alt+Down still opens the list to pick from
        default:
            return false;
        }
    }
    switch (key->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        moveFocusAlongButtons(static_cast<QWidget *>(watched), false);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
        moveFocusAlongButtons(static_cast<QWidget *>(watched), true);
        return true;
    default:
        return false;
    }
}

void FrontPanel::moveFocusAlongButtons(QWidget *from, bool forward)
{
    const QList<QAbstractButton *> all = buttons();
    const qsizetype at = all.indexOf(from);
    if (at < 0)
        return;
    for (qsizetype step = 1; step < all.size(); ++step) {
        QAbstractButton *next = all.at((at + (forward ? step : all.size() - step)) % all.size());
        if (next->isVisible() && next->isEnabled()) {
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

void FrontPanel::start()
{
    m_controller.start();
    if (recordButton) // only a program that records can have left a recording behind
        LeftRecordings::offerAtStart(m_controller, m_window);
    baudRate->setCurrentIndex(m_controller.baudRateIndex());
    if (portChooser->count() > 0)
        portChooser->setCurrentIndex(0);
}

void FrontPanel::applyState()
{
    const PanelState &s = m_controller.state();
    for (QPushButton *b : std::as_const(keyButtons))
        b->setEnabled(s.keysEnabled());
    openButton->setVisible(!s.portOpen);
    closeButton->setVisible(s.portOpen);
    holdButton->setEnabled(s.holdEnabled);
    holdButton->setChecked(s.hold);
    if (recordButton) {
        recordButton->setEnabled(s.recordEnabled);
        recordButton->setChecked(s.recording);
    }
    copyLineButton->setEnabled(s.copyEnabled);
    copyNumberButton->setEnabled(s.copyEnabled);

    // Texts before visibility, so a control never shows its old text.
    heldLcd->setText(s.heldLcdText);
    if (heldLabel)
        heldLabel->setText(Cp1251::toUnicode(s.heldLabelText));
    showLiveText();
    const DisplayVisibility v = m_controller.visibility();
    if (liveLabel) {
        const bool underLcd = v.liveLcd || v.heldLcd;
        liveLabel->setCovered(underLcd);
        heldLabel->setCovered(underLcd);
        liveLabel->setVisible(v.liveLabel);
        heldLabel->setVisible(v.heldLabel);
    }
    liveLcd->setVisible(v.liveLcd);
    heldLcd->setVisible(v.heldLcd);
}

void FrontPanel::showLiveText()
{
    const PanelState &s = m_controller.state();
    liveLcd->setText(s.liveLcdText);
    if (liveLabel)
        liveLabel->setText(Cp1251::toUnicode(s.liveLabelText)); // the same text costs nothing
}

void FrontPanel::fillPorts(const QStringList &names)
{
    // Replacing the list keeps whatever the user picked or typed.
    const QString text = portChooser->currentText();
    const QSignalBlocker block(portChooser);
    portChooser->clear();
    portChooser->addItems(names);
    portChooser->setEditText(text);
}

void FrontPanel::copyLine()
{
    QGuiApplication::clipboard()->setText(Cp1251::toUnicode(m_controller.copyLineText()));
}

void FrontPanel::copyNumber()
{
    // An empty number leaves the clipboard as it was rather than wiping the user's content.
    if (const auto number = m_controller.copyNumberText())
        QGuiApplication::clipboard()->setText(QString::fromLatin1(*number));
}

FrontPanelWindow::FrontPanelWindow(QWidget *parent, Qt::WindowFlags flags, const WindowServices &services)
    : QWidget(parent, flags), m_controller(new PanelController(this, services.ports)), m_pacer(new FramePacer(this))
{
    m_controller->setProcessControl([this] { return restartProgram(); }, [this] { exitNow(); });
    BoxPresenter::serve(this, services.boxes);
}

void FrontPanelWindow::buildFrontPanel(QWidget *client, const FrontPanelLook &look)
{
    m_frontPanel = new FrontPanel(*m_controller, client, look);
    m_frontPanel->start();
}

void FrontPanelWindow::openPort() { m_frontPanel->openButton->click(); }

void FrontPanelWindow::closePort() { m_controller->closePort(); }

void FrontPanelWindow::refreshPorts() { m_controller->refreshPorts(); }

void FrontPanelWindow::closeEvent(QCloseEvent *e)
{
    if (!m_controller->closeForExit())
        return;
    QWidget::closeEvent(e);
}

Result<void, RestartError> FrontPanelWindow::restartProgram() { return PanelController::restartProcess(); }

void FrontPanelWindow::exitNow() { PanelController::exitProcess(); }
