// SPDX-License-Identifier: GPL-3.0-or-later
#include "historyaside.h"

#include "historymessages.h"
#include "regularfile.h"

#include <QFile>
#include <QFileInfo>

namespace HistoryFile {

QString overflowPath(const QString& path)
{
    return path + QStringLiteral(".overflow");
}

FileFailure appendOverflow(const QString& path, const QList<HistoryRecord>& records)
{
    const QString target = overflowPath(path);
    // Nobody else's file is written through a name planted beside ours: the
    // game makes this file itself and never needs a link there.
    if (QFileInfo(target).isSymLink())
        return {FileProblem::NotRegular, 0};
    QByteArray bytes = encode(records);
    const RegularFile::Status status = RegularFile::probe(target);
    switch (status.kind) {
    case RegularFile::Kind::Missing:
        // As private as the history itself.
        return RegularFile::createNew(target, bytes, RegularFile::probe(path));
    case RegularFile::Kind::NotRegular:
        return {FileProblem::NotRegular, 0};
    case RegularFile::Kind::Unknown:
        return status.failure;
    case RegularFile::Kind::Regular:
        break;
    }
    const RegularFile::Contents old = RegularFile::read(target, kMaxOverflowBytes);
    if (old.failure || old.missing)
        return old.failure ? old.failure : FileFailure{FileProblem::Other, 0};
    // A file cut short (or edited) ends inside a line: start a new one.
    if (!old.bytes.isEmpty() && !old.bytes.endsWith('\n') && !old.bytes.endsWith('\r'))
        bytes.prepend("\r\n");
    RegularFile::Status at = status;
    at.size = old.bytes.size();
    return RegularFile::writeTail(at, old.bytes.size(), bytes, {}).failure;
}

KeptCopy setAsideUnread(const QString& path, const ReadReport& load)
{
    if (!load.mustNotReplace())
        return {};
    const bool unread = load.copyFailed || load.failure.problem == FileProblem::TooLarge;
    if (!unread)
        return {{}, load.failure};
    const QString real = realPath(path);
    if (!QFileInfo::exists(real) && !QFileInfo(real).isSymLink())
        return {}; // gone meanwhile: nothing to move

    for (int n = 1; n <= 100000; ++n) {
        const QString candidate = QStringLiteral("%1.kept-%2").arg(real).arg(n);
        // Never over an existing file: rename refuses to replace one.
        QFile file(real);
        if (file.rename(candidate))
            return {candidate, {}};
        const FileFailure why = RegularFile::lastFailure();
        const QFileInfo taken(candidate);
        if (!taken.exists() && !taken.isSymLink())
            return {{}, why}; // not a name clash: the file can't be moved
    }
    return {{}, {FileProblem::Other, 0}};
}

QString Overflow::keep(const QString& path, const QList<HistoryRecord>& records)
{
    if (const FileFailure failure = appendOverflow(path, records))
        return HistoryMessages::overflowNotKept(failure, overflowPath(path));
    if (m_told)
        return {};
    m_told = true;
    return HistoryMessages::overflowKept(overflowPath(path));
}

} // namespace HistoryFile
