// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Test support for what a program may find under a file name it owns: a FIFO, and a disk of a
// few KiB that a test fills on purpose. Linux only.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#ifdef _WIN32

// Windows has neither FIFOs nor a small disk to mount: the stand-ins say they could not be made,
// and the tests that need them leave those cases out there.
class Fifo
{
public:
    Fifo(QString, QByteArray) {}
    bool made() const { return false; }
    int rescues() const { return 0; }
    bool stillAFifo() const { return false; }
};

class SmallDisk
{
public:
    explicit SmallDisk(int = 16) {}
    bool mounted() const { return false; }
    QString why() const { return QStringLiteral("no small disk can be mounted on Windows"); }
    QString path() const { return {}; }
    QString filePath(const QString &) const { return {}; }
    bool fill(qint64) { return false; }
};

#else

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// A FIFO at path. A reader that opens it would wait for a writer for ever; should one still be
// waiting after a few seconds, the FIFO is fed `rescue` on each opening from then on, so a test
// of code that does read it ends and fails instead of hanging.
class Fifo
{
public:
    Fifo(QString path, QByteArray rescue) : m_path(std::move(path)), m_rescue(std::move(rescue))
    {
        m_made = mkfifo(QFile::encodeName(m_path).constData(), 0600) == 0;
        if (m_made)
            m_feeder = std::thread([this] { feedLateReaders(); });
    }
    ~Fifo()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        if (m_feeder.joinable())
            m_feeder.join();
    }
    Fifo(const Fifo &) = delete;
    Fifo &operator=(const Fifo &) = delete;

    bool made() const { return m_made; }
    // How many times a reader had to be rescued.
    int rescues() const { return m_rescues; }
    bool stillAFifo() const
    {
        struct stat st{};
        return lstat(QFile::encodeName(m_path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
    }

private:
    void feedLateReaders()
    {
        std::unique_lock lock(m_mutex);
        if (m_wake.wait_for(lock, std::chrono::seconds(5), [this] { return m_done; }))
            return;
        while (!m_done) {
            // Opening the write end without waiting succeeds only while a reader waits.
            const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ++m_rescues;
                [[maybe_unused]] const auto n = ::write(fd, m_rescue.constData(), size_t(m_rescue.size()));
                ::close(fd);
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_done; });
        }
    }

    QString m_path;
    QByteArray m_rescue;
    bool m_made = false;
    std::atomic<int> m_rescues{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_feeder;
};

// A tmpfs of a few KiB in a temporary folder. Mounting needs the right to (root in a
// container that allows it): mounted() says whether it worked, why() what stopped it.
class SmallDisk
{
public:
    explicit SmallDisk(int kib = 16)
    {
        if (!m_dir.isValid()) {
            m_why = QStringLiteral("no temporary folder for the mount");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(kib) + 'k';
        if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) != 0) {
            m_why = QStringLiteral("cannot mount a tmpfs of %1 KiB here (%2); the full-disk case needs root")
                       .arg(kib)
                       .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        m_mounted = true;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Fills the disk with a file "filler", then gives back freeBytes of it (whole 4 KiB
    // pages): what is left for the code under test.
    bool fill(qint64 freeBytes)
    {
        QFile filler(filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray page(4096, 'f');
        while (filler.write(page) == page.size()) {
        }
        const qint64 written = filler.size();
        return written >= freeBytes && filler.resize(written - freeBytes);
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};

#endif
