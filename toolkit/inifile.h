// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "os/result.h"

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The settings file "settings qv-274cp.ini" in the program's folder.
inline const QString kSettingsFileName = QStringLiteral("settings qv-274cp.ini");

// folder + exactly one separator + the file name; a folder that already ends in a separator
// (a root folder) gets none added. An empty folder means the current one: the bare name.
QString settingsFilePath(const QString &folder);
// The folder of the settings file. A program installed in one of installBinFolders (compared
// as canonical paths, so /bin/panel is /usr/bin/panel on a merged /usr) keeps it in "qv274"
// under the user's config folder: $XDG_CONFIG_HOME when it is an absolute path, else
// $HOME/.config (%LOCALAPPDATA% on Windows); never in its own folder, whoever runs it. Any other
// copy (a build folder, a copied program) keeps it beside its executable, even in a folder it
// cannot write. Looks at nothing but its arguments and the folders they name.
QString settingsFolderFor(const QString &programFolder, const QStringList &installBinFolders,
                          const QProcessEnvironment &environment);
// The folders the install and the Debian package put the programs in.
QStringList installBinFolders();
// The settings file of the running program; the config folder is created when it is the one.
QString programSettingsPath();

// A failed access to an INI file; message() is the text the error box shows: for a read,
// "Unable to read <full path>" (the file is there but cannot be read: a missing file is no
// error, its reads return their fallbacks); for a write, "Unable to write to <full path>".
class IniError
{
public:
    enum class Kind { Read, Write };
    IniError(Kind kind, const QString &path);
    Kind kind() const { return m_kind; }
    const QString &message() const { return m_message; }

private:
    Kind m_kind;
    QString m_message;
};

// Keys to write together: IniFile::write() puts every one of them in the file in one step.
class IniChanges
{
public:
    void writeString(const QString &section, const QString &key, const QString &value);
    // Decimal; colours are written this way too, so system colours come out negative.
    void writeInteger(const QString &section, const QString &key, int value);
    // "1" or "0".
    void writeBool(const QString &section, const QString &key, bool value);

    struct Key
    {
        QString section, key, value;
    };
    const QList<Key> &keys() const { return m_keys; }

private:
    QList<Key> m_keys;
};

// Key-by-key access to one INI file, in the form other INI tools read and write:
// - lines end in CR LF (LF alone is read too); text is 8-bit code page 1251;
// - "[Section]" lines, then "Key=value" lines, written with no blanks around "=";
// - section and key names match without regard to letter case; the first section of a name
//   and the first key of a name in it are the ones used;
// - every other line (comments, blank lines, other sections, a UTF-8 byte order mark) is kept
//   byte for byte.
// Nothing is cached and no handle stays open: each call reads the file as it is at that
// moment, so a hand edit between two calls counts at the second.
//
// Only a regular file (a symbolic link is followed) of at most kMaxSize bytes is read: a FIFO
// would block, a device such as /dev/zero never ends. Anything else under the name is an error
// (of the kind Read for a read, Write for a write, which leaves it untouched); no file at
// all is no error, its reads return their fallbacks.
//
// Writes replace the key's line in place; a new key goes after the last non-blank line of its
// section (so a blank line that separates it from the next section stays below it); a new
// section goes at the end of the file, after a blank line unless the file is empty or already
// ends in one; a missing file is created. The new contents go to a temporary file beside the
// file and replace it in one rename once every byte is known to be written, so a write that
// fails (a full disk) leaves the old file exactly as it was.
class IniFile
{
public:
    static constexpr qint64 kMaxSize = 1 << 20;

    explicit IniFile(QString fullPath);

    QString path() const { return m_path; }

    // The value with the blanks around it removed, or fallback when the key is missing.
    Result<QString, IniError> readString(const QString &section, const QString &key, const QString &fallback) const;
    // Decimal with an optional sign, or hexadecimal after "$", "0x" or "0X" (up to 32 bits,
    // taken as the bits of a signed value, so $FF00000F is the system colour -16777201).
    // Any other text, and a decimal number outside the signed 32-bit range, gives fallback.
    Result<int, IniError> readInteger(const QString &section, const QString &key, int fallback) const;
    // Read as an integer: 0 is off, any other integer on.
    Result<bool, IniError> readBool(const QString &section, const QString &key, bool fallback) const;

    // One key, in a write of its own.
    Result<void, IniError> writeString(const QString &section, const QString &key, const QString &value);
    Result<void, IniError> writeInteger(const QString &section, const QString &key, int value);
    Result<void, IniError> writeBool(const QString &section, const QString &key, bool value);
    // All the keys, in their order, in one replacement of the file: the file afterwards has
    // every one of them, or (on failure) is as it was.
    Result<void, IniError> write(const IniChanges &changes);

private:
    QString m_path;
};
