// SPDX-License-Identifier: GPL-3.0-or-later
#include "historytable.h"

#include "flexgrid.h"

#include "historycolumns.h"
#include "historymessages.h"
#include "runtimetext.h"

#include <QTimer>

#include <algorithm>
#include <type_traits>
#include <utility>

namespace {

static_assert(FlexGrid::kCols == HistoryColumns::kCount);

// The entry of `record`'s game, or nothing without a play.
QByteArray entryOf(const HistoryRecord& record, const Play* play)
{
    return play ? PressesFile::entryOf(record, *play) : QByteArray();
}

// Tall enough for the 9-point text of every row.
constexpr float kRowHeightMin = 11.0f;

// Makes row `row` current and then each of its cells from column 0 on in
// turn, gives the cell textOf(column) unless textOf is nullptr, and centres it.
template <typename TextOf>
void centreRow(FlexGrid& grid, int row, TextOf textOf)
{
    grid.setRowHeightMin(kRowHeightMin);
    grid.setRow(row);
    for (int c = 0; c < HistoryColumns::kCount; ++c) {
        grid.setCol(c);
        if constexpr (!std::is_null_pointer_v<TextOf>)
            grid.setText(textOf(c));
        grid.setCellAlignment(FlexGrid::kAlignCenterCenter);
    }
}

} // namespace

HistoryTable::HistoryTable(FlexGrid* grid, QString path, QObject* parent)
    : QObject(parent)
    , m_grid(grid)
    , m_path(std::move(path))
    , m_saver(m_path)
    , m_presses(PressesFile::pathBeside(m_path))
{
}

QString HistoryTable::open()
{
    m_grid->setRows(1);
    for (int c = 0; c < HistoryColumns::kCount; ++c)
        m_grid->setColWidth(c, HistoryColumns::kColumns[static_cast<size_t>(c)].width);
    centreRow(*m_grid, 0, [](int c) { return QString::fromUtf8(HistoryColumns::kColumns[static_cast<size_t>(c)].header); });
    m_rowNumber = 1;

    // The reader hands over no more records than the table can number.
    m_presses.read();
    // The file's texts go to the grid in UTF-8, as it keeps them.
    const auto report = m_saver.readUtf8([&](const HistoryFile::Utf8Record& loaded) {
        m_presses.pair(loaded);
        m_grid->setRows(m_rowNumber + 1);
        HistoryColumns::Utf8Digits digits;
        centreRow(*m_grid, m_rowNumber, [&](int c) { return HistoryColumns::cellUtf8(c, m_rowNumber, loaded, digits); });
        ++m_rowNumber;
    });
    m_unsaved = false;
    m_savedRevision.reset(); // the first save compares the bytes
    // A file that could not be read, or whose unreadable lines could not be
    // kept, must never be replaced by the table.
    m_mustNotReplace = report.mustNotReplace();
    m_loadReport = report;
    emit changed();
    m_overflowed = 0;
    const PressesFile::LoadReport presses = m_presses.loaded(recordCount());
    const QString told =
        m_mustNotReplace ? HistoryMessages::cannotLoad(report, m_path) : HistoryMessages::loadNotice(report, m_path);
    const QString pressesTold = HistoryMessages::pressesLoadNotice(presses, m_presses.path());
    if (told.isEmpty() || pressesTold.isEmpty())
        return told + pressesTold;
    return told + QStringLiteral("\n\n") + pressesTold;
}

void HistoryTable::overflow(int rows)
{
    if (rows <= m_overflowed)
        return;
    const QString told = m_overflow.keepRows(m_path, rows - m_overflowed, [this](int row, int c) {
        return m_grid->TextMatrix(row + m_overflowed, c);
    });
    m_overflowed = rows;
    if (!told.isEmpty())
        m_overflowNotice = told; // said by append(), after the all-clear box
}

void HistoryTable::append(const HistoryRecord& record, const Play* play)
{
    if (m_grid->Rows() - 1 >= kMaxHistoryRecords) {
        // Nothing leaves the history unseen.
        overflow(m_grid->Rows() - kMaxHistoryRecords);
        m_presses.dropFirst(m_grid->Rows() - kMaxHistoryRecords);
        m_grid->removeFirstRows(m_grid->Rows() - kMaxHistoryRecords);
        m_overflowed = 0;
        for (int row = 1; row < m_grid->Rows(); ++row) {
            m_grid->setRow(row);
            m_grid->setCol(0);
            m_grid->setText(RuntimeText::fromNumber(row));
        }
    }
    m_rowNumber = static_cast<qint16>(m_grid->Rows());
    m_grid->AddItem(HistoryColumns::rowText(m_rowNumber, record));
    centreRow(*m_grid, m_rowNumber, nullptr);
    m_presses.append(entryOf(record, play));
    m_unsaved = true;
    emit changed();
    // Once the handler that appended has returned, after its save.
    if (!m_overflowNotice.isEmpty())
        QTimer::singleShot(0, this, [this, text = std::exchange(m_overflowNotice, QString())] { emit notice(text); });
}

HistoryTable::SaveResult HistoryTable::save(HistoryFile::Moment moment)
{
    return write(nullptr, nullptr, moment);
}

HistoryTable::SaveResult HistoryTable::saveWith(const HistoryRecord& pending, const Play* play)
{
    return write(&pending, play, HistoryFile::Moment::AfterGame);
}

void HistoryTable::savePresses(int first, const QByteArray& pending, HistoryFile::Moment moment)
{
    // Told once at the load.
    if (m_presses.mustNotReplace())
        return;
    const HistoryFile::SaveReport report = m_presses.save(first, pending, moment);
    if (!report.otherKept.isEmpty())
        emit notice(HistoryMessages::pressesOtherKept(report.otherKept, m_presses.path()));
    // Before the all-clear box a failure waits for the save after it.
    if (report.failure && pending.isEmpty() && !std::exchange(m_pressesFailureTold, true))
        emit notice(HistoryMessages::pressesNotSaved(report.failure, m_presses.path()));
    else if (report.saved())
        m_pressesFailureTold = false;
}

void HistoryTable::tellKept(const HistoryFile::SaveReport& report)
{
    if (!report.otherKept.isEmpty())
        emit notice(HistoryMessages::otherFileKept(report.otherKept, m_path));
}

HistoryTable::SaveResult HistoryTable::write(const HistoryRecord* pending, const Play* play,
                                             HistoryFile::Moment moment)
{
    if (m_mustNotReplace)
        return {false, m_unsaved || pending ? HistoryMessages::notSaved(m_loadReport, m_path) : QString()};
    // Nothing written to the table since the last save, whose file is still
    // there as it left it: no record needs to be made again.
    if (!pending && m_savedRevision == m_grid->contentRevision() && m_saver.holdsLastSave()) {
        m_unsaved = false;
        if (!m_presses.holdsEntries())
            savePresses(0, {}, moment);
        return {true, {}};
    }
    m_savedRevision.reset();
    const quint64 revision = m_grid->contentRevision();
    m_grid->setVisible(false);
    // A full history makes room as append() will, its oldest kept first.
    int row = pending && recordCount() >= kMaxHistoryRecords ? 2 + recordCount() - kMaxHistoryRecords : 1;
    overflow(row - 1);
    const int firstRow = row;
    const HistoryFile::SaveReport report = m_saver.write(
        [&](HistoryRecord& out) {
            if (row < m_grid->Rows())
                out = recordAt(row);
            else if (pending && row == m_grid->Rows())
                out = *pending;
            else
                return false;
            ++row;
            return true;
        },
        moment);
    m_grid->setVisible(true);
    tellKept(report);
    if (report.saved()) {
        // Only beside a history that holds its records.
        savePresses(firstRow - 1, pending ? entryOf(*pending, play) : QByteArray(), moment);
        m_unsaved = false;
        if (!pending)
            m_savedRevision = revision;
        return {true, {}};
    }
    if (!report.failure)
        return {false, {}}; // waits for the close
    // Only a failure that loses a game is worth a word: a close with nothing
    // played in a folder that takes no file says nothing.
    return {false, m_unsaved || pending ? HistoryMessages::cannotSave(report.failure, m_path) : QString()};
}

QString HistoryTable::emptyFile()
{
    // A file the load refused unread goes aside first, never away; one that
    // could not be read for another reason is never emptied.
    const HistoryFile::KeptCopy aside = HistoryFile::setAsideUnread(m_path, m_loadReport);
    if (aside.failure)
        return HistoryMessages::cannotClear(aside.failure, m_path);
    if (!aside.path.isEmpty()) // said over the emptied table
        QTimer::singleShot(0, this, [this, text = HistoryMessages::movedAside(aside.path, m_path)] { emit notice(text); });
    m_savedRevision.reset(); // the table stays, the file does not
    const HistoryFile::SaveReport report = m_saver.empty();
    tellKept(report);
    if (report.failure)
        return HistoryMessages::cannotClear(report.failure, m_path);
    clearPresses();
    return {};
}

// After date.txt: its presses go with it, a file never read aside first.
void HistoryTable::clearPresses()
{
    QString movedTo;
    const HistoryFile::SaveReport report = m_presses.empty(movedTo);
    if (!movedTo.isEmpty())
        QTimer::singleShot(0, this, [this, text = HistoryMessages::pressesMovedAside(movedTo, m_presses.path())] {
            emit notice(text);
        });
    if (!report.otherKept.isEmpty())
        emit notice(HistoryMessages::pressesOtherKept(report.otherKept, m_presses.path()));
    if (report.failure)
        emit notice(HistoryMessages::pressesNotCleared(report.failure, m_presses.path()));
}

int HistoryTable::recordCount() const
{
    return m_grid->Rows() - 1;
}

HistoryRecord HistoryTable::recordAt(int number) const
{
    HistoryRecord record;
    for (int c = 1; c < HistoryColumns::kCount; ++c)
        HistoryColumns::kColumns[static_cast<size_t>(c)].store(record, m_grid->TextMatrix(number, c));
    return record;
}

std::optional<Play> HistoryTable::playAt(int number) const
{
    return m_presses.play(number - 1);
}
