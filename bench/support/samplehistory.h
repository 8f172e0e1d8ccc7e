// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "historyrecord.h"

#include <QList>
#include <QString>

// Histories that look like the ones the game writes: dates going forward a
// few games a day, times of day, misses, play times from half a minute to
// two minutes with their seconds per press, the two marks in every mix.
// The same count and seed give the same records.
QList<HistoryRecord> sampleHistory(int count, quint32 seed = 1);

// Writes sampleHistory(count) as date.txt bytes to path; false if it can't.
bool writeSampleHistory(const QString& path, int count);
