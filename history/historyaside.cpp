// SPDX-License-Identifier: GPL-3.0-or-later
#include "historyaside.h"

#include "historymessages.h"
#include "regularfile.h"

#include <QFile>
#include <QFileInfo>

namespace HistoryFile {

namespace {

void setFailure(FileFailure* out, FileFailure failure)
{
    if (out)
        *out = failure;
}

// The failure of the last call, or a general one where it left none.
FileFailure lastFailureOrOther()
{
    const FileFailure why = RegularFile::lastFailure();
    return why ? why : FileFailure{FileProblem::Other, 0};
}

} // namespace

QString overflowPath(const QString& path)
{
    return path + QStringLiteral(".overflow");
}

bool appendOverflow(const QString& path, const QList<HistoryRecord>& records, FileFailure* failure)
{
    const QString target = overflowPath(path);
    const QFileInfo info(target);
    // Nobody else's file is written through a name planted beside ours.
    if (info.isSymLink() || (info.exists() && !info.isFile())) {
        setFailure(failure, {FileProblem::NotRegular, 0});
        return false;
    }
    const bool created = !info.exists();

    QFile file(target);
    RegularFile::clearLastFailure();
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append)) {
        setFailure(failure, lastFailureOrOther());
        return false;
    }
    if (created) {
        // As private as the history itself, and writable for the next time.
        file.setPermissions(QFileInfo(path).permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const qint64 oldSize = file.size();
    QByteArray bytes = encode(records);
    // A file cut short (or edited) ends inside a line: start a new one.
    char last = '\n';
    if (oldSize > 0 && (!file.seek(oldSize - 1) || file.read(&last, 1) != 1))
        last = '\n';
    if (last != '\n' && last != '\r')
        bytes.prepend("\r\n");

    RegularFile::clearLastFailure();
    FileFailure why;
    if (file.write(bytes) != bytes.size() || !file.flush())
        why = lastFailureOrOther();
    else
        why = RegularFile::sync(file.handle());
    if (why) {
        file.resize(oldSize); // no half record stays behind
        file.close();
        if (created && oldSize == 0)
            QFile::remove(target);
        setFailure(failure, why);
        return false;
    }
    file.close();
    if (created)
        RegularFile::syncFolderOf(target);
    return true;
}

bool setAsideUnread(const QString& path, const ReadReport& load, QString* movedTo, FileFailure* failure)
{
    movedTo->clear();
    if (!load.mustNotReplace())
        return true;
    const bool unread = load.copyFailed || load.failure.problem == FileProblem::TooLarge;
    if (!unread) {
        setFailure(failure, load.failure);
        return false;
    }
    const QString real = realPath(path);
    if (!QFileInfo::exists(real) && !QFileInfo(real).isSymLink())
        return true; // gone meanwhile: nothing to move

    for (int n = 1; n <= 100000; ++n) {
        const QString candidate = QStringLiteral("%1.kept-%2").arg(real).arg(n);
        RegularFile::clearLastFailure();
        // Never over an existing file: rename refuses to replace one.
        if (QFile::rename(real, candidate)) {
            RegularFile::syncFolderOf(candidate);
            *movedTo = candidate;
            return true;
        }
        const FileFailure why = lastFailureOrOther();
        const QFileInfo taken(candidate);
        if (!taken.exists() && !taken.isSymLink()) {
            setFailure(failure, why); // not a name clash: the file can't be moved
            return false;
        }
    }
    setFailure(failure, {FileProblem::Other, 0});
    return false;
}

QString Overflow::keep(const QString& path, const QList<HistoryRecord>& records)
{
    FileFailure failure;
    if (!appendOverflow(path, records, &failure))
        return HistoryMessages::overflowNotKept(failure, overflowPath(path));
    if (m_told)
        return {};
    m_told = true;
    return HistoryMessages::overflowKept(overflowPath(path));
}

} // namespace HistoryFile
