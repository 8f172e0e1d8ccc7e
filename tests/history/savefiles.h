// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the save tests share: records that differ, and a look at the files.
#include "files.h"
#include "historyrecord.h"

#include <QByteArray>
#include <QDir>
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

inline QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}
