// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/statefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>

namespace {

// A value keeps every character: a line break or a backslash in a path is written escaped.
QString escaped(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

QString unescaped(QStringView text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[++i];
        out += next == u'n' ? QChar(u'\n') : next == u'r' ? QChar(u'\r') : next;
    }
    return out;
}

} // namespace

QString StateFile::defaultPath()
{
#ifdef Q_OS_WIN
    QString base = qEnvironmentVariable("LOCALAPPDATA");
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#else
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base)) // a relative one is to be ignored
        base = QDir::homePath() + QStringLiteral("/.local/state");
#endif
    return QDir(base).filePath(QStringLiteral("qv274/state.ini"));
}

StateFile::StateFile(QString path) : m_path(std::move(path)) { read(); }

QString StateFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    const auto s = m_values.constFind(section);
    if (s == m_values.cend())
        return fallback;
    return s->value(key, fallback);
}

bool StateFile::setValue(const QString &section, const QString &key, const QString &value)
{
    if (m_values.value(section).value(key) == value && m_values.value(section).contains(key))
        return true;
    const auto before = m_values;
    m_values[section][key] = value;
    if (write())
        return true;
    m_values = before; // what is in memory stays what is on disk
    return false;
}

void StateFile::read()
{
    QFile file(m_path);
    if (!QFileInfo(m_path).isFile() || file.size() > kMaxBytes || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes || bytes.contains('\0'))
        return; // not a text file of ours
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return;
    QString section;
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#'))
            continue;
        if (trimmed.startsWith(u'[')) {
            section = trimmed.endsWith(u']') ? trimmed.sliced(1, trimmed.size() - 2).trimmed().toString() : QString();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (section.isEmpty() || eq <= 0)
            continue; // a key outside any section, or no key at all
        const QString key = line.first(eq).trimmed().toString();
        if (!key.isEmpty())
            m_values[section][key] = unescaped(line.sliced(eq + 1));
    }
}

bool StateFile::write() const
{
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return false;
    QByteArray text;
    for (auto s = m_values.cbegin(); s != m_values.cend(); ++s) {
        text += '[' + s.key().toUtf8() + "]\n";
        for (auto k = s->cbegin(); k != s->cend(); ++k)
            text += k.key().toUtf8() + '=' + escaped(k.value()).toUtf8() + '\n';
    }
    QSaveFile file(m_path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}
