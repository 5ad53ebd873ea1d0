// SPDX-License-Identifier: GPL-3.0-or-later
#include "os/serial.h"
#include "os/native.h"

#include <QFile>
#include <QFileInfo>

namespace os {

namespace {

std::string lastErrorString() { return lastErrorText().toLocal8Bit().toStdString(); }

} // namespace

} // namespace os

#ifdef Q_OS_WIN

#include <algorithm>
#include <iterator>

namespace os {

namespace {

std::wstring wide(const QString &text) { return text.toStdWString(); }

// A device without modem lines (some USB bridges, virtual ports) refuses DTR and RTS in one
// of these ways; the link works without them.
bool modemLinesMissing(DWORD error)
{
    return error == ERROR_INVALID_FUNCTION || error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_PARAMETER;
}

// A console event cannot interrupt a wait on the line, so no wait lasts longer than this.
constexpr DWORD kLongestWaitMs = 100;
// A write to a full line gives up after this, with what fit, as a non-blocking write would.
constexpr DWORD kWriteTimeoutMs = 50;

bool setReadTimeout(HANDLE line, DWORD waitMs)
{
    COMMTIMEOUTS timeouts{};
    // MAXDWORD between characters alone: a read returns at once with what has arrived. With
    // MAXDWORD per character and a constant too: at the first character, or after the constant.
    timeouts.ReadIntervalTimeout = MAXDWORD;
    if (waitMs > 0) {
        timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
        timeouts.ReadTotalTimeoutConstant = waitMs;
    }
    timeouts.WriteTotalTimeoutConstant = kWriteTimeoutMs;
    return SetCommTimeouts(line, &timeouts) != FALSE;
}

} // namespace

QString portLocation(const QString &portName)
{
    // A bare name (COM3) is a device; anything with a separator or a drive is a path already.
    if (portName.contains(QLatin1Char('\\')) || portName.contains(QLatin1Char('/'))
        || portName.contains(QLatin1Char(':')))
        return portName;
    return QStringLiteral("\\\\.\\") + portName;
}

bool portExists(const QString &location)
{
    // A port is a DOS device name, which the file system does not list.
    if (location.startsWith(QLatin1String("\\\\.\\"))) {
        wchar_t target[512];
        return QueryDosDeviceW(wide(location.mid(4)).c_str(), target, DWORD(std::size(target))) != 0
               || GetLastError() == ERROR_INSUFFICIENT_BUFFER;
    }
    return GetFileAttributesW(wide(location).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool mayComeBack(const QString &)
{
    return true; // a COM port's name stays that port's name
}

bool existsButNoDevice(const QString &location)
{
    // Serial ports live in the device namespace, outside the file system: whatever the file
    // system finds at the location is a file or a folder.
    if (location.startsWith(QLatin1String("\\\\.\\")))
        return false;
    return GetFileAttributesW(wide(location).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool lacksRights(const QString &)
{
    // COM ports carry no rights a user could lack: "access denied" means another program has it.
    return false;
}

QString deviceGroup(const QString &)
{
    return {}; // no group owns a device on Windows
}

bool isTerminalDevice(const QString &location)
{
    const HANDLE h = CreateFileW(wide(location).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return true; // cannot tell: keep the general message
    // NUL is a character device too, but has no line settings.
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    const bool terminal = GetFileType(h) == FILE_TYPE_CHAR && GetCommState(h, &dcb);
    CloseHandle(h);
    return terminal;
}

bool claimExclusively(FileHandle)
{
    // A COM port opens for one handle at a time: holding it open is the lock.
    return true;
}

qint64 waitingInput(FileHandle port)
{
    COMSTAT stat{};
    DWORD errors = 0;
    return ClearCommError(handleOf(port), &errors, &stat) ? qint64(stat.cbInQue) : 0;
}

void raiseModemLines(FileHandle port)
{
    const HANDLE h = handleOf(port);
    EscapeCommFunction(h, SETDTR); // refused by devices without modem lines
    EscapeCommFunction(h, SETRTS);
}

bool lowerModemLines(FileHandle port)
{
    const HANDLE h = handleOf(port);
    bool ok = true;
    for (const DWORD function : {DWORD(CLRDTR), DWORD(CLRRTS)}) {
        if (!EscapeCommFunction(h, function) && !modemLinesMissing(GetLastError()))
            ok = false;
    }
    return ok;
}

QByteArray serialDeviceKey()
{
    return {}; // no folder lists the serial devices: the port list is asked each time
}

FileHandle openCounterLine(const std::string &port, std::string *name, std::string *error)
{
    if (port.empty()) {
        *error = "name the simulator's end of a null-modem pair: --port COMn";
        return kNoFile;
    }
    const QString device = QString::fromLocal8Bit(port.c_str());
    const std::wstring path = (device.startsWith(QLatin1String("\\\\")) ? device : QStringLiteral("\\\\.\\") + device)
                                  .toStdWString();
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        *error = "cannot open " + port + ": " + lastErrorString();
        return kNoFile;
    }
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    bool ok = GetCommState(h, &dcb) != FALSE;
    if (ok) {
        dcb.BaudRate = CBR_19200;
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        dcb.fBinary = TRUE;
        dcb.fParity = FALSE;
        dcb.fOutxCtsFlow = FALSE;
        dcb.fOutxDsrFlow = FALSE;
        dcb.fDsrSensitivity = FALSE;
        dcb.fOutX = FALSE;
        dcb.fInX = FALSE;
        dcb.fNull = FALSE;
        dcb.fAbortOnError = FALSE;
        dcb.fDtrControl = DTR_CONTROL_ENABLE;
        dcb.fRtsControl = RTS_CONTROL_ENABLE;
        ok = SetCommState(h, &dcb) && setReadTimeout(h, 0);
    }
    if (!ok) {
        *error = "cannot set up " + port + ": " + lastErrorString();
        CloseHandle(h);
        return kNoFile;
    }
    *name = port; // the panel opens the pair's other end, which only the pair knows
    return reinterpret_cast<FileHandle>(h);
}

void closeCounterLine(FileHandle line)
{
    if (line != kNoFile)
        CloseHandle(handleOf(line));
}

bool panelListening(FileHandle line)
{
    // A panel that opens the other end raises DTR, which a null-modem pair shows here as DSR.
    DWORD status = 0;
    return GetCommModemStatus(handleOf(line), &status) && (status & MS_DSR_ON);
}

long long writeToLine(FileHandle line, const char *data, std::size_t size)
{
    DWORD written = 0;
    if (!WriteFile(handleOf(line), data, DWORD(std::min<std::size_t>(size, 1 << 30)), &written, nullptr)
        && written == 0)
        return -1;
    return written;
}

int awaitKeys(FileHandle line, bool watch, bool, int timeoutMs, char *keys, int capacity)
{
    // A line without room is tried again after the wait; a write waits a little by itself.
    const DWORD wait = timeoutMs < 0 ? kLongestWaitMs : std::min(DWORD(timeoutMs), kLongestWaitMs);
    if (!watch || line == kNoFile || !setReadTimeout(handleOf(line), wait)) {
        Sleep(wait);
        return 0;
    }
    DWORD n = 0;
    if (!ReadFile(handleOf(line), keys, DWORD(capacity), &n, nullptr))
        return 0;
    return int(n);
}

bool pointLink(const std::string &link, const std::string &target, std::string *error)
{
    // A COM port is opened by its name, never through a file: there is nothing to link.
    *error = "cannot link " + link + ": a panel on Windows opens the other end of " + target + " by its name";
    return false;
}

void removeLink(const std::string &)
{
    // pointLink() never made one.
}

} // namespace os

#else // POSIX

#include <array>
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace os {

namespace {

// A device without modem lines (a pseudo-terminal, some USB bridges) refuses DTR and RTS;
// the link works without them.
bool modemLinesMissing(int err) { return err == ENOTTY || err == EINVAL || err == ENOTSUP; }

} // namespace

QString portLocation(const QString &portName)
{
    return portName.startsWith(QLatin1Char('/')) ? portName : QStringLiteral("/dev/") + portName;
}

bool portExists(const QString &location) { return QFileInfo::exists(location); }

bool mayComeBack(const QString &location)
{
    // A pseudo-terminal named by its own path never comes back: a new one under that
    // number belongs to another program. A name that someone keeps pointing at the
    // device (a symlink, such as the simulator's) is waited for like a real port.
    return !location.startsWith(QLatin1String("/dev/pts/")) || QFileInfo(location).isSymLink();
}

bool existsButNoDevice(const QString &location)
{
    struct stat st{};
    return ::stat(QFile::encodeName(location).constData(), &st) == 0 && !S_ISCHR(st.st_mode);
}

bool lacksRights(const QString &location)
{
    // The effective ids decide, as they do for open(); root always may.
    return ::faccessat(AT_FDCWD, QFile::encodeName(location).constData(), R_OK | W_OK, AT_EACCESS) != 0
           && (errno == EACCES || errno == EPERM);
}

QString deviceGroup(const QString &location)
{
    struct stat st{};
    if (::stat(QFile::encodeName(location).constData(), &st) != 0 || st.st_gid == 0)
        return {};
    std::array<char, 4096> buffer{};
    group entry{};
    group *found = nullptr;
    if (::getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    return QString::fromLocal8Bit(found->gr_name);
}

bool isTerminalDevice(const QString &location)
{
    const int fd = ::open(QFile::encodeName(location).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return true; // cannot tell: keep the general message
    const bool terminal = ::isatty(fd) != 0;
    ::close(fd);
    return terminal;
}

bool claimExclusively(FileHandle port)
{
    // TIOCEXCL does not stop root, and QSerialPort's lock file is named after the path, so a
    // second name for the same device (a symlink) would get through; an flock on the device
    // does not.
    return !(::flock(int(port), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK);
}

qint64 waitingInput(FileHandle port)
{
    int count = 0;
    return ::ioctl(int(port), FIONREAD, &count) == 0 ? count : 0;
}

void raiseModemLines(FileHandle port)
{
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(int(port), TIOCMBIS, &lines); // refused by devices without modem lines
}

bool lowerModemLines(FileHandle port)
{
    int lines = TIOCM_DTR | TIOCM_RTS;
    return ::ioctl(int(port), TIOCMBIC, &lines) == 0 || modemLinesMissing(errno);
}

QByteArray serialDeviceKey()
{
    // The names under /sys/class/tty, in directory order; empty where there is no such folder.
    QByteArray key;
    if (DIR *dir = ::opendir("/sys/class/tty")) {
        while (const dirent *entry = ::readdir(dir)) {
            key += entry->d_name;
            key += '\n';
        }
        ::closedir(dir);
    }
    return key;
}

FileHandle openCounterLine(const std::string &port, std::string *name, std::string *error)
{
    if (!port.empty()) {
        *error = "--port is for Windows: here the counter makes its own pseudo-terminal";
        return kNoFile;
    }
    termios raw{};
    ::cfmakeraw(&raw);
    ::cfsetspeed(&raw, B19200);
    raw.c_cflag |= CLOCAL | CREAD;
    int master = -1;
    int slave = -1;
    char path[256] = {};
    if (::openpty(&master, &slave, path, &raw, nullptr) != 0) {
        *error = "cannot open a pseudo-terminal: " + lastErrorString();
        return kNoFile;
    }
    // Not kept open: with no slave open the master reports a hang-up, which tells us
    // whether a panel is listening.
    ::close(slave);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    *name = path;
    return master;
}

void closeCounterLine(FileHandle line)
{
    if (line >= 0)
        ::close(int(line));
}

bool panelListening(FileHandle line)
{
    pollfd p{int(line), POLLOUT, 0};
    return ::poll(&p, 1, 0) >= 0 && !(p.revents & POLLHUP);
}

long long writeToLine(FileHandle line, const char *data, std::size_t size) { return ::write(int(line), data, size); }

int awaitKeys(FileHandle line, bool watch, bool wantRoom, int timeoutMs, char *keys, int capacity)
{
    // A hung-up master is always ready, so it is left out while nobody listens.
    pollfd p{watch ? int(line) : -1, short(POLLIN | (wantRoom ? POLLOUT : 0)), 0};
    if (::poll(&p, 1, timeoutMs) < 0)
        return 0; // a signal
    if (!(p.revents & POLLIN))
        return 0;
    const ssize_t n = ::read(int(line), keys, size_t(capacity));
    return n < 0 ? 0 : int(n);
}

bool pointLink(const std::string &link, const std::string &target, std::string *error)
{
    const std::string tmp = link + ".new";
    ::unlink(tmp.c_str());
    if (::symlink(target.c_str(), tmp.c_str()) != 0 || ::rename(tmp.c_str(), link.c_str()) != 0) {
        *error = "cannot link " + link + ": " + lastErrorString();
        return false;
    }
    return true;
}

void removeLink(const std::string &link) { ::unlink(link.c_str()); }

} // namespace os

#endif
