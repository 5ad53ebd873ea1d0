#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The settings file "settings qv-274cp.ini" in the program's folder.
inline const QString kSettingsFileName = QStringLiteral("settings qv-274cp.ini");

// folder + exactly one separator + the file name; a folder that already ends in a separator
// (a root folder) gets none added. An empty folder means the current one: the bare name.
QString settingsFilePath(const QString &folder);
// The settings file beside the program in programFolder when that folder can be written;
// otherwise (an installed program) the same file in configFolder.
QString settingsPathFor(const QString &programFolder, const QString &configFolder);
// The settings file of the running program: beside it, or in "qv274" under the user's
// config folder (~/.config/qv274 on Linux), which is then created.
QString programSettingsPath();

// A failed access to an INI file; message() is the text the error box shows.
class IniError : public std::exception
{
public:
    explicit IniError(QString message);
    const QString &message() const { return message_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// "Unable to write to <full path>".
class IniWriteError : public IniError
{
public:
    explicit IniWriteError(const QString &path);
};

// "Unable to read <full path>": the file is there but cannot be read (a missing file is no
// error; its reads return their fallbacks).
class IniReadError : public IniError
{
public:
    explicit IniReadError(const QString &path);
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
// Writes replace the key's line in place; a new key goes after the last non-blank line of its
// section (so a blank line that separates it from the next section stays below it); a new
// section goes at the end of the file, after a blank line unless the file is empty or already
// ends in one; a missing file is created. The file is replaced whole through a temporary file
// beside it, so a write that fails part way leaves the old file as it was. Writes throw
// IniWriteError; reads throw IniReadError only for a file that exists but cannot be read.
class IniFile
{
public:
    explicit IniFile(QString fullPath);

    QString path() const { return path_; }

    // The value with the blanks around it removed, or fallback when the key is missing.
    QString readString(const QString &section, const QString &key, const QString &fallback) const;
    // Decimal with an optional sign, or hexadecimal after "$", "0x" or "0X" (up to 32 bits,
    // taken as the bits of a signed value, so $FF00000F is the system colour -16777201).
    // Any other text, and a decimal number outside the signed 32-bit range, gives fallback.
    int readInteger(const QString &section, const QString &key, int fallback) const;
    // Read as an integer: 0 is off, any other integer on.
    bool readBool(const QString &section, const QString &key, bool fallback) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    // Decimal; colours are written this way too, so system colours come out negative.
    void writeInteger(const QString &section, const QString &key, int value);
    // "1" or "0".
    void writeBool(const QString &section, const QString &key, bool value);

private:
    QString path_;
};
