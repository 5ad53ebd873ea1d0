// SPDX-License-Identifier: GPL-3.0-or-later
#include "os/files.h"
#include "os/native.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

namespace os {

bool writeAll(FileHandle file, const QByteArray &bytes) { return writeAll(file, bytes.constData(), bytes.size()); }

} // namespace os

#ifdef Q_OS_WIN

#include <io.h>

#include <algorithm>
#include <string>

namespace os {

namespace {

std::wstring nativePath(const QString &path) { return QDir::toNativeSeparators(path).toStdWString(); }

// Others may open the file (to find it locked), and it can be renamed and removed while open,
// as on Linux: the lock, not the sharing, keeps it to one program.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

FileHandle openShared(const QString &path, DWORD disposition)
{
    // No security attributes: the handle is not inherited, and the file takes the rights of
    // the user's own data folder.
    const HANDLE h = CreateFileW(nativePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                 disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    return reinterpret_cast<FileHandle>(h); // INVALID_HANDLE_VALUE is kNoFile
}

} // namespace

FileHandle standardOutput() { return reinterpret_cast<FileHandle>(GetStdHandle(STD_OUTPUT_HANDLE)); }

FileHandle createNewFile(const QString &path) { return openShared(path, CREATE_NEW); }

FileHandle openForAppend(const QString &path) { return openShared(path, OPEN_EXISTING); }

FileHandle openOrCreateForAppend(const QString &path)
{
    // GENERIC_WRITE, not append access alone, so that FlushFileBuffers may sync it.
    const HANDLE h = CreateFileW(nativePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    return reinterpret_cast<FileHandle>(h);
}

bool closeFile(FileHandle file) { return file == kNoFile || CloseHandle(handleOf(file)) != FALSE; }

bool lockExclusively(FileHandle file)
{
    OVERLAPPED from{}; // the whole file, from its first byte to any length it grows to
    return LockFileEx(handleOf(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                      &from)
           != FALSE;
}

bool isRemoved(FileHandle file)
{
    FILE_STANDARD_INFO info{};
    if (!GetFileInformationByHandleEx(handleOf(file), FileStandardInfo, &info, sizeof info))
        return true;
    // A removed file lingers, pending, until its last handle closes (or, where removal is
    // immediate, has no name left).
    return info.DeletePending || info.NumberOfLinks == 0;
}

bool writeAll(FileHandle file, const char *data, qsizetype size)
{
    const HANDLE h = handleOf(file);
    // Files are written at their end, as opened for appending; pipes and consoles have none.
    const bool disk = GetFileType(h) == FILE_TYPE_DISK;
    while (size > 0) {
        OVERLAPPED atEnd{}; // an offset of all ones writes at the end of the file
        atEnd.Offset = MAXDWORD;
        atEnd.OffsetHigh = MAXDWORD;
        DWORD written = 0;
        if (!WriteFile(h, data, DWORD(std::min<qsizetype>(size, 1 << 30)), &written, disk ? &atEnd : nullptr))
            return false;
        if (written == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool writeWhole(FileHandle file, const QByteArray &bytes)
{
    const HANDLE h = handleOf(file);
    LARGE_INTEGER before{};
    // writeAll() writes a disk file at its end, so its length now is where the record begins.
    const bool disk = GetFileType(h) == FILE_TYPE_DISK && GetFileSizeEx(h, &before);
    if (writeAll(file, bytes))
        return true;
    if (disk) {
        const DWORD error = GetLastError();
        if (truncateFile(file, before.QuadPart))
            SetFilePointerEx(h, before, nullptr, FILE_BEGIN);
        SetLastError(error);
    }
    return false;
}

bool truncateFile(FileHandle file, qint64 size)
{
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = size;
    return SetFileInformationByHandle(handleOf(file), FileEndOfFileInfo, &end, sizeof end) != FALSE;
}

bool syncData(FileHandle file) { return FlushFileBuffers(handleOf(file)) != FALSE; }

bool syncData(QFileDevice &file)
{
    // Qt hands out a C runtime descriptor for its own HANDLE.
    const int fd = file.handle();
    const HANDLE h = fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (h == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return FlushFileBuffers(h) != FALSE;
}

QByteArray readWhole(FileHandle file)
{
    QByteArray text;
    char buffer[65536];
    for (quint64 at = 0;;) {
        OVERLAPPED from{};
        from.Offset = DWORD(at);
        from.OffsetHigh = DWORD(at >> 32);
        DWORD n = 0;
        // Fails with ERROR_HANDLE_EOF at the end, or reads nothing.
        if (!ReadFile(handleOf(file), buffer, sizeof buffer, &n, &from) || n == 0)
            break;
        text.append(buffer, n);
        at += n;
    }
    return text;
}

bool renameFile(const QString &from, const QString &to)
{
    return MoveFileExW(nativePath(from).c_str(), nativePath(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
           != FALSE;
}

void syncFolder(const QString &)
{
    // Nothing to do: renames are written through (MOVEFILE_WRITE_THROUGH), and Windows
    // offers no sync of a folder.
}

void removeFile(const QString &path) { DeleteFileW(nativePath(path).c_str()); }

QString lastErrorText() { return qt_error_string(int(GetLastError())); }

bool lastErrorWasClosedPipe()
{
    const DWORD e = GetLastError();
    return e == ERROR_BROKEN_PIPE || e == ERROR_NO_DATA;
}

QString accessDeniedText() { return qt_error_string(ERROR_ACCESS_DENIED); }

QString notOpenText() { return qt_error_string(ERROR_INVALID_HANDLE); }

Result<void, OpenError> openRegularForReading(QFile &file)
{
    // No FIFOs here; a device or a folder is told by its attributes.
    const QFileInfo info(file.fileName());
    if (info.exists() && !info.isFile())
        return fail(OpenError{QStringLiteral("not a regular file"), true});
    if (!file.open(QIODevice::ReadOnly))
        return fail(OpenError{file.errorString()});
    return {};
}

} // namespace os

#else // POSIX

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

FileHandle standardOutput() { return STDOUT_FILENO; }

FileHandle createNewFile(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

FileHandle openForAppend(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_APPEND | O_CLOEXEC);
}

FileHandle openOrCreateForAppend(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
}

bool closeFile(FileHandle file) { return file < 0 || ::close(int(file)) == 0; }

bool lockExclusively(FileHandle file) { return ::flock(int(file), LOCK_EX | LOCK_NB) == 0; }

bool isRemoved(FileHandle file)
{
    struct stat st{};
    return ::fstat(int(file), &st) != 0 || st.st_nlink == 0;
}

bool writeAll(FileHandle file, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(int(file), data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

bool writeWhole(FileHandle file, const QByteArray &bytes)
{
    const int fd = int(file);
    // Only a record that begins at the end of a regular file can be taken back without
    // touching anything else (standard output may be a file opened without O_APPEND).
    off_t before = -1;
    struct stat st{};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const off_t at = (::fcntl(fd, F_GETFL) & O_APPEND) ? st.st_size : ::lseek(fd, 0, SEEK_CUR);
        if (at == st.st_size)
            before = at;
    }
    if (writeAll(file, bytes))
        return true;
    if (before >= 0) {
        const int error = errno;
        if (truncateFile(file, before))
            ::lseek(fd, before, SEEK_SET);
        errno = error;
    }
    return false;
}

bool truncateFile(FileHandle file, qint64 size)
{
    int result;
    do
        result = ::ftruncate(int(file), off_t(size));
    while (result != 0 && errno == EINTR);
    return result == 0;
}

bool syncData(FileHandle file) { return ::fdatasync(int(file)) == 0; }

bool syncData(QFileDevice &file) { return ::fsync(file.handle()) == 0; }

QByteArray readWhole(FileHandle file)
{
    QByteArray text;
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(int(file), buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, n);
        at += n;
    }
    return text;
}

bool renameFile(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

void syncFolder(const QString &folder)
{
    if (const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void removeFile(const QString &path) { ::unlink(QFile::encodeName(path).constData()); }

QString lastErrorText() { return qt_error_string(errno); }

bool lastErrorWasClosedPipe() { return errno == EPIPE; }

QString accessDeniedText() { return qt_error_string(EACCES); }

QString notOpenText() { return qt_error_string(EBADF); }

Result<void, OpenError> openRegularForReading(QFile &file)
{
    // Opened without waiting, then looked at before reading.
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(OpenError{qt_error_string(errno)});
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(OpenError{QStringLiteral("not a regular file"), true});
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(OpenError{file.errorString()});
    }
    return {};
}

} // namespace os

#endif
