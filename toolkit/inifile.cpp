// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/inifile.h"

#include "toolkit/cp1251.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

#include <optional>

namespace {

const QByteArray kCrLf = "\r\n";
const QByteArray kUtf8Bom = "\xEF\xBB\xBF";

// One line of the file as it is on disk: its text and its own line end ("\r\n", "\n", or
// nothing for an unterminated last line), so untouched lines go back byte for byte.
struct Line
{
    QByteArray text;
    QByteArray eol;
};

QList<Line> splitLines(const QByteArray &bytes)
{
    QList<Line> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', start);
        if (lf < 0) {
            lines.append({bytes.mid(start), {}});
            break;
        }
        const bool cr = lf > start && bytes.at(lf - 1) == '\r';
        lines.append({bytes.mid(start, lf - start - (cr ? 1 : 0)), cr ? kCrLf : QByteArray("\n")});
        start = lf + 1;
    }
    return lines;
}

QByteArray joinLines(const QList<Line> &lines)
{
    QByteArray bytes;
    for (const Line &l : lines)
        bytes += l.text + l.eol;
    return bytes;
}

// The meaningful text of a line: blanks around it removed, and a byte order mark that an
// editor put before the first line skipped (it stays in the file).
QByteArray content(const QList<Line> &lines, qsizetype i)
{
    QByteArray t = lines.at(i).text;
    if (i == 0 && t.startsWith(kUtf8Bom))
        t.remove(0, kUtf8Bom.size());
    return t.trimmed();
}

std::optional<QString> sectionName(const QByteArray &content)
{
    if (!content.startsWith('['))
        return std::nullopt;
    const qsizetype close = content.indexOf(']');
    if (close < 0)
        return std::nullopt;
    return Cp1251::toUnicode(content.mid(1, close - 1).trimmed());
}

bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Where a key stands in the file: its section's header, the section's last non-blank line,
// and the key's line (-1 for what is not there).
struct Place
{
    qsizetype header = -1;
    qsizetype lastContent = -1;
    qsizetype keyLine = -1;
    QByteArray value;
};

Place locate(const QList<Line> &lines, const QString &section, const QString &key)
{
    Place p;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray c = content(lines, i);
        if (const auto name = sectionName(c)) {
            if (p.header >= 0)
                break; // the end of the section; a later one of the same name is not used
            if (sameName(*name, section))
                p.header = p.lastContent = i;
            continue;
        }
        if (p.header < 0 || c.isEmpty())
            continue;
        p.lastContent = i;
        const qsizetype eq = c.indexOf('=');
        if (p.keyLine < 0 && eq > 0 && sameName(Cp1251::toUnicode(c.left(eq).trimmed()), key)) {
            p.keyLine = i;
            p.value = c.mid(eq + 1).trimmed();
        }
    }
    return p;
}

// The file's bytes, or nothing when there is no file. Anything else under the name (a folder,
// a FIFO, a device, a file too large to be settings) is an error, not an empty file: reading it
// could block or never end, and writing over it would throw its contents away.
// The failure, for a read or for the read before a write, is the kind `failure` names.
Result<std::optional<QByteArray>, IniError> readFile(const QString &path, IniError::Kind failure)
{
    const QFileInfo info(path); // follows a symbolic link; a dangling one is no file
    if (!info.exists())
        return std::optional<QByteArray>();
    if (!info.isFile() || info.size() > IniFile::kMaxSize)
        return fail(IniError(failure, path));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(IniError(failure, path));
    // Bounded even if the name was swapped for something endless since it was looked at.
    QByteArray bytes = f.read(IniFile::kMaxSize + 1);
    if (f.error() != QFileDevice::NoError || bytes.size() > IniFile::kMaxSize)
        return fail(IniError(failure, path));
    return std::optional<QByteArray>(std::move(bytes));
}

Result<std::optional<QByteArray>, IniError> readValue(const QString &path, const QString &section,
                                                      const QString &key)
{
    const auto bytes = readFile(path, IniError::Kind::Read);
    if (!bytes.ok() || !*bytes)
        return bytes;
    const Place p = locate(splitLines(**bytes), section, key);
    if (p.keyLine < 0)
        return std::optional<QByteArray>();
    return std::optional<QByteArray>(p.value);
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool parseInteger(const QString &text, int *value)
{
    QStringView t(text);
    if (t.startsWith(u'$') || t.startsWith(u"0x", Qt::CaseInsensitive)) {
        t = t.mid(t.startsWith(u'$') ? 1 : 2);
        if (t.isEmpty())
            return false;
        quint64 v = 0;
        for (QChar c : t) {
            if (!isHexDigit(c))
                return false;
            v = v * 16 + quint64(QString(c).toUInt(nullptr, 16));
            if (v > 0xFFFFFFFFu)
                return false;
        }
        *value = int(quint32(v)); // the bits of a signed value: $FF00000F is a system colour
        return true;
    }
    bool negative = false;
    if (t.startsWith(u'+') || t.startsWith(u'-')) {
        negative = t.front() == u'-';
        t = t.mid(1);
    }
    if (t.isEmpty())
        return false;
    qint64 v = 0;
    for (QChar c : t) {
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c.unicode() - u'0');
        if (v > qint64(1) << 31)
            return false;
    }
    v = negative ? -v : v;
    if (v < INT_MIN || v > INT_MAX)
        return false;
    *value = int(v);
    return true;
}

void ensureEnded(Line &line)
{
    if (line.eol.isEmpty())
        line.eol = kCrLf;
}

void setKey(QList<Line> &lines, const QString &section, const QString &key, const QString &value)
{
    const Line keyLine{Cp1251::fromUnicode(key) + '=' + Cp1251::fromUnicode(value), kCrLf};
    const Place p = locate(lines, section, key);
    if (p.keyLine >= 0) {
        lines[p.keyLine] = keyLine;
    } else if (p.header >= 0) {
        ensureEnded(lines[p.lastContent]);
        lines.insert(p.lastContent + 1, keyLine);
    } else {
        if (!lines.isEmpty()) {
            ensureEnded(lines.last());
            if (!content(lines, lines.size() - 1).isEmpty())
                lines.append({{}, kCrLf});
        }
        lines.append({'[' + Cp1251::fromUnicode(section) + ']', kCrLf});
        lines.append(keyLine);
    }
}

} // namespace

QString settingsFilePath(const QString &folder)
{
    if (folder.isEmpty())
        return kSettingsFileName;
    if (folder.endsWith(u'/') || folder.endsWith(QDir::separator()))
        return folder + kSettingsFileName;
    return folder + u'/' + kSettingsFileName;
}

namespace {

bool sameFolder(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    return !ca.isEmpty() && ca == cb; // a folder that is not there is nobody's
}

QString userConfigFolder(const QProcessEnvironment &env)
{
#ifdef Q_OS_WIN
    const QString local = env.value(QStringLiteral("LOCALAPPDATA"));
    if (!local.isEmpty())
        return QDir::fromNativeSeparators(local);
#endif
    // A relative or empty XDG_CONFIG_HOME is to be ignored, as the XDG base directory rules say.
    const QString xdg = env.value(QStringLiteral("XDG_CONFIG_HOME"));
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return env.value(QStringLiteral("HOME")) + QStringLiteral("/.config");
}

} // namespace

QString settingsFolderFor(const QString &programFolder, const QStringList &installBinFolders,
                          const QProcessEnvironment &environment)
{
    for (const QString &bin : installBinFolders) {
        if (sameFolder(programFolder, bin))
            return QDir::cleanPath(userConfigFolder(environment) + QStringLiteral("/qv274"));
    }
    return programFolder;
}

QStringList installBinFolders()
{
    QStringList folders;
#ifdef QV_INSTALL_BINDIR
    folders << QStringLiteral(QV_INSTALL_BINDIR);
#endif
#ifdef QV_PACKAGE_BINDIR
    folders << QStringLiteral(QV_PACKAGE_BINDIR);
#endif
    return folders;
}

QString programSettingsPath()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (env.value(QStringLiteral("HOME")).isEmpty())
        env.insert(QStringLiteral("HOME"), QDir::homePath());
    const QString program = QCoreApplication::applicationDirPath();
    const QString folder = settingsFolderFor(program, installBinFolders(), env);
    if (folder != program)
        QDir().mkpath(folder); // a missing folder would fail the first Save
    return settingsFilePath(folder);
}

IniError::IniError(Kind kind, const QString &path)
    : m_kind(kind),
      m_message((kind == Kind::Read ? QStringLiteral("Unable to read %1") : QStringLiteral("Unable to write to %1"))
                   .arg(QDir::toNativeSeparators(path)))
{
}

IniFile::IniFile(QString fullPath) : m_path(std::move(fullPath)) {}

Result<QString, IniError> IniFile::readString(const QString &section, const QString &key,
                                              const QString &fallback) const
{
    const auto value = readValue(m_path, section, key);
    if (!value.ok())
        return fail(value.error());
    return *value ? Cp1251::toUnicode(**value) : fallback;
}

Result<int, IniError> IniFile::readInteger(const QString &section, const QString &key, int fallback) const
{
    const auto value = readValue(m_path, section, key);
    if (!value.ok())
        return fail(value.error());
    int n = 0;
    return *value && parseInteger(Cp1251::toUnicode(**value), &n) ? n : fallback;
}

Result<bool, IniError> IniFile::readBool(const QString &section, const QString &key, bool fallback) const
{
    const auto n = readInteger(section, key, fallback ? 1 : 0);
    if (!n.ok())
        return fail(n.error());
    return *n != 0;
}

void IniChanges::writeString(const QString &section, const QString &key, const QString &value)
{
    m_keys.append({section, key, value});
}

void IniChanges::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniChanges::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

Result<void, IniError> IniFile::write(const IniChanges &changes)
{
    const auto old = readFile(m_path, IniError::Kind::Write);
    if (!old.ok())
        return fail(old.error());
    QList<Line> lines = *old ? splitLines(**old) : QList<Line>();
    for (const IniChanges::Key &k : changes.keys())
        setKey(lines, k.section, k.key, k.value);

    // Replace the file whole: the new contents go to a temporary file beside it, which is
    // renamed over the old one only when every byte is known to be written. The explicit
    // flush matters: QSaveFile::commit() (Qt 6.4) can miss a failure of its own final flush
    // and rename a truncated file into place when the disk fills.
    const QByteArray bytes = joinLines(lines);
    const IniError failed(IniError::Kind::Write, m_path);
    if (bytes.size() > kMaxSize)
        return fail(failed); // it could not be read back
    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly))
        return fail(failed);
    if (out.write(bytes) != bytes.size() || !out.flush()) {
        out.cancelWriting();
        return fail(failed);
    }
    if (!out.commit())
        return fail(failed);
    return {};
}

Result<void, IniError> IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    IniChanges c;
    c.writeString(section, key, value);
    return write(c);
}

Result<void, IniError> IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    IniChanges c;
    c.writeInteger(section, key, value);
    return write(c);
}

Result<void, IniError> IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    IniChanges c;
    c.writeBool(section, key, value);
    return write(c);
}
