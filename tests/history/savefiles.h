// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the save tests share: records that differ, and a look at the files.
#include "historyrecord.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>

inline HistoryRecord record(int n)
{
    return {QStringLiteral("2005/8/7"), QStringLiteral("15:41:24"), static_cast<qint16>(n % 100),
            QStringLiteral("0:35:07"), QStringLiteral("0.73秒"), QStringLiteral("○"), QString()};
}

inline QList<HistoryRecord> records(int count, int from = 0)
{
    QList<HistoryRecord> list;
    for (int i = from; i < from + count; ++i)
        list.append(record(i));
    return list;
}

inline QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Over the file's own bytes, so its inode, owner and links stay.
inline bool put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}
