// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fileproblem.h"
#include "historyfile.h"
#include "pressesfile.h"

#include <QString>

// What the player is told about the history file, in Japanese, each naming
// the file by its full path.
namespace HistoryMessages {

// The cause alone: "ディスクの空き容量が足りません" ...
QString cause(const FileFailure& failure);

// At start-up: the file could not be read, or its bytes could not be kept,
// so it will not be replaced and this run's games are not saved.
QString cannotLoad(const HistoryFile::ReadReport& report, const QString& path);

// At start-up, after a load that went well but left something out of the
// table: how many lines could not be read (and that the file looks like UTF-8
// when it does), how many old records did not fit, and where the copy of the
// file is. Empty when there is nothing to tell.
QString loadNotice(const HistoryFile::ReadReport& report, const QString& path);

// At an all clear on a full history: the oldest records went to the
// overflow file, or could not (failure set).
QString overflowKept(const QString& overflowPath);
QString overflowNotKept(const FileFailure& failure, const QString& overflowPath);

// CLEAR on a history that was never read: the file was moved aside, unread.
QString movedAside(const QString& keptPath, const QString& path);

// A save (at an all clear or at the close) failed.
QString cannotSave(const FileFailure& failure, const QString& path);

// CLEAR could not empty the file.
QString cannotClear(const FileFailure& failure, const QString& path);

// At the close, after a load that failed: the games of this run are lost.
QString notSaved(const HistoryFile::ReadReport& report, const QString& path);

// A save found another file in place of the history it read or last wrote,
// kept that one under keptPath, and saved the history.
QString otherFileKept(const QString& keptPath, const QString& path);

// A second copy started on a history that one already has open; lockPath is
// what holds the lock.
QString alreadyOpen(const QString& path, const QString& lockPath);

// Nothing could be locked for the history (lockPath was tried): the game goes
// on, but a second copy on it would not be noticed.
QString notLocked(const FileFailure& failure, const QString& path, const QString& lockPath);

// date.presses, every press of each game beside the history. At start-up: a
// damaged or foreign file was kept aside and the sound entries are used, or
// the file could not be read or kept and is left as it is. Empty when
// nothing is worth a word (a missing file, an entry whose record is gone).
QString pressesLoadNotice(const PressesFile::LoadReport& report, const QString& path);
// A save of date.presses failed; the history itself was saved.
QString pressesNotSaved(const FileFailure& failure, const QString& path);
// CLEAR could not empty date.presses; the history itself was emptied.
QString pressesNotCleared(const FileFailure& failure, const QString& path);
// CLEAR moved an unread date.presses aside.
QString pressesMovedAside(const QString& keptPath, const QString& path);
// A save found another file in place of date.presses and kept it.
QString pressesOtherKept(const QString& keptPath, const QString& path);

// The path as the player knows it: absolute, with the system's separators.
QString shownPath(const QString& path);

} // namespace HistoryMessages
