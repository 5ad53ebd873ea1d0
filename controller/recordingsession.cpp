// SPDX-License-Identifier: GPL-3.0-or-later
#include "controller/recordingsession.h"

#include "controller/recordjournal.h"
#include "link/displayfeed.h"

#include <optional>

RecordingSession::RecordingSession(QObject *parent)
    : QObject(parent), m_saveDialog([](const QString &) { return QString(); })
{
    setLeftRecordingQuestion({});
}

RecordingSession::~RecordingSession() = default;

void RecordingSession::setSaveDialog(SaveDialog dialog)
{
    m_saveDialog = dialog ? std::move(dialog) : [](const QString &) { return QString(); };
}

void RecordingSession::setLeftRecordingQuestion(LeftRecordingQuestion question)
{
    // Without anyone to ask, a cancelled dialog keeps its old meaning for a recording just
    // ended, and a recording left behind waits for a program that can ask.
    m_leftQuestion = question ? std::move(question) : [](const LeftRecording &left) {
        return left.moment == LeftRecording::Moment::Ended ? LeftRecordingChoice::Discard
                                                           : LeftRecordingChoice::KeepForLater;
    };
}

void RecordingSession::setJournalFolder(const QString &folder) { m_journalFolder = folder; }

QString RecordingSession::journalFolder() const
{
    return m_journalFolder.isEmpty() ? RecordJournal::defaultFolder() : m_journalFolder;
}

QString RecordingSession::journalPath() const { return m_journal ? m_journal->path() : QString(); }

void RecordingSession::setCountText(const QString &text)
{
    if (text == m_countText)
        return;
    m_countText = text;
    emit countChanged(text);
}

LeftRecording RecordingSession::left(LeftRecording::Moment moment) const
{
    return {m_records.count(), m_started, QDateTime::currentDateTime(), 0, {}, moment};
}

void RecordingSession::begin()
{
    m_records.start();
    // A journal still held belongs to a recording that hold ended: its records leave the
    // list now, but the file stays for the next start of the program to offer.
    m_journal.reset();
    m_journalFailureTold = false;
    m_started = QDateTime::currentDateTime();
    auto created = RecordJournal::create(journalFolder(), m_started);
    if (created.ok())
        m_journal = std::move(*created);
    else
        journalFailed(created.error());
}

void RecordingSession::add(const QByteArrayList &lines)
{
    // The time is taken now rather than from the last tick: the time the lines completed,
    // to the millisecond.
    const QString clock = ::clockText(localTimeNow());
    int n = 0;
    for (const QByteArray &line : lines)
        n = m_records.add(clock, numericPart(line));
    keepJournal();
    setCountText(QString::number(n));
}

void RecordingSession::keepJournal()
{
    // Whatever the journal lacks goes now: after a full disk it catches up with the first
    // record that finds room again, and a journal that could not be made is tried again.
    if (!m_journal) {
        auto created = RecordJournal::create(journalFolder(), m_started);
        if (!created.ok())
            return journalFailed(created.error());
        m_journal = std::move(*created);
    }
    const auto appended = m_journal->append(m_records.fileContents().sliced(m_journal->recordBytes()));
    if (!appended.ok())
        journalFailed(appended.error());
}

void RecordingSession::journalFailed(const QString &reason)
{
    // The recording goes on in memory as always, and the journal keeps what it has; the
    // user learns once a recording that it is not all safe on disk. Shown on the next turn,
    // never from inside the receive handling.
    if (m_journalFailureTold)
        return;
    m_journalFailureTold = true;
    QMetaObject::invokeMethod(
        this, [this, reason] { emit failed({Failure::Kind::Journal, LinkFailure::None, reason}); },
        Qt::QueuedConnection);
}

void RecordingSession::dropJournal()
{
    if (m_journal) {
        m_journal->remove();
        m_journal.reset();
    }
}

void RecordingSession::releaseJournal()
{
    if (m_journal)
        m_journal->release();
}

void RecordingSession::reacquireJournal(bool recording)
{
    if (m_journal && !m_journal->reacquire()) {
        m_journal.reset(); // another program took it and will offer it
        if (recording)
            keepJournal(); // a new one, with every record so far
    }
}

LeftRecordingChoice RecordingSession::askOnClosing() const
{
    return m_leftQuestion(left(LeftRecording::Moment::Closing));
}

void RecordingSession::end()
{
    const QByteArray contents = m_records.fileContents(); // the dialog lets events run meanwhile
    // A cancelled dialog does not throw the readings away on one key: the user is asked once
    // whether to go back to the dialog or discard them.
    const LeftRecording info = left(LeftRecording::Moment::Ended);
    bool kept = false;
    while (!save(contents) && info.count > 0) {
        const LeftRecordingChoice choice = m_leftQuestion(info);
        if (choice == LeftRecordingChoice::Discard)
            break;
        if (choice == LeftRecordingChoice::KeepForLater) {
            kept = true;
            break;
        }
    }
    // Written or given up by the user: the list and the count go; so does the journal, unless
    // it is kept for the next start to offer.
    m_records.clear();
    setCountText({});
    if (kept)
        m_journal.reset();
    else
        dropJournal();
}

bool RecordingSession::save(const QByteArray &contents)
{
    // A failed write keeps the records: the box names the reason, then the dialog comes
    // again, until the file is written or the user cancels.
    for (;;) {
        const QString name = m_saveDialog(m_lastFileName);
        if (name.isEmpty())
            return false;
        m_lastFileName = name;
        const auto written = writeRecordFile(name, contents);
        if (written.ok())
            return true;
        const RecordFileError *error = &written.error();
        Failure::Kind kind = Failure::Kind::RecordFile;
        if (error->kind == RecordFileError::Kind::NotRegularFile)
            kind = Failure::Kind::RecordNotRegular;
        else if (error->kind == RecordFileError::Kind::SystemFolder)
            kind = Failure::Kind::RecordSystemFolder;
        emit failed({kind, LinkFailure::None, error->reason, name});
    }
}

void RecordingSession::offerLeftRecordings(const std::function<void(const LeftRecording &)> &announce)
{
    const auto leftBehind = RecordJournal::takeLeftBehind(journalFolder());
    for (const auto &journal : leftBehind) {
        const LeftRecording info{journal->recordCount(), journal->started(), journal->lastWritten(),
                                 journal->unreadableLines(), journal->isDamaged() ? journal->path() : QString()};
        announce(info);
        if (info.count == 0)
            continue; // nothing to save: the damaged file stays aside, where the user was told
        // A left recording is all the user has of that session: a cancelled dialog does not
        // throw it away without asking.
        LeftRecordingChoice choice = LeftRecordingChoice::Save;
        while (choice == LeftRecordingChoice::Save) {
            if (save(journal->records())) {
                journal->remove();
                break;
            }
            choice = m_leftQuestion(info);
        }
        if (choice == LeftRecordingChoice::Discard)
            journal->remove();
        // Kept for later: the journal stays, and the next start offers it again.
    }
}
