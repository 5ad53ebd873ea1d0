#include "failuretext.h"

QString failureText(const Failure &failure)
{
    if (failure.kind == Failure::Kind::RecordFile)
        return failure.detail;
    switch (failure.link) {
    case LinkFailure::PortMissing: return QStringLiteral("Попытка открыть несуществующий COM-порт");
    case LinkFailure::PortBusy: return QStringLiteral("Порт занят другой программой");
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
