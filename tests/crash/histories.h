// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "historyfile.h"
#include "pressesfile.h"

// Two large histories that differ in every line.
inline QList<HistoryRecord> history(int records, int variant)
{
    QList<HistoryRecord> list;
    list.reserve(records);
    for (int i = 0; i < records; ++i) {
        // The variant shifts the third field within 0 to 49, so records of equal index never
        // match: record 49 holds 49 in variant 0 and 0 in variant 1. Days stay within 1 to 28.
        list << HistoryRecord{QStringLiteral("2026/12/%1").arg(1 + i % 28), QStringLiteral("15:41:%1").arg(i % 60, 2, 10, QLatin1Char('0')),
                              static_cast<qint16>((i + variant) % 50), QStringLiteral("0:35:07"),
                              QStringLiteral("0.73秒"), variant ? QString() : QStringLiteral("○"), QStringLiteral("○")};
    }
    return list;
}

// A played game of each of those records: the deal turned by i, a miss
// every fourth number, 60 presses.
inline Play playOf(int i)
{
    Play play;
    for (int b = 0; b < 48; ++b)
        play.deal[size_t(b)] = quint8((b + i) % 48 + 1);
    quint32 ms = 0;
    for (int n = 0; n < 48; ++n) {
        if (n % 4 == 0)
            play.presses.append({quint8((n + 7) % 48), ms += 310, false});
        play.presses.append({quint8((n - i % 48 + 48) % 48), ms += 650 + quint32(i % 97), true});
    }
    return play;
}

// date.presses for history(records, variant).
inline QByteArray pressesOf(const QList<HistoryRecord>& records)
{
    QByteArray bytes = fileHeader();
    for (int i = 0; i < records.size(); ++i)
        bytes += PressesFile::entryOf(records[i], playOf(i));
    return bytes;
}
