// SPDX-License-Identifier: GPL-3.0-or-later
#include "panel/mainwindow.h"

#include "frontpanel/windowsystem.h"
#include "panel/aboutdialog.h"
#include "panel/appearance.h"
#include "panel/settingswindow.h"
#include "panel/statswindow.h"
#include "panel/statuspanel.h"
#include "panel/titlebar.h"
#include "toolkit/fonts.h"
#include "toolkit/glyphs.h"
#include "toolkit/identity.h"
#include "toolkit/inifile.h"
#include "toolkit/skins.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>

namespace {

QString runSaveDialog(QWidget *parent, const QString &suggestedName)
{
    QFileDialog dialog(parent);
    dialog.setObjectName("sSaveDialog1");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix("csv");
    dialog.setNameFilter("Файл CSV (*.csv)");
    dialog.setOption(QFileDialog::DontUseNativeDialog); // the same dialog on every desktop
    dialog.setSizeGripEnabled(true);
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// The keys of what panel remembers between runs.
const QString kPortSection = QStringLiteral("Port");
const QString kLastPort = QStringLiteral("Last");
const QString kFolderSection = QStringLiteral("Folders");
const QString kRecordsFolder = QStringLiteral("Records");
const QString kStatisticsFolder = QStringLiteral("Statistics");

// A folder remembered for a dialog, if it is still there.
QString existingFolder(const StateFile &memory, const QString &key)
{
    const QString folder = memory.value(kFolderSection, key);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

FrontPanelLook panelLook()
{
    FrontPanelLook look;
    look.openCaption = "ОТКРЫТЬ ПОРТ";
    look.closeCaption = "ЗАКРЫТЬ ПОРТ";
    look.chooserWidth = 113;
    look.firstKeyLeft = 16;
    look.keys = {{
        {"sBitBtn4", "МЕНЮ", {}, {}},
        {"sBitBtn1", {}, Glyphs::upTriangle(), "Вверх"},
        {"sBitBtn2", {}, Glyphs::downTriangle(), "Вниз"},
        {"sBitBtn5", "ВВОД", {}, {}},
        {"sBitBtn3", {}, Glyphs::upDownTriangles(), "Вверх+Вниз"},
        {"sBitBtn6", "МЕНЮ+ВВОД", {}, {}},
    }};
    look.handCursor = true;
    look.labels = true;
    look.recordButton = true;
    look.heldLcd = LcdLook::Held::LoweredLime;
    return look;
}

} // namespace

void closeOnKeys(QWidget *window)
{
    // The keys that close a document window on every desktop, for the windows beside the main one.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
        QObject::connect(new QShortcut(key, window), &QShortcut::activated, window, &QWidget::close);
}

TForm1::TForm1(QWidget *parent, const QString &settingsPath, const WindowServices &services)
    : FrontPanelWindow(parent,
                       Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint | Qt::WindowSystemMenuHint,
                       services),
      m_skins(new TSkinManager(this))
{
    setObjectName("TForm1");
    setFont(Fonts::interfaceFont());
    // Qt paints every widget through a back buffer already: the window is double-buffered.

    auto *titleBar = new TitleBar(this);
    titleBar->setGeometry(0, 0, kClientWidth, TitleBar::kHeight);
    m_settingsItem = titleBar->addItem(Glyphs::settings(), "Настройка внешний вид", "SettingsItem");
    m_aboutItem = titleBar->addItem(Glyphs::about(), "О программе", "AboutItem");
    m_statsItem = titleBar->addItem(Glyphs::statistics(), "Статистика", "StatsItem");
    connect(m_settingsItem, &QToolButton::clicked, this, &TForm1::showSettings);
    connect(m_aboutItem, &QToolButton::clicked, this, &TForm1::showAbout);
    connect(m_statsItem, &QToolButton::clicked, this, &TForm1::showStatistics);

    auto *client = new QWidget(this);
    client->setObjectName("Client");
    client->setGeometry(0, TitleBar::kHeight, kClientWidth, kClientHeight);
    setFixedSize(kClientWidth, kClientHeight + TitleBar::kHeight);
    setSaveDialog({});
    buildFrontPanel(client, panelLook());
    rememberPorts();
    createStatusBar(client);

    // The stored appearance, then the settings window (which reads the file once and is the
    // alternate-mode input), then the About window: the program's start-up order.
    const QString path = settingsPath.isEmpty() ? programSettingsPath() : settingsPath;
    const FrontPanel &fp = frontPanel();
    const AppearanceTargets targets{fp.liveLcd, fp.heldLcd, fp.liveLabel};
    applyStoredAppearance(path, targets, *m_skins);
    m_settings = new TForm2(targets, *m_skins, path, this);
    setAlternateModeSource([settings = m_settings] { return settings->alternateMode(); });
    m_about = new TForm3(this);

    PanelController &c = controller();
    connect(&c, &PanelController::clockTextChanged, m_clockPanel, &StatusPanel::setText);
    connect(&c, &PanelController::recordCountChanged, m_countPanel, &StatusPanel::setText);
    c.startClock();

    // The caption is for the taskbar: the title bar drawn above shows the information text.
    setWindowTitle(Identity::kApplicationTitle);
    placeCentred(this);
}

TForm1::~TForm1() = default;

void TForm1::createStatusBar(QWidget *client)
{
    auto *status = new QWidget(client);
    status->setObjectName("sStatusBar1");
    status->setGeometry(0, 129, kClientWidth, 19);
    status->setAttribute(Qt::WA_TransparentForMouseEvents); // not interactive
    auto *row = new QHBoxLayout(status);
    row->setContentsMargins(0, 2, 0, 0);
    row->setSpacing(2);
    auto panel = [&](int width, const QString &text, const char *name) {
        auto *p = new StatusPanel(width, status);
        p->setObjectName(name);
        p->setText(text);
        row->addWidget(p);
        return p;
    };
    panel(120, "Системное время:", "StatusPanel1");
    m_clockPanel = panel(80, {}, "StatusPanel2");
    panel(125, "Записано отсчетов:", "StatusPanel3");
    m_countPanel = panel(50, {}, "StatusPanel4");
    row->addStretch(1);
}

void TForm1::rememberPorts()
{
    // The port that opened last is offered first at the next start, while its device is there.
    const QString last = m_memory.value(kPortSection, kLastPort);
    if (!last.isEmpty() && SerialLink::portExists(last))
        frontPanel().portChooser->setEditText(last);
    connect(&controller(), &PanelController::stateChanged, this, [this, wasOpen = false]() mutable {
        const bool open = controller().state().portOpen;
        if (open && !wasOpen)
            m_memory.setValue(kPortSection, kLastPort, link().portName());
        wasOpen = open;
    });
}

void TForm1::setAlternateModeSource(std::function<bool()> source)
{
    controller().setAlternateModeSource(std::move(source));
}

bool TForm1::alternateMode() const { return controller().alternateMode(); }

void TForm1::setSaveDialog(SaveDialog dialog)
{
    if (!dialog)
        dialog = runSaveDialog;
    controller().setSaveDialog([this, dialog](const QString &suggested) {
        // A bare file name opens in the folder a record file went to last time.
        QString offered = suggested;
        const QString folder = existingFolder(m_memory, kRecordsFolder);
        if (QFileInfo(suggested).isRelative() && !folder.isEmpty())
            offered = QDir(folder).filePath(suggested);
        const QString name = dialog(this, offered);
        if (!name.isEmpty())
            m_memory.setValue(kFolderSection, kRecordsFolder, QFileInfo(name).absolutePath());
        return name;
    });
}

void TForm1::showSettings() { m_settings->exec(); }

void TForm1::showAbout() { m_about->exec(); }

void TForm1::showStatistics()
{
    // Made at the first click: a program that never shows statistics pays nothing for them.
    if (!m_stats) {
        m_stats = new StatsWindow(controller(), this);
        closeOnKeys(m_stats);
        m_stats->setOpenDialog([this](QWidget *parent) {
            const QString name = runRecordOpenDialog(parent, existingFolder(m_memory, kStatisticsFolder));
            if (!name.isEmpty())
                m_memory.setValue(kFolderSection, kStatisticsFolder, QFileInfo(name).absolutePath());
            return name;
        });
    }
    m_stats->show();
    m_stats->raise();
    m_stats->activateWindow();
}
