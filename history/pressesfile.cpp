// SPDX-License-Identifier: GPL-3.0-or-later
#include "pressesfile.h"

#include "historyaside.h"
#include "historycolumns.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <memory>
#include <utility>

// The sound entries of a file, found by their keys' bytes; those of equal
// keys are taken in file order. Records mostly come in the entries' order:
// each is first looked for where the last one was found, and the entries
// are put by their keys only when one is not there.
class PressesStore::Unpaired {
public:
    void add(QByteArrayView entry, QByteArrayView keys)
    {
        m_entries.append({entry, keys});
        m_taken.append(false);
    }

    // The first entry of these keys not taken yet, now taken; empty for none.
    QByteArrayView take(QByteArrayView keys)
    {
        // Every entry before the cursor is taken.
        while (m_cursor < m_entries.size() && m_taken[m_cursor])
            ++m_cursor;
        if (m_cursor < m_entries.size() && m_entries[m_cursor].keys == keys)
            return takeAt(m_cursor++);
        if (m_byKeys.isEmpty())
            chainByKeys();
        const auto it = m_byKeys.find(keys);
        if (it == m_byKeys.end())
            return {};
        while (it->head >= 0 && m_taken[it->head])
            it->head = m_next[it->head];
        if (it->head < 0)
            return {};
        const int i = it->head;
        it->head = m_next[i];
        return takeAt(i);
    }

    int size() const { return int(m_entries.size()); }

private:
    struct Found {
        QByteArrayView entry;
        QByteArrayView keys;
    };
    struct Chain {
        int head = -1;
        int tail = -1;
    };

    QByteArrayView takeAt(qsizetype i)
    {
        m_taken[i] = true;
        return m_entries[i].entry;
    }

    void chainByKeys()
    {
        m_byKeys.reserve(m_entries.size());
        m_next = QList<int>(m_entries.size(), -1);
        for (int i = 0; i < m_entries.size(); ++i) {
            Chain& chain = m_byKeys[m_entries[i].keys];
            if (chain.head < 0)
                chain.head = i;
            else
                m_next[chain.tail] = i;
            chain.tail = i;
        }
    }

    QList<Found> m_entries;
    QList<bool> m_taken;
    qsizetype m_cursor = 0;
    QList<int> m_next; // the entry of the same keys after each
    QHash<QByteArrayView, Chain> m_byKeys;
};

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

PressesStore::~PressesStore() = default;

void PressesStore::read()
{
    m_report = {};
    m_entries.clear(); // before the bytes they may point into
    m_records = 0;
    m_changed = true;
    m_unpaired.reset();
    RegularFile::Contents contents = m_saver.readBytes();
    m_file = std::move(contents.bytes);
    m_report.file.failure = contents.failure;
    m_report.file.missing = contents.missing;
    if (!contents.failure && !contents.missing) {
        auto found = std::make_unique<Unpaired>();
        m_report.decoded =
            scanPresses(m_file, [&](QByteArrayView entry, QByteArrayView keys) { found->add(entry, keys); });
        // Before anything can overwrite them, as date.txt's.
        if (m_report.decoded.damaged > 0 || m_report.decoded.foreign)
            keepDamaged(m_report.file);
        m_report.unpaired = found->size();
        if (found->size() > 0)
            m_unpaired = std::move(found);
    }
    m_load = m_report.file;
}

void PressesStore::pair(const HistoryRecord& record)
{
    // Without entries to pair, loaded() gives every record an empty one.
    if (!m_unpaired)
        return;
    m_keys.clear();
    pairKeys(putPressesKeys(m_keys, record.dateText, record.timeText, record.misses, record.playTime));
}

void PressesStore::pair(const HistoryFile::Utf8Record& record)
{
    if (!m_unpaired)
        return;
    constexpr auto date = static_cast<size_t>(HistoryColumns::itemOf(&HistoryRecord::dateText));
    constexpr auto time = static_cast<size_t>(HistoryColumns::itemOf(&HistoryRecord::timeText));
    constexpr auto playTime = static_cast<size_t>(HistoryColumns::itemOf(&HistoryRecord::playTime));
    m_keys.clear();
    pairKeys(putPressesKeysUtf8(m_keys, record.texts[date], record.texts[time], record.misses,
                                record.texts[playTime]));
}

// The next record's entry, by the keys in m_keys (if made).
void PressesStore::pairKeys(bool made)
{
    const QByteArrayView entry = made ? m_unpaired->take(m_keys) : QByteArrayView();
    // Kept where the file's bytes are: no copy of each.
    m_entries.append(entry.isEmpty() ? QByteArray() : QByteArray::fromRawData(entry.data(), entry.size()));
    if (!entry.isEmpty())
        --m_report.unpaired;
}

PressesFile::LoadReport PressesStore::loaded(int records)
{
    m_unpaired.reset();
    m_records = records;
    if (m_entries.size() > records)
        m_entries.resize(records);
    return m_report;
}

PressesFile::LoadReport PressesStore::load(const QList<HistoryRecord>& records)
{
    read();
    for (const HistoryRecord& record : records)
        pair(record);
    return loaded(int(records.size()));
}

void PressesStore::keepDamaged(HistoryFile::ReadReport& report) const
{
    const HistoryFile::KeptCopy kept = HistoryFile::keepCopy(path(), PressesFile::kMaxFileBytes);
    report.keptCopy = kept.path;
    if (kept.path.isEmpty()) {
        report.failure = kept.failure ? kept.failure : FileFailure{FileProblem::Other, 0};
        report.copyFailed = true;
    }
}

void PressesStore::append(QByteArray entry)
{
    if (!entry.isEmpty()) {
        m_entries.resize(m_records);
        m_entries.append(std::move(entry));
    }
    ++m_records;
    m_changed = true;
}

void PressesStore::dropFirst(int count)
{
    count = std::clamp(count, 0, m_records);
    m_entries.remove(0, std::min<qsizetype>(count, m_entries.size()));
    m_records -= count;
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
