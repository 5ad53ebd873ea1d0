// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"

#include "aboutdialog.h"
#include "appearance.h"
#include "fonts.h"
#include "glyphs.h"
#include "identity.h"
#include "inifile.h"
#include "settingswindow.h"
#include "skins.h"
#include "statswindow.h"
#include "statuspanel.h"
#include "titlebar.h"
#include "windowsystem.h"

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
      skins_(new TSkinManager(this))
{
    setObjectName("TForm1");
    setFont(Fonts::interfaceFont());
    // Qt paints every widget through a back buffer already: the window is double-buffered.

    auto *titleBar = new TitleBar(this);
    titleBar->setGeometry(0, 0, kClientWidth, TitleBar::kHeight);
    settingsItem_ = titleBar->addItem(Glyphs::settings(), "Настройка внешний вид", "SettingsItem");
    aboutItem_ = titleBar->addItem(Glyphs::about(), "О программе", "AboutItem");
    statsItem_ = titleBar->addItem(Glyphs::statistics(), "Статистика", "StatsItem");
    connect(settingsItem_, &QToolButton::clicked, this, &TForm1::showSettings);
    connect(aboutItem_, &QToolButton::clicked, this, &TForm1::showAbout);
    connect(statsItem_, &QToolButton::clicked, this, &TForm1::showStatistics);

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
    applyStoredAppearance(path, targets, *skins_);
    settings_ = new TForm2(targets, *skins_, path, this);
    setAlternateModeSource([settings = settings_] { return settings->alternateMode(); });
    about_ = new TForm3(this);

    PanelController &c = controller();
    connect(&c, &PanelController::clockTextChanged, clockPanel_, &StatusPanel::setText);
    connect(&c, &PanelController::recordCountChanged, countPanel_, &StatusPanel::setText);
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
    clockPanel_ = panel(80, {}, "StatusPanel2");
    panel(125, "Записано отсчетов:", "StatusPanel3");
    countPanel_ = panel(50, {}, "StatusPanel4");
    row->addStretch(1);
}

void TForm1::rememberPorts()
{
    // The port that opened last is offered first at the next start, while its device is there.
    const QString last = memory_.value(kPortSection, kLastPort);
    if (!last.isEmpty() && SerialLink::portExists(last))
        frontPanel().portChooser->setEditText(last);
    connect(&controller(), &PanelController::stateChanged, this, [this, wasOpen = false]() mutable {
        const bool open = controller().state().portOpen;
        if (open && !wasOpen)
            memory_.setValue(kPortSection, kLastPort, link().portName());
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
        const QString folder = existingFolder(memory_, kRecordsFolder);
        if (QFileInfo(suggested).isRelative() && !folder.isEmpty())
            offered = QDir(folder).filePath(suggested);
        const QString name = dialog(this, offered);
        if (!name.isEmpty())
            memory_.setValue(kFolderSection, kRecordsFolder, QFileInfo(name).absolutePath());
        return name;
    });
}

void TForm1::showSettings() { settings_->exec(); }

void TForm1::showAbout() { about_->exec(); }

void TForm1::showStatistics()
{
    // Made at the first click: a program that never shows statistics pays nothing for them.
    if (!stats_) {
        stats_ = new StatsWindow(controller(), this);
        closeOnKeys(stats_);
        stats_->setOpenDialog([this](QWidget *parent) {
            const QString name = runRecordOpenDialog(parent, existingFolder(memory_, kStatisticsFolder));
            if (!name.isEmpty())
                memory_.setValue(kFolderSection, kStatisticsFolder, QFileInfo(name).absolutePath());
            return name;
        });
    }
    stats_->show();
    stats_->raise();
    stats_->activateWindow();
}
