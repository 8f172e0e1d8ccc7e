// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gameplay.h"
#include "historyfile.h"
#include "historyrecord.h"
#include "presses.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// date.presses beside date.txt: every press of each recorded game (see
// presses.h for the format). It shares the history's saves (HistoryFile::Saver),
// and its folder, so the history's lock; no record of date.txt depends on it.
namespace PressesFile {

inline constexpr auto kFileName = "date.presses";

// A full history's entries take about 8 MiB; a file of four times that is no
// file of ours and is not read, kept nor replaced.
inline constexpr qint64 kMaxFileBytes = 32 * 1024 * 1024;

// date.presses in the folder where the history at historyPath really is.
QString pathBeside(const QString& historyPath);

// The entry of a record's game, paired with it by the record's date, time,
// misses and play time; empty when the play can't be written.
QByteArray entryOf(const HistoryRecord& record, const Play& play);

struct LoadReport {
    // Missing, not read (failure), or kept aside (keptCopy, or copyFailed
    // with the failure), as for date.txt.
    HistoryFile::ReadReport file;
    PressesReport decoded;
    int unpaired = 0; // sound entries whose record is gone

    // A damaged or foreign file, or one that could not be read.
    bool worthTelling() const { return file.mustNotReplace() || !file.keptCopy.isEmpty(); }
};

} // namespace PressesFile

// Each record's presses of one history, one entry per record in table order,
// kept encoded (about 270 bytes a game, those loaded in the file's bytes as
// read) and decoded only when asked for.
class PressesStore {
public:
    explicit PressesStore(QString path);
    ~PressesStore();

    const QString& path() const { return m_saver.path(); }

    // Reads the file and gives each record the first entry of the same keys
    // not given yet; an entry of no record is dropped. The bytes of a
    // damaged or foreign file are kept beside it first.
    PressesFile::LoadReport load(const QList<HistoryRecord>& records);
    // The same in steps, as the records are read, none of them kept: read()
    // first, pair() with each record in table order, then loaded() with
    // their number.
    void read();
    void pair(const HistoryRecord& record);
    void pair(const HistoryFile::Utf8Record& record);
    PressesFile::LoadReport loaded(int records);

    int size() const { return m_records; }
    // An empty entry: the record has no presses.
    void append(QByteArray entry);
    void dropFirst(int count);
    std::optional<Play> play(int index) const;

    // The file could not be read, or its bytes kept: it is never replaced.
    bool mustNotReplace() const { return m_load.mustNotReplace(); }
    // The file holds the entries as they are.
    bool holdsEntries() const { return !m_changed && m_saver.holdsLastSave(); }

    // Writes the header and the entries from index `first` on, then
    // `pending` (a game not in the table yet).
    HistoryFile::SaveReport save(int first, const QByteArray& pending, HistoryFile::Moment moment);
    // Empties the file (the entries stay); an unread file is moved aside
    // first, whose new name is then in `movedTo`.
    HistoryFile::SaveReport empty(QString& movedTo);

private:
    class Unpaired;
    void pairKeys(bool made);
    void keepDamaged(HistoryFile::ReadReport& report) const;

    HistoryFile::Saver m_saver;
    HistoryFile::ReadReport m_load;
    QByteArray m_file; // as the load read it; loaded entries are its bytes
    // One entry a record, but for the records after the last entry kept,
    // which have none: a history without presses costs its load nothing.
    QList<QByteArray> m_entries;
    int m_records = 0;
    bool m_changed = true; // since the last save
    // During a load: the file's entries not given to a record yet, the
    // report so far, and a record's keys.
    std::unique_ptr<Unpaired> m_unpaired;
    PressesFile::LoadReport m_report;
    QByteArray m_keys;
};
