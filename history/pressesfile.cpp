// SPDX-License-Identifier: GPL-3.0-or-later
#include "pressesfile.h"

#include "historyaside.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <utility>

namespace {

// The four keys that pair an entry with its record, as one text.
QString keyOf(const QString& date, const QString& time, qint16 misses, const QString& playTime)
{
    return date + u'\x1f' + time + u'\x1f' + QString::number(misses) + u'\x1f' + playTime;
}

// The entries that read soundly, in file order, by their keys.
struct Unpaired {
    QList<QByteArrayView> entries;
    QHash<QString, QList<int>> byKey;   // indexes into entries, in file order
    QHash<QString, int> taken;          // how many of each key are given away
};

} // namespace

namespace PressesFile {

QString pathBeside(const QString& historyPath)
{
    return QFileInfo(HistoryFile::realPath(historyPath)).dir().filePath(QString::fromLatin1(kFileName));
}

QByteArray entryOf(const HistoryRecord& record, const Play& play)
{
    GamePresses game;
    static_cast<Play&>(game) = play;
    game.dateText = record.dateText;
    game.timeText = record.timeText;
    game.misses = record.misses;
    game.playTime = record.playTime;
    return encodeEntry(game);
}

} // namespace PressesFile

PressesStore::PressesStore(QString path)
    : m_saver(std::move(path), PressesFile::kMaxFileBytes)
{
}

PressesFile::LoadReport PressesStore::load(const QList<HistoryRecord>& records)
{
    PressesFile::LoadReport report;
    m_entries = QList<QByteArray>(records.size());
    m_changed = true;
    RegularFile::Contents contents = m_saver.readBytes();
    report.file.failure = contents.failure;
    report.file.missing = contents.missing;
    if (!contents.failure && !contents.missing) {
        Unpaired found;
        report.decoded = decodePressEntries(contents.bytes, [&](GamePresses&& game, QByteArrayView entry) {
            found.byKey[keyOf(game.dateText, game.timeText, game.misses, game.playTime)].append(
                int(found.entries.size()));
            found.entries.append(entry);
        });
        // Before anything can overwrite them, as date.txt's.
        if (report.decoded.damaged > 0 || report.decoded.foreign) {
            const HistoryFile::KeptCopy kept = HistoryFile::keepCopy(path(), PressesFile::kMaxFileBytes);
            report.file.keptCopy = kept.path;
            if (kept.path.isEmpty()) {
                report.file.failure = kept.failure ? kept.failure : FileFailure{FileProblem::Other, 0};
                report.file.copyFailed = true;
            }
        }
        report.unpaired = int(found.entries.size());
        for (qsizetype i = 0; i < records.size(); ++i) {
            const HistoryRecord& r = records[i];
            const QString key = keyOf(r.dateText, r.timeText, r.misses, r.playTime);
            const auto it = found.byKey.constFind(key);
            if (it == found.byKey.cend())
                continue;
            int& taken = found.taken[key];
            if (taken >= it->size())
                continue;
            m_entries[i] = found.entries[(*it)[taken++]].toByteArray();
            --report.unpaired;
        }
    }
    m_load = report.file;
    return report;
}

void PressesStore::append(QByteArray entry)
{
    m_entries.append(std::move(entry));
    m_changed = true;
}

void PressesStore::dropFirst(int count)
{
    m_entries.remove(0, std::min<qsizetype>(count, m_entries.size()));
    m_changed = true;
}

std::optional<Play> PressesStore::play(int index) const
{
    if (index < 0 || index >= m_entries.size() || m_entries[index].isEmpty())
        return std::nullopt;
    std::optional<GamePresses> game = decodeEntry(m_entries[index]);
    if (!game)
        return std::nullopt;
    return std::optional<Play>(std::move(static_cast<Play&>(*game)));
}

HistoryFile::SaveReport PressesStore::save(int first, const QByteArray& pending, HistoryFile::Moment moment)
{
    if (mustNotReplace())
        return {m_load.failure, false, {}};
    QByteArray bytes = fileHeader();
    qsizetype size = bytes.size() + pending.size();
    for (qsizetype i = first; i < m_entries.size(); ++i)
        size += m_entries[i].size();
    bytes.reserve(size);
    for (qsizetype i = first; i < m_entries.size(); ++i)
        bytes.append(m_entries[i]);
    bytes.append(pending);
    const bool missing = RegularFile::probe(path()).kind == RegularFile::Kind::Missing;
    // No game's presses yet, and no file: nothing to make one for.
    if (bytes.size() == kPressesHeaderSize && missing)
        return {};
    HistoryFile::SaveReport report = m_saver.writeBytes(bytes, moment);
    m_changed = !report.saved() || !pending.isEmpty() || first > 0;
    // A folder that takes no new file, where the history is saved in place:
    // the history goes on without its presses, as it always did.
    const FileProblem problem = report.failure.problem;
    if (missing && (problem == FileProblem::NoPermission || problem == FileProblem::ReadOnlyFileSystem)) {
        report.failure = {};
        report.deferred = true;
    }
    return report;
}

HistoryFile::SaveReport PressesStore::empty(QString& movedTo)
{
    const HistoryFile::KeptCopy aside = HistoryFile::setAsideUnread(path(), m_load);
    movedTo = aside.path;
    if (aside.failure)
        return {aside.failure, false, {}};
    m_load = {};
    m_changed = true;
    if (RegularFile::probe(path()).kind == RegularFile::Kind::Missing)
        return {}; // nothing to empty, and no file to make
    return m_saver.empty();
}
