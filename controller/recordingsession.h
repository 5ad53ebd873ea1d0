// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "controller/controllertypes.h"
#include "controller/recordlog.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class RecordJournal;

// One recording and what keeps it safe: the records in memory, their journal on disk as they
// come, the save dialog at the end (again after a failure, and the question when it is
// cancelled), and the recordings that earlier runs left behind. The controller decides when
// a recording starts and ends; this decides what becomes of its records.
class RecordingSession : public QObject
{
    Q_OBJECT
public:
    static inline const QString kDefaultRecordName = QStringLiteral("QV_274 LogFile");

    explicit RecordingSession(QObject *parent = nullptr);
    ~RecordingSession() override;

    // Asks for the record file's name, offering the last one; empty when the user cancels.
    using SaveDialog = std::function<QString(const QString &suggestedName)>;
    void setSaveDialog(SaveDialog dialog);
    // Asks what to do with a recording whose save dialog was cancelled, or that a closing
    // window would leave: save (the dialog again), keep it for the next start, or discard it.
    // Unless set, a left recording is kept for later and a just-ended one is discarded.
    using LeftRecordingQuestion = std::function<LeftRecordingChoice(const LeftRecording &)>;
    void setLeftRecordingQuestion(LeftRecordingQuestion question);
    // Where each recording keeps its journal; the user's data folder unless set.
    void setJournalFolder(const QString &folder);
    QString journalFolder() const;

    const RecordLog &records() const { return m_records; }
    QString countText() const { return m_countText; }
    // The journal of the current recording (or of one that hold ended), if it has one.
    QString journalPath() const;

    // A new recording: an empty list and a new journal. The count is cleared by clearCount(),
    // so the caller can tell its own state first.
    void begin();
    void clearCount() { setCountText({}); }
    // Lines completed during the recording, each taken at the time of this call.
    void add(const QByteArrayList &lines);
    // The recording ended: the save dialog until the file is written or the user gives the
    // records up or keeps them for later; then the list and the count go.
    void end();

    // Around a restart of the program: the journal is let go so the new instance finds it,
    // and taken back when this instance runs on after all (a new one if another program took
    // it, while recording is true).
    void releaseJournal();
    void reacquireJournal(bool recording);
    // The question for a recording that the closing window would leave behind.
    LeftRecordingChoice askOnClosing() const;
    // The journal of the recording goes, file and all.
    void dropJournal();

    // Offers, one after another, the recordings that programs left behind unsaved: announce
    // tells the user of each, then the save dialog asks for its file exactly as at the end
    // of a recording (and again after a failure). A cancelled dialog asks the question:
    // save after all, keep it for the next start, or discard it. A damaged recording from
    // which nothing could be read is only announced. Nothing at all when nothing was left.
    void offerLeftRecordings(const std::function<void(const LeftRecording &)> &announce);

signals:
    void countChanged(const QString &text); // the status bar's record count
    void failed(const Failure &failure);

private:
    bool save(const QByteArray &contents);
    // Brings the journal up to the records, making the journal if it has none.
    void keepJournal();
    void journalFailed(const QString &reason);
    void setCountText(const QString &text);
    LeftRecording left(LeftRecording::Moment moment) const;

    RecordLog m_records;
    QString m_countText;
    QString m_lastFileName = kDefaultRecordName;
    SaveDialog m_saveDialog;
    LeftRecordingQuestion m_leftQuestion;
    QString m_journalFolder;
    std::unique_ptr<RecordJournal> m_journal;
    QDateTime m_started;
    bool m_journalFailureTold = false;
};
