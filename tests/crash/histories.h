// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "historyfile.h"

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
