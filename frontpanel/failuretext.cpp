// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontpanel/failuretext.h"

#include "toolkit/errorbox.h"

#include <QDir>

QString failureText(const Failure &failure)
{
    const QString file = QDir::toNativeSeparators(failure.path);
    switch (failure.kind) {
    case Failure::Kind::Link: break;
    case Failure::Kind::RecordFile:
        // The records are still there: the save dialog comes again after this box.
        return QStringLiteral("Не удалось создать файл \"%1\". %2 Отсчеты не потеряны: выберите "
                              "другой файл или отмените сохранение")
            .arg(file, ErrorBox::boxText(failure.detail));
    case Failure::Kind::RecordNotRegular:
        return QStringLiteral("\"%1\" - не обычный файл, а канал, устройство или сокет; записать в него "
                              "отсчеты нельзя. Выберите другой файл или отмените сохранение")
            .arg(file);
    case Failure::Kind::RecordSystemFolder:
        return QStringLiteral("\"%1\" находится в системной папке %2, где нет обычных файлов; записать туда "
                              "отсчеты нельзя. Выберите другой файл или отмените сохранение")
            .arg(file, QDir::toNativeSeparators(failure.detail));
    case Failure::Kind::Restart:
        return QStringLiteral("Не удалось перезапустить программу: %1. Порт закрыт, программа "
                              "продолжает работу")
            .arg(failure.detail);
    case Failure::Kind::Journal:
        // The journal keeps what reached it and catches up when it can: only the readings
        // that are not on the disk yet are at risk.
        return QStringLiteral("Не удается сохранять запись на диск по ходу записи (%1). Запись "
                              "продолжается; отсчеты, уже сохраненные на диске, останутся там, "
                              "а новые будут дописаны, как только это станет возможно. При сбое "
                              "программы до этого они будут потеряны")
            .arg(failure.detail);
    }
    switch (failure.link) {
    case LinkFailure::PortMissing: return QStringLiteral("Попытка открыть несуществующий COM-порт");
    case LinkFailure::PortBusy: return QStringLiteral("Порт занят другой программой");
    case LinkFailure::PortDenied:
        return QStringLiteral("Нет прав на доступ к COM-порту. Добавьте пользователя в группу \"%1\" "
                              "и войдите в систему заново")
            .arg(failure.detail.isEmpty() ? QStringLiteral("dialout") : failure.detail);
    case LinkFailure::NotTerminal:
        return QStringLiteral("Попытка открыть несуществующий COM-порт: \"%1\" - не последовательный порт")
            .arg(failure.detail);
    case LinkFailure::SetupComm: return QStringLiteral("Ошибка функции SetupComm");
    case LinkFailure::SetCommState: return QStringLiteral("Ошибка функции SetCommState");
    case LinkFailure::EscapeCommFunction: return QStringLiteral("Ошибка функции EscapeCommFunction");
    case LinkFailure::PurgeComm: return QStringLiteral("Ошибка функции PurgeComm");
    case LinkFailure::Write: return QStringLiteral("Ошибка записи в порт");
    case LinkFailure::Read: return QStringLiteral("Ошибка чтения из порта");
    case LinkFailure::PortList: return QStringLiteral("Ошибка обращения к системному реестру");
    case LinkFailure::None: break;
    }
    return failure.detail;
}
