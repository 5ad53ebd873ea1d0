// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/portdetails.h"

#include "link/seriallink.h"

#include <QSerialPortInfo>

namespace {

QString hex4(quint16 id) { return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')); }

QJsonValue textOrNull(const QString &text) { return text.isEmpty() ? QJsonValue() : QJsonValue(text); }

QString textOrDash(const QString &text)
{
    // A tab or a line end inside a field would shift the fields after it.
    QString clean = text.simplified();
    return clean.isEmpty() ? QStringLiteral("-") : clean;
}

// Qt knows only the ports it lists; for any other, the name as given and its device path.
QString nameOf(const QSerialPortInfo &info, const QString &name)
{
    return info.portName().isEmpty() ? name : info.portName();
}

QString pathOf(const QSerialPortInfo &info, const QString &name)
{
    return info.systemLocation().isEmpty() ? SerialLink::systemLocation(name) : info.systemLocation();
}

} // namespace

namespace PortDetails {

QJsonObject json(const QString &name)
{
    const QSerialPortInfo info(name);
    return QJsonObject{
        {"name", nameOf(info, name)},
        {"path", pathOf(info, name)},
        {"description", textOrNull(info.description())},
        {"manufacturer", textOrNull(info.manufacturer())},
        {"vendorId", info.hasVendorIdentifier() ? QJsonValue(hex4(info.vendorIdentifier())) : QJsonValue()},
        {"productId", info.hasProductIdentifier() ? QJsonValue(hex4(info.productIdentifier())) : QJsonValue()},
        {"serialNumber", textOrNull(info.serialNumber())},
    };
}

QString line(const QString &name)
{
    const QSerialPortInfo info(name);
    QString usb = QStringLiteral("-");
    if (info.hasVendorIdentifier() && info.hasProductIdentifier())
        usb = hex4(info.vendorIdentifier()) + ':' + hex4(info.productIdentifier());
    return QStringList{nameOf(info, name), textOrDash(info.description()), textOrDash(info.manufacturer()), usb,
                       textOrDash(info.serialNumber())}
        .join('\t');
}

} // namespace PortDetails
